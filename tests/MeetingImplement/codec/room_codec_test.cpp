#include <ctime>

#include "CodecTestUtil.h"
#include "protocol/codec/RoomCodec.h"

namespace mc = meetingcore;
using codectest::Xml;

namespace {

// Starts from values no default has, so a missed field shows.
mc::RoomConfig Spoiled() {
    mc::RoomConfig c;
    c.enable_wb = c.enable_web = c.enable_app_share = c.enable_media_share = c.enable_chat = 77;
    c.enable_file = c.enable_vote = c.enable_audio = c.enable_video = c.enable_multi_video = 77;
    c.enable_multi_display = c.enable_av_mix = c.room_wnd_mode = 77;
    c.audio_broadcast_count = c.video_broadcast_count = c.video_recv_count_chair = 77;
    c.video_recv_count_attender = c.video_width = c.video_height = c.video_bitrate = 77;
    c.video_framerate = c.media_bitrate = 77;
    return c;
}

void ExpectDefaults(const mc::RoomConfig& c) {
    EXPECT_EQ(c.enable_audio, 1);
    EXPECT_EQ(c.enable_video, 1);
    EXPECT_EQ(c.enable_wb, 1);
    EXPECT_EQ(c.enable_app_share, 1);
    EXPECT_EQ(c.enable_media_share, 1);
    EXPECT_EQ(c.enable_web, 1);
    EXPECT_EQ(c.enable_chat, 1);
    EXPECT_EQ(c.enable_file, 1);
    EXPECT_EQ(c.enable_vote, 1);
    EXPECT_EQ(c.enable_multi_video, 0);
    EXPECT_EQ(c.enable_multi_display, 0);
    EXPECT_EQ(c.enable_av_mix, 0);
    EXPECT_EQ(c.room_wnd_mode, 0);
    EXPECT_EQ(c.audio_broadcast_count, 16u);
    EXPECT_EQ(c.video_broadcast_count, 16u);
    EXPECT_EQ(c.video_recv_count_chair, 16u);
    EXPECT_EQ(c.video_recv_count_attender, 16u);
    EXPECT_EQ(c.video_width, 720u);
    EXPECT_EQ(c.video_height, 576u);
    EXPECT_EQ(c.video_bitrate, 1000u);
    EXPECT_EQ(c.video_framerate, 30u);
    EXPECT_EQ(c.media_bitrate, 1000u);
}

}  // namespace

TEST(RoomConfigCodec, MissingRoomConfigChildGivesEveryDefault) {
    Xml xml("<cmd><EnableAudio val=\"0\"/></cmd>");
    mc::RoomConfig c = Spoiled();
    mc::GetRoomConfig(xml.root(), &c);
    ExpectDefaults(c);
}

TEST(RoomConfigCodec, ChildrenWithoutValueGiveTheirDefaults) {
    Xml xml("<cmd><RoomConfig><EnableAudio/><AudioBrdCount/><VideoBitrate/></RoomConfig></cmd>");
    mc::RoomConfig c = Spoiled();
    mc::GetRoomConfig(xml.root(), &c);
    ExpectDefaults(c);
}

TEST(RoomConfigCodec, ReadsValuesAndMediaBitrateFollowsVideoBitrate) {
    Xml xml(
        "<cmd><RoomConfig><EnableAudio val=\"0\"/><EnableMultiVideo val=\"1\"/><WndMode val=\"258\"/>"
        "<VideoBrdCount val=\"-1\"/><VideoBitrate val=\"2048\"/><VideoWidth val=\" 1280x\"/>"
        "</RoomConfig></cmd>");
    mc::RoomConfig c;
    mc::GetRoomConfig(xml.root(), &c);
    EXPECT_EQ(c.enable_audio, 0);
    EXPECT_EQ(c.enable_multi_video, 1);
    EXPECT_EQ(c.room_wnd_mode, 2) << "a u8 keeps the low 8 bits";
    EXPECT_EQ(c.video_broadcast_count, 4294967295u) << "-1 reads back as the u32 of the same bits";
    EXPECT_EQ(c.video_width, 1280u) << "digits up to the first other character";
    EXPECT_EQ(c.video_bitrate, 2048u);
    EXPECT_EQ(c.media_bitrate, 2048u);
}

TEST(RoomInfoCodec, ReadsFieldsStartTimeAndConfig) {
    Xml xml(
        "<cmd><Name val=\"Weekly \xE5\x91\xA8\xE4\xBC\x9A\"/><CompanyID val=\"-2\"/><Mode val=\"1\"/>"
        "<Lock val=\"1\"/><EnableChatMsgCheck val=\"1\"/><EnableSendFile val=\"1\"/>"
        "<EnableVoiceMotivation val=\"1\"/><EnableKeepVideo val=\"1\"/><H323VideoMode val=\"3\"/>"
        "<StartTime val=\"1000\"/><CurTime val=\"1600\"/>"
        "<RoomConfig><EnableVote val=\"0\"/></RoomConfig></cmd>");
    mc::RoomInfo info;
    mc::RoomConfig config;
    const time_t before = time(nullptr);
    mc::GetRoomInfo(xml.root(), &info, &config);
    const time_t after = time(nullptr);
    EXPECT_EQ(info.name, "Weekly \xE5\x91\xA8\xE4\xBC\x9A");
    EXPECT_EQ(info.company_id, 4294967294u);
    EXPECT_EQ(info.room_mode, 1);
    EXPECT_EQ(info.is_locked, 1);
    EXPECT_EQ(info.is_enable_chat_check, 1);
    EXPECT_EQ(info.is_enable_send_file, 1);
    EXPECT_EQ(info.is_enable_voice_motivation, 1);
    EXPECT_EQ(info.is_reserve_presenter_video, 1);
    EXPECT_EQ(info.h323_video_mode, 3);
    EXPECT_GE(info.start_time, before - 600);
    EXPECT_LE(info.start_time, after - 600);
    EXPECT_EQ(config.enable_vote, 0);
    EXPECT_EQ(config.enable_chat, 1);
}

TEST(RoomInfoCodec, StartTimeIsNowWhenOneClockIsMissingAndTheDifferenceIs32Bit) {
    {
        Xml xml("<cmd><StartTime val=\"1000\"/></cmd>");
        mc::RoomInfo info;
        const time_t before = time(nullptr);
        mc::GetRoomInfo(xml.root(), &info, nullptr);
        EXPECT_GE(info.start_time, before);
        EXPECT_EQ(info.name, "");
    }
    {
        // CurTime wrapped past the sign: the difference is still 20 seconds.
        Xml xml("<cmd><StartTime val=\"2147483638\"/><CurTime val=\"-2147483638\"/></cmd>");
        mc::RoomInfo info;
        const time_t before = time(nullptr);
        mc::GetRoomInfo(xml.root(), &info, nullptr);
        EXPECT_GE(info.start_time, before - 20);
        EXPECT_LE(info.start_time, time(nullptr) - 20);
    }
}

TEST(AVSettingCodec, VideoSizeTable) {
    struct Case {
        const char* size;
        int width;
        int height;
    };
    const Case cases[] = {{"0", 352, 288},  {"3", 352, 288},   {"4", 640, 480}, {"5", 720, 576},  {"6", 720, 576},
                          {"7", 1280, 720}, {"8", 1920, 1080}, {"9", 352, 288}, {"-1", 352, 288}, {nullptr, 352, 288}};
    for (const Case& c : cases) {
        std::string text =
            "<cmd><UseSetting val=\"1\"/><VideoCodec val=\"14\"/><VideoEncoderMode val=\"2\"/>"
            "<VideoQuality val=\"5\"/><VideoBitrate val=\"512\"/>";
        if (c.size != nullptr) text += std::string("<VideoSize val=\"") + c.size + "\"/>";
        Xml xml(text + "</cmd>");
        mc::RoomDefaultAVConfig av;
        mc::GetAVSeting(xml.root(), nullptr, &av);
        SCOPED_TRACE(c.size != nullptr ? c.size : "missing");
        EXPECT_EQ(av.is_use_server_setting, 1);
        EXPECT_EQ(av.video.width, c.width);
        EXPECT_EQ(av.video.heigth, c.height);
        EXPECT_EQ(av.video.encoder_id, 14);
        EXPECT_EQ(av.video.encoder_mode, 2);
        EXPECT_EQ(av.video.vbr_quality, 5);
        EXPECT_EQ(av.video.bitrate, 512);
    }
}

TEST(AVSettingCodec, UseSettingZeroReadsNothingMore) {
    Xml xml("<cmd><UseSetting val=\"0\"/><VideoCodec val=\"14\"/><VideoSize val=\"8\"/></cmd>");
    mc::RoomDefaultAVConfig av;
    av.video.encoder_id = 3;
    mc::GetAVSeting(xml.root(), nullptr, &av);
    EXPECT_EQ(av.is_use_server_setting, 0);
    EXPECT_EQ(av.video.encoder_id, 3);
    EXPECT_EQ(av.video.width, 0);
}

TEST(DeptNodeCodec, ReadsEveryNamedChildInOrder) {
    Xml xml(
        "<cmd><Node><NodeID val=\"n1\"/><NodeName val=\"Sales\"/><ParentNodeID val=\"root\"/></Node>"
        "<Other/><Node><NodeID val=\"n2\"/></Node></cmd>");
    mc::DeptNodeList nodes;
    mc::GetNote(xml.root(), "Node", &nodes);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes.front().node_type, 1);
    EXPECT_EQ(nodes.front().node_id, "n1");
    EXPECT_EQ(nodes.front().node_name, "Sales");
    EXPECT_EQ(nodes.front().parent_id, "root");
    EXPECT_EQ(nodes.front().level, 0);
    EXPECT_EQ(nodes.back().node_id, "n2");
    EXPECT_EQ(nodes.back().node_name, "");
}

TEST(RoomCodecs, NullArgumentsDoNothing) {
    mc::RoomConfig c = Spoiled();
    mc::GetRoomConfig(nullptr, &c);
    EXPECT_EQ(c.enable_audio, 77);
    mc::GetRoomInfo(nullptr, nullptr, nullptr);
    mc::GetAVSeting(nullptr, nullptr, nullptr);
    mc::GetNote(nullptr, "Node", nullptr);
}
