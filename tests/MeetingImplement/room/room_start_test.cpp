// The room over a real meeting-server link to the loopback test server: the
// start waits for the role table and then announces the client (6517, 6508
// pruned by the broadcast rights, 6534) exactly once; the role-permission
// feature's changes go out as 6532 and 6535; closing and logging out.
#include <gtest/gtest.h>

#include "LinkTestSupport.h"
#include "RoomTestSupport.h"
#include "protocol/MeetingServerEventProcess.h"
#include "protocol/ServerMsgProcessor.h"

using linktest::DeliveryLog;
using linktest::LinkEnv;
using linktest::MeetingThreadProbe;
using testserver::kMeetingServerApp;
using testserver::ReceivedCommand;
using namespace roomtest;

namespace {

::testing::Environment* const g_framework = ::testing::AddGlobalTestEnvironment(new tamtest::Framework);

// Fixture that joins a client to the loopback server and keeps the room's objects on the meeting
// thread. Calls on the room go through the probe, while the test body reads the server's record of
// received commands on its own thread. The record belongs to one session and is never cleared, so
// expected id lists and wait counts run from the start of the test.
class RoomStart : public RoomPartsTest {
protected:
    void SetUp() override {
        RoomPartsTest::SetUp();
        // An ASSERT in SetUp returns from it at once and the test body is skipped, but TearDown
        // still runs. That is why TearDown has to cope with members that were never made.
        ASSERT_TRUE(env.Ready());
        probe = std::make_unique<MeetingThreadProbe>(&env.meeting);
        meeting = std::make_unique<RoomData>();
        link = new ServerMsgProcessor(new MeetingServerEventProcess());
        ASSERT_TRUE(link->Init(env.client.get(), env.Factory(), &env.meeting));
        // The link goes into the meeting data before MakeRoom hands that data to the room, because
        // the room sends through this pointer.
        meeting->data.meeting_server = link;
        probe->Run([this] {
            link->Create(env.server.Link().c_str(), SESSIONTYPE_RELIABLE, kMeetingServerApp, joined.Handler());
        });
        // Creation completes asynchronously. The client's event and the server's session are both
        // awaited, so no test sends before the two ends are joined.
        ASSERT_TRUE(joined.WaitForType(SESSION_EVENT_CREATED));
        session = env.server.WaitForSession(kMeetingServerApp);
        ASSERT_NE(0, session);
    }
    void TearDown() override {
        // The probe is missing when SetUp stopped before making it; nothing built after it exists
        // then either.
        if (probe) {
            probe->Run([this] {
                // The order matters: the room goes first because it was built on the meeting data
                // and sends through the link, then the link is closed and deleted, and the data
                // goes last. It runs as one piece of work on the meeting thread, so no link event
                // is handled halfway through.
                room.reset();
                if (link) link->Closed();
                delete link;
                link = nullptr;
                meeting.reset();
            });
        }
        probe.reset();
        RoomPartsTest::TearDown();
    }
    // The room made and initialised on the meeting thread, local user as given.
    void MakeRoom(const RoomUserInfo& local) {
        // The lambda captures the caller's arguments by reference, which relies on Run returning
        // only after the work is done. Deliver depends on the same thing for the message it owns.
        probe->Run([&] {
            RoomUserInfo copy = local;
            // The local user is set before the room is made, so initialisation already finds it.
            // The observer is added last and therefore logs nothing from InitMeeting.
            meeting->Users()->SetLocalUser(&copy);
            room = std::make_unique<MeetingRoom>(&meeting->data);
            room->InitMeeting();
            room->AddNotify(&log);
        });
    }
    void OnMeetingThread(std::function<void()> work) { probe->Run(std::move(work)); }
    void Deliver(std::unique_ptr<SessionData> data) {
        probe->Run([&] { room->OnMeetingServerMessage(data.get()); });
    }
    std::vector<RV_UINT32> Ids() {
        std::vector<RV_UINT32> ids;
        for (const ReceivedCommand& c : env.server.ReceivedOn(session)) ids.push_back(c.id);
        return ids;
    }
    // Returns the newest command with this id, since later matches overwrite earlier ones. With no
    // match the result is a default ReceivedCommand, so tests that go on to use cmd directly
    // assert it first.
    const ReceivedCommand Last(RV_UINT32 id) {
        ReceivedCommand found;
        for (const ReceivedCommand& c : env.server.ReceivedOn(session)) {
            if (c.id == id) found = c;
        }
        return found;
    }
    // A marker command the room sends at once: what came before it was sent before it.
    void SendMarker(size_t nth) {
        OnMeetingThread([this] {
            OperateRightsData rights;
            rights.rights = OperateRightsData::MANUAL_ROLL_CALL;
            room->QueryOperateRights(rights);
        });
        // nth counts the 6530 commands since the session began, so the second marker of a test
        // waits for 2.
        ASSERT_TRUE(env.server.WaitForCommand(6530, nth));
    }

    LinkEnv env;
    std::unique_ptr<MeetingThreadProbe> probe;
    std::unique_ptr<RoomData> meeting;
    ServerMsgProcessor* link = nullptr;
    DeliveryLog joined;
    RV_UINT16 session = 0;
    std::unique_ptr<MeetingRoom> room;
    StateLog log;
};

// A local user with one microphone and one camera, both marked DO_ADD, so an announcement has an
// Audio and a Video part that the role's rights can remove.
RoomUserInfo LocalWithDevices() {
    RoomUserInfo local = User(kLocalId);
    local.audio_channel.is_have_audio = 1;
    local.audio_channel.operation = DO_ADD;
    local.audio_channel.name = "mic";
    local.video_channels[1] = Camera(1, 0, DO_ADD);
    local.default_video_dev = 0;
    return local;
}

TEST_F(RoomStart, NothingIsSentBeforeTheRoleTableThenTheWholeStartOnce) {
    MakeRoom(LocalWithDevices());
    OnMeetingThread([this] { room->StartMeeting(); });
    SendMarker(1);
    // A wait cannot prove that nothing was sent. The marker can: it follows StartMeeting on the
    // same link, so a start command sent by then would stand before 6530 in the list.
    EXPECT_EQ((std::vector<RV_UINT32>{6530}), Ids());
    EXPECT_TRUE(log.lines.empty());

    Deliver(RoleTableCommand({{"attendee", AllPermissions()}}));
    ASSERT_TRUE(env.server.WaitForCommand(6534));
    EXPECT_EQ((std::vector<RV_UINT32>{6530, 6517, 6508, 6534}), Ids());
    EXPECT_EQ("start 1", log.Joined());
    const ReceivedCommand announce = Last(6508);
    ASSERT_TRUE(announce.cmd);
    EXPECT_STREQ("100", announce.Field("UserID"));
    EXPECT_NE(nullptr, announce.cmd->FirstChildElement("Audio"));
    EXPECT_NE(nullptr, announce.cmd->FirstChildElement("Video"));
    EXPECT_STREQ("1", Last(6534).Field("InviteCode"));

    // The table sent again after the start starts nothing.
    Deliver(RoleTableCommand({{"attendee", AllPermissions()}}));
    SendMarker(2);
    EXPECT_EQ((std::vector<RV_UINT32>{6530, 6517, 6508, 6534, 6530}), Ids());
    EXPECT_EQ("start 1", log.Joined());
}

// The reverse order of the test above: the table arrives first and the start is held back until
// StartMeeting. Whichever of the two comes second triggers the same three commands.
TEST_F(RoomStart, ARoleTableBeforeTheUserInterfaceOnlyFillsTheEngine) {
    MakeRoom(LocalWithDevices());
    Deliver(RoleTableCommand({{"attendee", AllPermissions()}}));
    SendMarker(1);
    EXPECT_EQ((std::vector<RV_UINT32>{6530}), Ids());
    OnMeetingThread([this] { room->StartMeeting(); });
    ASSERT_TRUE(env.server.WaitForCommand(6534));
    EXPECT_EQ((std::vector<RV_UINT32>{6530, 6517, 6508, 6534}), Ids());
}

TEST_F(RoomStart, TheAnnouncementLeavesOutWhatTheRoleMayNotBroadcast) {
    struct Case {
        RolePermission lacking;
        bool audio;
        bool video;
    };
    for (const Case& c : {Case{AUDIO_CAN_BE_BROADCASTED, false, true}, Case{VIDEO_CAN_BE_BROADCASTED, true, false}}) {
        MakeRoom(LocalWithDevices());
        Deliver(RoleTableCommand({{"attendee", AllBut({c.lacking})}}));
        OnMeetingThread([this] { room->StartMeeting(); });
        // Both passes share one session, so the count carries over. The first pass lacks audio and
        // waits for one 6534; the second has audio and waits for two. Waiting for one there would
        // return at once on the first pass's command.
        ASSERT_TRUE(env.server.WaitForCommand(6534, c.audio ? 2 : 1));
        const ReceivedCommand announce = Last(6508);
        ASSERT_TRUE(announce.cmd);
        EXPECT_EQ(c.audio, announce.cmd->FirstChildElement("Audio") != nullptr) << c.lacking;
        EXPECT_EQ(c.video, announce.cmd->FirstChildElement("Video") != nullptr) << c.lacking;
        // The pruning reaches the stored local user as well as the message: without the audio
        // right is_have_audio becomes 0, and without the video right the channel map is empty.
        OnMeetingThread([&] {
            const RoomUserInfo* local = meeting->Users()->GetUserObj(0);
            EXPECT_EQ(c.audio ? 1 : 0, local->audio_channel.is_have_audio);
            EXPECT_EQ(c.video, !local->video_channels.empty());
            // The room is destroyed on the meeting thread before the next pass makes a new one.
            // MakeRoom then sets the local user again, which brings back the device removed in
            // this pass.
            room.reset();
        });
    }
}

TEST_F(RoomStart, RoleAndUserPermissionChangesGoToTheServer) {
    MakeRoom(User(kLocalId));
    Deliver(RoleTableCommand({{"attendee", AllPermissions()}}));
    OnMeetingThread([this] {
        MeetingRoomFeatures features;
        room->GetFeatures(&features);
        auto* roles = dynamic_cast<IRolePermissionAction*>(features.role_permission);
        ASSERT_NE(nullptr, roles);
        // An empty or null role code sends nothing, so these three calls produce a single 6532,
        // the one for "presenter". User id 0 in the last call stands for the local user and goes
        // out as 100.
        roles->UpdateRolePermission(RolePermissionData(CREATE_WHITEBOARD, true), "");
        roles->UpdateRolePermission(RolePermissionData(CREATE_WHITEBOARD, true), nullptr);
        roles->UpdateRolePermission(RolePermissionData(CREATE_WHITEBOARD, true), "presenter");
        roles->UpdateUserPermission(RolePermissionData(MARK_WHITEBOARD, false), 0);
    });
    ASSERT_TRUE(env.server.WaitForCommand(6535));
    EXPECT_EQ((std::vector<RV_UINT32>{6532, 6535}), Ids());
    const ReceivedCommand role = Last(6532);
    EXPECT_STREQ("presenter", role.Field("RoleCode"));
    EXPECT_STREQ("1", role.Field("CreateWhiteboard"));
    const ReceivedCommand user = Last(6535);
    EXPECT_STREQ("100", user.Field("UserID"));
    EXPECT_STREQ("0", user.Field("MarkWhiteboard"));
}

TEST_F(RoomStart, CloseThenLogoutSendsBothAndClosesTheLink) {
    MakeRoom(User(kLocalId));
    OnMeetingThread([this] { room->CloseMeeting(0, "Room Closed"); });
    ASSERT_TRUE(env.server.WaitForCommand(6507));
    OnMeetingThread([this] { room->LogoutMeeting(); });
    ASSERT_TRUE(env.server.WaitForCommand(6505));
    EXPECT_EQ((std::vector<RV_UINT32>{6507, 6505}), Ids());
    // Logging out also closes the link from this side, which shows as a session id of 0.
    OnMeetingThread([this] { EXPECT_EQ(0u, link->GetSessionID()); });
}

TEST_F(RoomStart, AServerCloseOfTheRoomsLinkIsReportedOnce) {
    MakeRoom(User(kLocalId));
    env.server.Close(session);
    // The close arrives as an event on the meeting thread, so the log is polled there. Reading it
    // from the test thread would race with the room writing to it.
    ASSERT_TRUE(linktest::Eventually([&] {
        bool closed = false;
        OnMeetingThread([&] { closed = !log.lines.empty(); });
        return closed;
    }));
    OnMeetingThread([this] {
        EXPECT_EQ("session closed", log.Joined());
        EXPECT_EQ(0u, link->GetSessionID());
    });
}

TEST_F(RoomStart, RoomStateIsStoredAtOnceAndSentAsAsked) {
    MakeRoom(User(kLocalId));
    OnMeetingThread([this] {
        RoomInfo info;
        info.is_locked = 1;
        info.room_mode = 2;
        info.is_enable_send_file = 1;  // not flagged
        // With no flags nothing is stored or sent. The second call flags lock and mode, so those
        // two fields are taken from info, is_enable_send_file stays 0, and a single 6510 results
        // from the two calls.
        room->SetRoomInfoState(0, info);
        room->SetRoomInfoState(MS_LOCK | MS_MODE, info);
        const RoomInfo* stored = meeting->data.meeting_config->ReadRoomInfo();
        EXPECT_EQ(1, stored->is_locked);
        EXPECT_EQ(2, stored->room_mode);
        EXPECT_EQ(0, stored->is_enable_send_file);
        EXPECT_TRUE(log.lines.empty());
    });
    ASSERT_TRUE(env.server.WaitForCommand(6510));
    EXPECT_EQ((std::vector<RV_UINT32>{6510}), Ids());
}

TEST_F(RoomStart, TheLayoutGoesOutAsVersionThreeUnderTheLocalUser) {
    MakeRoom(User(kLocalId));
    OnMeetingThread([this] {
        MeetingLayoutInfo layout;
        // The stored layout belongs to user 7 while the local user is 100. The command has to
        // carry 100, and the stored record has to keep 7 after sending.
        layout.user = 7;
        layout.wnd_state[0] = RoomWndState();
        meeting->data.meeting_config->WriteMeetingLayoutInfo(layout);
        room->SetRoomLayout(true);
        EXPECT_EQ(7u, meeting->data.meeting_config->ReadMeetingLayoutInfo()->user);
    });
    ASSERT_TRUE(env.server.WaitForCommand(6513));
    EXPECT_STREQ("100", Last(6513).Field("User"));
}

TEST_F(RoomStart, UserStateSettersSendOneStateCommandEach) {
    MakeRoom(User(kLocalId));
    OnMeetingThread([this] {
        // User 7 was never added. Each setter still sends its command, and the check at the end
        // shows that none of them creates a record for the user.
        room->SetRoomUserDataState(7, DONE);
        room->SetRoomUserAudioShareState(7, 1, DONE);
        room->SetRoomUserVideoShareState(7, 2, DONE);
        room->SetRoomUserOutMuteState(7, DONE);
        room->SetRoomUserManagerRightsState(7, DONE);
    });
    ASSERT_TRUE(env.server.WaitForCommand(6509, 5));
    EXPECT_EQ((std::vector<RV_UINT32>{6509, 6509, 6509, 6509, 6509}), Ids());
    OnMeetingThread([this] { EXPECT_EQ(nullptr, meeting->Users()->GetUserObj(7)); });
}

}  // namespace
