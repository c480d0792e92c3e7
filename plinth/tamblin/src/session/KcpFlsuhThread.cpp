/*
 * Passes the session id of each queued message to the update callback on a thread of its own,
 * until a stop is requested.
 */
#include "session/KcpFlsuhThread.h"

KcpFlsuhThread::~KcpFlsuhThread() { Stop(); }

BOOL KcpFlsuhThread::Start() { return StartThread(); }

void KcpFlsuhThread::Stop() {
    if (!IsStarted()) return;
    SetStop();
    StopThread();
}

RV_UINT32 KcpFlsuhThread::ThreadProcEx() {
    while (!IsStopRequested()) {
        Thread_MSG msg{};
        // Only a message or the stop wakes the thread: a time-out has nothing to do.
        const RV_UINT32 r = WaitForThreadMsg(WBASELIB::WAIT_INFINITE, &msg);
        if (r == WBASELIB::WAIT_THREAD_EXIT) break;
        if (r != WBASELIB::WAIT_THREAD_MSG) continue;
        do {
            // Leaves only the inner loop; the outer condition then decides whether the thread ends
            // or waits again.
            if (msg.message == WBASELIB::WTHREAD_MSG_STOP) break;
            if (m_update) m_update(static_cast<RV_UINT16>(msg.lParam & 0xFFFF));
        } while (!IsStopRequested() && PeekMessage(&msg, nullptr, 0, 0, 1));
    }
    return 0;
}
