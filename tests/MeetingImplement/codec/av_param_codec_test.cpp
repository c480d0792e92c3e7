/*
 * Pins the XML form of the audio and video parameter records by writing filled samples, comparing
 * the printed text, and reading the elements back. The sample builders give the tests nonzero
 * input, so a field that is lost or defaulted shows up as a difference. Round trips are judged by
 * encoding the decoded record again and comparing the two texts, while the literal strings fix
 * element names and order, which a round trip alone could not. The remaining tests cover null
 * elements and missing fields.
 */
#include "CodecTestUtil.h"
#include "protocol/codec/AVParamCodec.h"

namespace mc = meetingcore;
using codectest::Print;
using codectest::Xml;

namespace {

// Every value set here is nonzero, so a field the codec skips cannot pass for one that was
// carried. The -1 play device also checks that a negative index keeps its sign.
mc::AudioParam SampleAudio() {
    mc::AudioParam a;
    a.cap_dev_index = 1;
    a.play_dev_index = -1;
    a.cap_input = 2;
    a.cap_volume = 80;
    a.play_volume = 65;
    a.is_cap_volume_auto_adjust = 1;
    a.encoder_id = 7;
    a.aec = 1;
    a.ans = 2;
    a.fec = 3;
    a.agc = 4;
    a.vad = 5;
    a.is_auto_adjust = 1;
    a.audio_engine = 2;
    return a;
}

// wnd_auto_adjust and started_capture are left unset because the tests check separately what the
// reader makes of them.
mc::VideoParam SampleVideo(mc::VideoModal modal) {
    mc::VideoParam v;
    v.encoder_id = 14;
    v.encoder_mode = 1;
    v.framerate = 25;
    v.vbr_quality = 6;
    v.bitrate = 1536;
    v.key_frame_interval = 250;
    v.cap_dev_index = 2;
    v.width = 1280;
    v.heigth = 720;
    v.video_input = 3;
    v.video_standand = 4;
    v.is_denoise = 1;
    v.is_v_slip = 1;
    v.is_show_sys_time = 1;
    v.is_show_user = 1;
    v.is_defCamera = 1;
    v.video_modal = modal;
    return v;
}

}  // namespace

TEST(AudioParamCodec, WritesFieldsInWireOrder) {
    TiXmlElement e("cmd");
    mc::SetAudioParam(&e, SampleAudio());
    // Print emits no line breaks or indentation, so the whole text can be compared and a
    // reordered, renamed or added element fails the test.
    EXPECT_EQ(Print(e),
              "<cmd><CapDevId val=\"1\" /><PlayDevId val=\"-1\" /><CapInput val=\"2\" /><CapVolume val=\"80\" />"
              "<PlayVolume val=\"65\" /><CapVolumeAutoAdjust val=\"1\" /><EncoderID val=\"7\" /><AEC val=\"1\" />"
              "<ANS val=\"2\" /><FEC val=\"3\" /><AGC val=\"4\" /><VAD val=\"5\" /><AutoAdjust val=\"1\" />"
              "<AudioEngine val=\"2\" /></cmd>");
}

TEST(AudioParamCodec, RoundTripKeepsEveryCarriedField) {
    TiXmlElement e("cmd");
    mc::AudioParam in = SampleAudio();
    // The device name is filled in only to show that it does not travel: out.cap_dev_name must
    // come back empty.
    in.cap_dev_name = "not carried";
    mc::SetAudioParam(&e, in);
    mc::AudioParam out;
    mc::GetAudioParam(&e, &out);
    in.cap_dev_name.clear();
    // Encoding the decoded record again compares all carried fields at once, including those
    // without a check of their own below.
    EXPECT_EQ(Print(e), [&] {
        TiXmlElement again("cmd");
        mc::SetAudioParam(&again, out);
        return Print(again);
    }());
    EXPECT_EQ(out.cap_dev_index, 1);
    EXPECT_EQ(out.play_dev_index, -1);
    EXPECT_EQ(out.cap_volume, 80);
    EXPECT_EQ(out.audio_engine, 2);
    EXPECT_EQ(out.cap_dev_name, "");
}

// The record starts out filled, so the zeros prove that a null element overwrites old values
// rather than leaving them. The audio engine is the exception and falls back to 1.
TEST(AudioParamCodec, NullElementStoresDefaultsWithEngineOne) {
    mc::AudioParam a = SampleAudio();
    mc::GetAudioParam(nullptr, &a);
    EXPECT_EQ(a.cap_dev_index, 0);
    EXPECT_EQ(a.play_dev_index, 0);
    EXPECT_EQ(a.vad, 0);
    EXPECT_EQ(a.is_auto_adjust, 0);
    EXPECT_EQ(a.audio_engine, 1);
}

TEST(VideoParamCodec, WritesFieldsInWireOrderWithAutoAdjustFromTheModal) {
    struct Case {
        mc::VideoModal modal;
        const char* tail;
    };
    // AutoAdjust is derived from the modal: MODAL_CLEAR is written as 2 with AutoAdjust 1,
    // MODAL_CUSTOM as 3 with AutoAdjust 0.
    const Case cases[] = {{mc::MODAL_CLEAR, "<VideoModal val=\"2\" /><AutoAdjust val=\"1\" />"},
                          {mc::MODAL_CUSTOM, "<VideoModal val=\"3\" /><AutoAdjust val=\"0\" />"}};
    for (const Case& c : cases) {
        TiXmlElement e("cmd");
        mc::SetVideoParam(&e, SampleVideo(c.modal));
        // Spellings such as Heigth and VideoStandand are part of the expected element names.
        EXPECT_EQ(Print(e), std::string("<cmd><EncoderID val=\"14\" /><EncoderMode val=\"1\" /><FrameRate val=\"25\" />"
                                        "<VBRQuality val=\"6\" /><Bitrate val=\"1536\" />"
                                        "<KeyFrameInterval val=\"250\" /><CapDevId val=\"2\" /><Width val=\"1280\" />"
                                        "<Heigth val=\"720\" /><VideoInput val=\"3\" /><VideoStandand val=\"4\" />"
                                        "<Denoise val=\"1\" /><VSlip val=\"1\" /><ShowSysTime val=\"1\" />"
                                        "<ShowUserName val=\"1\" /><DefCamera val=\"1\" />") +
                                c.tail + "</cmd>");
    }
}

TEST(VideoParamCodec, RoundTripKeepsEveryCarriedFieldAndSetsWindowAutoAdjust) {
    for (mc::VideoModal modal : {mc::MODAL_EQUILIBRIUM, mc::MODAL_FLUENCY, mc::MODAL_CLEAR, mc::MODAL_CUSTOM}) {
        TiXmlElement e("cmd");
        mc::VideoParam in = SampleVideo(modal);
        in.started_capture = 1;
        mc::SetVideoParam(&e, in);
        mc::VideoParam out;
        mc::GetVideoParam(&e, &out);
        EXPECT_EQ(out.video_modal, modal);
        EXPECT_EQ(out.width, 1280);
        EXPECT_EQ(out.heigth, 720);
        EXPECT_EQ(out.key_frame_interval, 250);
        EXPECT_EQ(out.is_defCamera, 1);
        // The sample never sets this field; the reader stores 1 whatever the modal.
        EXPECT_EQ(out.wnd_auto_adjust, 1);
        EXPECT_EQ(out.started_capture, 0) << "not carried";
        TiXmlElement again("cmd");
        mc::SetVideoParam(&again, out);
        EXPECT_EQ(Print(again), Print(e));
    }
}

// A missing field is stored as zero instead of keeping the caller's value: the height goes from
// 720 to 0 although only Width was sent. Without a VideoModal the result is MODAL_CUSTOM,
// replacing the sample's MODAL_CLEAR.
TEST(VideoParamCodec, MissingFieldsGiveZeroAndCustomModal) {
    Xml xml("<cmd><Width val=\"640\"/><AutoAdjust val=\"0\"/></cmd>");
    mc::VideoParam v = SampleVideo(mc::MODAL_CLEAR);
    mc::GetVideoParam(xml.root(), &v);
    EXPECT_EQ(v.width, 640);
    EXPECT_EQ(v.heigth, 0);
    EXPECT_EQ(v.encoder_id, 0);
    EXPECT_EQ(v.video_modal, mc::MODAL_CUSTOM);
    EXPECT_EQ(v.wnd_auto_adjust, 1);
    // The same record is reused, so the width of 640 just read has to be reset by the null
    // element.
    mc::GetVideoParam(nullptr, &v);
    EXPECT_EQ(v.width, 0);
    EXPECT_EQ(v.video_modal, mc::MODAL_CUSTOM);
}
