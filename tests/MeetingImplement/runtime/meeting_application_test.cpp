// Meetings over the started application: creation and destruction, group
// rooms and their order of destruction, the action table, the dispatcher's
// handlers on the Qt thread, device changes to the share component, and the
// order in which a container lets its parts go.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "AppEnv.h"
#include "Common/AppMainThreadPump.h"
#include "CommonUtil/MessageDispatcher.h"
#include "QtLoop.h"
#include "RuntimeFakes.h"
#include "runtime/CVApplication.h"
#include "runtime/MeetingApplication.h"
#include "runtime/MeetingConfig.h"

using meetingcore::CVApplication;
using meetingcore::IMeetingApplication;
using meetingcore::MeetingApplication;
using runtimetest::AsFake;
using runtimetest::FakeAVShare;
using runtimetest::FakeLink;
using runtimetest::FakeRoom;
using runtimetest::FakeStartup;
using runtimetest::TheJournal;

namespace {

// Runs meetings inside a started application whose parts are replaced by fakes that write to one
// shared journal. The Qt application is registered once for the whole test program, while each
// test starts and shuts down its own application run. Tests create further meetings through the
// application object, then read the order of destruction from the journal's events and leaks from
// its live count. A test that destroys the main meeting itself clears m_run.meeting, so that the
// shutdown in TearDown does not meet a dead pointer.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

// The application started with test parts in every meeting hook.
class MeetingTest : public ::testing::Test {
protected:
    void SetUp() override {
        meetingcore::ResetMeetingParts();
        // The fakes have to be in place before Start, because the main meeting is built from them
        // during the start.
        runtimetest::InstallFakes();
        ASSERT_EQ(m_run.Start(), appenv::Step::Done);
        main = static_cast<MeetingApplication*>(m_run.meeting);
    }
    void TearDown() override {
        // Shutdown comes first, then the events still queued are run, and only then must the live
        // count be zero. The hooks are reset last, since taking the meetings apart still needs
        // them.
        m_run.Shutdown();
        appenv::Drain();
        EXPECT_EQ(TheJournal().live, 0);
        meetingcore::ResetMeetingParts();
    }

    CVApplication* App() { return CVApplication::GetInstance(); }

    MeetingApplication* CreateMeeting(commonutil::IMsgPump* pump, IMeetingApplication* main_meeting) {
        IMeetingApplication* out = nullptr;
        // A refused creation gives null. The downcast below relies on the application building
        // MeetingApplication objects behind the interface.
        if (!App()->CreateMeeting(pump, main_meeting, &out)) return nullptr;
        return static_cast<MeetingApplication*>(out);
    }

    // Serials of the user managers in the order they went (a newer meeting's is higher).
    std::vector<int> UsersGone() {
        std::vector<int> serials;
        for (const std::string& e : TheJournal().events) {
            // Matches only at the start of the event, and the rest must be a number: "users12"
            // gives 12, while "av share gone, users there" is passed over.
            if (e.rfind("users", 0) == 0) serials.push_back(std::stoi(e.substr(5)));
        }
        return serials;
    }

    size_t EventIndex(const std::string& event) {
        auto& events = TheJournal().events;
        // An event that never happened gives the size of the list, so an index below the size
        // means that it was found.
        return static_cast<size_t>(std::find(events.begin(), events.end(), event) - events.begin());
    }

    AppMainThreadPump m_root;
    appenv::AppRun m_run{&m_root};
    MeetingApplication* main = nullptr;
};

TEST_F(MeetingTest, MeetingIsCreatedAndDestroyedTwice) {
    // The second round shows that a destroyed meeting leaves nothing behind that hinders the next
    // one.
    for (int round = 0; round < 2; ++round) {
        // The main meeting's parts are already alive, so the count is compared with this value and
        // not with zero.
        int live_before = TheJournal().live;
        MeetingApplication* meeting = CreateMeeting(m_run.app_pump, nullptr);
        ASSERT_NE(meeting, nullptr) << "round " << round;
        EXPECT_TRUE(meeting->IsCreated());
        EXPECT_NE(meeting->GetMessageDispatcher(), nullptr);
        EXPECT_NE(meeting->GetMeetingDataContainer(), nullptr);
        EXPECT_EQ(meeting->GetParentPump(), m_run.app_pump);
        EXPECT_TRUE(meeting->Create(m_run.app_pump, nullptr)) << "a second Create changes nothing";
        EXPECT_TRUE(meeting->InitMeetingComponent());
        EXPECT_NE(meeting->GetDataContainer()->av_share, nullptr);
        EXPECT_GT(TheJournal().live, live_before);
        App()->DestoryMeeting(meeting);
        App()->DestoryMeeting(meeting);  // no longer listed: left alone
        EXPECT_EQ(TheJournal().live, live_before) << "round " << round;
    }
    App()->DestoryMeeting(nullptr);
}

TEST_F(MeetingTest, CreateWithoutAnyPumpFailsAndKeepsNothing) {
    IMeetingApplication* out = nullptr;
    // With neither a pump nor a main meeting there is nowhere to take a pump from. The call two
    // lines on has a pump but no place for the result, and is refused as well.
    EXPECT_FALSE(App()->CreateMeeting(nullptr, nullptr, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(App()->CreateMeeting(m_run.app_pump, nullptr, nullptr));
    MeetingApplication alone;
    EXPECT_FALSE(alone.Create(nullptr, nullptr));
    alone.Destroy();
    // Destroy may be repeated, even on a meeting whose Create failed.
    alone.Destroy();
    EXPECT_FALSE(alone.InitMeetingComponent()) << "no container after Destroy";
}

TEST_F(MeetingTest, GroupRoomTakesTheMainRoomsPumpAndSkipsTheFrontLink) {
    // The missing pump is allowed here because a main meeting is given to take it from.
    MeetingApplication* group = CreateMeeting(nullptr, main);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetParentPump(), m_run.app_pump);
    EXPECT_EQ(group->GetMainMeetingApplication(), main);
    EXPECT_EQ(main->GetMainMeetingApplication(), nullptr);
    EXPECT_EQ(group->GetDataContainer()->main_meeting_data, main->GetDataContainer());
    // The front link object exists in the group room but is never initialised, while the meeting
    // link is set up once. The main room does initialise its front link.
    EXPECT_EQ(AsFake<FakeLink>(group->GetDataContainer()->front_server)->inits, 0);
    EXPECT_EQ(AsFake<FakeLink>(group->GetDataContainer()->meeting_server)->inits, 1);
    EXPECT_EQ(AsFake<FakeLink>(main->GetDataContainer()->front_server)->inits, 1);
    EXPECT_TRUE(AsFake<FakeStartup>(group->GetStartup())->group_room);
    EXPECT_FALSE(AsFake<FakeStartup>(main->GetStartup())->group_room);
    EXPECT_EQ(main->GetDataContainer()->GetMainSessionID(), 7u);
}

TEST_F(MeetingTest, MainRoomOutlivesItsGroupRooms) {
    MeetingApplication* group = CreateMeeting(nullptr, main);
    ASSERT_NE(group, nullptr);
    (void)group;
    // Fault: destroying the main room first left its group rooms pointing at a freed container.
    App()->DestoryMeeting(main);
    // The application run still holds the main meeting, so the pointer is cleared before TearDown
    // shuts the run down.
    m_run.meeting = nullptr;
    // The group room's users (made second) go before the main room's (made first).
    std::vector<int> users = UsersGone();
    // Only the main room was destroyed by hand, yet two user managers are gone: its group room was
    // taken down with it.
    ASSERT_EQ(users.size(), 2u);
    EXPECT_GT(users[0], users[1]) << "the newer meeting's manager went first";
    EXPECT_EQ(TheJournal().live, 0);
}

TEST_F(MeetingTest, UnInitDestroysMeetingsNewestFirst) {
    ASSERT_NE(CreateMeeting(nullptr, main), nullptr);
    ASSERT_NE(CreateMeeting(nullptr, main), nullptr);
    // Fault: meetings were destroyed in creation order, the main room before its group rooms.
    App()->UnInit();
    m_run.meeting = nullptr;
    std::vector<int> users = UsersGone();
    // The main room and two group rooms, one user manager each.
    ASSERT_EQ(users.size(), 3u);
    // Sorted when read backwards means falling serials, such as 3, 2, 1, so the main room's
    // manager goes last.
    EXPECT_TRUE(std::is_sorted(users.rbegin(), users.rend())) << users[0] << ", " << users[1] << ", " << users[2];
    EXPECT_EQ(TheJournal().live, 0);
}

TEST_F(MeetingTest, ActionTableGivesTheRoomAndEachFeature) {
    FakeRoom* room = AsFake<FakeRoom>(main->GetMeetingRoom());
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(main->GetMeetingRoomAction(meetingcore::MAT_MEETING_STATE), &room->self) << "even before InitMeeting";
    // Types 1 to 20 belong to features that the room makes later, so until then the table answers
    // null and not a stale or wrong pointer.
    for (int type = 1; type <= 20; ++type) {
        EXPECT_EQ(main->GetMeetingRoomAction(static_cast<meetingcore::MeetingActionType>(type)), nullptr)
            << "type " << type << " before the room made its features";
    }
    room->MakeFeatures();
    for (int type = 1; type <= 20; ++type) {
        auto* action = main->GetMeetingRoomAction(static_cast<meetingcore::MeetingActionType>(type));
        ASSERT_NE(action, nullptr) << "type " << type;
        // Each fake action carries its own type number, so two swapped table entries would show up
        // here.
        EXPECT_EQ(static_cast<runtimetest::FakeAction*>(action)->type, type);
    }
    // One past the last type, and below it a negative one: both must give null and not read
    // outside the table.
    EXPECT_EQ(main->GetMeetingRoomAction(static_cast<meetingcore::MeetingActionType>(21)), nullptr);
    EXPECT_EQ(main->GetMeetingRoomAction(static_cast<meetingcore::MeetingActionType>(-1)), nullptr);
}

TEST_F(MeetingTest, HandlersRunOnTheQtThread) {
    commonutil::MessageDispatcher* dispatcher = main->GetMessageDispatcher();
    struct Handler : commonutil::IMsgHandler {
        bool HandleProcess(commonutil::Message* msg) override {
            if (!appenv::OnGuiThread()) ++off_gui;
            seen.push_back(static_cast<int>(msg->w));
            // The handler has to give each message back to the dispatcher, or the outstanding
            // count checked at the end would not return to zero.
            dispatcher->FreeMsg(msg);
            return true;
        }
        commonutil::MessageDispatcher* dispatcher = nullptr;
        // Atomic because a handler run on the wrong thread would raise it there; the count must
        // stay zero.
        std::atomic<int> off_gui{0};
        std::vector<int> seen;
    } handler;
    handler.dispatcher = dispatcher;
    ASSERT_TRUE(dispatcher->RegistMsgHandler(&handler));
    ASSERT_TRUE(dispatcher->AddMsgHandler(1002, &handler));
    std::thread poster([&] {
        for (int i = 0; i < 10; ++i) EXPECT_TRUE(dispatcher->PostToDispatcher(0, 1002, i, 0, 0));
    });
    // The poster is joined before the Qt loop turns, so all ten posts must succeed without waiting
    // for a handler to run.
    poster.join();
    ASSERT_TRUE(appenv::RunUntil([&] { return handler.seen.size() == 10; }));
    EXPECT_EQ(handler.off_gui, 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(handler.seen[i], i) << "in the order posted";
    // The handler lives on this stack frame and has to be taken out before the test returns. The
    // drain after it lets queued work finish before messages are counted.
    dispatcher->RemoveMsgHandler(&handler);
    appenv::Drain();
    EXPECT_EQ(dispatcher->GetOutstandingMsgCount(), 0);
}

TEST_F(MeetingTest, DeviceChangesReachEveryMeetingsShareComponent) {
    MeetingApplication* group = CreateMeeting(nullptr, main);
    ASSERT_NE(group, nullptr);
    // Gives the group room its share component; without one, device changes have nowhere to go.
    ASSERT_TRUE(group->InitMeetingComponent());
    meetingcore::AudioParam audio;
    meetingcore::VideoParam video;
    // The order of these ten calls matters: the fake numbers its kinds from 0 to 9 in the same
    // order, so OnSetCapVolume(80), the second call, must be recorded as kind 1 with value 80.
    App()->ForEachMeetingApplication([&](MeetingApplication* m) {
        m->OnSetEnableCapDevice(true);
        m->OnSetCapVolume(80);
        m->OnApplyCapDevice(1);
        m->OnSetEnablePlayDevice(false);
        m->OnSetPlayVolume(60);
        m->OnApplyPlayDevice(2);
        m->OnApplyAudioParam(audio);
        m->OnSetEnableVideo(true);
        m->OnSetDefaultVideoDevice(3);
        m->OnApplyVideoParam(4, video);
    });
    // An empty callback is accepted and changes nothing, as the lists of ten below confirm.
    App()->ForEachMeetingApplication(nullptr);
    for (MeetingApplication* m : {main, group}) {
        const auto& changes = AsFake<FakeAVShare>(m->GetDataContainer()->av_share)->changes;
        ASSERT_EQ(changes.size(), 10u);
        for (size_t i = 0; i < changes.size(); ++i) EXPECT_EQ(changes[i].kind, static_cast<int>(i));
        EXPECT_TRUE(changes[0].enable);
        EXPECT_EQ(changes[1].value, 80u);
        EXPECT_EQ(changes[5].value, 2u);
        // The addresses are compared, so the parameter objects have to live until these checks and
        // no copy may be made on the way.
        EXPECT_EQ(changes[6].audio, &audio);
        EXPECT_EQ(changes[8].id, 3);
        EXPECT_EQ(changes[9].id, 4);
        EXPECT_EQ(changes[9].video, &video);
    }
    MeetingApplication fresh;  // no share component: nothing happens
    fresh.OnSetCapVolume(1);
}

TEST_F(MeetingTest, ShareComponentsGoBeforeTheManagers) {
    // Fault: the container deleted its managers and store before the share components that point at them.
    App()->DestoryMeeting(main);
    m_run.meeting = nullptr;
    // The first text must be in the journal and the second must not: a share component that goes
    // still finds the user manager in place.
    EXPECT_LT(EventIndex("av share gone, users there"), TheJournal().events.size());
    EXPECT_EQ(EventIndex("av share gone, users missing"), TheJournal().events.size());
}

TEST_F(MeetingTest, GetMeetingFindsTheRoomById) {
    // The record is built in a lambda called on the spot, and its id is what GetMeeting searches
    // for.
    main->GetDataContainer()->meeting_config->WriteRoomInfo([] {
        meetingcore::RoomInfo room;
        room.id = 4242;
        return room;
    }());
    IMeetingApplication* out = nullptr;
    // Zero is refused as an id. So is a missing result pointer, even for a room that exists.
    EXPECT_FALSE(App()->GetMeeting(0, &out));
    EXPECT_FALSE(App()->GetMeeting(4242, nullptr));
    EXPECT_FALSE(App()->GetMeeting(99, &out));
    EXPECT_EQ(out, nullptr) << "untouched";
    ASSERT_TRUE(App()->GetMeeting(4242, &out));
    EXPECT_EQ(out, main);
}

}  // namespace
