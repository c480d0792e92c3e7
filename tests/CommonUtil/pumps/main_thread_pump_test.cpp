// The root pump in a real Qt event loop: posts from any thread are handled on
// the GUI thread, and the whole road from a component thread through a
// dispatcher, a repeater, the factory's main-thread pump and the root pump.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Common/AppMainThreadPump.h"
#include "CommonUtil/MessageDispatcher.h"
#include "PumpTestSupport.h"
#include "QtLoop.h"
#include "pumpfactory/PumpFactory.h"

using appenv::Drain;
using appenv::OnGuiThread;
using appenv::RunUntil;
using commonutil::IMsgPump;
using commonutil::Message;
using commonutil::MessageDispatcher;
using pumpfactory::PumpFactory;

namespace {

// Drives pumps through a real Qt event loop, first the root pump alone and then a full tree built
// by the factory. A component thread calls the callback in a WBASE_NOTIFY; the message passes
// through the meeting's dispatcher and repeater, the application pump and the root pump, and its
// handler runs on the GUI thread. Nothing is delivered until the test spins the loop with RunUntil
// or Drain, so the checks made before that see an untouched state. Handlers record what they saw
// and the test body compares it afterwards.
const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

class GuiHandler : public commonutil::IMsgHandler {
public:
    // Calls on a wrong thread are counted, not asserted, so the test body can check the total at
    // the end. The message is not freed here; where a dispatcher supplied it, the reaction has to
    // do that.
    bool HandleProcess(Message* msg) override {
        if (!OnGuiThread()) ++off_gui_thread;
        last = msg;
        ++calls;
        if (reaction) reaction(msg);
        return true;
    }
    std::atomic<int> calls{0};
    std::atomic<int> off_gui_thread{0};
    Message* last = nullptr;
    std::function<void(Message*)> reaction;
};

// Lets unique_ptr end the factory through Release instead of delete.
struct FactoryRelease {
    void operator()(PumpFactory* f) const { f->Release(); }
};

TEST(AppMainThreadPump, PostFromWorkerIsHandledOnGuiThreadAfterPostReturns) {
    AppMainThreadPump root;
    EXPECT_EQ(root.GetAbility(), commonutil::PA_MAIN_THREAD);
    GuiHandler h;
    root.RegistMsgHandler(&h);
    root.AddMsgHandler(42, &h);
    Message payload{42, 1, 2, 3};
    std::atomic<bool> returned{false};
    // Were the handler called from inside PostToPump, the flag would still be false and this would
    // fail.
    h.reaction = [&](Message*) { EXPECT_TRUE(returned.load()); };
    std::thread worker([&] {
        EXPECT_TRUE(root.PostToPump(42, 0, &payload, false));
        returned = true;
    });
    worker.join();
    // The worker has finished, but the GUI thread has not run its loop since the post, so the
    // message must still be waiting.
    EXPECT_EQ(h.calls, 0);
    ASSERT_TRUE(RunUntil([&] { return h.calls == 1; }));
    EXPECT_EQ(h.off_gui_thread, 0);
    EXPECT_EQ(h.last, &payload);
    EXPECT_EQ(root.GetPoolTotal(), 100);
}

TEST(AppMainThreadPump, RefusesNullPayloadAndPostsWhilePaused) {
    AppMainThreadPump root;
    GuiHandler h;
    root.RegistMsgHandler(&h);
    root.AddMsgHandler(42, &h);
    EXPECT_FALSE(root.PostToPump(42, 0, nullptr, false));
    Message refused{42, 1, 0, 0}, accepted{42, 2, 0, 0};
    root.Pause(true);
    // A post made during a pause is refused outright, not kept for later: after the resume only
    // the accepted payload arrives. The Drain further down gives a wrongly kept message the chance
    // to show up.
    EXPECT_FALSE(root.PostToPump(42, 0, &refused, false));
    root.Pause(false);
    EXPECT_TRUE(root.PostToPump(42, 0, &accepted, true));
    ASSERT_TRUE(RunUntil([&] { return h.calls == 1; }));
    Drain();
    EXPECT_EQ(h.calls, 1);
    EXPECT_EQ(h.last, &accepted);
}

TEST(AppMainThreadPump, PostsQueuedBeforeDestructionAreDroppedWithIt) {
    GuiHandler h;
    // Declared outside the inner scope, so the payload outlives the pump that was given its
    // address.
    Message payload{42, 0, 0, 0};
    {
        AppMainThreadPump root;
        root.RegistMsgHandler(&h);
        root.AddMsgHandler(42, &h);
        EXPECT_TRUE(root.PostToPump(42, 0, &payload, false));
    }
    Drain();
    EXPECT_EQ(h.calls, 0);
}

// What a meeting's handler sees of one component callback.
struct Seen {
    UINT message;
    WPARAM w;
    LPARAM l;
    RV_UINT userdata;
};

class MeetingHandler : public commonutil::IMsgHandler {
public:
    explicit MeetingHandler(MessageDispatcher* dispatcher) : m_dispatcher(dispatcher) {}
    bool HandleProcess(Message* msg) override {
        if (!OnGuiThread()) ++off_gui_thread;
        // The fields are copied before FreeMsg, since the message must not be read once it is back
        // with the dispatcher.
        seen.push_back({msg->message, msg->w, msg->l, msg->userdata});
        m_dispatcher->FreeMsg(msg);
        return true;
    }
    std::vector<Seen> seen;  // GUI thread only
    std::atomic<int> off_gui_thread{0};

private:
    MessageDispatcher* m_dispatcher;
};

// The program's pump tree: root pump, the factory's application pump under
// it, and a repeater with a dispatcher for each meeting.
class PumpTree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(factory->AdoptMsgPump(&root));
        ASSERT_TRUE(factory->CreateMsgPump(commonutil::PA_MAIN_THREAD, &app));
    }
    // Takes the tree down from the leaves: dispatchers stop first, then their repeaters go, and
    // the application pump goes last. Drain runs the loop so that postponed frees finish, and the
    // Meeting objects are kept until the pending count has been checked.
    void TearDown() override {
        for (auto& meeting : meetings) {
            meeting->dispatcher.StopDispatch();
            factory->DestroyMsgPump(&meeting->repeater);
        }
        Drain();
        EXPECT_EQ(factory->PendingFreeCount(), 0u);
        meetings.clear();
        factory->DestroyMsgPump(&app);
        Drain();
    }

    struct Meeting {
        IMsgPump* repeater = nullptr;
        MessageDispatcher dispatcher;
    };

    // Each Meeting is allocated separately, so its address holds when the vector grows; tests and
    // handlers keep pointers into it. EXPECT is used because ASSERT cannot return from a function
    // with a result.
    Meeting* AddMeeting() {
        meetings.push_back(std::make_unique<Meeting>());
        Meeting* m = meetings.back().get();
        EXPECT_TRUE(factory->CreateMsgPump(commonutil::PA_REPEATER, &m->repeater));
        EXPECT_TRUE(m->dispatcher.SetMsgPump(m->repeater, app));
        return m;
    }

    // Declared before the factory and so destroyed after it, because the factory adopts this pump
    // by address.
    AppMainThreadPump root;
    std::unique_ptr<PumpFactory, FactoryRelease> factory{new PumpFactory()};
    IMsgPump* app = nullptr;
    std::vector<std::unique_ptr<Meeting>> meetings;
};

TEST_F(PumpTree, ComponentCallbacksReachHandlerOnGuiThreadIntactAndInOrderPerProducer) {
    Meeting* meeting = AddMeeting();
    MeetingHandler handler(&meeting->dispatcher);
    ASSERT_TRUE(meeting->dispatcher.RegistMsgHandler(&handler));
    WBASE_NOTIFY notify;
    ASSERT_TRUE(meeting->dispatcher.AddMsgHandler(10000, &handler, &notify));

    constexpr int kProducers = 4;
    constexpr long kEach = 5000;
    std::atomic<int> refused{0};
    std::vector<std::thread> components;
    for (int p = 0; p < kProducers; ++p) {
        components.emplace_back([&, p] {
            for (long i = 0; i < kEach; ++i) {
                // Built from p and i alone, so the reader can recompute it from the other two
                // fields. For p = 2 and i = 5 it is 0x5A5A020000000005. Bits are set in both
                // halves, so a cut to 32 bits would show.
                RV_UINT reserved = (static_cast<RV_UINT>(p) << 40) ^ static_cast<RV_UINT>(i) ^ 0x5A5A000000000000ull;
                // The top bit of w and the negative l would be lost or changed if either field
                // were narrowed on the way.
                if (!notify.pCallback(notify.nMsgID, static_cast<WPARAM>(p) | (1ull << 63), -static_cast<LPARAM>(i),
                                      reserved, notify.dwUserData))
                    ++refused;
            }
        });
    }
    // The loop has to run while the producers are still posting. The predicate runs on the GUI
    // thread, the same one that appends to seen, so the vector needs no lock.
    ASSERT_TRUE(RunUntil([&] { return handler.seen.size() == static_cast<size_t>(kProducers * kEach); }));
    for (std::thread& t : components) t.join();
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(handler.off_gui_thread, 0);

    std::map<int, long> next;
    int bad_fields = 0, out_of_order = 0;
    for (const Seen& s : handler.seen) {
        int p = static_cast<int>(s.w & 0xFF);
        long i = -static_cast<long>(s.l);
        RV_UINT reserved = (static_cast<RV_UINT>(p) << 40) ^ static_cast<RV_UINT>(i) ^ 0x5A5A000000000000ull;
        if (s.message != 10000u || (s.w >> 63) != 1u || s.userdata != reserved) ++bad_fields;
        // Order is checked for each producer separately, as the threads may interleave freely. The
        // expected number restarts from the one just seen: after 0, 2, 3 only the 2 is counted,
        // not everything behind the gap.
        if (next[p] != i) ++out_of_order;
        next[p] = i + 1;
    }
    EXPECT_EQ(bad_fields, 0);
    EXPECT_EQ(out_of_order, 0);
    EXPECT_EQ(meeting->dispatcher.GetOutstandingMsgCount(), 0);
}

TEST_F(PumpTree, StoppingOneMeetingLeavesTheOthersCallbacksWorking) {
    Meeting* first = AddMeeting();
    Meeting* second = AddMeeting();
    MeetingHandler h1(&first->dispatcher), h2(&second->dispatcher);
    first->dispatcher.RegistMsgHandler(&h1);
    second->dispatcher.RegistMsgHandler(&h2);
    WBASE_NOTIFY n1, n2;
    first->dispatcher.AddMsgHandler(1003, &h1, &n1);
    second->dispatcher.AddMsgHandler(1003, &h2, &n2);

    // Both meetings use message 1003, so only the user data in n1 and n2 can tell them apart. The
    // component keeps calling through n1 after its meeting has stopped, and must get a refusal
    // each time.
    first->dispatcher.StopDispatch();
    factory->DestroyMsgPump(&first->repeater);

    std::atomic<int> accepted1{0}, accepted2{0};
    std::thread component([&] {
        for (int i = 0; i < 100; ++i) {
            accepted1 += WBaseNotify(n1, i, 0);
            accepted2 += WBaseNotify(n2, i, 0);
        }
    });
    component.join();
    ASSERT_TRUE(RunUntil([&] { return h2.seen.size() == 100; }));
    EXPECT_EQ(accepted1, 0);
    EXPECT_EQ(accepted2, 100);
    EXPECT_TRUE(h1.seen.empty());
    EXPECT_EQ(h2.off_gui_thread, 0);
}

TEST_F(PumpTree, MeetingPumpDestroyedFromItsOwnHandlerIsFreedSafely) {
    Meeting* meeting = AddMeeting();
    MeetingHandler handler(&meeting->dispatcher);
    meeting->dispatcher.RegistMsgHandler(&handler);
    meeting->dispatcher.AddMsgHandler(7, &handler);
    GuiHandler closer;
    meeting->dispatcher.RegistMsgHandler(&closer);
    meeting->dispatcher.AddMsgHandler(8, &closer);
    // Destroys the repeater while a message from it is still being handled, so the pump's memory
    // must last until this call has unwound. The message goes back before the dispatcher stops.
    // TearDown later stops and destroys this same meeting again, so both calls have to accept a
    // repeat.
    closer.reaction = [&](Message* msg) {
        meeting->dispatcher.FreeMsg(msg);
        meeting->dispatcher.StopDispatch();
        EXPECT_TRUE(factory->DestroyMsgPump(&meeting->repeater));
    };
    ASSERT_TRUE(meeting->dispatcher.PostToDispatcher(0, 7, 0, 0, 0));
    ASSERT_TRUE(meeting->dispatcher.PostToDispatcher(0, 8, 0, 0, 0));
    ASSERT_TRUE(meeting->dispatcher.PostToDispatcher(0, 7, 0, 0, 0));  // dropped: the pump is gone by then
    ASSERT_TRUE(RunUntil([&] { return closer.calls == 1 && factory->PendingFreeCount() == 0; }));
    Drain();
    EXPECT_EQ(handler.seen.size(), 1u);
}

}  // namespace
