// Participants through the relay: a newcomer hears of the users already in
// with their cameras, the others hear of it; devices (6508) and states
// (6509) reach the room as 6608 and 6609; leaving sends 6605.
#include "RelayTestSupport.h"

namespace {

using namespace meetingcore;
using relaytest::Client;
using relaytest::kRoom;
// Each test joins its users one after another, and the order counts: a newcomer's 6602 lists those
// already in, while they get a 6602 naming the newcomer. Commands then go out over one client's
// link, and the effect is read from the inboxes and, in some tests, from the record the relay
// keeps of a user. The Client references returned by Join stay valid through later joins, because
// the fixture's vector holds pointers to the clients.
typedef MeetingServerProtocol MSP;
typedef relaytest::RelayRoom ParticipantRelay;

::testing::Environment* const g_framework = ::testing::AddGlobalTestEnvironment(new tamtest::Framework);

// The users of a 6602 (the virtual ones after them).
RoomUserInfoList Users(const SessionMsgPtr& payload) {
    // Both lists are joined, so callers count virtual users like the others. The result is also
    // empty if the lambda never runs, so emptiness alone does not prove that a 6602 came.
    RoomUserInfoList out;
    TieSessionData<RoomUserInfoList, RoomUserInfoList, UserPermissionMap>(
        payload, [&](RoomUserInfoList& users, RoomUserInfoList& virtuals, UserPermissionMap&) {
            out = users;
            out.insert(out.end(), virtuals.begin(), virtuals.end());
        });
    return out;
}

// Serves as the filter for Wait where a client receives more than one 6602.
bool Names(const SessionMsgPtr& payload, RV_UINT32 user) {
    for (const RoomUserInfo& u : Users(payload))
        if (u.id == user) return true;
    return false;
}

// Describes the device only; whether it is broadcasting is sent apart from this, through
// SetUserState.
AudioChannel Microphone() {
    AudioChannel audio;
    audio.id = 1;
    audio.name = "Microphone";
    audio.operation = DO_ADD;
    return audio;
}

// The channel is keyed by its own id, which is how the tests look it up again, as in
// `videos.at(2)`.
VideoChannelMap Camera(RV_BYTE id, const std::string& name) {
    VideoChannel camera;
    camera.id = id;
    camera.name = name;
    camera.operation = DO_ADD;
    return {{id, camera}};
}

TEST_F(ParticipantRelay, NewcomerGetsTheUsersAlreadyInWithTheirCamerasAndTheOthersHearOfIt) {
    Client& alice = Join(1001, "alice");
    // Join has already waited for this 6602, so an empty list here is its content and not a
    // missing command.
    EXPECT_TRUE(Users(alice.inbox.Wait(6602)).empty()) << "nobody was in before";

    // Alice announces a microphone and a camera and broadcasts both.
    const AudioChannel mic = Microphone();
    const VideoChannelMap cam = Camera(1, "Front camera");
    // The trailing 0 is the default camera, which bob later sees as default_video_dev.
    ASSERT_TRUE(alice.link->SendSessionData(&MSP::UpdateUserAVInfo, alice.id, &mic, &cam, 0));
    RoomUserInfo state;
    state.id = alice.id;
    // The channel ids must match the devices announced above, microphone 1 and camera 1, for the
    // states to show up on them in bob's list.
    state.audio_channel.id = 1;
    state.audio_channel.state = 2;
    state.video_channels[1].id = 1;
    state.video_channels[1].state = 2;
    ASSERT_TRUE(alice.link->SendSessionData(&MSP::SetUserState,
                                            static_cast<RV_UINT32>(MUS_AUDIO_SHARE | MUS_VIDEO_SHARE), state));
    // The devices went out before the state on the same link, so once this 6609 is back the relay
    // has both, and bob can join and be told of them.
    ASSERT_TRUE(alice.inbox.Wait(6609));
    RoundTrip(alice);
    EXPECT_EQ(0u, alice.inbox.Count(6608)) << "a client does not hear its own devices";

    Client& bob = Join(1002, "bob");
    RoomUserInfoList present = Users(bob.inbox.Wait(6602));
    ASSERT_EQ(1u, present.size());
    const RoomUserInfo& seen = present.front();
    EXPECT_EQ(1001u, seen.id);
    EXPECT_EQ("alice", seen.contact.nickname);
    EXPECT_EQ("attendee", seen.role);
    EXPECT_EQ(1, seen.audio_channel.is_have_audio);
    EXPECT_EQ(1, seen.audio_channel.id);
    EXPECT_EQ(2, seen.audio_channel.state);
    EXPECT_EQ(0, seen.default_video_dev);
    ASSERT_EQ(1u, seen.video_channels.count(1));
    EXPECT_EQ("Front camera", seen.video_channels.at(1).name);
    EXPECT_EQ(2, seen.video_channels.at(1).state);

    // Alice's inbox still holds the empty 6602 from her own join; the filter passes over it to the
    // one that names bob.
    SessionMsgPtr entered = alice.inbox.Wait(6602, [](const SessionMsgPtr& p) { return Names(p, 1002); });
    ASSERT_TRUE(entered) << "the others hear of the newcomer";
    RoomUserInfoList newcomer = Users(entered);
    ASSERT_EQ(1u, newcomer.size());
    EXPECT_EQ("bob", newcomer.front().contact.nickname);
    EXPECT_TRUE(newcomer.front().video_channels.empty());

    // Bob's camera reaches Alice as 6608.
    const VideoChannelMap bob_cam = Camera(2, "Webcam");
    // No microphone is passed and no default camera chosen, which the 6608 shows as has_audio 0
    // and a default of -1.
    ASSERT_TRUE(bob.link->SendSessionData(&MSP::UpdateUserAVInfo, bob.id, nullptr, &bob_cam, -1));
    SessionMsgPtr devices = alice.inbox.Wait(6608);
    ASSERT_TRUE(devices);
    EXPECT_TRUE((TieSessionData<RV_UINT32, RV_INT32, AudioChannel, RV_INT32, VideoChannelMap, RV_INT32>(
        devices, [](RV_UINT32& user, RV_INT32& has_audio, AudioChannel&, RV_INT32& has_video, VideoChannelMap& videos,
                    RV_INT32& def) {
            EXPECT_EQ(1002u, user);
            EXPECT_EQ(0, has_audio);
            EXPECT_EQ(1, has_video);
            ASSERT_EQ(1u, videos.count(2));
            EXPECT_EQ("Webcam", videos.at(2).name);
            EXPECT_EQ(-1, def);
        })));
    RoomUserInfo record;
    // Besides passing the camera on, the relay must keep it, since later newcomers are told of
    // devices announced before they came.
    ASSERT_TRUE(relay->UserRecord(kRoom, 1002, &record));
    EXPECT_EQ(1u, record.video_channels.count(2));
}

TEST_F(ParticipantRelay, AnnouncedDevicesAreTheSendersWhateverUserItNames) {
    Client& alice = Join(1001, "alice");
    Client& bob = Join(1002, "bob");
    const VideoChannelMap cam = Camera(3, "Borrowed");
    // Bob puts alice's id into the command. The relay is expected to go by the session it came
    // from, so the 6608 names 1002.
    ASSERT_TRUE(bob.link->SendSessionData(&MSP::UpdateUserAVInfo, 1001u, nullptr, &cam, -1));
    SessionMsgPtr devices = alice.inbox.Wait(6608);
    ASSERT_TRUE(devices);
    TieSessionData<RV_UINT32, RV_INT32, AudioChannel, RV_INT32, VideoChannelMap, RV_INT32>(
        devices, [](RV_UINT32& user, RV_INT32&, AudioChannel&, RV_INT32&, VideoChannelMap&, RV_INT32&) {
            EXPECT_EQ(1002u, user);
        });
    RoomUserInfo record;
    // The other half of the rule: alice's own record must not have gained the camera.
    ASSERT_TRUE(relay->UserRecord(kRoom, 1001, &record));
    EXPECT_TRUE(record.video_channels.empty());
}

TEST_F(ParticipantRelay, UserStateReachesEveryoneAs6609WithTheSenderAndTheTalkOperator) {
    Client& alice = Join(1001, "alice");
    Client& bob = Join(1002, "bob");
    RoomUserInfo state;
    state.id = alice.id;
    state.state.presenter = 2;
    state.private_talk.state = 2;
    state.private_talk.talk_with_user = bob.id;
    ASSERT_TRUE(alice.link->SendSessionData(&MSP::SetUserState,
                                            static_cast<RV_UINT32>(MUS_PRESENTER | MUS_PRIVATE_TALK), state));
    // The sender is in this loop too: unlike a 6608, a 6609 also comes back to the user who caused
    // it.
    for (Client* c : {&alice, &bob}) {
        SessionMsgPtr notice = c->inbox.Wait(6609);
        ASSERT_TRUE(notice) << c->id;
        EXPECT_TRUE((TieSessionData<RV_UINT32, RoomUserInfo>(notice, [&](RV_UINT32& flags, RoomUserInfo& user) {
            EXPECT_EQ(static_cast<RV_UINT32>(MUS_PRESENTER | MUS_PRIVATE_TALK), flags);
            EXPECT_EQ(1001u, user.id);
            // The test sets neither src_user_id nor operate_user; both are expected to come back
            // as the sender's id.
            EXPECT_EQ(1001u, user.src_user_id);
            EXPECT_EQ(2, user.state.presenter);
            EXPECT_EQ(1001u, user.private_talk.operate_user);
            EXPECT_EQ(1002u, user.private_talk.talk_with_user);
        })));
    }
    RoomUserInfo record;
    ASSERT_TRUE(relay->UserRecord(kRoom, 1001, &record));
    EXPECT_EQ(2, record.state.presenter);

    // A state for a user who is not in the room goes nowhere.
    state.id = 4242;
    ASSERT_TRUE(alice.link->SendSessionData(&MSP::SetUserState, static_cast<RV_UINT32>(MUS_PRESENTER), state));
    // Acts as a marker behind the state for 4242 on the same link. Once bob has its 6614, a 6609
    // for that state would have reached him already, so his count must still be 1.
    ASSERT_TRUE(alice.link->SendSessionData(&MSP::MeetingSilent));
    ASSERT_TRUE(bob.inbox.WaitCommand(6614));
    EXPECT_EQ(1u, bob.inbox.Count(6609));
    RoundTrip(alice);
    EXPECT_EQ(0u, alice.inbox.Count(6614)) << "the silencing chair is not silenced";
    EXPECT_EQ(1u, alice.inbox.Count(6609));
}

// The two ways out of the room, which the others must not be able to tell apart.
struct LeaveCase {
    const char* name;
    bool logout;  // 6505; else the link closes
};

class ParticipantLeave : public relaytest::RelayRoom, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(ParticipantLeave, LeavingSends6605ToTheOthers) {
    Client& alice = Join(1001, "alice");
    Client& bob = Join(1002, "bob");
    Client& carol = Join(1003, "carol");
    if (GetParam().logout) {
        // Goes out as 6505, and the fixture's handler removes whichever user belongs to the
        // sending session.
        ASSERT_TRUE(bob.link->SendSessionData(&MSP::Logout, 1002, static_cast<RV_INT32>(kRoom), std::string("node")));
    } else {
        // The link is closed on the meeting thread, as in the fixture's TearDown. TeardDown calls
        // Closed on this link again, so a second call has to be harmless.
        linktest::MeetingThreadProbe probe(&env.meeting);
        probe.Run([&] { bob.link->Closed(); });
    }
    for (Client* c : {&alice, &carol}) {
        SessionMsgPtr left = c->inbox.Wait(6605);
        ASSERT_TRUE(left) << c->id;
        EXPECT_TRUE(TieSessionData<RV_UINT32>(left, [](RV_UINT32& user) { EXPECT_EQ(1002u, user); }));
    }
    // With a null record the call only asks whether the user is known. The 6605s awaited above
    // show that the leaving has been handled by now.
    EXPECT_FALSE(relay->UserRecord(kRoom, 1002, nullptr));
    EXPECT_TRUE(relay->UserRecord(kRoom, 1001, nullptr));

    // A later newcomer no longer hears of the one who left.
    Client& dave = Join(1004, "dave");
    RoomUserInfoList present = Users(dave.inbox.Wait(6602));
    // Four users have joined; without bob, who left, and dave himself, alice and carol remain.
    EXPECT_EQ(2u, present.size());
    for (const RoomUserInfo& u : present) EXPECT_NE(1002u, u.id);
}

INSTANTIATE_TEST_SUITE_P(Relay, ParticipantLeave,
                         ::testing::Values(LeaveCase{"Logout", true}, LeaveCase{"SessionCloses", false}),
                         [](const ::testing::TestParamInfo<LeaveCase>& param_info) {
                             // The names become part of the test names, so they must be distinct
                             // and free of spaces.
                             return std::string(param_info.param.name);
                         });

// The kicked user gets a 6606 with the remover first and the removed user second, while the
// others, the remover included, get the same 6605 as for an ordinary leave.
TEST_F(ParticipantRelay, KickedUserHearsWhoRemovedItAndTheOthersSeeItLeave) {
    Client& alice = Join(1001, "alice");
    Client& bob = Join(1002, "bob");
    Client& carol = Join(1003, "carol");
    ASSERT_TRUE(alice.link->SendSessionData(&MSP::KickUser, 1002u));
    SessionMsgPtr kicked = bob.inbox.Wait(6606);
    ASSERT_TRUE(kicked);
    EXPECT_TRUE((TieSessionData<RV_UINT32, RV_UINT32>(kicked, [](RV_UINT32& by, RV_UINT32& user) {
        EXPECT_EQ(1001u, by);
        EXPECT_EQ(1002u, user);
    })));
    EXPECT_TRUE(carol.inbox.Wait(6605));
    EXPECT_TRUE(alice.inbox.Wait(6605));
}

// Both queries must be answered even with nothing to list, as RoundTrip relies on the 6603 coming
// back.
TEST_F(ParticipantRelay, OfflineAndDepartmentQueriesAnswerEmptyLists) {
    Client& alice = Join(1001, "alice");
    ASSERT_TRUE(alice.link->SendSessionData(&MSP::QueryOfflineUser));
    SessionMsgPtr offline = alice.inbox.Wait(6603);
    ASSERT_TRUE(offline);
    EXPECT_TRUE(TieSessionData<RoomUserInfoList>(offline, [](RoomUserInfoList& users) { EXPECT_TRUE(users.empty()); }));
    ASSERT_TRUE(alice.link->SendSessionData(&MSP::QueryDeptInfo));
    SessionMsgPtr depts = alice.inbox.Wait(6628);
    ASSERT_TRUE(depts);
    EXPECT_TRUE((TieSessionData<DeptNodeList, RV_INT32>(depts, [](DeptNodeList& list, RV_INT32& end) {
        EXPECT_TRUE(list.empty());
        // The end mark is set on this first and empty answer, so a client need not wait for more.
        EXPECT_EQ(1, end);
    })));
}

TEST_F(ParticipantRelay, CommandsFromASessionInNoRoomAreDropped) {
    Client& alice = Join(1001, "alice");
    // The login handler does not put user 0 into the room, and Join returns right after sending
    // the login, so this link is connected but belongs to no room.
    Client& stranger = Join(0, "", false);  // user 0 joins no room
    RoomUserInfo state;
    state.id = alice.id;
    state.state.presenter = 2;
    ASSERT_TRUE(stranger.link->SendSessionData(&MSP::SetUserState, static_cast<RV_UINT32>(MUS_PRESENTER), state));
    // A dropped command brings no reply to wait for, so the server's log line is what shows that
    // it was handled.
    EXPECT_TRUE(linktest::Eventually([&] {
        for (const std::string& line : env.ServerLog())
            if (line.find("command 6509 from no user of a room") != std::string::npos) return true;
        return false;
    }));
    // Only after the drop is logged does a round trip mean something: a 6609 wrongly sent to alice
    // would arrive before her 6603.
    RoundTrip(alice);
    EXPECT_EQ(0u, alice.inbox.Count(6609));
}

}  // namespace
