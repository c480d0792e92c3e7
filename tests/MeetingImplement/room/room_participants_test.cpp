// Participants: users entering with their active states replayed, offline
// users, users leaving with what they held cleared, state changes applied by
// their mask, and audio/video device changes with one or several cameras.
#include <gtest/gtest.h>

#include "RoomTestSupport.h"

using namespace roomtest;

namespace {

class Participants : public RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        room->AddNotify(&log);
        // listener lacks just the two broadcast rights, and those decide whether a user's audio
        // and cameras are kept in its record at all.
        Roles({{"attendee", AllPermissions()},
               {"listener", AllBut({AUDIO_CAN_BE_BROADCASTED, VIDEO_CAN_BE_BROADCASTED})}});
    }
    void Enter(const RoomUserInfoList& users, const RoomUserInfoList& virtuals = {}) {
        Deliver(6602, MakeSessionMsg<RoomUserInfoList, RoomUserInfoList, UserPermissionMap>(users, virtuals,
                                                                                            UserPermissionMap()));
    }
    void State(RV_UINT32 mask, const RoomUserInfo& user) {
        Deliver(6609, MakeSessionMsg<RV_UINT32, RoomUserInfo>(mask, user));
    }
    // A null pointer means that the message has no change of that kind: its flag goes out as 0
    // with an empty placeholder beside it. def is the default camera, and -1 leaves the stored one
    // as it is.
    void Devices(RV_UINT32 id, const AudioChannel* audio, const VideoChannelMap* videos, RV_INT32 def = -1) {
        Deliver(6608, MakeSessionMsg<RV_UINT32, RV_INT32, AudioChannel, RV_INT32, VideoChannelMap, RV_INT32>(
                          id, audio ? 1 : 0, audio ? *audio : AudioChannel(), videos ? 1 : 0,
                          videos ? *videos : VideoChannelMap(), def));
    }
    // Points into the user table and is null for an unknown id; the tests ask again after each
    // delivery, since a change may replace or remove the record.
    const RoomUserInfo* Stored(RV_UINT32 id) { return meeting->Users()->GetUserObj(id); }

    StateLog log;
};

TEST_F(Participants, EnteringUsersReplayTheirActiveStates) {
    struct Case {
        const char* name;
        void (*make)(RoomUserInfo*);
        std::string heard;
    };
    // Active states are replayed as lines of their own after the enter: 1 presenter, 8192 data
    // sharer, 64 audio, 128 video, 32 private talk, 2 screen, 8 media. A data sharer is replayed
    // just together with a presenter. One broadcasting camera of two is enough for 128, and a
    // camera in WAITING does not count.
    const Case cases[] = {
        {"nothing active", [](RoomUserInfo*) {}, "enter 7"},
        {"data sharer only", [](RoomUserInfo* u) { u->state.data_sharer = DONE; }, "enter 7"},
        {"presenter and data sharer",
         [](RoomUserInfo* u) {
             u->state.presenter = DONE;
             u->state.data_sharer = DONE;
         },
         "enter 7; state 1 7; state 8192 7"},
        {"audio and a broadcast camera",
         [](RoomUserInfo* u) {
             u->audio_channel.state = DONE;
             u->video_channels[1] = Camera(1, DONE);
             u->video_channels[2] = Camera(2, 0);
         },
         "enter 7; state 64 7; state 128 7"},
        {"private talk, screen and paused media",
         [](RoomUserInfo* u) {
             u->private_talk.state = DONE;
             u->app_share.state = DONE;
             u->media_share.state = 1;
         },
         "enter 7; state 32 7; state 2 7; state 8 7"},
        {"a camera asked for only", [](RoomUserInfo* u) { u->video_channels[1] = Camera(1, WAITING); }, "enter 7"},
    };
    for (const Case& c : cases) {
        log.lines.clear();
        // The cases share id 7, so the user of the last case is removed for the next to enter as
        // new.
        meeting->Users()->RemoveUser(7);
        RoomUserInfo user = User(7);
        c.make(&user);
        Enter({user});
        EXPECT_EQ(c.heard, log.Joined()) << c.name;
        ASSERT_NE(nullptr, Stored(7)) << c.name;
    }
}

TEST_F(Participants, EnteringUsersLoseWhatTheirRoleMayNotBroadcast) {
    RoomUserInfo listener = User(7, "listener");
    listener.audio_channel.is_have_audio = 1;
    listener.video_channels[1] = Camera(1);
    RoomUserInfo speaker = User(8);
    speaker.audio_channel.is_have_audio = 1;
    speaker.video_channels[1] = Camera(1);
    Enter({listener, speaker});
    EXPECT_EQ("enter 7 8", log.Joined());
    // The devices are stripped from the stored record, while the enter notice names both users
    // alike.
    EXPECT_EQ(0, Stored(7)->audio_channel.is_have_audio);
    EXPECT_TRUE(Stored(7)->video_channels.empty());
    EXPECT_EQ(1, Stored(8)->audio_channel.is_have_audio);
    EXPECT_EQ(1u, Stored(8)->video_channels.size());
}

TEST_F(Participants, VirtualUsersAreStoredButNotAnnounced) {
    RoomUserInfo screen = User(9);
    screen.terminal = static_cast<TerminalType>(16);
    screen.state.presenter = DONE;
    Enter({User(7)}, {screen});
    // The enter line leaves user 9 out, but its presenter state is still replayed, so listeners
    // can hear of an id they never saw enter.
    EXPECT_EQ("enter 7; state 1 9", log.Joined());
    EXPECT_NE(nullptr, meeting->Users()->GetVirtualUserObj(9));
}

TEST_F(Participants, OfflineUsersAreAddedOrChangedAndAnnouncedWhole) {
    meeting->Users()->AddUser(User(7));
    RoomUserInfo known = User(7);
    known.is_offline = USER_OFFLINE;
    RoomUserInfo screen = User(9);
    screen.terminal = static_cast<TerminalType>(6);
    Deliver(6603, MakeSessionMsg<RoomUserInfoList>(RoomUserInfoList{known, User(8), screen}));
    // One notice covers all three, the known user, the new one and the screen with terminal 6,
    // although the last is not found through GetUser afterwards.
    EXPECT_EQ("enter 7 8 9", log.Joined());
    EXPECT_EQ(USER_OFFLINE, Stored(7)->is_offline);
    EXPECT_NE(nullptr, Stored(8));
    EXPECT_EQ(nullptr, meeting->Users()->GetUser(9));
}

TEST_F(Participants, LeavingUsersReportWhatWasCleared) {
    struct Case {
        const char* name;
        void (*make)(RoomUserInfo*);
        std::string heard;
    };
    // Broadcast audio and video are first reported on their own, then once more in the sum of all
    // that was cleared: 73 is 64 + 8 + 1 for audio, media and presenter, and 130 is 128 + 2 for
    // video and screen. Two cameras still give one 128. Without broadcasts there is just the sum,
    // as in 8224 = 8192 + 32, and with nothing held it is 0.
    const Case cases[] = {
        {"nothing held", [](RoomUserInfo*) {}, "state 0 7; leave 7"},
        {"presenter, audio and media",
         [](RoomUserInfo* u) {
             u->state.presenter = DONE;
             u->audio_channel.state = DONE;
             u->media_share.state = 2;
         },
         "state 64 7; state 73 7; leave 7"},
        {"two broadcast cameras and a screen",
         [](RoomUserInfo* u) {
             u->video_channels[1] = Camera(1, DONE);
             u->video_channels[2] = Camera(2, DONE);
             u->app_share.state = DONE;
             u->app_share.audio_channel = APP_SHARE_AUDIO_ID;
         },
         "state 128 7; state 130 7; leave 7"},
        {"data sharer and private talk",
         [](RoomUserInfo* u) {
             u->state.data_sharer = DONE;
             u->private_talk.state = DONE;
         },
         "state 8224 7; leave 7"},
    };
    for (const Case& c : cases) {
        RoomUserInfo user = User(7);
        c.make(&user);
        meeting->Users()->AddUser(user);
        log.lines.clear();
        log.states.clear();
        Deliver(6605, MakeSessionMsg<RV_UINT32>(7u));
        EXPECT_EQ(c.heard, log.Joined()) << c.name;
        EXPECT_EQ(nullptr, Stored(7)) << c.name;
        // The record in the last state notice already has everything cleared, so a listener reads
        // the end state from it rather than what the user held before.
        const RoomUserInfo& last = log.states.back();
        EXPECT_EQ(0, last.state.presenter) << c.name;
        EXPECT_EQ(0, last.audio_channel.state) << c.name;
        EXPECT_EQ(0, last.app_share.audio_channel) << c.name;
        EXPECT_EQ(0, last.media_share.state) << c.name;
        for (const auto& ch : last.video_channels) EXPECT_EQ(0, ch.second.state) << c.name;
    }
}

TEST_F(Participants, AnUnknownUserLeavingIsStillReported) {
    // An unknown id has nothing to clear, so there is no state line, not even the state 0 that a
    // known user with nothing held gives.
    Deliver(6605, MakeSessionMsg<RV_UINT32>(55u));
    EXPECT_EQ("leave 55", log.Joined());
}

TEST_F(Participants, StateChangesApplyTheirMaskedFields) {
    RoomUserInfo base = User(7);
    // Paused media and an idle camera are the starting points for two cases: the resume needs a
    // stored 1 to count as a restore, and the broadcast needs a camera 1 that is already in the
    // record.
    base.media_share.state = 1;
    base.video_channels[1] = Camera(1, 0);
    struct Case {
        const char* name;
        RV_UINT32 mask;
        void (*make)(RoomUserInfo*);
        bool (*check)(const RoomUserInfo&);
    };
    // A masked field is not always copied as sent: a screen sound channel of 7 is stored as
    // APP_SHARE_AUDIO_ID, and camera 5 is not added because the user has no such camera. Its mask
    // is reported all the same.
    const Case cases[] = {
        {"presenter", MUS_PRESENTER, [](RoomUserInfo* u) { u->state.presenter = DONE; },
         [](const RoomUserInfo& u) { return u.state.presenter == DONE; }},
        {"screen sound on", MUS_APP_SHARE_CONFIG, [](RoomUserInfo* u) { u->app_share.audio_channel = 7; },
         [](const RoomUserInfo& u) { return u.app_share.audio_channel == APP_SHARE_AUDIO_ID; }},
        {"screen sound off", MUS_APP_SHARE_CONFIG, [](RoomUserInfo* u) { u->app_share.audio_channel = 0; },
         [](const RoomUserInfo& u) { return u.app_share.audio_channel == 0; }},
        {"paused media resumed", MUS_MEDIA_SHARE, [](RoomUserInfo* u) { u->media_share.state = 2; },
         [](const RoomUserInfo& u) { return u.media_share.state == 2 && u.media_share.is_restore == 1; }},
        {"camera broadcast", MUS_VIDEO_SHARE, [](RoomUserInfo* u) { u->video_channels[1] = Camera(1, DONE); },
         [](const RoomUserInfo& u) { return u.video_channels.at(1).state == DONE; }},
        {"a camera the user lacks", MUS_VIDEO_SHARE, [](RoomUserInfo* u) { u->video_channels[5] = Camera(5, DONE); },
         [](const RoomUserInfo& u) { return u.video_channels.count(5) == 0; }},
        {"manager", MUS_MANAGER_RIGHTS,
         [](RoomUserInfo* u) {
             u->state.manager = DONE;
             u->src_user_id = 3;
         },
         [](const RoomUserInfo& u) { return u.state.manager == DONE && u.src_user_id == 3; }},
        {"contact", MUS_CONTACT_INFO, [](RoomUserInfo* u) { u->contact.nickname = "new"; },
         [](const RoomUserInfo& u) { return u.contact.nickname == "new"; }},
        {"unmasked fields stay", MUS_GROUP_MEETING,
         [](RoomUserInfo* u) {
             u->state.group_meeting = DONE;
             u->state.presenter = DONE;
         },
         [](const RoomUserInfo& u) { return u.state.group_meeting == DONE && u.state.presenter == 0; }},
    };
    for (const Case& c : cases) {
        meeting->Users()->RemoveUser(7);
        meeting->Users()->AddUser(base);
        log.lines.clear();
        RoomUserInfo change = User(7);
        c.make(&change);
        State(c.mask, change);
        EXPECT_TRUE(c.check(*Stored(7))) << c.name;
        EXPECT_EQ("state " + Mask(c.mask) + " 7", log.Joined()) << c.name;
    }
}

TEST_F(Participants, MediaResumedFromStoppedIsNoRestore) {
    meeting->Users()->AddUser(User(7));
    RoomUserInfo change = User(7);
    change.media_share.state = 2;
    // The sent flag is ignored: a restore is derived from the stored state going from 1 to 2, and
    // here the stored media was not paused.
    change.media_share.is_restore = 1;
    State(MUS_MEDIA_SHARE, change);
    EXPECT_EQ(0, Stored(7)->media_share.is_restore);
}

// Fault: the new record took the reader's placeholder values of every field.
TEST_F(Participants, AStateOfAnUnknownUserStartsFromADefaultRecord) {
    // The role chair, the audio state and the nickname lie outside the mask, so they must not
    // reach the new record; its role stays empty.
    RoomUserInfo change = User(7, "chair");
    change.state.presenter = DONE;
    change.audio_channel.state = DONE;  // not in the mask
    change.contact.nickname = "placeholder";
    State(MUS_PRESENTER, change);
    ASSERT_NE(nullptr, Stored(7));
    EXPECT_EQ(DONE, Stored(7)->state.presenter);
    EXPECT_EQ(0, Stored(7)->audio_channel.state);
    EXPECT_EQ("", Stored(7)->contact.nickname);
    EXPECT_EQ("", Stored(7)->role);
    EXPECT_EQ("state 1 7", log.Joined());
}

TEST_F(Participants, AStateWithoutMaskIsNotReported) {
    meeting->Users()->AddUser(User(7));
    State(0, User(7));
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(Participants, ADeviceChangeOfAnUnknownUserIsDropped) {
    AudioChannel audio;
    audio.operation = DO_ADD;
    // Unlike a state change, a device change does not create a record for an unknown id.
    Devices(55, &audio, nullptr);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(nullptr, Stored(55));
}

TEST_F(Participants, AudioDevicesAreAddedAndRemoved) {
    meeting->Users()->AddUser(User(7));
    AudioChannel audio;
    audio.operation = DO_ADD;
    audio.id = 3;
    audio.name = "mic";
    Devices(7, &audio, nullptr);
    EXPECT_EQ(1, Stored(7)->audio_channel.is_have_audio);
    EXPECT_EQ(3, Stored(7)->audio_channel.id);
    EXPECT_EQ("mic", Stored(7)->audio_channel.name);
    // The removal reuses the channel with the same id and name; is_have_audio is what it is seen
    // to reset, and both messages report 2048.
    audio.operation = DO_REMOVE;
    Devices(7, &audio, nullptr);
    EXPECT_EQ(0, Stored(7)->audio_channel.is_have_audio);
    EXPECT_EQ("state 2048 7; state 2048 7", log.Joined());
}

TEST_F(Participants, DevicesTheRoleMayNotBroadcastChangeNothing) {
    meeting->Users()->AddUser(User(7, "listener"));
    AudioChannel audio;
    audio.operation = DO_ADD;
    VideoChannelMap videos{{1, Camera(1, 0, DO_ADD)}};
    // Audio and video are both refused, so nothing is left to report and the notice is left out
    // altogether.
    Devices(7, &audio, &videos);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(0, Stored(7)->audio_channel.is_have_audio);
    EXPECT_TRUE(Stored(7)->video_channels.empty());
}

TEST_F(Participants, ASecondCameraStopsTheListWithoutMultiVideo) {
    meeting->Users()->AddUser(User(7));
    VideoChannelMap videos{{1, Camera(1, 0, DO_ADD)}, {2, Camera(2, 0, DO_ADD)}, {3, Camera(3, 0, DO_ADD)}};
    // Camera 1 is stored, camera 2 meets the limit and ends the loop, so camera 3 is not added
    // either. The message still counts as a change and gives 4096.
    Devices(7, nullptr, &videos);
    EXPECT_EQ(1u, Stored(7)->video_channels.size());
    EXPECT_EQ("state 4096 7", log.Joined());
}

TEST_F(Participants, SeveralCamerasWithMultiVideo) {
    // Works on a copy and writes it back whole, so the other settings stay as they were.
    RoomConfig config = *meeting->data.meeting_config->ReadRoomConfig();
    config.enable_video = 1;
    config.enable_multi_video = 1;
    meeting->data.meeting_config->WriteRoomConfig(config);
    meeting->Users()->AddUser(User(7));
    VideoChannelMap videos{{1, Camera(1, 0, DO_ADD)}, {2, Camera(2, 0, DO_ADD)}, {3, Camera(3, 0, DO_ADD)}};
    Devices(7, nullptr, &videos);
    EXPECT_EQ(3u, Stored(7)->video_channels.size());
    // Camera 9 was never added; removing it does nothing, so 3 - 1 leaves 2.
    VideoChannelMap removal{{2, Camera(2, 0, DO_REMOVE)}, {9, Camera(9, 0, DO_REMOVE)}};
    Devices(7, nullptr, &removal);
    EXPECT_EQ(2u, Stored(7)->video_channels.size());
    EXPECT_EQ(0u, Stored(7)->video_channels.count(2));
}

TEST_F(Participants, TheDefaultCameraDecidesWhetherModificationsApply) {
    RoomUserInfo user = User(7);
    user.video_channels[1] = Camera(1);
    user.default_video_dev = 0;
    meeting->Users()->AddUser(user);
    VideoChannel renamed = Camera(1, 0, DO_MODIFY);
    renamed.name = "renamed";
    VideoChannelMap videos{{1, renamed}};
    // The default goes from 0 to 4, and in that case the modification is not applied: the name
    // stays camera1. The next call sends the same list with -1, which keeps the default at 4 and
    // lets the rename through.
    Devices(7, nullptr, &videos, 4);
    EXPECT_EQ(4, Stored(7)->default_video_dev);
    EXPECT_EQ("camera1", Stored(7)->video_channels.at(1).name);
    Devices(7, nullptr, &videos, -1);
    EXPECT_EQ(4, Stored(7)->default_video_dev);
    EXPECT_EQ("renamed", Stored(7)->video_channels.at(1).name);
}

}  // namespace
