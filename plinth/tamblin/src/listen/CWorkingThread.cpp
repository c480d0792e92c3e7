/*
 * Sleeps until the network layer posts a message naming a socket, then takes events from that
 * socket until none is left and passes each to the callback. The notify targets filled in by
 * GetTcpNotify and GetUdpNotify are what route those messages to this thread. Start stores the
 * borrowed pointers that the drain loops use, and Stop wakes the thread and joins it.
 */
#include "listen/CWorkingThread.h"

#include "IWNetwork.h"
#include "listen/INetworkMsgCallback.h"
#include "wbaselib/WTime.h"

namespace {
constexpr RV_UINT32 kPauseSleepMs = 10;
}  // namespace

CWorkingThread::~CWorkingThread() { Stop(); }

BOOL CWorkingThread::Start(IWNetwork* pNetwork, INetworkMsgCallback* pCallback, NetMsgAllocator* pMsgAllocator) {
    if (pNetwork == nullptr || pCallback == nullptr || pMsgAllocator == nullptr) return FALSE;
    m_pNetwork = pNetwork;
    m_pCallback = pCallback;
    // Set before StartThread, like the two pointers, because the new thread may read them at once.
    m_bPause.store(FALSE);
    StartThread();
    return TRUE;
}

void CWorkingThread::Stop() {
    if (!IsStarted()) return;
    m_bPause.store(FALSE);
    PostThreadMessage(this, WBASELIB::WTHREAD_MSG_STOP, 0, 0);
    StopThread();
}

void CWorkingThread::GetTcpNotify(WBASE_NOTIFY& notify) { GetThreadMsgNotify(notify, WORKING_MSG_TCP); }

void CWorkingThread::GetUdpNotify(WBASE_NOTIFY& notify) { GetThreadMsgNotify(notify, WORKING_MSG_UDP); }

void CWorkingThread::DrainTcp(RV_UINT32 sock) {
    BOOL bFree = TRUE;
    // One message may stand for several waiting events, so the socket is read until it returns
    // null.
    while (WNET_EVENT* event = m_pNetwork->TcpGetEvent(sock, 0)) {
        m_pCallback->OnTcpNetworkMsg(sock, event, &bFree);
        if (bFree) m_pNetwork->TcpFreeEvent(sock, event);
    }
}

void CWorkingThread::DrainUdp(RV_UINT32 sock) {
    BOOL bFree = TRUE;
    while (WNET_EVENT* event = m_pNetwork->UdpGetEvent(sock, 0)) {
        m_pCallback->OnUdpNetworkMsg(sock, event, &bFree);
        if (bFree) m_pNetwork->UdpFreeEvent(sock, event);
    }
}

RV_UINT32 CWorkingThread::ThreadProcEx() {
    while (!IsStopRequested()) {
        Thread_MSG msg;
        // Only a message has work: the thread sleeps until one comes or the stop.
        RV_UINT32 wait = WaitForThreadMsg(WBASELIB::WAIT_INFINITE, &msg);
        if (wait == WBASELIB::WAIT_THREAD_EXIT) break;
        if (wait != WBASELIB::WAIT_THREAD_MSG) continue;
        // Works through messages already queued before waiting again. A pause is looked at only
        // between messages, so the current socket is drained first, and the flag is polled every
        // 10 ms.
        do {
            // Leaves the inner loop only; the outer one then tests the stop request.
            if (msg.message == WBASELIB::WTHREAD_MSG_STOP) break;
            RV_UINT32 sock = static_cast<RV_UINT32>(msg.lParam);
            if (msg.message == WORKING_MSG_TCP) {
                DrainTcp(sock);
            } else if (msg.message == WORKING_MSG_UDP) {
                DrainUdp(sock);
            }
            while (m_bPause.load() && !IsStopRequested()) WBASELIB::Sleep(kPauseSleepMs);
        } while (!IsStopRequested() && PeekMessage(&msg));
    }
    return 0;
}
