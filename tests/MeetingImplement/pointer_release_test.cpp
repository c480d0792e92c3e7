// The pointer-release helper: immediate releases on the caller's thread,
// deferred releases refused until its thread runs and run on that thread in
// queue order, and the stop that works through what is queued.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "util/PointerReleaseUtil.h"

using meetingcore::PointerReleaseUtil;

namespace {

// Counts its releases and the thread each ran on.
class CountedObject : public IUnknown {
public:
    virtual ~CountedObject() = default;
    HRESULT QueryInterface(REFIID, void** ppv) override {
        if (ppv) *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    // Only counts and never deletes, so the tests can keep the object on the stack and read it
    // after its last release.
    ULONG Release() override {
        release_thread = std::this_thread::get_id();
        return --refs;
    }
    // Starts at 1, the reference the caller would hold; one release brings it to 0.
    std::atomic<ULONG> refs{1};
    // Not atomic, unlike refs, so it is read only when the release ran on the reading thread or
    // after the helper has been destroyed. Until a release it holds the id that stands for no
    // thread.
    std::thread::id release_thread;
};

TEST(ReleaseNow, ReleasesAndClearsThePointer) {
    CountedObject object;
    IUnknown* p = &object;
    // Takes the pointer by reference and nulls it, which is why the second call below finds null
    // and leaves the count at 0 instead of releasing twice.
    PointerReleaseUtil::ReleaseNow(p);
    EXPECT_EQ(nullptr, p);
    EXPECT_EQ(0u, object.refs);
    EXPECT_EQ(std::this_thread::get_id(), object.release_thread);
    PointerReleaseUtil::ReleaseNow(p);  // null: nothing
    EXPECT_EQ(0u, object.refs);
}

TEST(ReleaseLater, RefusedWhileTheThreadHasNotStarted) {
    testlog::LogCapture log;
    PointerReleaseUtil helper;
    EXPECT_FALSE(helper.IsWork());
    int value = 0;
    bool called = false;
    // A refusal leaves ownership with the caller: the callback is not run, the object keeps its
    // one reference and nothing stays queued.
    EXPECT_FALSE(helper.ReleaseLater(&value, [&](void*) { called = true; }));
    CountedObject object;
    EXPECT_FALSE(helper.ReleaseComoponentPointerLater(&object, nullptr));
    EXPECT_FALSE(called);
    EXPECT_EQ(1u, object.refs);
    EXPECT_EQ(0u, helper.GetWaitingCount());
    EXPECT_TRUE(log.Contains("PointerReleaseUtil::ReleaseLater thread did not start.\n"));
    EXPECT_TRUE(log.Contains("PointerReleaseUtil::ReleaseComoponentPointerLater thread did not start.\n"));
}

TEST(ReleaseLater, InvalidArgumentsRefused) {
    PointerReleaseUtil helper;
    // The thread is started first so that the refusals below come from the arguments and not from
    // a missing thread.
    ASSERT_TRUE(helper.Check());
    EXPECT_TRUE(helper.IsWork());
    int value = 0;
    EXPECT_FALSE(helper.ReleaseLater(nullptr, [](void*) {}));
    EXPECT_FALSE(helper.ReleaseLater(&value, nullptr));
    // The null object is what gets refused here; a null function alone is accepted for a
    // component.
    EXPECT_FALSE(helper.ReleaseComoponentPointerLater(nullptr, nullptr));
}

TEST(ReleaseLater, ComponentWithoutFunctionReleasedOnTheHelpersThread) {
    // Declared outside the block so that it outlives the helper, whose thread may release it as
    // late as the helper's destruction.
    CountedObject object;
    {
        PointerReleaseUtil helper;
        ASSERT_TRUE(helper.Check());
        ASSERT_TRUE(helper.Check());  // already running
        ASSERT_TRUE(helper.ReleaseComoponentPointerLater(&object, nullptr));
    }
    EXPECT_EQ(0u, object.refs);
    // An id that was never set would pass this check too, so the zero count above is what shows
    // that the release took place.
    EXPECT_NE(std::this_thread::get_id(), object.release_thread);
}

TEST(ReleaseLater, QueuedReleasesRunInOrderBeforeTheThreadEnds) {
    constexpr int kCount = 500;
    std::vector<int> order;
    std::mutex order_lock;
    // Sized up front and never resized, because the queued releases hold addresses of its
    // elements.
    std::vector<int> values(kCount);
    CountedObject with_function;
    bool function_used = false;
    {
        PointerReleaseUtil helper;
        ASSERT_TRUE(helper.Check());
        for (int i = 0; i < kCount; ++i) {
            values[i] = i;
            // The callback captures locals by reference and may run at any time until the inner
            // block ends, so order, its lock and values are declared outside that block.
            ASSERT_TRUE(helper.ReleaseLater(&values[i], [&](void* p) {
                std::lock_guard<std::mutex> guard(order_lock);
                order.push_back(*static_cast<int*>(p));
            }));
        }
        ASSERT_TRUE(helper.ReleaseComoponentPointerLater(&with_function, [&](IUnknown*) { function_used = true; }));
        // Destroying the helper now stops its thread after these releases.
    }
    // Stops here on a wrong size, since the loop below indexes order up to kCount.
    ASSERT_EQ(static_cast<size_t>(kCount), order.size());
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(i, order[i]);
    EXPECT_TRUE(function_used);
    EXPECT_EQ(1u, with_function.refs);  // its function served instead of Release()
}

// Check is not called, so no thread drains the queue and the count reaches exactly kQueueSize.
// PushMessage accepts messages in this state, whereas ReleaseLater refuses. The refused message
// must leave the count unchanged.
TEST(PushMessage, FullQueueRefusesAndReturnsTheMessageToThePool) {
    PointerReleaseUtil helper;
    for (RV_UINT32 i = 0; i < PointerReleaseUtil::kQueueSize; ++i) {
        ASSERT_TRUE(helper.PushMessage(PointerReleaseUtil::MSG_BEGIN, 0, 0));
    }
    EXPECT_EQ(PointerReleaseUtil::kQueueSize, helper.GetWaitingCount());
    EXPECT_FALSE(helper.PushMessage(PointerReleaseUtil::MSG_BEGIN, 0, 0));
    EXPECT_EQ(PointerReleaseUtil::kQueueSize, helper.GetWaitingCount());
}

TEST(PushMessage, StopStillEndsTheThreadWhenTheQueueWasFull) {
    // Atomic because the callbacks raise it on the helper's thread.
    std::atomic<int> released{0};
    std::vector<int> values(PointerReleaseUtil::kQueueSize);
    {
        PointerReleaseUtil helper;
        ASSERT_TRUE(helper.Check());
        for (int& v : values) {
            // The result is not checked here; the final count stands in for it, since it matches
            // only if all kQueueSize releases were accepted and had run by the time the helper was
            // gone.
            helper.ReleaseLater(&v, [&](void*) { ++released; });
        }
    }
    EXPECT_EQ(static_cast<int>(values.size()), released.load());
}

// Two calls must give the same object, and creating it must not start its thread. The instance is
// destroyed last because helper points to it.
TEST(Singleton, CreatedOnFirstUseWithoutThreadAndDestroyed) {
    PointerReleaseUtil* helper = PointerReleaseUtil::GetInstance();
    ASSERT_NE(nullptr, helper);
    EXPECT_EQ(helper, PointerReleaseUtil::GetInstance());
    EXPECT_FALSE(helper->IsWork());
    PointerReleaseUtil::DestroyInstance();
}

}  // namespace
