/*
 * Drives one attempt at a server: OpenSocket yields the socket, WaitForAnswer pumps the thread's
 * queue and passes events through OnAttemptEvent, and CloseSocket gives back the socket of a
 * failed attempt. The callback given to WaitForAnswer reads the payload and fills the result,
 * which in turn ends the pumping. Events are freed right after the callback, so it must copy what
 * it wants to keep.
 */
#include "session/CSessionAttempt.h"

#include "IWBuffer.h"
#include "IWNetwork.h"
#include "session/SessionServices.h"
#include "session/SessionUdpSocket.h"
#include "wbaselib/WTime.h"

bool CSessionAttemptThread::IsUdpItem(const ServerAddrItem& item) {
    return item.addr.wAddrType == SESSION_ADDR_UDP || item.addr.wAddrType == SESSION_ADDR_KCP;
}

RV_UINT32 CSessionAttemptThread::OpenSocket(const ServerAddrItem& item) {
    IWNetwork* net = m_pConfig->m_pNetwork;
    if (!net) return 0;
    WBASE_NOTIFY notify{};
    if (item.addr.wAddrType == SESSION_ADDR_TCP) {
        GetThreadMsgNotify(notify, RECONNECTOR_MSG_TCP);
        const RV_UINT32 sock = net->TcpConnect(item.addr.dwIP, item.addr.wPort, 0, &notify, 0);
        // The session id becomes the socket's user data, the value by which
        // CSessionManager::OnTcpNetworkMsg finds the session.
        if (sock != 0) net->TcpSetUserData(sock, m_nSessionID);
        return sock;
    }
    if (IsUdpItem(item)) {
        // The shared socket is only borrowed, which is why CloseSocket leaves it open.
        if (m_exUdpSock != 0) return m_exUdpSock;
        GetThreadMsgNotify(notify, RECONNECTOR_MSG_UDP);
        return tamblin::OpenSessionUdpSocket(net, notify, m_nSessionID);
    }
    return 0;
}

void CSessionAttemptThread::CloseSocket(const ServerAddrItem& item, RV_UINT32 sock) {
    IWNetwork* net = m_pConfig->m_pNetwork;
    if (!net || sock == 0) return;
    if (item.addr.wAddrType == SESSION_ADDR_TCP) {
        net->TcpClose(sock);
    } else if (sock != m_exUdpSock) {
        net->UdpClose(sock);
    }
}

BOOL CSessionAttemptThread::WaitForAnswer(const ServerAddrItem& item, RV_UINT32 sock, IWBuffer* pRequest,
                                          RV_UINT32 dwWaitMs, RV_UINT32 dwLimitMs, AttemptResult& result,
                                          const std::function<void(WNET_EVENT*)>& onEvent) {
    IWNetwork* net = m_pConfig->m_pNetwork;
    CMsgWriter& writer = *m_pConfig->m_pMsgWriter;
    const bool udp = IsUdpItem(item);
    const RV_UINT32 start = WBASELIB::GetTickCount();
    // A datagram needs no connection and goes out before the first wait; a TCP request is written
    // by OnAttemptEvent once the connection stands.
    if (udp) writer.WriteData(pRequest, sock, FALSE, item.addr.dwIP, item.addr.wPort);
    BOOL stoppedInWait = FALSE;
    for (;;) {
        if (IsStopRequested()) break;
        Thread_MSG msg{};
        const RV_UINT32 r = WaitForThreadMsg(dwWaitMs, &msg);
        if (r == WBASELIB::WAIT_THREAD_EXIT) {
            stoppedInWait = TRUE;
            break;
        }
        if (r == WBASELIB::WAIT_THREAD_MSG) {
            do {
                if (msg.message == RECONNECTOR_MSG_TCP && !udp && static_cast<RV_UINT32>(msg.lParam) == sock) {
                    // Once decided, the socket's further events stay with it for the session.
                    while (!result.Decided()) {
                        WNET_EVENT* ev = net->TcpGetEvent(sock, 0);
                        if (!ev) break;
                        OnAttemptEvent(item, ev, pRequest, result, onEvent);
                        net->TcpFreeEvent(sock, ev);
                    }
                } else if (msg.message == RECONNECTOR_MSG_UDP && udp && static_cast<RV_UINT32>(msg.lParam) == sock) {
                    // Unlike the TCP branch, this drains the socket even after a decision; surplus
                    // datagrams are freed unread.
                    while (WNET_EVENT* ev = net->UdpGetEvent(sock, 0)) {
                        if (!result.Decided()) OnAttemptEvent(item, ev, pRequest, result, onEvent);
                        net->UdpFreeEvent(sock, ev);
                    }
                } else if (msg.message == RECONNECTOR_MSG_ANSWER && msg.wParam) {
                    // An answer the session received on the shared socket.
                    auto* ev = reinterpret_cast<WNET_EVENT*>(msg.wParam);
                    // The answer may have come for another socket, so the socket is compared. The
                    // event and its buffer are given back either way, because their ownership came
                    // with the message.
                    if (udp && ev->sock == sock && !result.Decided())
                        OnAttemptEvent(item, ev, pRequest, result, onEvent);
                    net->UdpFreeEvent(ev->sock, ev);
                    if (msg.lParam) reinterpret_cast<IWBuffer*>(msg.lParam)->Release();
                }
                // Anything else (another attempt's socket, a stop) is seen at the loop's top or not at all.
            } while (PeekMessage(&msg, nullptr, 0, 0, 1));
        }
        if (result.Decided()) break;
        // The limit is checked after a wait, so an attempt can overrun it: with waits of 1000, a
        // limit of 2500 and a silent server, it ends at about 3000. The unsigned difference stays
        // right when the tick counter wraps.
        if (WBASELIB::GetTickCount() - start >= dwLimitMs) break;
        if (udp) writer.WriteData(pRequest, sock, FALSE, item.addr.dwIP, item.addr.wPort);
    }
    // A stop noticed at the loop's top leaves stoppedInWait FALSE, so TRUE does not mean success;
    // the caller has to look at the result.
    if (!stoppedInWait && m_pConfig->updateAbleConnected) m_pConfig->updateAbleConnected(item, result.bAbleConnected);
    return !stoppedInWait;
}

void CSessionAttemptThread::OnAttemptEvent(const ServerAddrItem& item, WNET_EVENT* pEvent, IWBuffer* pRequest,
                                           AttemptResult& result, const std::function<void(WNET_EVENT*)>& onEvent) {
    switch (pEvent->nEventType) {
        case WNET_TCP_CONNECT_FAILED:
        case WNET_TCP_CLOSED:
        case WNET_UDP_CLOSED: result.bSockClosed = TRUE; return;
        case WNET_TCP_CONNECTED:
            // A server that takes the connection counts as reachable even if no usable answer
            // follows.
            result.bAbleConnected = TRUE;
            m_pConfig->m_pMsgWriter->WriteData(pRequest, pEvent->sock, TRUE, item.addr.dwIP, item.addr.wPort);
            break;
        default: break;
    }
    onEvent(pEvent);
}

void CSessionAttemptThread::DropQueuedAnswers() {
    // Without a configuration the queue is still emptied and the buffers are released.
    IWNetwork* net = m_pConfig ? m_pConfig->m_pNetwork : nullptr;
    Thread_MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, 1)) {
        if (msg.message != RECONNECTOR_MSG_ANSWER || !msg.wParam) continue;
        auto* ev = reinterpret_cast<WNET_EVENT*>(msg.wParam);
        if (net) net->UdpFreeEvent(ev->sock, ev);
        if (msg.lParam) reinterpret_cast<IWBuffer*>(msg.lParam)->Release();
    }
}
