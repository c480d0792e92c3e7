#include "wbaselib/WSemaphore.h"

#include <sys/time.h>

#include <cerrno>
#include <ctime>

namespace WBASELIB {

WSemaphore::WSemaphore(RV_INT32 initial, RV_INT32 /*maximum*/) : m_sem(new sem_t) {
    sem_init(m_sem, 0, initial > 0 ? static_cast<unsigned>(initial) : 0u);
}

WSemaphore::~WSemaphore() {
    sem_destroy(m_sem);
    delete m_sem;
}

void MakeSemaphoreDeadline(long sec, long usec, RV_UINT32 ms, struct timespec* out) {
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
        struct timeval now;
        gettimeofday(&now, nullptr);
        struct timespec deadline;
        MakeSemaphoreDeadline(now.tv_sec, now.tv_usec, ms, &deadline);
        while ((rc = sem_timedwait(m_sem, &deadline)) != 0 && errno == EINTR) {
        }
    }
    return rc == 0 ? WAIT_SIGNALED : WAIT_TIMEOUT_RESULT;
}

BOOL WSemaphore::ReleaseSemaphore(RV_INT32 n) {
    for (RV_INT32 i = 0; i < n; ++i) sem_post(m_sem);
    return TRUE;
}

}  // namespace WBASELIB
