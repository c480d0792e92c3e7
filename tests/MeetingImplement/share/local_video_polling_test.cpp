// Local video polling stepped by the test (no thread), its reports delivered
// through the meeting's real dispatcher and event loop.
#include <vector>

#include "ShareTestEnv.h"
#include "share/MeetingLocalVideoPolling.h"

namespace {

// GoogleTest takes ownership of the environment and sets it up before the first test runs. The
// constant is there so that registration happens during static initialization, ahead of the test
// run.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

using meetingcore::RV_BYTE;

using meetingcore::MeetingLocalVideoPolling;
using meetingcore::VideoPollingParam;
using meetingcore::VideoPollingState;

// Keeps a copy of each report in arrival order, so a test can compare whole sequences. In the
// stepped tests the vectors fill while the event loop is drained, so they are read after a drain.
class Observer : public meetingcore::IMeetingLocalVideoPollingNotify {
public:
    virtual ~Observer() = default;
    void OnQueryLocalVPList(const meetingcore::VideoPollingParamList& ls) override { lists.push_back(ls); }
    void OnUpdateLocalVPState(const VideoPollingState& state) override { states.push_back(state); }
    std::vector<meetingcore::VideoPollingParamList> lists;
    std::vector<VideoPollingState> states;
};

// State 2 makes a polling that runs, state 0 one that is stored but stands still. The interval
// counts seconds while ProcessVP takes milliseconds: interval 1 means a change after 1000 ms.
VideoPollingParam MakePolling(RV_BYTE id, RV_BYTE state, meetingcore::UintList users, RV_UINT32 interval = 1) {
    VideoPollingParam p;
    p.id = id;
    p.state = state;
    p.screen = 1;
    p.position = 3;
    p.interval = interval;
    p.name = "row";
    p.users = users;
    return p;
}

class LocalVideoPollingTest : public avsharetest::AppFixture {
protected:
    // Init has to succeed before StartWorking, which refuses to start otherwise. Users 11 to 13
    // enter the room here; 14 is left out on purpose, so that a test can name a user who is
    // absent.
    void SetUp() override {
        AppFixture::SetUp();
        dispatcher = sharetest::DispatcherOf(data);
        ASSERT_NE(dispatcher, nullptr);
        ASSERT_EQ(polling.Init(data, dispatcher), S_OK);
        ASSERT_TRUE(polling.StartWorking(&observer));
        sharetest::AddRoomUser(data, 11);
        sharetest::AddRoomUser(data, 12);
        sharetest::AddRoomUser(data, 13);
    }
    // The polling uses the meeting data and dispatcher of the base fixture, so it stops before
    // that fixture is torn down.
    void TearDown() override {
        polling.StopWorking();
        AppFixture::TearDown();
    }
    // One step of `ms` and the reports it posted.
    void Step(RV_INT32 ms) {
        polling.ProcessVP(ms);
        // Reports are posted to the event loop rather than called directly; draining it here makes
        // the observer current when Step returns.
        appenv::Drain();
    }
    // Reduces the reports to (current, next) pairs and drops those that are not updates, so a stop
    // in between doesn't disturb a comparison of the rotation.
    std::vector<std::pair<RV_UINT32, RV_UINT32>> Shown() const {
        std::vector<std::pair<RV_UINT32, RV_UINT32>> shown;
        for (const VideoPollingState& s : observer.states) {
            if (s.operate == VideoPollingState::UPDATE) shown.emplace_back(s.current_user, s.next_user);
        }
        return shown;
    }
    int Stops(RV_BYTE id) const {
        int n = 0;
        for (const VideoPollingState& s : observer.states) n += s.operate == VideoPollingState::STOP && s.id == id;
        return n;
    }

    commonutil::MessageDispatcher* dispatcher = nullptr;
    // With false the object runs no thread of its own, and time passes only through ProcessVP. The
    // default constructor, used in the last test, gives the threaded form.
    MeetingLocalVideoPolling polling{false};
    Observer observer;
};

TEST_F(LocalVideoPollingTest, RotatesThroughPresentUsersAndWrapsAround) {
    // With a 1000 ms interval, the first step reports {11, 12}, the second brings the elapsed time
    // to 500 and reports nothing, the third reaches 1000 and reports {12, 13}. Each further step
    // of 1000 moves on by one user.
    polling.OperateVP(VideoPollingParam::OP_ADD, MakePolling(1, 2, {11, 12, 13}));
    Step(500);  // first user at once
    Step(500);  // half the interval: nothing
    Step(500);
    Step(1000);
    Step(1000);
    using P = std::pair<RV_UINT32, RV_UINT32>;
    EXPECT_EQ(Shown(), (std::vector<P>{{11, 12}, {12, 13}, {13, 11}, {11, 12}}));
    ASSERT_FALSE(observer.states.empty());
    EXPECT_EQ(observer.states.front().screen, 1);
    EXPECT_EQ(observer.states.front().position, 3);
}

TEST_F(LocalVideoPollingTest, SkipsOfflineAndAbsentUsers) {
    sharetest::AddRoomUser(data, 12, true);                                             // U2 goes offline
    polling.OperateVP(VideoPollingParam::OP_ADD, MakePolling(1, 2, {11, 12, 13, 14}));  // 14 never entered
    Step(500);
    Step(1000);
    Step(1000);
    using P = std::pair<RV_UINT32, RV_UINT32>;
    // Only the current user is checked for presence. The next user is simply the following entry
    // of the list, so offline 12 and absent 14 still appear there. After 13 the rotation passes
    // over 14 and wraps to 11.
    EXPECT_EQ(Shown(), (std::vector<P>{{11, 12}, {13, 14}, {11, 12}}));
}

TEST_F(LocalVideoPollingTest, FewerThanTwoUsersNeverReported) {
    // One user leaves nothing to rotate to, so even the report that normally comes at once is held
    // back, and so is the one after the interval.
    polling.OperateVP(VideoPollingParam::OP_ADD, MakePolling(1, 2, {11}));
    Step(500);
    Step(1000);
    EXPECT_TRUE(observer.states.empty());
}

TEST_F(LocalVideoPollingTest, DeleteReportsOneStopAndHidesThePolling) {
    polling.OperateVP(VideoPollingParam::OP_ADD, MakePolling(1, 2, {11, 12}));
    // State 0 keeps this second polling out of the rotation, but it stays listed, which lets the
    // query below tell a removed polling from an idle one.
    polling.OperateVP(VideoPollingParam::OP_ADD, MakePolling(2, 0, {11, 12}));
    Step(500);
    // The user list is empty here: the id is enough to find the polling to delete.
    polling.OperateVP(VideoPollingParam::OP_DELETE, MakePolling(1, 2, {}));
    // These steps add up to 2000 ms, enough for another rotation had the polling survived, and
    // they would also reveal a stop reported more than once.
    Step(500);
    Step(500);
    Step(1000);
    EXPECT_EQ(Stops(1), 1);
    EXPECT_EQ(Shown().size(), 1u);
    polling.QueryVPList();
    appenv::Drain();
    ASSERT_EQ(observer.lists.size(), 1u);
    ASSERT_EQ(observer.lists[0].size(), 1u);
    EXPECT_EQ(observer.lists[0].front().id, 2);
}

TEST_F(LocalVideoPollingTest, EmptyListBeforeAnyPolling) {
    // An empty answer is still an answer: the observer gets one call with an empty list, not
    // silence.
    polling.QueryVPList();
    appenv::Drain();
    ASSERT_EQ(observer.lists.size(), 1u);
    EXPECT_TRUE(observer.lists[0].empty());
}

TEST_F(LocalVideoPollingTest, RenameLeavesTheRotationAlone) {
    polling.OperateVP(VideoPollingParam::OP_ADD, MakePolling(1, 2, {11, 12, 13}));
    Step(500);
    VideoPollingParam renamed = MakePolling(1, 2, {11, 12, 13});
    renamed.name = "other";
    polling.OperateVP(VideoPollingParam::OP_MODIFY, renamed);
    // A rotation restarted by the rename would show {11, 12} again here instead of moving on to
    // {12, 13}.
    Step(1000);
    using P = std::pair<RV_UINT32, RV_UINT32>;
    EXPECT_EQ(Shown(), (std::vector<P>{{11, 12}, {12, 13}}));
}

// Fault: a modify of a running polling left its running entry at the old place and interval.
TEST_F(LocalVideoPollingTest, ModifyMovesTheRunningRotation) {
    polling.OperateVP(VideoPollingParam::OP_ADD, MakePolling(1, 2, {11, 12, 13}, 1));
    Step(500);
    VideoPollingParam moved = MakePolling(1, 2, {11, 12, 13}, 3);
    moved.position = 5;
    polling.OperateVP(VideoPollingParam::OP_MODIFY, moved);
    Step(1000);
    ASSERT_EQ(observer.states.size(), 2u);
    EXPECT_EQ(observer.states[1].position, 5);
    EXPECT_EQ(observer.states[1].interval, 3u);
    // Counted from the second report, the steps reach 1000 and 2000 ms without a change, and the
    // next one reaches the new interval of 3000 ms.
    Step(1000);
    Step(1000);
    EXPECT_EQ(observer.states.size(), 2u);  // three seconds now
    Step(1000);
    EXPECT_EQ(observer.states.size(), 3u);
}

// Fault: a stop followed by a restart before the stop was reported lost the restarted polling.
TEST_F(LocalVideoPollingTest, RestartBeforeTheStopIsHandledKeepsRunning) {
    polling.OperateVP(VideoPollingParam::OP_ADD, MakePolling(1, 2, {11, 12, 13}));
    Step(500);
    polling.OperateVP(VideoPollingParam::OP_MODIFY, MakePolling(1, 0, {11, 12, 13}));
    // ProcessVP is called without Step because Step would drain the loop and deliver the stop
    // before the restart, losing the order under test.
    polling.ProcessVP(500);  // the stop is queued, not yet delivered
    polling.OperateVP(VideoPollingParam::OP_MODIFY, MakePolling(1, 2, {11, 12, 13}));
    appenv::Drain();
    Step(500);
    Step(1000);
    EXPECT_EQ(Stops(1), 1);
    using P = std::pair<RV_UINT32, RV_UINT32>;
    // The restart begins again at the first user, so {11, 12} appears twice, and the stop queued
    // earlier is still reported exactly once.
    EXPECT_EQ(Shown(), (std::vector<P>{{11, 12}, {11, 12}, {12, 13}}));
}

// Fault: each step emptied the reports of the last one, so a meeting thread slower than a step lost them.
TEST_F(LocalVideoPollingTest, UpdatesKeptWhileTheMeetingThreadLags) {
    polling.OperateVP(VideoPollingParam::OP_ADD, MakePolling(1, 2, {11, 12, 13}));
    // Three steps run before a single drain, so three reports wait together and must arrive
    // complete and in order.
    polling.ProcessVP(500);
    polling.ProcessVP(1000);
    polling.ProcessVP(1000);
    appenv::Drain();
    using P = std::pair<RV_UINT32, RV_UINT32>;
    EXPECT_EQ(Shown(), (std::vector<P>{{11, 12}, {12, 13}, {13, 11}}));
}

TEST_F(LocalVideoPollingTest, StopWorkingEmptiesAndAllowsARestart) {
    polling.OperateVP(VideoPollingParam::OP_ADD, MakePolling(1, 2, {11, 12}));
    polling.StopWorking();
    // StartWorking succeeds again without a second Init, but the pollings of the earlier run are
    // gone: a surviving one would report within the first 500 ms.
    ASSERT_TRUE(polling.StartWorking(&observer));
    Step(500);
    EXPECT_TRUE(observer.states.empty());
    polling.QueryVPList();
    appenv::Drain();
    ASSERT_EQ(observer.lists.size(), 1u);
    EXPECT_TRUE(observer.lists[0].empty());
}

TEST(LocalVideoPollingInit, RefusesWithoutPartsOrObserver) {
    MeetingLocalVideoPolling polling(false);
    EXPECT_EQ(polling.Init(nullptr, nullptr), E_FAIL);
    EXPECT_FALSE(polling.StartWorking(nullptr));
    Observer observer;
    // The observer is valid this time; the start is refused because Init failed.
    EXPECT_FALSE(polling.StartWorking(&observer));
    polling.OperateVP(VideoPollingParam::OP_ADD, MakePolling(1, 2, {11, 12}));
    polling.ProcessVP(500);  // nothing stored before Init
}

// The real thread: started and joined, also with a polling running meanwhile.
TEST_F(LocalVideoPollingTest, ThreadStartsAndJoins) {
    MeetingLocalVideoPolling threaded;
    ASSERT_EQ(threaded.Init(data, dispatcher), S_OK);
    Observer other;
    ASSERT_TRUE(threaded.StartWorking(&other));
    threaded.OperateVP(VideoPollingParam::OP_ADD, MakePolling(1, 2, {11, 12}));
    // The polling thread works on its own clock, so the test keeps the event loop turning until a
    // first report arrives.
    appenv::RunUntil([&] { return !other.states.empty(); });
    // StopWorking joins the thread before `other`, which is destroyed ahead of `threaded`, goes
    // out of scope.
    threaded.StopWorking();
    ASSERT_FALSE(other.states.empty());
    EXPECT_EQ(other.states.front().current_user, 11u);
}

}  // namespace
