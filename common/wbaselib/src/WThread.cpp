#include "wbaselib/WThread.h"

#include "wbaselib/WTime.h"

namespace WBASELIB {

namespace {
constexpr RV_UINT32 kWaitSliceMs = 50;
constexpr RV_UINT32 kExitSliceMs = 10;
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
    m_bStop = TRUE;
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
    const RV_UINT32 start = GetTickCount();
    RV_UINT32 elapsed = 0;
    for (;;) {
        if (ms != WAIT_INFINITE && elapsed > ms) return WAIT_THREAD_TIMEOUT;
        RV_UINT32 slice = kWaitSliceMs;
        if (ms != WAIT_INFINITE && ms - elapsed < slice) slice = ms - elapsed;

        WBASE_MSG* m = nullptr;
        if (!m_ThreadMsgQueue.IsStop() && m_ThreadMsgQueue.WaitUnit(slice) == WAIT_SIGNALED &&
            !m_ThreadMsgQueue.IsStop()) {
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
        if (ms == 0) return WAIT_THREAD_TIMEOUT;
        if (ms != WAIT_INFINITE) elapsed = GetTickCount() - start;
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
    if (m_bStop) return 0;
    const RV_UINT32 start = GetTickCount();
    RV_UINT32 elapsed = 0;
    while (ms == WAIT_INFINITE || elapsed <= ms) {
        RV_UINT32 slice = kExitSliceMs;
        if (ms != WAIT_INFINITE && ms - elapsed < slice) slice = ms - elapsed;
        Sleep(slice);
        if (m_bStop) return 0;
        if (ms != WAIT_INFINITE) elapsed = GetTickCount() - start;
    }
    return m_bStop ? 0 : 2;
}

void WThread::ClearMsgQueue() {
    while (PopInto(nullptr)) {
    }
}

}  // namespace WBASELIB
