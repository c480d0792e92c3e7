// Subscriptions of a pump: queued changes apply at the start of each delivery,
// removals of a handler act at once, wrappers go back to their pools.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "PumpTestSupport.h"

using commonutil::Message;
using commonutil::MsgPump;
using pumptest::Join;
using pumptest::ManualPump;
using pumptest::RecordingHandler;

namespace {

// One step of a script run against a pump. Handlers are named A, B, C and U;
// U is never registered.
struct Step {
    // When does nothing to the pump at once; it stores a reaction for a handler. The three then
    // fields hold that reaction flat, so it can be a simple step but not another When.
    enum Kind { Add, Remove, RemoveMsg, RemoveAll, Post, Deliver, When };
    Kind kind;
    char handler = 0;   // Add, Remove, When; the target of Post (0: every handler)
    RV_UINT32 msg = 0;  // Add, RemoveMsg, Post, When
    Kind then = Add;    // When: what the handler does when it receives msg
    char then_handler = 0;
    RV_UINT32 then_msg = 0;
};

Step AddS(char h, RV_UINT32 m) { return {Step::Add, h, m}; }
Step RemoveS(char h) { return {Step::Remove, h, 0}; }
Step RemoveMsgS(RV_UINT32 m) { return {Step::RemoveMsg, 0, m}; }
Step RemoveAllS() { return {Step::RemoveAll, 0, 0}; }
Step PostS(RV_UINT32 m, char target = 0) { return {Step::Post, target, m}; }
Step DeliverS() { return {Step::Deliver, 0, 0}; }
// Only the kind, handler and message of the inner step are kept: WhenS('A', 5, RemoveS('B'))
// becomes {When, 'A', 5, Remove, 'B', 0}.
Step WhenS(char h, RV_UINT32 m, Step then) { return {Step::When, h, m, then.kind, then.handler, then.msg}; }

struct Script {
    const char* name;
    std::vector<Step> steps;
    // One "handler:message" entry for each call, joined by spaces; an empty text means that nobody
    // was called.
    const char* calls;  // the calls observed, in order
};

// Builds a fresh pump with its handlers and plays one script against it. Steps act on the pump
// directly, or later from inside a handler through a stored reaction.
class ScriptRunner {
public:
    ScriptRunner() {
        for (char name : std::string("ABCU")) {
            m_handlers[name] = std::make_unique<RecordingHandler>(std::string(1, name), &log);
            // U is left out, so its identifier stays 0 and a subscription for it has no registered
            // handler to bind to.
            if (name != 'U') m_pump.RegistMsgHandler(m_handlers[name].get());
        }
    }

    void Run(const std::vector<Step>& steps) {
        for (const Step& step : steps) Apply(step.kind, step.handler, step.msg, step);
        // A closing delivery, so a script without a Deliver step gets all its subscriptions
        // applied and all its posts handled here.
        m_pump.Deliver();
    }

    // Declared before the handlers, which keep a pointer to it, so it is built before them and
    // destroyed after them.
    std::vector<std::string> log;

private:
    // Serves the script and the reactions alike. Called from a reaction, it changes the pump's
    // subscriptions in the middle of a delivery, which is the case many of the scripts are about.
    void Apply(Step::Kind kind, char h, RV_UINT32 msg, const Step& step) {
        switch (kind) {
            case Step::Add: m_pump.AddMsgHandler(msg, m_handlers[h].get()); break;
            case Step::Remove: m_pump.RemoveMsgHandler(m_handlers[h].get()); break;
            case Step::RemoveMsg: m_pump.RemoveMsgHandler(msg); break;
            case Step::RemoveAll: m_pump.RemoveAllMsgHandler(); break;
            case Step::Post: {
                // The queue keeps the payload's address until delivery. A deque never moves its
                // elements when it grows at the end, as a vector would.
                Message& payload = m_payloads.emplace_back(Message{msg, 0, 0, 0});
                // Zero means every subscriber. U has identifier 0 as well, so a post aimed at U
                // would turn into a broadcast.
                RV_UINT32 target = h ? m_handlers[h]->GetHandlerIdentifier() : 0;
                m_pump.PostToPump(msg, target, &payload, false);
                break;
            }
            case Step::Deliver: m_pump.Deliver(); break;
            case Step::When: {
                Step::Kind then = step.then;
                char then_h = step.then_handler;
                RV_UINT32 then_m = step.then_msg;
                RV_UINT32 on = step.msg;
                // Replaces any earlier reaction of that handler. The values are captured by copy,
                // and the message check keeps the reaction quiet when the handler is called for
                // another message it subscribes to.
                m_handlers[h]->reaction = [this, then, then_h, then_m, on](Message* m) {
                    if (m && m->message == on) Apply(then, then_h, then_m, Step{then, then_h, then_m});
                };
                break;
            }
        }
    }

    ManualPump m_pump;
    std::map<char, std::unique_ptr<RecordingHandler>> m_handlers;
    // Holds every posted payload until the runner is gone, well past the last delivery.
    std::deque<Message> m_payloads;
};

// Queued changes apply before each message, not once per Deliver call: when A subscribes B during
// the first 5, B already hears the second, giving "A:5 A:5 B:5". Removing a handler acts at once,
// so a later handler is skipped within the same message. Removing a message number or everything
// is queued, so the current message still reaches B: "A:5 B:5". In the last script B is removed in
// the first 5, subscribed again in the second and called in the third.
const Script kScripts[] = {
    {"BroadcastInSubscriptionOrder", {AddS('B', 5), AddS('A', 5), AddS('C', 6), PostS(5)}, "B:5 A:5"},
    {"SecondSubscriptionKeepsFirstPlace", {AddS('A', 5), AddS('B', 5), AddS('A', 5), PostS(5)}, "A:5 B:5"},
    {"TargetedReachesOnlyThatHandler", {AddS('A', 5), AddS('B', 5), PostS(5, 'B')}, "B:5"},
    {"TargetedNeedsSubscriptionToThatMessage", {AddS('A', 5), AddS('B', 6), PostS(5, 'B')}, ""},
    {"NoSubscriberDropsSilently", {AddS('A', 6), PostS(5)}, ""},
    {"SubscriptionAppliesAtNextDelivery", {PostS(5), AddS('A', 5)}, "A:5"},
    {"UnregisteredHandlerIsDropped", {AddS('U', 5), AddS('A', 5), PostS(5)}, "A:5"},
    {"RemovedHandlerSkippedByQueuedMessage", {AddS('A', 5), AddS('B', 5), PostS(5), RemoveS('A')}, "B:5"},
    {"RemoveThenAddEndsSubscribedToNewMessageOnly",
     {AddS('A', 5), AddS('A', 6), DeliverS(), RemoveS('A'), AddS('A', 6), PostS(5), PostS(6)},
     "A:6"},
    {"AddThenRemoveAllLeavesNothing", {AddS('A', 5), AddS('B', 6), RemoveAllS(), PostS(5), PostS(6)}, ""},
    {"AddAfterRemoveAllCounts", {AddS('A', 5), RemoveAllS(), AddS('B', 5), PostS(5)}, "B:5"},
    {"RemoveMessageKeepsOtherMessages", {AddS('A', 5), AddS('A', 6), RemoveMsgS(5), PostS(5), PostS(6)}, "A:6"},
    {"SubscribeDuringDeliveryCountsFromNextMessage",
     {AddS('A', 5), WhenS('A', 5, AddS('B', 5)), PostS(5), PostS(5)},
     "A:5 A:5 B:5"},
    {"RemoveLaterHandlerDuringDelivery",
     {AddS('A', 5), AddS('B', 5), WhenS('A', 5, RemoveS('B')), PostS(5), PostS(5)},
     "A:5 A:5"},
    {"RemoveEarlierHandlerDuringDeliveryTakesEffectNextMessage",
     {AddS('A', 5), AddS('B', 5), WhenS('B', 5, RemoveS('A')), PostS(5), PostS(5)},
     "A:5 B:5 B:5"},
    {"RemoveWholeMessageDuringDeliveryFinishesThisOne",
     {AddS('A', 5), AddS('B', 5), WhenS('A', 5, RemoveMsgS(5)), PostS(5), PostS(5)},
     "A:5 B:5"},
    {"HandlerRemovingItselfIsNotCalledAgain",
     {AddS('A', 5), AddS('A', 6), WhenS('A', 5, RemoveS('A')), PostS(5), PostS(6), PostS(5)},
     "A:5"},
    {"RemoveAllDuringDeliveryStillFinishesThisMessage",
     {AddS('A', 5), AddS('B', 5), WhenS('A', 5, RemoveAllS()), PostS(5), PostS(5)},
     "A:5 B:5"},
    {"ReAddedDuringDeliveryIsEnabledAgain",
     {AddS('A', 5), AddS('B', 5), WhenS('A', 5, RemoveS('B')), DeliverS(), PostS(5), DeliverS(),
      WhenS('A', 5, AddS('B', 5)), PostS(5), PostS(5)},
     "A:5 A:5 A:5 B:5"},
};

// The test framework finds this by argument lookup and prints the script's name in place of the
// raw bytes of the structure.
void PrintTo(const Script& script, std::ostream* os) { *os << script.name; }

class PumpScript : public ::testing::TestWithParam<Script> {};

TEST_P(PumpScript, ObservesExpectedCalls) {
    // A new runner for each script, so no subscription or reaction carries over to the next one.
    ScriptRunner runner;
    runner.Run(GetParam().steps);
    EXPECT_EQ(Join(runner.log), GetParam().calls);
}

// The script's name becomes part of the test's name, so names must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sequences, PumpScript, ::testing::ValuesIn(kScripts),
                         [](const ::testing::TestParamInfo<Script>& named) { return named.param.name; });

TEST(PumpSubscription, RefusesMessageZeroAndNullHandler) {
    ManualPump pump;
    RecordingHandler a("A", nullptr);
    pump.RegistMsgHandler(&a);
    EXPECT_FALSE(pump.AddMsgHandler(0, &a));
    EXPECT_FALSE(pump.AddMsgHandler(5, nullptr));
    RecordingHandler unregistered("U", nullptr);
    // Registration is not checked at this point. The subscription is accepted and then dropped
    // when a delivery applies it, so true does not promise any calls.
    EXPECT_TRUE(pump.AddMsgHandler(5, &unregistered));
    pump.RemoveMsgHandler(static_cast<commonutil::IMsgHandler*>(nullptr));
    pump.RemoveMsgHandler(&unregistered);
    // The typed zero selects the overload that takes a message number; a bare 0 could also be read
    // as a null handler pointer.
    pump.RemoveMsgHandler(RV_UINT32{0});
    Message payload{5, 0, 0, 0};
    pump.PostToPump(5, 0, &payload, false);
    pump.Deliver();
    EXPECT_EQ(unregistered.calls, 0);
}

TEST(PumpSubscription, RegistrationGivesOneIdentifierForLife) {
    ManualPump first, second;
    RecordingHandler a("A", nullptr), b("B", nullptr);
    EXPECT_EQ(a.GetHandlerIdentifier(), 0u);
    EXPECT_TRUE(first.RegistMsgHandler(&a));
    RV_UINT32 id = a.GetHandlerIdentifier();
    EXPECT_NE(id, 0u);
    // A handler that already has an identifier keeps it when another pump registers it, and no new
    // number is used up.
    EXPECT_TRUE(second.RegistMsgHandler(&a));
    EXPECT_EQ(a.GetHandlerIdentifier(), id);
    EXPECT_TRUE(second.RegistMsgHandler(&b));
    // The two handlers were first registered at different pumps, yet their numbers follow each
    // other, so the counter is shared between pumps.
    EXPECT_EQ(b.GetHandlerIdentifier(), id + 1);
    EXPECT_TRUE(first.RegistMsgHandler(nullptr));
}

TEST(PumpSubscription, HandlersReceiveThePayloadItself) {
    ManualPump pump;
    RecordingHandler a("A", nullptr);
    pump.RegistMsgHandler(&a);
    pump.AddMsgHandler(9, &a);
    Message payload{9, 77, -3, 0xABCDEF0123ull};
    pump.PostToPump(9, 0, &payload, false);
    pump.Deliver();
    // The address is compared and not just the contents: the handler gets the poster's own object,
    // which must therefore live until delivery.
    ASSERT_EQ(a.last, &payload);
    EXPECT_EQ(payload.w, 77u);
    EXPECT_EQ(payload.l, -3);
    EXPECT_EQ(payload.userdata, 0xABCDEF0123ull);
}

TEST(PumpSubscription, RemovalFromAnotherThreadSkipsQueuedMessages) {
    ManualPump pump;
    RecordingHandler a("A", nullptr), b("B", nullptr);
    pump.RegistMsgHandler(&a);
    pump.RegistMsgHandler(&b);
    pump.AddMsgHandler(5, &a);
    pump.AddMsgHandler(5, &b);
    Message payload{5, 0, 0, 0};
    for (int i = 0; i < 10; ++i) pump.PostToPump(5, 0, &payload, false);
    // The removal comes after the ten posts and before any delivery, while the subscriptions are
    // still queued. Joining before Deliver fixes the order, so the counts of 0 and 10 do not
    // depend on timing.
    std::thread other([&] { pump.RemoveMsgHandler(&a); });
    other.join();
    pump.Deliver();
    EXPECT_EQ(a.calls, 0);
    EXPECT_EQ(b.calls, 10);
}

// ---- repeaters ----

TEST(Repeater, RefusesWithoutParentAndOtherAbilitiesRefuse) {
    MsgPump repeater(commonutil::PA_REPEATER), work(commonutil::PA_WORK_THREAD), main(commonutil::PA_MAIN_THREAD);
    Message payload{1, 0, 0, 0};
    // None of the three has a parent to forward to, and each post must fail and not be silently
    // lost.
    EXPECT_FALSE(repeater.PostToPump(1, 0, &payload, false));
    EXPECT_FALSE(work.PostToPump(1, 0, &payload, false));
    EXPECT_FALSE(main.PostToPump(1, 0, &payload, false));
    EXPECT_EQ(repeater.GetAbility(), commonutil::PA_REPEATER);
}

TEST(Repeater, WrapsUnderOwnIdentifierAndUnwrapsOneLevelEach) {
    ManualPump root;
    MsgPump r1(commonutil::PA_REPEATER), r2(commonutil::PA_REPEATER);
    RecordingHandler h("H", nullptr);
    // The repeaters need identifiers before SetParent, because a parent subscribes them under that
    // number. Registering at the root is enough even for r2, whose parent is r1.
    root.RegistMsgHandler(&r1);
    root.RegistMsgHandler(&r2);
    root.RegistMsgHandler(&h);
    ASSERT_TRUE(r1.SetParent(&root));
    ASSERT_TRUE(r2.SetParent(&r1));
    r2.AddMsgHandler(1002, &h);
    EXPECT_EQ(r2.GetParent(), &r1);

    Message payload{1002, 4, 5, 6};
    ASSERT_TRUE(r2.PostToPump(1002, h.GetHandlerIdentifier(), &payload, false));
    ASSERT_EQ(root.posted.size(), 1u);
    // The outermost of three nested messages. The innermost holds 1002, the target handler and the
    // payload's address; the next two carry the identifiers of r2 and then r1, each as both
    // message and target. Every userdata points to the message one level further in.
    const Message& outer = root.posted[0];
    EXPECT_EQ(outer.message, r1.GetHandlerIdentifier());
    EXPECT_EQ(outer.w, r1.GetHandlerIdentifier());
    EXPECT_EQ(outer.l, 0);
    // These pointers are read before the delivery, since delivering hands the wrappers back to
    // their pools for reuse.
    const Message* middle = reinterpret_cast<const Message*>(outer.userdata);
    EXPECT_EQ(middle->message, r2.GetHandlerIdentifier());
    EXPECT_EQ(middle->w, r2.GetHandlerIdentifier());
    const Message* inner = reinterpret_cast<const Message*>(middle->userdata);
    EXPECT_EQ(inner->message, 1002u);
    EXPECT_EQ(inner->w, h.GetHandlerIdentifier());
    EXPECT_EQ(inner->l, 0);
    EXPECT_EQ(inner->userdata, reinterpret_cast<RV_UINT>(&payload));

    // Delivery undoes the nesting in reverse: the root calls r1, r1 calls r2, and r2 calls the
    // handler with the original payload.
    root.Deliver();
    EXPECT_EQ(h.calls, 1);
    EXPECT_EQ(h.last, &payload);
}

TEST(Repeater, EveryLevelGivesItsWrapperBack) {
    ManualPump root;
    MsgPump r1(commonutil::PA_REPEATER), r2(commonutil::PA_REPEATER);
    RecordingHandler h("H", nullptr);
    root.RegistMsgHandler(&r1);
    root.RegistMsgHandler(&r2);
    root.RegistMsgHandler(&h);
    r1.SetParent(&root);
    r2.SetParent(&r1);
    r2.AddMsgHandler(3, &h);
    Message payload{3, 0, 0, 0};
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(r2.PostToPump(3, 0, &payload, false));
        // Delivering after each post keeps at most one wrapper per pump in use at a time.
        root.Deliver();
    }
    EXPECT_EQ(h.calls, 1000);
    // A thousand rounds leave the total at 100. If a level kept its wrapper each time, its pool
    // would have run out and had to grow.
    EXPECT_EQ(root.GetPoolTotal(), 100);
    EXPECT_EQ(r1.GetPoolTotal(), 100);
    EXPECT_EQ(r2.GetPoolTotal(), 100);
}

TEST(Repeater, RefusedForwardGivesWrapperBack) {
    ManualPump root;
    MsgPump r(commonutil::PA_REPEATER);
    root.RegistMsgHandler(&r);
    r.SetParent(&root);
    root.refuse = true;
    Message payload{3, 0, 0, 0};
    // A refused post never gets a delivery to return its wrapper, so the failing path must do it.
    // 500 attempts are well over the 100 that the pool holds.
    for (int i = 0; i < 500; ++i) EXPECT_FALSE(r.PostToPump(3, 0, &payload, false));
    EXPECT_EQ(r.GetPoolTotal(), 100);
}

TEST(Repeater, UnregisteredRepeaterIsRecordedButNotSubscribed) {
    ManualPump root;
    MsgPump r(commonutil::PA_REPEATER);
    // The result tells whether the subscription was made, not whether the parent was stored; the
    // parent is set even on false.
    EXPECT_FALSE(r.SetParent(&root));
    EXPECT_EQ(r.GetParent(), &root);
}

TEST(Repeater, NullParentIsRefusedAndSubscriptionStays) {
    ManualPump root;
    MsgPump r(commonutil::PA_REPEATER);
    RecordingHandler h("H", nullptr);
    root.RegistMsgHandler(&r);
    root.RegistMsgHandler(&h);
    ASSERT_TRUE(r.SetParent(&root));
    r.AddMsgHandler(3, &h);
    // A null parent changes nothing, so it cannot be used to detach. The earlier subscription
    // still delivers below.
    EXPECT_FALSE(r.SetParent(nullptr));
    EXPECT_EQ(r.GetParent(), &root);
    Message payload{3, 0, 0, 0};
    ASSERT_TRUE(r.PostToPump(3, 0, &payload, false));
    root.Deliver();
    EXPECT_EQ(h.calls, 1);
}

TEST(Repeater, ReparentingStopsOldParentAtOnceAndNewFromNextDelivery) {
    ManualPump a, b;
    MsgPump r(commonutil::PA_REPEATER);
    RecordingHandler h("H", nullptr);
    a.RegistMsgHandler(&r);
    a.RegistMsgHandler(&h);
    ASSERT_TRUE(r.SetParent(&a));
    r.AddMsgHandler(3, &h);
    Message payload{3, 0, 0, 0};
    ASSERT_TRUE(r.PostToPump(3, 0, &payload, false));  // queued at A
    // The repeater was registered only at a, but its identifier is valid at any pump, so b can
    // subscribe it.
    ASSERT_TRUE(r.SetParent(&b));
    EXPECT_EQ(r.GetParent(), &b);
    a.Deliver();
    // The message queued at a before the move is lost, not passed on to b.
    EXPECT_EQ(h.calls, 0);
    ASSERT_TRUE(r.PostToPump(3, 0, &payload, false));
    EXPECT_EQ(a.Queued(), 0u);
    b.Deliver();
    // The subscription at b was still queued when the message was posted. It is applied first, so
    // this message already counts.
    EXPECT_EQ(h.calls, 1);

    // Back under A: A calls it again.
    ASSERT_TRUE(r.SetParent(&a));
    ASSERT_TRUE(r.PostToPump(3, 0, &payload, false));
    a.Deliver();
    // Leaving a had disabled the subscription there, and coming back must enable it again.
    EXPECT_EQ(h.calls, 2);
}

TEST(Repeater, RemoveSubPumpDisablesAtOnce) {
    ManualPump root;
    MsgPump r(commonutil::PA_REPEATER);
    RecordingHandler h("H", nullptr);
    root.RegistMsgHandler(&r);
    root.RegistMsgHandler(&h);
    r.SetParent(&root);
    r.AddMsgHandler(3, &h);
    Message payload{3, 0, 0, 0};
    r.PostToPump(3, 0, &payload, false);
    // Acts on the message already queued as well as on later ones, as the removal of a handler
    // does. The null call below must have no effect.
    root.RemoveSubPump(&r);
    root.RemoveSubPump(nullptr);
    root.Deliver();
    EXPECT_EQ(h.calls, 0);
}

TEST(PumpPause, FlagIsKeptAndPlainRepeaterIgnoresIt) {
    ManualPump root;
    MsgPump r(commonutil::PA_REPEATER);
    RecordingHandler h("H", nullptr);
    root.RegistMsgHandler(&r);
    root.RegistMsgHandler(&h);
    r.SetParent(&root);
    r.AddMsgHandler(3, &h);
    EXPECT_FALSE(r.IsPause());
    r.Pause(true);
    EXPECT_TRUE(r.IsPause());
    Message payload{3, 0, 0, 0};
    // A plain repeater only stores the flag: it still accepts the post and delivers it while
    // paused.
    EXPECT_TRUE(r.PostToPump(3, 0, &payload, false));
    root.Deliver();
    EXPECT_EQ(h.calls, 1);
    r.Pause(false);
    EXPECT_FALSE(r.IsPause());
}

}  // namespace
