// Leaving a join part-way (the exact commands each server receives), a stale
// session's event after a new join, and the start-up steps that hold or fail
// the completion.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "JoinTestEnv.h"

using jointest::Ids;
using jointest::JoinEnv;
using meetingcore::StartupMeeting;
using meetingcore::StepReturnState;
using testserver::JoinOptions;

namespace {

// Each test drives the main meeting's join to a chosen point and disturbs it there, by cancelling
// it, joining again or making a start-up step wait or fail. JoinOptions make the demo room
// withhold or refuse a reply, which parks the join in a known state. Step objects registered
// before the join are run near its end and told of a cancel. The outcome is read from the event
// log, the login state and the ids recorded per server session. The client side runs only while
// the GUI thread is in RunUntil or Drain, whereas the server records on its own thread, so
// server-side checks often need a wait.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

// A start-up step that answers as told and counts its calls.
class Step : public meetingcore::IStartupStep {
public:
    explicit Step(StepReturnState on_excute) : m_on_excute(on_excute) {}
    StepReturnState Result() override { return m_result; }
    // Keeps the notify pointer so that Finish can report later, after this call has returned.
    StepReturnState OnExcute(meetingcore::IStartupStepNotify* notify) override {
        ++excuted;
        m_notify = notify;
        m_result = m_on_excute;
        // The result is set before the notification because OnStepResult passes only the step, and
        // the receiver has to ask Result() for the outcome. The call then still answers
        // SRS_WAITING, so the caller gets the report before the answer it contradicts.
        if (report_inside) {
            m_result = meetingcore::SRS_SUCCESS;
            notify->OnStepResult(this);
            return meetingcore::SRS_WAITING;
        }
        return m_on_excute;
    }
    StepReturnState OnCancel() override {
        ++cancelled;
        return meetingcore::SRS_CANCEL;
    }
    // A waiting step finishes.
    void Finish(StepReturnState result) {
        m_result = result;
        // The pointer is null for a step that was never run, and then only the stored result
        // changes.
        if (m_notify) m_notify->OnStepResult(this);
    }

    int excuted = 0;
    int cancelled = 0;
    bool report_inside = false;

private:
    StepReturnState m_on_excute;
    // Stays SRS_WAITING until the step has run, whatever answer it was built with.
    StepReturnState m_result = meetingcore::SRS_WAITING;
    meetingcore::IStartupStepNotify* m_notify = nullptr;
};

// One row: how the server is made to stall, the state the join stalls in, and the complete id
// lists after Cancel.
struct CancelCase {
    const char* name;
    std::function<void(JoinOptions*)> options;
    int state;                // where Cancel is called
    const char* front_ids;    // everything the front server received
    const char* meeting_ids;  // everything the meeting server received ("" = no session)
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

// In the first row the server leaves 30004 unanswered, so the join has sent 30000 and 30004 and
// Cancel adds 30006, 30008 and 30010. In the second the room was granted and 6501 is left
// unanswered, so Cancel also sends 6505 on the meeting link.
const CancelCase kCancels[] = {
    {"RoomAllocating", [](JoinOptions* o) { o->answer_login_room = false; }, StartupMeeting::LS_ROOM_ALLOCINING,
     "30000 30004 30006 30008 30010", ""},
    {"MeetingLoggingIn", [](JoinOptions* o) { o->answer_login = false; }, StartupMeeting::LS_MEETING_LOGINING,
     "30000 30004 30006 30008 30010", "6501 6505"},
    // A front server older than 2.0 has no room release.
    {"MeetingLoggingInOldFront",
     [](JoinOptions* o) {
         o->answer_login = false;
         o->front_version = "1.9";
     },
     StartupMeeting::LS_MEETING_LOGINING, "30000 30004 30008 30010", "6501 6505"},
};

class CancelJoin : public ::testing::TestWithParam<CancelCase> {};

TEST_P(CancelJoin, SendsTheLeavingCommandsOfItsState) {
    const CancelCase& c = GetParam();
    JoinOptions options;
    // Applied before Start, which builds the demo room from these options.
    c.options(&options);
    JoinEnv env;
    ASSERT_TRUE(env.Start(options));
    Step step(meetingcore::SRS_SUCCESS);
    ASSERT_EQ(1u, env.main.action->AddStartupStep(&step));
    ASSERT_EQ(meetingcore::LPE_NONE, env.main.JoinRoom("alice"));
    // The last command the join sends before it stalls. Waiting for the server to have recorded it
    // as well as for the state keeps the later id lists in a fixed order.
    const RV_UINT32 last = c.state == StartupMeeting::LS_ROOM_ALLOCINING ? 30004 : 6501;
    ASSERT_TRUE(
        appenv::RunUntil([&] { return env.main.State() == c.state && env.server->WaitForCommand(last, 1, 0); }));
    // Taken before Cancel, so the leaving commands are compared with the values the join held when
    // it was left.
    const meetingcore::RoomInfo room = env.main.Config()->GetRoomInfo();
    env.main.action->Cancel();
    EXPECT_EQ(StartupMeeting::LS_NONE, env.main.State());
    // A step is told of the cancel even though the join ended before running it.
    EXPECT_EQ(1, step.cancelled);
    EXPECT_EQ(0, step.excuted);
    EXPECT_EQ(0u, env.main.Data()->front_server->GetSessionID());
    EXPECT_EQ(0u, env.main.Data()->meeting_server->GetSessionID());
    // 30010 is the last id expected on the front session, so once it is recorded that list is
    // complete. 6505 plays the same part on the meeting session, which the first row never opens.
    ASSERT_TRUE(env.server->WaitForCommand(30010));
    if (*c.meeting_ids) {
        ASSERT_TRUE(env.server->WaitForCommand(6505));
    }
    EXPECT_EQ(c.front_ids, Ids(env.IdsOn(env.FrontSession())));
    EXPECT_EQ(c.meeting_ids, env.MeetingSession() ? Ids(env.IdsOn(env.MeetingSession())) : std::string());

    // The release names the allocated room and its token once the room is
    // allocated, else the room asked for with no token.
    for (const auto& cmd : env.server->ReceivedOn(env.FrontSession())) {
        // An old front server receives no 30006 and skips this check; the id list above already
        // decides whether the command had to be there.
        if (cmd.id == 30006) {
            EXPECT_STREQ(std::to_string(testserver::kDemoRoomId).c_str(), cmd.Field("RoomID"));
            EXPECT_STREQ(room.token.c_str(), cmd.Field("Token"));
        }
    }
    for (const auto& cmd : env.server->ReceivedOn(env.MeetingSession())) {
        if (cmd.id == 6505) {
            EXPECT_STREQ(std::to_string(room.user_id).c_str(), cmd.Field("UserID"));
        }
    }
    // The join has logged at most state:1, state:2 and state:3 by now, so a fourth event could
    // only come from Cancel.
    EXPECT_TRUE(env.main.log.events.size() <= 3u) << "cancel reports nothing: " << env.main.log.Joined();
    env.Stop();
}

INSTANTIATE_TEST_SUITE_P(Join, CancelJoin, ::testing::ValuesIn(kCancels),
                         [](const ::testing::TestParamInfo<CancelCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST(CancelJoin, IdleCancelSendsNothingButTellsTheSteps) {
    JoinEnv env;
    ASSERT_TRUE(env.Start());
    Step step(meetingcore::SRS_SUCCESS);
    ASSERT_EQ(1u, env.main.action->AddStartupStep(&step));
    env.main.action->Cancel();
    EXPECT_EQ(1, step.cancelled);
    EXPECT_EQ(StartupMeeting::LS_NONE, env.main.State());
    appenv::Drain();
    EXPECT_TRUE(env.server->Received().empty());
    // Checked apart from the commands, since a link could be opened without anything being sent on
    // it.
    EXPECT_TRUE(env.server->Sessions(testserver::kFrontServerApp).empty());
    env.Stop();
}

// The reply must already be queued but not yet handled when Cancel runs, so the test blocks the
// GUI thread on purpose at two points instead of running the Qt loop.
TEST(CancelJoin, AStaleSessionsEventAfterCancelDoesNotReachTheNewJoin) {
    JoinOptions hold;
    hold.hold_user_login_reply = true;
    JoinEnv env;
    ASSERT_TRUE(env.Start(hold));
    ASSERT_EQ(meetingcore::LPE_NONE, env.main.JoinRoom("alice"));
    ASSERT_TRUE(appenv::RunUntil([&] { return env.server->WaitForCommand(30000, 1, 0); }));
    EXPECT_EQ(StartupMeeting::LS_USER_LOGINING, env.main.State());
    // The server holds its 30001 only after it has recorded the 30000.
    for (int i = 0; i < 60000 && env.demo->HeldReplyCount() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The 30001 of the first session reaches the meeting thread's queue
    // while the GUI thread is busy here.
    env.demo->SetOptions(JoinOptions());
    // One reply was held, the first join's. The options were reset beforehand, so the second
    // join's login is answered without being held.
    ASSERT_EQ(1u, env.demo->ReleaseHeldReplies());
    meetingcore::ServerMsgProcessor* front = env.main.Data()->front_server;
    // Sleeping instead of calling RunUntil matters here: the Qt loop would handle the queued reply
    // and empty the queue. The loop gives up after 60000 waits of a millisecond, about a minute.
    for (int i = 0; i < 60000 && front->PendingCount() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Without this the test could pass with no stale reply in the queue at all.
    ASSERT_EQ(1u, front->PendingCount());
    env.main.action->Cancel();
    ASSERT_EQ(meetingcore::LPE_NONE, env.main.JoinRoom("alice"));
    // Fault: the queued 30001 of the closed session reached the new join's handler and ran it ahead of its session.
    ASSERT_TRUE(appenv::RunUntil([&] { return env.main.log.Has("complete:0"); })) << env.main.log.Joined();
    // The first state:1 belongs to the cancelled join, the rest to the new one. A single state:2
    // shows that only the new session's 30001 moved the join on.
    EXPECT_EQ("state:1 state:1 state:2 state:3 state:5 complete:0", env.main.log.Joined());
    ASSERT_EQ(2u, env.server->Sessions(testserver::kFrontServerApp).size());
    // The first join never asked for a room, so leaving it needs only 30010. The second session
    // has no leaving commands because the join is still up when this is read.
    EXPECT_EQ("30000 30010", Ids(env.IdsOn(env.FrontSession(1))));
    EXPECT_EQ("30000 30004", Ids(env.IdsOn(env.FrontSession(2))));
    env.Stop();
}

TEST(CancelJoin, ANewJoinAfterAFailedOneStartsAfresh) {
    JoinOptions refused;
    // The server's refusal code comes back unchanged in the notification, as will:3.
    refused.login_room_result = 3;
    JoinEnv env;
    ASSERT_TRUE(env.Start(refused));
    ASSERT_EQ(meetingcore::LPE_NONE, env.main.JoinRoom("alice"));
    ASSERT_TRUE(appenv::RunUntil([&] { return env.main.log.Has("will:3"); }));
    EXPECT_EQ(meetingcore::LPE_IS_LOGINING, env.main.JoinRoom("alice")) << "a failed join waits for Cancel";
    env.main.action->Cancel();
    // The options can be replaced while the server runs, and the next join is answered by the new
    // ones.
    env.demo->SetOptions(JoinOptions());
    ASSERT_EQ(meetingcore::LPE_NONE, env.main.JoinRoom("alice"));
    ASSERT_TRUE(appenv::RunUntil([&] { return env.main.log.Has("complete:0"); })) << env.main.log.Joined();
    EXPECT_EQ(StartupMeeting::LS_MEETING_STARTED, env.main.State());
    env.Stop();
}

// One row: the steps' answers and the completion events expected at two moments. finish_as matters
// only for rows with a waiting step that has not reported from inside.
struct StepCase {
    const char* name;
    std::vector<StepReturnState> steps;  // what each step's OnExcute answers
    bool report_inside;                  // the first step reports its result from inside OnExcute
    const char* events_before;           // after 6601, before any waiting step finishes
    const char* events_after;            // after the waiting steps finished with finish_as
    StepReturnState finish_as;
    int state;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// In OneFails the second step still runs after the first has failed, and the completion carries 1.
// In the two Waiting rows nothing is reported at first, and the result given to Finish then
// decides between complete:0 and complete:1.
const StepCase kSteps[] = {
    {"NoStep", {}, false, "complete:0", "complete:0", meetingcore::SRS_SUCCESS, StartupMeeting::LS_MEETING_STARTED},
    {"OneSucceeds",
     {meetingcore::SRS_SUCCESS},
     false,
     "complete:0",
     "complete:0",
     meetingcore::SRS_SUCCESS,
     StartupMeeting::LS_MEETING_STARTED},
    {"OneFails",
     {meetingcore::SRS_FAIL, meetingcore::SRS_SUCCESS},
     false,
     "complete:1",
     "complete:1",
     meetingcore::SRS_SUCCESS,
     StartupMeeting::LS_MEETING_START_FAIL},
    {"WaitingThenSucceeds",
     {meetingcore::SRS_WAITING, meetingcore::SRS_SUCCESS},
     false,
     "",
     "complete:0",
     meetingcore::SRS_SUCCESS,
     StartupMeeting::LS_MEETING_STARTED},
    {"WaitingThenFails",
     {meetingcore::SRS_WAITING},
     false,
     "",
     "complete:1",
     meetingcore::SRS_FAIL,
     StartupMeeting::LS_MEETING_START_FAIL},
    // Fault: a step that reported from inside OnExcute and answered "waiting" held the start-up forever.
    {"ReportsFromInsideExcute",
     {meetingcore::SRS_WAITING},
     true,
     "complete:0",
     "complete:0",
     meetingcore::SRS_SUCCESS,
     StartupMeeting::LS_MEETING_STARTED},
};

class StartupSteps : public ::testing::TestWithParam<StepCase> {};

// Keeps only the events that start with "complete:", so state changes don't matter here. A
// completion reported twice would give "complete:0 complete:0" and fail the comparison.
std::string CompletionEvents(const jointest::EventLog& log) {
    std::string out;
    for (const std::string& e : log.events) {
        if (e.rfind("complete:", 0) == 0) out += (out.empty() ? "" : " ") + e;
    }
    return out;
}

TEST_P(StartupSteps, HoldOrFailTheCompletionWhichIsReportedOnce) {
    const StepCase& c = GetParam();
    JoinEnv env;
    ASSERT_TRUE(env.Start());
    // The action is given raw pointers, so each step is allocated on its own and keeps its address
    // while the vector grows.
    std::vector<std::unique_ptr<Step>> steps;
    for (StepReturnState answer : c.steps) {
        steps.push_back(std::make_unique<Step>(answer));
        EXPECT_EQ(steps.size(), env.main.action->AddStartupStep(steps.back().get()));
    }
    if (c.report_inside) steps.front()->report_inside = true;
    ASSERT_EQ(meetingcore::LPE_NONE, env.main.JoinRoom("alice"));
    // Compared with >= because a join whose steps don't wait may already have passed
    // LS_MEETING_STARTING when the loop looks. This relies on the order of the enum values.
    ASSERT_TRUE(appenv::RunUntil([&] { return env.main.State() >= StartupMeeting::LS_MEETING_STARTING; }));
    // Once starting has begun no step is accepted, and 0 is returned. The NoStep row passes null
    // here and expects the same.
    EXPECT_EQ(0u, env.main.action->AddStartupStep(steps.empty() ? nullptr : steps.front().get()));
    appenv::Drain();
    EXPECT_EQ(c.events_before, CompletionEvents(env.main.log));
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(1, steps[i]->excuted);
        // A step that reported from inside has already given its result, so finishing it is left
        // to the late-result check below.
        if (c.steps[i] == meetingcore::SRS_WAITING && !steps[i]->report_inside) steps[i]->Finish(c.finish_as);
    }
    appenv::Drain();
    EXPECT_EQ(c.events_after, CompletionEvents(env.main.log));
    EXPECT_EQ(c.state, env.main.State());
    // Fault: a late step result after completion posted 1002 again and reported the completion twice.
    for (auto& step : steps) step->Finish(meetingcore::SRS_SUCCESS);
    appenv::Drain();
    EXPECT_EQ(c.events_after, CompletionEvents(env.main.log));
    EXPECT_EQ(c.state, env.main.State());
    env.Stop();
}

INSTANTIATE_TEST_SUITE_P(Join, StartupSteps, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<StepCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST(StartupSteps, ARemovedStepIsNeitherRunNorWaitedFor) {
    JoinEnv env;
    ASSERT_TRUE(env.Start());
    Step waiting(meetingcore::SRS_WAITING);
    ASSERT_EQ(1u, env.main.action->AddStartupStep(&waiting));
    // Returns 1 although no step remains, so this is not the remaining count as it is for
    // AddStartupStep; a null step gives 0.
    EXPECT_EQ(1u, env.main.action->RemoveStartupStep(&waiting));
    EXPECT_EQ(0u, env.main.action->RemoveStartupStep(nullptr));
    ASSERT_EQ(meetingcore::LPE_NONE, env.main.JoinRoom("alice"));
    // Had the step stayed registered, its SRS_WAITING would hold the completion back and this wait
    // would fail.
    ASSERT_TRUE(appenv::RunUntil([&] { return env.main.log.Has("complete:0"); })) << env.main.log.Joined();
    EXPECT_EQ(0, waiting.excuted);
    env.Stop();
}

}  // namespace
