/*
 * Implements a counting semaphore on a heap-allocated POSIX sem_t. A wait either blocks without
 * limit, only tries, or sleeps until an absolute deadline, and goes on after a signal interrupts
 * it.
 */
#include "wbaselib/WSemaphore.h"

#include <cerrno>
#include <ctime>

namespace WBASELIB {

// The maximum is ignored, so it puts no cap on later releases; a negative initial count starts at
// 0.
WSemaphore::WSemaphore(RV_INT32 initial, RV_INT32 /*maximum*/) : m_sem(new sem_t) {
    sem_init(m_sem, 0, initial > 0 ? static_cast<unsigned>(initial) : 0u);
}

WSemaphore::~WSemaphore() {
    sem_destroy(m_sem);
    delete m_sem;
}

void MakeSemaphoreDeadline(long sec, long usec, RV_UINT32 ms, struct timespec* out) {
    // tv_nsec must stay below one second, so the excess is carried over. With usec 999999 and ms
    // 1500, nsec is 1499999000: tv_sec becomes sec + 1 + 1 and tv_nsec 499999000.
    long long nsec = static_cast<long long>(usec) * 1000 + static_cast<long long>(ms % 1000) * 1000000;
    out->tv_sec = static_cast<time_t>(sec + ms / 1000 + nsec / 1000000000);
    out->tv_nsec = static_cast<long>(nsec % 1000000000);
}

RV_UINT32 WSemaphore::WaitSemaphore(RV_UINT32 ms) {
    int rc;
    if (ms == WAIT_INFINITE) {
        while ((rc = sem_wait(m_sem)) != 0 && errno == EINTR) {
        }
    } else if (ms == 0) {
        while ((rc = sem_trywait(m_sem)) != 0 && errno == EINTR) {
        }
    } else {
        // On the monotonic clock: a wall-clock step neither cuts the wait short nor stretches it.
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        struct timespec deadline;
        MakeSemaphoreDeadline(static_cast<long>(now.tv_sec), now.tv_nsec / 1000, ms, &deadline);
        while ((rc = sem_clockwait(m_sem, CLOCK_MONOTONIC, &deadline)) != 0 && errno == EINTR) {
        }
    }
    // Any failure of the wait, not just an expired deadline, is reported as a timeout.
    return rc == 0 ? WAIT_SIGNALED : WAIT_TIMEOUT_RESULT;
}

BOOL WSemaphore::ReleaseSemaphore(RV_INT32 n) {
    for (RV_INT32 i = 0; i < n; ++i) sem_post(m_sem);
    return TRUE;
}

}  // namespace WBASELIB
