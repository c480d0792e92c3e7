// The share features' tables, driven by received commands through the room
// (as the link hands them over) in a meeting without share components: the
// media-share states, the media volume rule, screen-share states and control
// requests, audio broadcast states and parameters, video broadcast states,
// channels going away, the video polling notices and the camera events of a
// user who may not broadcast.
#include <gtest/gtest.h>

#include "RoomTestSupport.h"
#include "ShareFeatureLogs.h"
#include "protocol/commands/MeetingRoomStateProtocol.h"
#include "room/features/MeetingAppShare.h"
#include "room/features/MeetingAudioShare.h"
#include "room/features/MeetingMediaShare.h"
#include "room/features/MeetingVideoShare.h"

using namespace roomtest;
using namespace sharefeaturetest;

namespace {

// Id of the remote participant in these tests; it is the 7 in the expected log lines.
constexpr RV_UINT32 kOther = 7;

// Runs a real room on prepared meeting data, without a server. A test hands a command to the room,
// the room passes it to the feature concerned, and that feature tells its observer, whose log
// holds one text line per notification. Tests compare the joined lines, so they check order and
// absence as well as content.
class ShareFeatureTable : public RoomPartsTest {
protected:
    void SetUp() override {
        RoomPartsTest::SetUp();
        meeting = std::make_unique<RoomData>();
        room = std::make_unique<MeetingRoom>(&meeting->data);
        ASSERT_TRUE(room->InitMeeting());
        // The attendee role starts with every permission, so a test about a missing right has to
        // take it away with AllBut.
        Roles(AllPermissions());
        MeetingRoomFeatures features;
        room->GetFeatures(&features);
        media = dynamic_cast<MeetingRoom::MeetingMediaShare*>(features.media_share);
        app = dynamic_cast<MeetingRoom::MeetingAppShare*>(features.app_share);
        audio = dynamic_cast<MeetingRoom::MeetingAudioShare*>(features.audio_share);
        video = dynamic_cast<MeetingRoom::MeetingVideoShare*>(features.video_share);
        // A feature of another class makes its cast yield null; stopping here keeps the
        // registrations below from using it.
        ASSERT_TRUE(media && app && audio && video);
        media->AddNotify(&media_log);
        app->AddNotify(&app_log);
        audio->AddNotify(&audio_log);
        video->AddNotify(&video_log);
        // The other user owns channels 0 and 1 from the start, so state changes and removals have
        // a stored record to act on.
        RoomUserInfo other = User(kOther);
        other.video_channels[0] = Camera(0);
        other.video_channels[1] = Camera(1);
        meeting->Users()->AddUser(other);
    }
    void TearDown() override {
        // The room was built on a pointer to the meeting's data, so it has to go first. The logs
        // are fixture members and outlive both.
        room.reset();
        meeting.reset();
        RoomPartsTest::TearDown();
    }
    // Can be called again in the middle of a test: the new table takes effect for the events that
    // follow.
    void Roles(const std::vector<std::string>& attendee) { Deliver(*RoleTableCommand({{"attendee", attendee}})); }
    void Deliver(SessionData& data) { room->OnMeetingServerMessage(&data); }
    void Deliver(RV_UINT32 id, SessionMsgPtr msg) { Deliver(*Command(id, std::move(msg))); }
    // The mask tells the room which part of the user record to act on; a test fills in that part
    // and passes the matching bit.
    void UserState(RV_UINT32 mask, const RoomUserInfo& user) {
        Deliver(6609, MakeSessionMsg<RV_UINT32, RoomUserInfo>(mask, user));
    }
    // Wraps a sub-message in the 6700 envelope. The payload type has to be exactly the one the
    // sub-message expects, since a payload of another type is dropped without a notification.
    void Peer(RV_UINT32 sub, RV_UINT32 src, RV_UINT32 dst, SessionMsgPtr payload) {
        Deliver(6700, MakeSessionMsg<RV_UINT32, RV_UINT32, RV_UINT32, SessionMsgPtr>(sub, src, dst, payload));
    }

    std::unique_ptr<RoomData> meeting;
    std::unique_ptr<MeetingRoom> room;
    // Borrowed from the room through GetFeatures; they must not be used once the room is reset.
    MeetingRoom::MeetingMediaShare* media = nullptr;
    MeetingRoom::MeetingAppShare* app = nullptr;
    MeetingRoom::MeetingAudioShare* audio = nullptr;
    MeetingRoom::MeetingVideoShare* video = nullptr;
    MediaLog media_log;
    AppLog app_log;
    AudioLog audio_log;
    VideoLog video_log;
};

RoomUserInfo MediaState(RV_BYTE state, RV_BYTE audio, RV_BYTE video) {
    RoomUserInfo user = User(kOther);
    user.media_share.state = state;
    user.media_share.audio_channel = audio;
    user.media_share.video_channel = video;
    return user;
}

TEST_F(ShareFeatureTable, MediaShareStatesReachTheObserversAsStartPauseAndStop) {
    struct Case {
        RoomUserInfo user;
        std::string heard;
    };
    // The rows run in order on one room, so each result depends on the row before. State 2 after a
    // pause gives "pause", while state 2 again with a changed video channel gives a new "start".
    // An unknown state such as 5 counts as a stop, and a stop is reported even when the share had
    // already stopped.
    const Case cases[] = {
        {MediaState(2, 240, 0), "start 7 240 0"},
        {MediaState(1, 240, 0), "pause 7"},
        // A paused share that plays again is a restore, reported as a pause.
        {MediaState(2, 240, 0), "pause 7"},
        {MediaState(2, 240, 240), "start 7 240 240"},
        {MediaState(0, 0, 0), "stop 7"},
        {MediaState(5, 0, 0), "stop 7"},
    };
    for (const Case& c : cases) {
        media_log.lines.clear();
        UserState(MUS_MEDIA_SHARE, c.user);
        EXPECT_EQ(c.heard, media_log.Joined()) << int(c.user.media_share.state);
    }
    media_log.lines.clear();
    media->OnMediaShareState(0, MediaState(2, 240, 240).media_share);
    EXPECT_TRUE(media_log.lines.empty()) << "user 0 is nobody";
    media->OnAudioPlayVolumeChange();
    EXPECT_EQ("volume", media_log.Joined());
}

TEST_F(ShareFeatureTable, MediaVolumeIsScaledByThePlaybackVolume) {
    struct Case {
        LONG media;
        RV_INT32 play;
        bool enabled;
        LONG scaled;
    };
    // The rows follow (media + 10000) * play / 100 - 10000, where -10000 is silence. For media
    // -5000 at play 50: 5000 * 50 / 100 = 2500, giving -7500. A disabled device or a play volume
    // outside 0 to 100 gives silence; 101 is not clamped to 100.
    const Case cases[] = {
        {0, 50, true, -5000},   {-5000, 50, true, -7500}, {0, 25, true, -7500},       {-2000, 100, true, -2000},
        {0, 100, true, 0},      {0, 50, false, -10000},   {-10000, 50, true, -10000}, {0, 0, true, -10000},
        {0, 101, true, -10000}, {0, -3, true, -10000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.scaled, MeetingRoom::MeetingMediaShare::ScaledPlayVolume(c.media, c.play, c.enabled))
            << c.media << " " << c.play << " " << c.enabled;
    }
}

TEST_F(ShareFeatureTable, ScreenShareStatesAndControlRequests) {
    RoomUserInfo sharing = User(kOther);
    sharing.app_share.state = DONE;
    sharing.app_share.audio_channel = APP_SHARE_AUDIO_ID;
    UserState(MUS_APP_SHARE, sharing);
    EXPECT_EQ("start 7 253", app_log.Joined());

    // The control request of a sharing user needs no right.
    app_log.lines.clear();
    // This relies on the share started above. The line heard holds the asker 7, the local user 100
    // and the payload byte 1.
    Peer(6701, kOther, kLocalId, MakeSessionMsg<RV_BYTE>(RV_BYTE(1)));
    EXPECT_EQ("control 7 100 1", app_log.Joined());
    app_log.lines.clear();
    Peer(6701, kOther, kLocalId, MakeSessionMsg<RV_INT32>(1));
    EXPECT_TRUE(app_log.lines.empty()) << "a payload of another shape";

    // Both bits: only the sharing state is reported.
    app_log.lines.clear();
    // A fresh user record carries no running share, which the room reads as stopped.
    RoomUserInfo stopped = User(kOther);
    UserState(MUS_APP_SHARE | MUS_APP_SHARE_CONFIG, stopped);
    EXPECT_EQ("stop 7", app_log.Joined());

    // Without the app-share component neither a host nor a view starts.
    app_log.lines.clear();
    VNCHostConfig host;
    EXPECT_FALSE(app->OpenVncHost(host, nullptr));
    VNCViewConfig view;
    EXPECT_FALSE(app->OpenVncView(kOther, 0, view, nullptr, nullptr));
    EXPECT_TRUE(app_log.lines.empty());
}

TEST_F(ShareFeatureTable, AudioBroadcastStatesAndParameters) {
    // Unlike the media share, an unknown state (9) is not taken for a stop: nothing is reported.
    const std::pair<RV_BYTE, std::string> cases[] = {{1, "ask 7"}, {2, "broad 7"}, {0, "stop 7"}, {9, ""}};
    for (const auto& c : cases) {
        audio_log.lines.clear();
        RoomUserInfo user = User(kOther);
        user.audio_channel.state = c.first;
        UserState(MUS_AUDIO_SHARE, user);
        EXPECT_EQ(c.second, audio_log.Joined()) << int(c.first);
    }
    audio_log.lines.clear();
    RemoteAudioParam remote;
    remote.param.cap_volume = 33;
    Peer(6719, kOther, kLocalId, MakeSessionMsg<RemoteAudioParam>(remote));
    Peer(6735, kOther, kLocalId, MakeSessionMsg<AudioParam>(AudioParam()));
    // This is 6719 again, but with the payload type that 6735 takes. It is dropped, so only two
    // lines and one stored parameter set remain.
    Peer(6719, kOther, kLocalId, MakeSessionMsg<AudioParam>(AudioParam()));
    EXPECT_EQ("params 7; set 7", audio_log.Joined());
    ASSERT_EQ(1u, audio_log.params.size());
    EXPECT_EQ(33, audio_log.params[0].param.cap_volume);
}

TEST_F(ShareFeatureTable, AudioDeviceChangesNeedTheRightToBroadcastAudio) {
    // The first list holds added capture devices and the last one removed playback devices, as the
    // two lines heard show.
    audio->OnAudioDeviceChange({"Mic"}, {}, {}, {"Speaker"});
    EXPECT_EQ("capture +1 -0; play +0 -1", audio_log.Joined());
    audio_log.lines.clear();
    // The right is checked when the change arrives, so withdrawing it during the meeting silences
    // both the capture and the playback notice of the same call.
    Roles(AllBut({AUDIO_CAN_BE_BROADCASTED}));
    audio->OnAudioDeviceChange({"Mic"}, {}, {}, {"Speaker"});
    EXPECT_TRUE(audio_log.lines.empty()) << audio_log.Joined();
}

TEST_F(ShareFeatureTable, VideoBroadcastStatesAndChannelsGoingAway) {
    RoomUserInfo user = User(kOther);
    user.video_channels[1] = Camera(1, 2);
    UserState(MUS_VIDEO_SHARE, user);
    user.video_channels[1] = Camera(1, 0);
    UserState(MUS_VIDEO_SHARE, user);
    EXPECT_EQ("broad 7 1; stop 7 1", video_log.Joined());

    // A channel removed by the server: broadcast -> stopped, received -> no
    // longer received, neither -> nothing.
    struct Case {
        RV_BYTE state;
        RV_BYTE received;
        std::string heard;
    };
    // The last row shows that state 1 also ends in a stop notice, not just state 2.
    const Case cases[] = {{2, 0, "stop 7 0"}, {0, 1, "stoprecv 7 0"}, {0, 0, ""}, {1, 0, "stop 7 0"}};
    for (const Case& c : cases) {
        video_log.lines.clear();
        {
            // Each pass removes channel 0, so it is put back here. Writing it straight into the
            // record sets the old state without any notice reaching the log.
            RoomUserInfo* stored = meeting->Users()->GetUserObj(kOther);
            ASSERT_NE(nullptr, stored);
            VideoChannel channel = Camera(0, c.state);
            channel.is_recv_video = c.received;
            stored->video_channels[0] = channel;
        }
        // The removal entry itself has state 0 in every row, so the differing notices can only
        // come from the channel stored before.
        VideoChannelMap removed{{0, Camera(0, 0, DO_REMOVE)}};
        Deliver(6608, MakeSessionMsg<RV_UINT32, RV_INT32, AudioChannel, RV_INT32, VideoChannelMap, RV_INT32>(
                          kOther, 0, AudioChannel(), 1, removed, -1));
        EXPECT_EQ(c.heard, video_log.Joined()) << int(c.state) << " " << int(c.received);
        // The channel leaves the record even when no observer was told.
        EXPECT_EQ(0u, meeting->Users()->GetUserObj(kOther)->video_channels.count(0));
    }
}

TEST_F(ShareFeatureTable, VideoPollingNoticesNameTheirKind) {
    VideoPollingState state;
    state.id = 3;
    Deliver(6633, MakeSessionMsg<VideoPollingState>(state));
    VideoPollingParamList list(2);
    SessionMsgPtrMap config{{RCS_VIDEOPOLLING, MakeSessionMsg<RV_INT32, VideoPollingParamList>(1, list)}};
    Deliver(6634, MakeSessionMsg<SessionMsgPtrMap>(config));
    OperateRightsData rights;
    rights.rights = OperateRightsData::BROADCAST_VIDEO_POLLING;
    rights.operate = OperateRightsData::QUERY_RIGHTS;
    Deliver(6630, MakeSessionMsg<RV_INT32, OperateRightsData>(0, rights));
    // The client's own polling is passed to the feature directly instead of as a command. Its list
    // and state lines start with kind 0, where those from the server carry 1; the 2 in the list
    // lines is the list's length.
    video->OnQueryLocalVPList(list);
    video->OnUpdateLocalVPState(state);
    EXPECT_EQ("vpstate 1 3; vplist 1 2 end; vprights 0 2; vplist 0 2 end; vpstate 0 3", video_log.Joined());

    video_log.lines.clear();
    Deliver(6633, MakeSessionMsg<RV_INT32>(3));
    EXPECT_TRUE(video_log.lines.empty()) << "a payload of another shape";
}

TEST_F(ShareFeatureTable, CameraEventsOfAUserWhoMayNotBroadcastOnlyNotify) {
    Roles(AllBut({VIDEO_CAN_BE_BROADCASTED}));
    {
        RoomUserInfo* local = meeting->Users()->GetUserObj(0);
        ASSERT_NE(nullptr, local);
        // The channel is set as broadcasting although the right is gone. With the right, pulling
        // this camera would report a stop and remove the channel.
        local->video_channels[0] = Camera(0, 2);
    }
    LocalVideoInfo::Container camera;
    // The id has to match the stored channel; pulling a camera that has no channel would leave the
    // record alone anyway and prove nothing.
    camera.id = 0;
    video->OnVideoDeviceChange({}, {camera});
    video->OnDefaultVideoDeviceChange(3);
    EXPECT_EQ("cameras +0 -1", video_log.Joined());
    const RoomUserInfo* local = meeting->Users()->GetUserObj(0);
    EXPECT_EQ(1u, local->video_channels.count(0));
    // The requested default 3 was not stored.
    EXPECT_EQ(-1, static_cast<int>(local->default_video_dev));
}

TEST_F(ShareFeatureTable, ViewsNeedARecordAndTheShareComponent) {
    VideoViewInfo info;
    info.user = kOther;
    EXPECT_FALSE(video->OpenVideoView(nullptr, nullptr, nullptr, nullptr));
    // The record is valid and names a known user, so this refusal comes from the absent share
    // component, while the call above fails for want of a record.
    EXPECT_FALSE(video->OpenVideoView(&info, nullptr, nullptr, nullptr));
    EXPECT_FALSE(video->adjustVideoRes(kOther, 0, 1, 320, 240));
    // Closing a view that never opened and showing a null one must simply return; the render id
    // still at 0 shows that the failed open left nothing in the record.
    video->CloseVideoView(&info);
    video->ShowVideoView(nullptr);
    EXPECT_EQ(0u, info.render_id);
}

}  // namespace
