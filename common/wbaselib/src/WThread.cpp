#include "wbaselib/WThread.h"

#include <chrono>

#include "wbaselib/WTime.h"

namespace WBASELIB {

namespace {
// Whole milliseconds from now to endUs (rounded up); 0 once endUs is
// reached. Rounding up keeps every slice of a wait that has time left at one
// millisecond or more, so the end of a wait never spins.
RV_UINT32 SliceUntil(RV_UINT64 endUs) {
    const RV_UINT64 now = timeGetTimeUs();
    if (now >= endUs) return 0;
    const RV_UINT64 left = (endUs - now + 999u) / 1000u;
    return left < WAIT_INFINITE ? static_cast<RV_UINT32>(left) : WAIT_INFINITE - 1;
}
}  // namespace

WThread::WThread() { m_ThreadMsgQueue.SetAllocator(&m_ThreadMsgAllocator); }

WThread::~WThread() = default;

BOOL WThread::StartThread(BOOL /*bWaitCreated*/, void* /*pThreadContext*/) {
    if (m_thrd != 0) return TRUE;
    m_bStop = FALSE;
    // The handle is stored before the body runs, so a body that asks for its
    // own id or stops itself sees it. Nothing of this object is touched after
    // a successful create: an auto-delete body may already have deleted it
    // (a created thread's handle is never 0).
    if (pthread_create(&m_thrd, nullptr, &WThread::ThreadEntry, this) != 0) {
        m_thrd = 0;
        return FALSE;
    }
    return TRUE;
}

void* WThread::ThreadEntry(void* arg) {
    WThread* self = static_cast<WThread*>(arg);
    self->m_dwExitCode = self->ThreadProcEx();
    if (self->m_bAutoDelete) {
        pthread_detach(pthread_self());
        delete self;
    }
    return nullptr;
}

void WThread::SetAutoDelete(BOOL bAutoDelete) { m_bAutoDelete = bAutoDelete; }

RV_UINT32 WThread::Suspend() { return 0; }

RV_UINT32 WThread::Resume() { return 0; }

BOOL WThread::SetPriority(RV_INT32 /*priority*/) { return FALSE; }

BOOL WThread::GetExitCode(RV_UINT32* out) {
    if (out) *out = m_dwExitCode;
    return TRUE;
}

void WThread::SetStop() {
    if (m_thrd == 0) return;
    {
        std::lock_guard<std::mutex> guard(m_stopMutex);
        m_bStop = TRUE;
        m_stopCond.notify_all();
    }
    PostThreadMessage(this, WTHREAD_MSG_STOP, 0, 0);
}

void WThread::StopThread() {
    SetStop();
    if (m_thrd != 0 && !m_bAutoDelete) pthread_join(m_thrd, nullptr);
    ClearMsgQueue();
    m_thrd = 0;
}

RV_UINT32 WThread::ThreadProcEx() { return 0; }

RV_UINT WThread::GetThreadID() { return static_cast<RV_UINT>(m_thrd); }

BOOL WThread::IsStarted() { return m_thrd != 0 ? TRUE : FALSE; }

BOOL WThread::PostThreadMessage(WThread* t, RV_UINT32 msg, WPARAM w, LPARAM l) {
    if (!t || !t->m_ThreadMsgQueue.GetAllocator()) return FALSE;
    WBASE_MSG* m = t->m_ThreadMsgQueue.Alloc();
    if (!m) return FALSE;
    m->message = msg;
    m->wParam = w;
    m->lParam = l;
    if (!t->m_ThreadMsgQueue.PushMsg(m)) {
        t->m_ThreadMsgQueue.Free(m);
        return FALSE;
    }
    return TRUE;
}

BOOL WThread::ThreadMsgCallback(UINT msg, WPARAM w, LPARAM l, RV_UINT /*dwReserved*/, RV_UINT dwUserData) {
    return PostThreadMessage(reinterpret_cast<WThread*>(dwUserData), msg, w, l);
}

void WThread::GetThreadMsgNotify(WBASE_NOTIFY& notify, RV_UINT32 nMsgID) {
    notify.nNotifyMode = WBASE_NOTIFYMODE_CALLBACK;
    notify.pCallback = &WThread::ThreadMsgCallback;
    notify.nMsgID = nMsgID;
    notify.dwUserData = reinterpret_cast<RV_UINT>(this);
}

RV_UINT32 WThread::WaitForThreadMsg(RV_UINT32 ms, Thread_MSG* out) {
    // The end is kept in microseconds: millisecond ticks read at both ends
    // would either end a wait up to a tick early or leave a zero slice to
    // spin on until the tick turns.
    // No wait is cut into slices to look for a stop: a stop request posts
    // message 199, which ends a wait like any message, so an idle thread
    // sleeps until its time or for ever.
    const bool timed = ms != WAIT_INFINITE;
    const RV_UINT64 endUs = timed ? timeGetTimeUs() + static_cast<RV_UINT64>(ms) * 1000u : 0;
    for (;;) {
        // Once a stop is requested the wait only looks: its message may have
        // been taken already.
        const RV_UINT32 slice = m_bStop ? 0 : timed ? SliceUntil(endUs) : WAIT_INFINITE;
        m_waitRounds.fetch_add(1, std::memory_order_relaxed);

        WBASE_MSG* m = nullptr;
        if (m_ThreadMsgQueue.IsStop()) {
            // Nothing can arrive on a stopped queue: only a stop or the time ends the wait.
            WaitForThreadExit(slice);
        } else if (m_ThreadMsgQueue.WaitUnit(slice) == WAIT_SIGNALED && !m_ThreadMsgQueue.IsStop()) {
            m = m_ThreadMsgQueue.TakeHead();
        }
        if (m) {
            if (m_bStop) {
                m_ThreadMsgQueue.Free(m);
                return WAIT_THREAD_EXIT;
            }
            if (out) *out = *m;
            m_ThreadMsgQueue.Free(m);
            return WAIT_THREAD_MSG;
        }
        if (m_bStop) return WAIT_THREAD_EXIT;
        if (timed && (slice == 0 || timeGetTimeUs() >= endUs)) return WAIT_THREAD_TIMEOUT;
    }
}

BOOL WThread::PopInto(Thread_MSG* out) {
    if (m_ThreadMsgQueue.IsStop() || m_ThreadMsgQueue.WaitUnit(0) != WAIT_SIGNALED) return FALSE;
    if (m_ThreadMsgQueue.IsStop()) return FALSE;
    WBASE_MSG* m = m_ThreadMsgQueue.TakeHead();
    if (!m) return FALSE;
    if (out) *out = *m;
    m_ThreadMsgQueue.Free(m);
    return TRUE;
}

BOOL WThread::PeekMessage(Thread_MSG* out, HWND, RV_UINT32, RV_UINT32, UINT) { return PopInto(out); }

RV_UINT32 WThread::WaitForThreadExit(RV_UINT32 ms) {
    std::unique_lock<std::mutex> lock(m_stopMutex);
    auto stopped = [this] { return m_bStop == TRUE; };
    if (ms == WAIT_INFINITE) {
        m_stopCond.wait(lock, stopped);
        return 0;
    }
    // The steady clock's deadline: wait_until sleeps on until it has passed.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    return m_stopCond.wait_until(lock, end, stopped) ? 0 : 2;
}

void WThread::ClearMsgQueue() {
    while (PopInto(nullptr)) {
    }
}

}  // namespace WBASELIB
