#pragma once
// A POSIX thread whose body a subclass supplies, with a bounded message queue
// (10000 messages) that any thread may post to.
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "wbaselib/WMsgQueue.h"
#include "wbaselib/wbasemsg.h"

namespace WBASELIB {

constexpr RV_UINT32 WAIT_THREAD_EXIT = 0;
constexpr RV_UINT32 WAIT_THREAD_MSG = 1;
constexpr RV_UINT32 WAIT_THREAD_TIMEOUT = 2;
constexpr RV_UINT32 WTHREAD_MSG_STOP = 199;
constexpr RV_UINT32 WTHREAD_QUEUE_SIZE = 10000;

class WThread {
public:
    typedef WBASE_MSG Thread_MSG;

    WThread();
    // Neither stops nor joins: the owner calls StopThread first.
    virtual ~WThread();
    WThread(const WThread&) = delete;
    WThread& operator=(const WThread&) = delete;

    virtual BOOL StartThread(BOOL bWaitCreated = FALSE, void* pThreadContext = nullptr);
    virtual void SetAutoDelete(BOOL bAutoDelete);
    virtual RV_UINT32 Suspend();
    virtual RV_UINT32 Resume();
    virtual BOOL SetPriority(RV_INT32 priority);
    virtual BOOL GetExitCode(RV_UINT32* out);
    // Requests a stop, joins, discards what is still queued.
    virtual void StopThread();
    // Requests a stop (only once started) and posts message 199.
    virtual void SetStop();
    // The body; the base returns 0.
    virtual RV_UINT32 ThreadProcEx();
    virtual RV_UINT GetThreadID();
    virtual BOOL IsStarted();

    static BOOL PostThreadMessage(WThread* t, RV_UINT32 msg, WPARAM w, LPARAM l);
    static BOOL ThreadMsgCallback(UINT msg, WPARAM w, LPARAM l, RV_UINT dwReserved, RV_UINT dwUserData);

    // A mode-5 target whose calls arrive as nMsgID messages on this thread.
    void GetThreadMsgNotify(WBASE_NOTIFY& notify, RV_UINT32 nMsgID);
    // Waits up to ms (WAIT_INFINITE: for ever) for a message. A posted
    // message or a stop request ends the wait at once; with neither the
    // thread stays asleep for the whole wait.
    RV_UINT32 WaitForThreadMsg(RV_UINT32 ms, Thread_MSG* out);
    BOOL PeekMessage(Thread_MSG* out, HWND hwnd = nullptr, RV_UINT32 filterMin = 0, RV_UINT32 filterMax = 0,
                     UINT remove = 0);
    // 0 once a stop is requested, 2 when ms passed first: a sleep that a stop
    // interrupts at once. A timed wait (also WaitForThreadMsg) never ends
    // before its time and never spins.
    RV_UINT32 WaitForThreadExit(RV_UINT32 ms);
    void ClearMsgQueue();

    BOOL IsStopRequested() const { return m_bStop; }
    // Messages queued now.
    RV_UINT32 GetQueuedCount() { return m_ThreadMsgQueue.GetCount(); }
    // Elements the message pool has allocated.
    RV_INT32 GetPoolTotal() { return m_ThreadMsgAllocator.GetTotalCount(); }
    // Blocking waits WaitForThreadMsg has begun, over the thread's life: one
    // per slice of a timed wait, one for an endless wait however long it lasts.
    RV_UINT64 GetWaitRounds() const { return m_waitRounds.load(std::memory_order_relaxed); }

private:
    static void* ThreadEntry(void* arg);
    BOOL PopInto(Thread_MSG* out);

    BOOL m_bAutoDelete = FALSE;
    RV_UINT32 m_dwExitCode = 0;
    std::atomic<BOOL> m_bStop{FALSE};
    std::atomic<RV_UINT64> m_waitRounds{0};
    // Wakes WaitForThreadExit when a stop is requested; guards only the
    // setting of m_bStop against a waiter that is about to sleep.
    std::mutex m_stopMutex;
    std::condition_variable m_stopCond;
    pthread_t m_thrd = 0;
    WMsgQueue<WBASE_MSG> m_ThreadMsgQueue{WTHREAD_QUEUE_SIZE};
    WElementAllocator<WBASE_MSG> m_ThreadMsgAllocator{100};
};

}  // namespace WBASELIB
