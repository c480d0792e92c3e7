/*
 * Each test drives one primitive through a short scenario and checks its result codes.
 */
#include <gtest/gtest.h>

#include <thread>

#include "wbaselib/WLock.h"
#include "wbaselib/WSemaphore.h"
#include "wbaselib/WThread.h"

using namespace WBASELIB;

TEST(WLockTest, SameThreadLocksTwiceAndOtherThreadWaits) {
    WLock lock;
    lock.Lock();
    lock.Lock();
    BOOL other = TRUE;
    // The attempt needs a second thread, because the owner may lock again and would prove nothing.
    std::thread([&] { other = lock.TryLock(); }).join();
    EXPECT_FALSE(other);
    lock.UnLock();
    lock.UnLock();
    std::thread([&] {
        other = lock.TryLock();
        if (other) lock.UnLock();
    }).join();
    EXPECT_TRUE(other);
}

TEST(WSemaphoreTest, CountsReleasedUnits) {
    WSemaphore sem(0, 1);
    EXPECT_EQ(258u, sem.WaitSemaphore(0));
    sem.ReleaseSemaphore(3);
    // All three units can be taken although the constructor's second argument is 1.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(0u, sem.WaitSemaphore(0));
    EXPECT_EQ(258u, sem.WaitSemaphore(0));
}

TEST(WThreadTest, PostedMessageReachesWaitingBody) {
    WThread t;
    ASSERT_TRUE(t.StartThread());
    ASSERT_TRUE(WThread::PostThreadMessage(&t, 7, 1, 2));
    WBASE_MSG m{};
    // The message was posted before this wait begins, so the queue has to keep it.
    EXPECT_EQ(WAIT_THREAD_MSG, t.WaitForThreadMsg(1000, &m));
    EXPECT_EQ(7u, m.message);
    EXPECT_EQ(1u, m.wParam);
    EXPECT_EQ(2, m.lParam);
    t.StopThread();
    EXPECT_FALSE(t.IsStarted());
}
