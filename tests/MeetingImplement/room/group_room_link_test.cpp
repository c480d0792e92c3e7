// A group room over the main room's real meeting-server link: from
// StartMeetingCompleted on, the main room's commands reach the group room's
// mirror; when the group room logs out or goes, the link goes back to the
// main room.
#include <gtest/gtest.h>

#include "LinkTestSupport.h"
#include "RoomTestSupport.h"
#include "protocol/MeetingServerEventProcess.h"
#include "protocol/ServerMsgProcessor.h"
#include "protocol/commands/CommandReaders.h"

using linktest::DeliveryLog;
using linktest::LinkEnv;
using linktest::MeetingThreadProbe;
using testserver::kMeetingServerApp;
using testserver::MakeCommand;
using namespace roomtest;

namespace {

::testing::Environment* const g_framework = ::testing::AddGlobalTestEnvironment(new tamtest::Framework);

class GroupRoomLink : public RoomPartsTest {
protected:
    void SetUp() override {
        RoomPartsTest::SetUp();
        ASSERT_TRUE(env.Ready());
        ASSERT_TRUE(InstallCommandReaders());
        probe = std::make_unique<MeetingThreadProbe>(&env.meeting);
        main = std::make_unique<RoomData>();
        group = std::make_unique<RoomData>(&main->data);
        link = new ServerMsgProcessor(new MeetingServerEventProcess());
        ASSERT_TRUE(link->Init(env.client.get(), env.Factory(), &env.meeting));
        main->data.meeting_server = link;
        probe->Run([this] {
            link->Create(env.server.Link().c_str(), SESSIONTYPE_RELIABLE, kMeetingServerApp, joined.Handler());
        });
        ASSERT_TRUE(joined.WaitForType(SESSION_EVENT_CREATED));
        session = env.server.WaitForSession(kMeetingServerApp);
        ASSERT_NE(0, session);
        probe->Run([this] {
            main_room = std::make_unique<MeetingRoom>(&main->data);
            main_room->InitMeeting();
            main_room->AddNotify(&main_log);
            group_room = std::make_unique<MeetingRoom>(&group->data);
            group_room->InitMeeting();
            group_room->GetMainMeeting()->AddNotify(&mirror_log);
            group_room->StartMeetingCompleted();
        });
    }
    void TearDown() override {
        if (probe) {
            probe->Run([this] {
                group_room.reset();
                main_room.reset();
                if (link) link->Closed();
                delete link;
                link = nullptr;
                group.reset();
                main.reset();
            });
        }
        probe.reset();
        RoomPartsTest::TearDown();
    }
    // The server closes the main room; waits until someone on the meeting thread heard it.
    void MainRoomClosed(int reason) {
        auto cmd = MakeCommand(6607, {{"Reason", std::to_string(reason)}, {"Description", "bye"}});
        ASSERT_TRUE(env.server.Send(session, *cmd));
        ASSERT_TRUE(linktest::Eventually([&] {
            size_t heard = 0;
            probe->Run([&] { heard = main_log.lines.size() + mirror_log.lines.size(); });
            return heard > heard_before;
        }));
        probe->Run([&] { heard_before = main_log.lines.size() + mirror_log.lines.size(); });
    }

    LinkEnv env;
    std::unique_ptr<MeetingThreadProbe> probe;
    std::unique_ptr<RoomData> main;
    std::unique_ptr<RoomData> group;
    ServerMsgProcessor* link = nullptr;
    DeliveryLog joined;
    RV_UINT16 session = 0;
    std::unique_ptr<MeetingRoom> main_room;
    std::unique_ptr<MeetingRoom> group_room;
    StateLog main_log;
    MainLog mirror_log;
    size_t heard_before = 0;
};

TEST_F(GroupRoomLink, TheMainRoomsCommandsReachTheMirrorWhileInTheGroupRoom) {
    MainRoomClosed(3);
    probe->Run([this] {
        EXPECT_EQ((std::vector<std::string>{"closed 3 bye"}), mirror_log.lines);
        EXPECT_TRUE(main_log.lines.empty());
    });
}

// Fault: a group room that logged out kept the main room's link handler.
TEST_F(GroupRoomLink, LoggingOutOfTheGroupRoomHandsTheLinkBack) {
    probe->Run([this] { group_room->LogoutMeeting(); });
    MainRoomClosed(4);
    probe->Run([this] {
        EXPECT_TRUE(mirror_log.lines.empty());
        EXPECT_EQ("closed", main_log.Joined());
    });
}

// Fault: a destroyed group room stayed the handler of the main room's link.
TEST_F(GroupRoomLink, ADestroyedGroupRoomHandsTheLinkBack) {
    probe->Run([this] { group_room.reset(); });
    MainRoomClosed(5);
    probe->Run([this] { EXPECT_EQ("closed", main_log.Joined()); });
}

TEST_F(GroupRoomLink, RestoreMeetingTakesTheLinkBackAndKeepsIt) {
    probe->Run([this] { main_room->RestoreMeeting(); });
    MainRoomClosed(7);
    // The group room going later leaves the main room its link.
    probe->Run([this] { group_room.reset(); });
    MainRoomClosed(6);
    probe->Run([this] {
        EXPECT_TRUE(mirror_log.lines.empty());
        EXPECT_EQ("closed; closed", main_log.Joined());
    });
}

}  // namespace
