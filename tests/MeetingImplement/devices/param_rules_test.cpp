// The video profile rules, the audio frame helpers and the room clamp.
#include <gtest/gtest.h>

#include <cstring>

#include "devices/AudioFormat.h"
#include "devices/VideoParamUtil.h"

using namespace meetingcore;

namespace {

// The estimate is linear in the frame rate and grows with the area to the power log 2 / log 3,
// about 0.631. Starting from 150000 for 320 x 240 at 15, the size 640 x 480 has four times the
// area, which gives a factor of 2.398, and 10/15 of the frame rate brings it to 239804.
TEST(VideoParamRules, BitRateEstimateDoublesWithEveryTriplingOfTheArea) {
    struct Case {
        unsigned w, h, fps, expected;
    } cases[] = {{320, 240, 15, 150000}, {640, 480, 10, 239804}, {1280, 720, 25, 1199023}};
    for (const Case& c : cases) {
        EXPECT_EQ(VideoParamUtil::BuildParam(c.w, c.h, c.fps), c.expected) << c.w << "x" << c.h;
    }
    VideoParam p;
    VideoParamUtil::BuildParam(640, 480, 10, &p);
    EXPECT_EQ(p.bitrate, 239804);
    EXPECT_EQ(p.framerate, 10);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.heigth, 480);
    VideoParamUtil::BuildParam(640, 480, 10, nullptr);  // nothing to fill
}

// The widest table entry not above the given width is chosen, so 1919 falls to 1280 and 1000 to
// 720. A width under the smallest entry is raised to 352. The given height plays no part: 352 x 9
// still becomes 352 x 288.
TEST(VideoParamRules, SizesSnapToTheTableByWidth) {
    struct Case {
        int w, h, ew, eh;
    } cases[] = {{1000, 600, 720, 576}, {200, 100, 352, 288}, {4000, 3000, 1920, 1080},
                 {352, 9, 352, 288},    {640, 1, 640, 480},   {1919, 1080, 1280, 720}};
    for (const Case& c : cases) {
        VideoParam p;
        p.width = c.w;
        p.heigth = c.h;
        VideoParamUtil::CorrectVideoParamByWidth(&p);
        EXPECT_EQ(p.width, c.ew) << c.w;
        EXPECT_EQ(p.heigth, c.eh) << c.w;
    }
}

TEST(VideoParamRules, OrientationFollowsTheCamera) {
    VideoParam p;
    p.width = 1280;
    p.heigth = 720;
    VideoParamUtil::ReBuildVideoParam(&p, true);
    EXPECT_EQ(p.width, 720);
    EXPECT_EQ(p.heigth, 1280);
    // The flag states the orientation wanted, not a turn to make, so a second call with the same
    // flag must not swap the sides back.
    VideoParamUtil::ReBuildVideoParam(&p, true);
    EXPECT_EQ(p.width, 720) << "already portrait";
    VideoParamUtil::ReBuildVideoParam(&p, false);
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.heigth, 720);
}

TEST(VideoParamRules, ProfileTable) {
    EXPECT_EQ(VideoParamUtil::GetDefaultParamsCount(), 5u);
    // Rows are numbered from 0 to 4, so 5 is the first index without one.
    EXPECT_EQ(VideoParamUtil::GetDefaultParams(5), nullptr);
    const VideoParamItem* row3 = VideoParamUtil::GetDefaultParams(3);
    ASSERT_NE(row3, nullptr);
    EXPECT_STREQ(row3->szText, "1280 * 720");
    // A row is three items side by side, one for each mode and in this order. The returned pointer
    // may therefore be indexed from 0 to 2.
    EXPECT_EQ(row3[0].nModal, MODAL_CLEAR);
    EXPECT_EQ(row3[1].nModal, MODAL_FLUENCY);
    EXPECT_EQ(row3[2].nModal, MODAL_EQUILIBRIUM);
    EXPECT_EQ(VideoParamUtil::GetDefaultParams(), VideoParamUtil::GetDefaultParams(0));

    // The values start at -1, which no profile yields, so a result left unwritten can be told from
    // a real one.
    RV_INT32 fps = -1, bps = -1;
    VideoParamUtil::GetProfileVideoParam(640, 480, MODAL_FLUENCY, &fps, &bps, nullptr);
    EXPECT_EQ(fps, 25);
    EXPECT_EQ(bps, 480000);
    RoomConfig room;
    room.video_bitrate = 300;
    room.video_framerate = 20;
    // The room's figures lower the profile's: 25 frames become 20, and 480000 bit/s become 300 x
    // 1000, as the room counts in kbit/s.
    VideoParamUtil::GetProfileVideoParam(640, 480, MODAL_FLUENCY, &fps, &bps, &room);
    EXPECT_EQ(fps, 20);
    EXPECT_EQ(bps, 300000);
    fps = bps = -1;
    // The size has to match a row exactly, and one pixel more finds none. Callers must give both
    // values a meaning beforehand, as they are left alone in that case.
    VideoParamUtil::GetProfileVideoParam(641, 480, MODAL_FLUENCY, &fps, &bps, nullptr);
    EXPECT_EQ(fps, -1) << "no such size: untouched";
    EXPECT_EQ(bps, -1);
}

// Builds a client configuration whose default room carries the given limits. The bit rate is in
// kbit/s here, while the parameters checked against it are in bit/s.
ClientConfig Limits(RV_UINT32 w, RV_UINT32 h, RV_UINT32 kbps, RV_UINT32 fps) {
    ClientConfig c;
    c.default_room_config.video_width = w;
    c.default_room_config.video_height = h;
    c.default_room_config.video_bitrate = kbps;
    c.default_room_config.video_framerate = fps;
    return c;
}

TEST(VideoParamRules, FrameRateCutKeepsTheEncoderShareAndKeyFrameSpacing) {
    ClientConfig cfg = Limits(1920, 1080, 4000, 15);
    Video_Param p;
    p.CapParam.nFrameRate = 25;
    p.EncParam.nFrameRate = 25;
    p.EncParam.nKeyFrameInterval = 50;
    // The encoder ran at the full capture rate and so follows it to 15. A key frame every 50
    // frames at 25 was one every 2 seconds, which is 30 frames at the new rate.
    VideoParamUtil::CheckVideoParam(&cfg, &p);
    EXPECT_EQ(p.CapParam.nFrameRate, 15);
    EXPECT_EQ(p.EncParam.nFrameRate, 15);
    EXPECT_EQ(p.EncParam.nKeyFrameInterval, 30);

    Video_Param half;
    half.CapParam.nFrameRate = 30;
    half.EncParam.nFrameRate = 15;
    half.EncParam.nKeyFrameInterval = 30;
    // The encoder takes half of the captured frames, and half of 15 is cut to the whole number 7.
    // The 2 seconds between key frames are then counted at that rounded rate, giving 14 and not
    // 15.
    VideoParamUtil::CheckVideoParam(&cfg, &half);
    EXPECT_EQ(half.CapParam.nFrameRate, 15);
    EXPECT_EQ(half.EncParam.nFrameRate, 7);
    EXPECT_EQ(half.EncParam.nKeyFrameInterval, 14);

    Video_Param noEncoder;
    noEncoder.CapParam.nFrameRate = 30;
    noEncoder.EncParam.nKeyFrameInterval = 40;
    // The encoder's frame rate was never set, so the interval cannot be turned into seconds and
    // stays as it is.
    VideoParamUtil::CheckVideoParam(&cfg, &noEncoder);
    EXPECT_EQ(noEncoder.EncParam.nKeyFrameInterval, 40) << "no spacing to keep";
}

// A mode of 0 is decided by the bit rate: up to and including 512000 it becomes 2, and above that
// 1. A mode of 1 is kept even at a low rate, while a 2 at 600000 is changed to 1. The limit of
// 4000 kbit/s is high enough to leave these rates alone.
TEST(VideoParamRules, EncoderModeFollowsTheBitRate) {
    ClientConfig cfg = Limits(1920, 1080, 4000, 30);
    struct Case {
        RV_INT32 bitrate, mode, expected;
    } cases[] = {{512000, 0, 2}, {512001, 0, 1}, {100, 1, 1}, {600000, 2, 1}};
    for (const Case& c : cases) {
        Video_Param p;
        p.EncParam.nBitRate = c.bitrate;
        p.EncParam.nEncoderMode = c.mode;
        VideoParamUtil::CheckVideoParam(&cfg, &p);
        EXPECT_EQ(p.EncParam.nEncoderMode, c.expected) << c.bitrate;
    }
}

TEST(VideoParamRules, CaptureAndEncoderParametersFromAStoredRecord) {
    ClientConfig cfg = Limits(640, 480, 400, 15);
    VideoParam v;
    v.width = 1280;
    v.heigth = 720;
    v.framerate = 15;
    v.bitrate = 1024000;
    v.encoder_id = 3;
    v.key_frame_interval = 45;
    v.video_input = 2;
    v.is_v_slip = 1;
    v.vbr_quality = 7;
    v.video_modal = MODAL_FLUENCY;
    Video_Param out;
    VideoParamUtil::BuildVideoCapEncParam(4, v, &cfg, &out);
    EXPECT_EQ(out.CapParam.nCapDevIndex, 4);
    EXPECT_EQ(out.CapParam.nWidth, 640);
    EXPECT_EQ(out.CapParam.nHeight, 480);
    EXPECT_EQ(out.CapParam.nVideoInputIndex, 2);
    EXPECT_EQ(out.CapParam.bVFlip, 1);
    // The stored 1024000 is above the room's 400 kbit/s and is cut to 400000.
    EXPECT_EQ(out.EncParam.nBitRate, 400000);
    EXPECT_EQ(out.EncParam.nEncoderID, 3);
    EXPECT_EQ(out.EncParam.nQuality, 100);
    EXPECT_EQ(out.EncParam.nVBRQuality, 7);
    EXPECT_EQ(out.EncParam.nKeyFrameInterval, 45);
    // The mode is chosen after the bit rate was cut. The 400000 left is under the 512000 threshold
    // and gives 2, where the stored 1024000 would have given 1.
    EXPECT_EQ(out.EncParam.nEncoderMode, 2);
    EXPECT_EQ(out.Proflie, VIDEO_PROFILE_FLUENCY);
    struct Case {
        VideoModal modal;
        VIDEO_PROFILE_TYPE profile;
    } modes[] = {{MODAL_EQUILIBRIUM, VIDEO_PROFILE_BALANCE},
                 {MODAL_FLUENCY, VIDEO_PROFILE_FLUENCY},
                 {MODAL_CUSTOM, VIDEO_PROFILE_MANUMALLY},
                 {MODAL_CLEAR, VIDEO_PROFILE_CLARITY}};
    for (const Case& c : modes) {
        v.video_modal = c.modal;
        VideoParamUtil::BuildVideoCapEncParam(0, v, &cfg, &out);
        EXPECT_EQ(out.Proflie, c.profile) << c.modal;
    }
}

// The header is cleared first, so the fields not named here are zero and cannot disturb the
// result.
AudioFrameHeaderV1 Header(unsigned codec, unsigned duration, unsigned ext) {
    AudioFrameHeaderV1 h{};
    h.bCodecID = codec;
    h.bDuaration = duration;
    h.bExtlen = ext;
    return h;
}

// For codecs 2 and 3 the length stands in for the bit rate. With codec 2, lengths of 26, 36, 56
// and 86 give 4, 5, 6 and 7, but 96 lies beyond the last step and falls back to 6, as the wrapped
// short frame does.
TEST(AudioFormat, CodecOfAVersionOneFrameFollowsItsBitRate) {
    struct Case {
        unsigned codec, duration, ext, len, expected;
    } cases[] = {
        {2, 1, 0, 56, 6},  {2, 1, 0, 26, 4}, {2, 1, 0, 96, 6},  {2, 1, 0, 36, 5},  {2, 1, 0, 86, 7},
        {3, 1, 0, 24, 8},  {3, 1, 0, 39, 9}, {3, 1, 0, 53, 10}, {3, 1, 0, 60, 11}, {1, 0, 0, 6, 1},
        {5, 0, 0, 60, 15}, {2, 1, 4, 5, 6},  {3, 1, 4, 5, 11},  // short frames wrap to a huge rate
    };
    for (const Case& c : cases) {
        AudioFrameHeaderV1 h = Header(c.codec, c.duration, c.ext);
        EXPECT_EQ(AudioCodecV12V0(&h, c.len), c.expected) << c.codec << "/" << c.len;
    }
}

// C++ leaves the order of bit fields to the compiler, so this pins the layout the wire needs.
// Fields fill from the lowest bit up: 0x81 gives bChn its lowest bit, 1, and bPower the remaining
// seven, 0x40.
TEST(AudioFormat, HeaderBitsSitWhereTheWireHasThem) {
    unsigned char bytes[6] = {0x52, 0x81, 0x00, 0x00, 0x00, 0xB8};
    AudioFrameHeaderV1 h;
    std::memcpy(&h, bytes, sizeof(h));
    EXPECT_EQ(h.bCodecID, 2u);
    EXPECT_EQ(h.bVer, 1u);
    EXPECT_EQ(h.bSamplerate, 1u);
    EXPECT_EQ(h.bChn, 1u);
    EXPECT_EQ(h.bPower, 0x40u);
    EXPECT_EQ(h.bDuaration, 3u);
    EXPECT_EQ(h.bExtlen, 5u);
}

// The conversions do not always lead back: 30 turns into 2, and 2 turns into 40. Values outside
// the tables get a default and no error, such as 40 for pack time 9 and 16000 for sample rate 7.
TEST(AudioFormat, EnumerationsAndCodecVersions) {
    EXPECT_EQ(AudioPackTime2Enum(30), 2u);
    EXPECT_EQ(AudioPackTime2Enum(10), 0u);
    EXPECT_EQ(AudioPackTime2Enum(60), 3u);
    EXPECT_EQ(AudioEnum2PackTime(2), 40u);
    EXPECT_EQ(AudioEnum2PackTime(9), 40u);
    EXPECT_EQ(AudioEnum2PackTime(3), 60u);
    EXPECT_EQ(AudioSamplerate2Enum(22050), 1u);
    EXPECT_EQ(AudioSamplerate2Enum(48000), 3u);
    EXPECT_EQ(AudioEnum2Samplerate(2), 44100u);
    EXPECT_EQ(AudioEnum2Samplerate(7), 16000u);
    EXPECT_EQ(AudioEnum2ChannelNum(1), 2u);
    EXPECT_EQ(AudioEnum2ChannelNum(4), 1u);
    EXPECT_EQ(AudioChannelNum2Enum(2), 1u);
    EXPECT_EQ(AudioChannelNum2Enum(3), 0u);
    // The reverse of the frame test above: the ids 4 to 7 that codec 2 is split into go back to 2,
    // and 8 to 11 go back to 3. Apart from 1, the remaining ids give 15, as does 99 from outside
    // the table.
    const unsigned expected[16] = {15, 1, 15, 15, 2, 2, 2, 2, 3, 3, 3, 3, 15, 15, 15, 15};
    for (unsigned id = 0; id < 16; ++id) EXPECT_EQ(AudioCodecV02V1(id), expected[id]) << id;
    EXPECT_EQ(AudioCodecV02V1(99), 15u);
}

}  // namespace
