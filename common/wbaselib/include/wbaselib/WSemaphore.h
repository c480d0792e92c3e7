#pragma once
// Counting semaphore with a millisecond time-out.
#include <semaphore.h>

#include "wbaselib/wintypes.h"

namespace WBASELIB {

constexpr RV_UINT32 WAIT_INFINITE = 0xFFFFFFFFu;
constexpr RV_UINT32 WAIT_SIGNALED = 0;
constexpr RV_UINT32 WAIT_TIMEOUT_RESULT = 258;

class WSemaphore {
public:
    // The maximum is accepted and not used: posting beyond it succeeds.
    WSemaphore(RV_INT32 initial = 0, RV_INT32 maximum = 0x7FFFFFFF);
    virtual ~WSemaphore();
    WSemaphore(const WSemaphore&) = delete;
    WSemaphore& operator=(const WSemaphore&) = delete;

    // 0xFFFFFFFF waits forever, 0 only tries; 0 when a unit was taken, 258 otherwise.
    RV_UINT32 WaitSemaphore(RV_UINT32 ms);
    // Posts n times when n > 0; always TRUE.
    BOOL ReleaseSemaphore(RV_INT32 n);

private:
    sem_t* m_sem;
};

// The absolute monotonic-clock deadline that a wait of ms milliseconds started at
// (sec, usec) ends at; exposed so the carry rules can be tested.
void MakeSemaphoreDeadline(long sec, long usec, RV_UINT32 ms, struct timespec* out);

}  // namespace WBASELIB
