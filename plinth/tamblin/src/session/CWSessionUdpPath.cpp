// The UDP data path of CWSession: datagrams routed to the session, plain
// unreliable data over UDP, and the KCP engine that carries reliable and
// half-reliable sessions over UDP, with its clock.
#include <arpa/inet.h>

#include <vector>

#include "IWBuffer.h"
#include "kcp/KcpClock.h"
#include "kcp/KcpSession.h"
#include "log/TamblinLog.h"
#include "protocol/SessionProtocol.h"
#include "session/CSessionConnector.h"
#include "session/CSessionReconnector.h"
#include "session/CWSession.h"
#include "session/SessionServices.h"
#include "wbaselib/WNetUtil.h"
#include "wbaselib/WTime.h"

using tamblin::TamblinLog;
using WBASELIB::WAutoLock;

namespace {

RV_UINT32 Now() { return WBASELIB::GetTickCount(); }

constexpr RV_UINT32 kKcpFlushAfterMs = 10;  // a send asks for a prompt flush when the last update is older
constexpr int kKcpUpdateRounds = 4;         // updates one clock call may run while they stay due

int SessionUdpOutput(const char* buf, int len, ikcpcb*, void* user) {
    if (user && buf && len > 0) static_cast<CWSession*>(user)->KcpSend(buf, static_cast<RV_UINT32>(len));
    return 0;
}

}  // namespace

// --- the engine -------------------------------------------------------------------------

void CWSession::CreateKcpIfNeeded() {
    if (m_CurrentServerAddr.addr.wAddrType != SESSION_ADDR_KCP) return;
    // The accepting side runs an unreliable session over UDP without KCP, so
    // the opening side treats a KCP server item the same way: both agree on
    // what a data packet carries.
    if (m_bSessionType == SESSIONTYPE_UNRELIABLE) return;
    WAutoLock guard(&m_kcpLock);
    if (m_pKcp) return;
    const RV_UINT32 now = Now();
    m_pKcp = tamblin::CreateSessionKcp(this, SessionUdpOutput, now);
    m_dwNextKcpUpdateTime = now;
    m_dwLastKcpUpdateTime = now;
    if (!m_pKcp) {
        TamblinLog("Create kcp failed,sessionid = %d.\n", m_uSessionID);
        return;
    }
    if (m_pConfig) {
        ++m_pConfig->m_lKcpSessions;
        m_pConfig->WakeManager();
    }
}

void CWSession::ReleaseKcp() {
    WAutoLock guard(&m_kcpLock);
    if (m_pKcp) {
        ikcp_release(m_pKcp);
        if (m_pConfig) --m_pConfig->m_lKcpSessions;
    }
    m_pKcp = nullptr;
    m_dwNextKcpUpdateTime = 0;
    m_dwLastKcpUpdateTime = 0;
}

BOOL CWSession::HasKcp() {
    WAutoLock guard(&m_kcpLock);
    return m_pKcp != nullptr;
}

void CWSession::KcpSetNotify(const WBASE_NOTIFY& notify) {
    WAutoLock guard(&m_kcpLock);
    m_kcpNotify = notify;
}

// A loop, not a call back and forth between update and check: while the
// engine has a resend due but its flush time has not come, every check says
// "due now" and an update does nothing, so the two calling each other would
// spin (and grow the stack) until the clock moved on.
void CWSession::KcpUpdate() {
    WAutoLock guard(&m_kcpLock);
    if (!m_pKcp) return;
    for (int round = 0; round < kKcpUpdateRounds; ++round) {
        const RV_UINT32 now = Now();
        if (!tamblin::KcpTimeDue(m_dwNextKcpUpdateTime, now)) break;
        m_dwLastKcpUpdateTime = now;
        ikcp_update(m_pKcp, now);
        m_dwNextKcpUpdateTime = ikcp_check(m_pKcp, now);
    }
    // Messages that waited for room in the event queue.
    TakeKcpMessages();
}

void CWSession::KcpCheck() {
    WAutoLock guard(&m_kcpLock);
    if (!m_pKcp) return;
    const RV_UINT32 now = Now();
    m_dwNextKcpUpdateTime = ikcp_check(m_pKcp, now);
    if (tamblin::KcpTimeDue(m_dwNextKcpUpdateTime, now)) KcpUpdate();
}

int CWSession::KcpSend(const char* pData, RV_UINT32 dwDataLen) {
    if (m_sock != 0) InternalSend(reinterpret_cast<const BYTE*>(pData), dwDataLen);
    // The engine retransmits what does not arrive: every output counts as sent.
    return 0;
}

BOOL CWSession::IsKcpBlocked() {
    WAutoLock guard(&m_kcpLock);
    return m_pKcp && m_pKcp->snd_size > static_cast<IUINT32>(m_lAckBufferMaxSize.load());
}

// The engine lost acknowledged data its peer still waits for: nothing it
// carries can arrive any more.
BOOL CWSession::IsKcpBroken() {
    WAutoLock guard(&m_kcpLock);
    return m_pKcp && m_pKcp->broken != 0;
}

HRESULT CWSession::KcpSendMessage(const BYTE* pbData, RV_UINT32 dwDataLen) {
    WAutoLock guard(&m_kcpLock);
    if (!m_pKcp) return E_FAIL;
    if (dwDataLen > 0x7FFFFFFF) return E_INVALIDARG;
    static const char kEmpty[1] = {0};
    const char* data = pbData ? reinterpret_cast<const char*>(pbData) : kEmpty;
    if (tamblin::KcpSessionSend(m_pKcp, data, static_cast<int>(dwDataLen)) < 0) return E_FAIL;
    const RV_UINT32 now = Now();
    if (now - m_dwLastKcpUpdateTime > kKcpFlushAfterMs) {
        // The flush thread's update runs at once instead of at the next pass.
        m_dwNextKcpUpdateTime = now;
        if (m_kcpNotify.nNotifyMode != WBASE_NOTIFYMODE_NONE)
            tamblin::SessionNotify(m_kcpNotify, m_uSessionID, SESSION_EVENT_KCP_UPDATE);
    }
    return S_OK;
}

HRESULT CWSession::KcpReliableSend(const BYTE* pbData, RV_UINT32 dwDataLen) {
    WAutoLock guard(&m_kcpLock);
    // The test and the flag under one lock with the input that drains the
    // engine, so a drain in between still sees the flag and posts WRITABLE.
    if (IsKcpBlocked()) {
        ++m_dwBlockCount;
        m_bAckBufferBlocked = TRUE;
        return E_PENDING;
    }
    m_bAckBufferBlocked = FALSE;
    return KcpSendMessage(pbData, dwDataLen);
}

// Under m_kcpLock, after input acknowledged queued data.
void CWSession::CheckKcpBlock() {
    if (!m_bAckBufferBlocked || IsKcpBlocked()) return;
    m_bAckBufferBlocked = FALSE;
    if (m_bAppLayerClosed) return;
    if (!Notify(SESSION_EVENT_WRITABLE)) m_bAckBufferBlocked = TRUE;
}

// --- messages out of the engine ------------------------------------------------------------

BOOL CWSession::KcpQueueHasRoom() {
    tamblin::SessionEventQueue* queue = m_pEventQueue;
    // Without a queue (closed by the user) messages are taken and dropped.
    if (!queue || queue->IsStop()) return TRUE;
    WAutoLock guard(&m_BacklogLock);
    return m_lsBacklog.empty() && queue->GetCount() < queue->GetMaxCount();
}

void CWSession::QueueKcpMessage(SESSION_EVENT2* pEvent) {
    tamblin::SessionEventQueue* queue = m_pEventQueue;
    if (!queue || queue->IsStop() || m_bAppLayerClosed) {
        FreeEventRecord(pEvent);
        return;
    }
    WAutoLock guard(&m_BacklogLock);
    // Room was there when the message was taken out; an event posted in
    // between may have used it, and the message then waits its turn.
    if (m_lsBacklog.empty() && tamblin::PushSessionEvent(*queue, pEvent, m_pConfig->m_bRunServer ? FALSE : TRUE,
                                                         m_SessionNotify) != tamblin::EventPush::kRefused) {
        return;
    }
    m_lsBacklog.push_back(pEvent);
}

// Takes complete messages out of the engine while the event queue has room;
// the rest stay in the engine, whose receive window then closes and holds
// the sender back. Under m_kcpLock.
void CWSession::TakeKcpMessages() {
    IMemoryAllocator* allocator = m_pConfig ? m_pConfig->m_pMemoryAllocator : nullptr;
    while (m_pKcp && allocator && KcpQueueHasRoom()) {
        const int size = ikcp_peeksize(m_pKcp);
        if (size <= 0) return;
        if (size > tamblin::kKcpMaxMessage) {
            // More than a session message may be: it can never be delivered,
            // and left in place it would stall every later one.
            std::vector<char> drop(static_cast<size_t>(size));
            ikcp_recv(m_pKcp, drop.data(), size);
            TamblinLog("Drop kcp message too large,sessionid = %d,datalen = %d.\n", m_uSessionID, size);
            continue;
        }
        IWBuffer* buffer = nullptr;
        allocator->AllocBuffer(static_cast<RV_UINT32>(size), &buffer);
        if (!buffer) {
            TamblinLog(
                "Process udp data packet failed,alloc real buffer failed,sessionid = %d,sock = %d,\t\t\t\t\t\t\t "
                "datalen = %d.\n",
                m_uSessionID, static_cast<int>(m_sock.load()), size);
            return;
        }
        SESSION_EVENT2* record = NewEvent(SESSION_EVENT_DATA);
        if (!record) {
            buffer->Release();
            return;
        }
        const int n = ikcp_recv(m_pKcp, reinterpret_cast<char*>(buffer->GetBuffer()), size);
        if (n <= 0) {
            buffer->Release();
            FreeEventRecord(record);
            return;
        }
        buffer->SetDataLen(static_cast<RV_UINT32>(n));
        record->sock = m_sock;
        record->bTcp = FALSE;
        record->pWBuffer = buffer;
        record->pbData = buffer->GetBuffer();
        record->dwDataLen = static_cast<RV_UINT32>(n);
        QueueKcpMessage(record);
    }
}

// --- datagrams ----------------------------------------------------------------------------

BOOL CWSession::IsFromPeer(const WNET_EVENT* pEvent) const {
    return pEvent->dwDestIP == m_dwRemoteIP && pEvent->wDestPort == m_wRemotePort;
}

void CWSession::OnUdpRecvComplete(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) {
    if (bpFreeEvent) *bpFreeEvent = TRUE;
    if (!pEvent || !pEvent->pData || pEvent->nDataLen < static_cast<RV_INT32>(tamblin::kHeaderSize)) return;
    if (m_state == SESSION_CLOSED) return;
    const RV_UINT8 type = tamblin::PacketType(pEvent->pData);
    if (type == tamblin::SESSION_PACKET_ACK) {
        // An answer on the shared socket belongs to the thread that waits for it.
        WAutoLock guard(&m_StateLock);
        WBASELIB::WThread* waiting = nullptr;
        if (m_state == SESSION_CREATING && m_pSessionConnector && m_pSessionConnector->IsStarted())
            waiting = m_pSessionConnector.get();
        if (m_state == SESSION_RECONNECTING && m_pSessionReconnector && m_pSessionReconnector->IsStarted())
            waiting = m_pSessionReconnector.get();
        if (waiting) {
            if (WBASELIB::WThread::PostThreadMessage(waiting, RECONNECTOR_MSG_ANSWER, reinterpret_cast<WPARAM>(pEvent),
                                                     0) &&
                bpFreeEvent)
                *bpFreeEvent = FALSE;
            return;
        }
        if (m_state != SESSION_CREATED) return;
    } else if (type == tamblin::SESSION_PACKET_REREQ) {
        OnReconnnectReq(sock, pEvent, FALSE);
        return;
    } else if ((type == tamblin::SESSION_PACKET_DATA || type == tamblin::SESSION_PACKET_HEARTBEAT) && m_bAccept &&
               m_state == SESSION_DISCONNECT) {
        OnPeerReconnected(sock, pEvent, FALSE);
    }
    {
        WAutoLock guard(&m_StateLock);
        if (sock != m_sock || m_bTcp) return;
        if (!IsFromPeer(pEvent)) {
            // A session's peer moves only through an accepted reconnect
            // request; anything else from another address is not its peer's.
            TamblinLog("Session Remote Addr Changed,sessionid = %d,Old IP = %s,Port = %d,New IP = %s,Port = %d.\n",
                       m_uSessionID, WBASELIB::WIPText(m_dwRemoteIP).text, m_wRemotePort,
                       WBASELIB::WIPText(pEvent->dwDestIP).text, pEvent->wDestPort);
            return;
        }
        m_dwLocalIP = pEvent->dwLocalIP;
        m_wLocalPort = pEvent->wLocalPort;
    }
    const RV_UINT32 len = static_cast<RV_UINT32>(pEvent->nDataLen);
    switch (type) {
        case tamblin::SESSION_PACKET_BYE:
            TamblinLog("Receive Session Bye,sessionid = %d,dstsessionid = %d.\n", m_uSessionID, m_uDstSessionID);
            OnSessionClosed();
            break;
        case tamblin::SESSION_PACKET_HEARTBEAT: OnSessionHeartbeat(); break;
        case tamblin::SESSION_PACKET_HEARTBEATACK: OnSessionHeartbeatAck(); break;
        case tamblin::SESSION_PACKET_DATA:
            if (m_state == SESSION_CREATED) {
                ProcessUdpData(sock, pEvent, bpFreeEvent);
                return;
            }
            break;
        default: break;
    }
    m_dwRecvPacketCount += 1;
    m_dwRecvTotalBytes += len;
    m_dwLastRecvTime = Now();
}

void CWSession::ProcessUdpData(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) {
    const BOOL reliable = m_bSessionType == SESSIONTYPE_RELIABLE;
    const RV_UINT32 header = reliable ? tamblin::kDataReliableHeaderSize : tamblin::kDataHeaderSize;
    const RV_UINT32 len = static_cast<RV_UINT32>(pEvent->nDataLen);
    if (len < header) {
        TamblinLog("Process udp data packet failed,packet too short,sessionid = %d,sock = %d,datalen = %d.\n",
                   m_uSessionID, static_cast<int>(sock), static_cast<int>(len));
        return;
    }
    BYTE* payload = pEvent->pData + header;
    RV_UINT32 payloadLen = len - header;
    WBASELIB::ComRef<IWBuffer> plain;
    if (m_pSecurity && m_bSecurityType != 0) {
        plain = DecryptPayload(payload, payloadLen, len, sock, FALSE);
        if (!plain) return;
        payload = plain->GetBuffer();
        payloadLen = plain->GetDataLen();
    }

    {
        WAutoLock guard(&m_kcpLock);
        if (m_pKcp) {
            m_bRecvedFirstDataPacket = TRUE;
            ikcp_input(m_pKcp, reinterpret_cast<const char*>(payload), static_cast<long>(payloadLen));
            plain.Reset();
            m_dwRecvPacketCount += 1;
            m_dwRecvTotalBytes += len;
            m_dwLastRecvTime = Now();
            TakeKcpMessages();
            // An acknowledgement may want an answer, or may have freed the window.
            KcpCheck();
            CheckKcpBlock();
            return;
        }
    }

    m_dwRecvPacketCount += 1;
    m_dwRecvTotalBytes += len;
    m_dwLastRecvTime = Now();
    if (m_bAppLayerClosed) return;
    SESSION_EVENT2* record = NewEvent(SESSION_EVENT_DATA);
    if (!record) return;
    record->sock = sock;
    record->bTcp = FALSE;
    if (plain) {
        record->pbData = plain->GetBuffer();
        record->dwDataLen = payloadLen;
        record->pWBuffer = plain.Detach();
    } else {
        // The record takes the network's event itself: no copy.
        record->pNetEvent = pEvent;
        record->pbData = payload;
        record->dwDataLen = payloadLen;
        if (bpFreeEvent) *bpFreeEvent = FALSE;
    }
    // A refused record goes back to the pool, and the network event with it.
    NotifyEvent(record);
    if (!m_bRecvedFirstDataPacket) {
        TamblinLog("Received first data packet,sessionid = %d,sock = %d.\n", m_uSessionID, static_cast<int>(sock));
        m_bRecvedFirstDataPacket = TRUE;
    }
}

// --- socket buffers --------------------------------------------------------------------

void CWSession::AdjustUdpSendBuffer() {
    IWNetwork* net = Net();
    const RV_UINT32 sock = m_sock;
    if (!net || sock == 0) return;
    RV_UINT32 size = 0;
    RV_UINT32 len = sizeof(size);
    net->UdpGetOption(sock, WNET_SOCKOPT_SNDBUF, &size, &len);
    if (size > 0x3FFFF) return;
    const RV_UINT32 grown = size * 2;
    TamblinLog("Adjust session sock send buffer,sessionid = %d,sock = %d,old size = %d,current size = %d.\n",
               m_uSessionID, static_cast<int>(sock), static_cast<int>(size), static_cast<int>(grown));
    len = sizeof(grown);
    net->UdpSetOption(sock, WNET_SOCKOPT_SNDBUF, &grown, &len);
}

void CWSession::AdjustUdpReceiveBuffer(RV_UINT32 dwElapsedMs) {
    IWNetwork* net = Net();
    const RV_UINT32 sock = m_sock;
    if (!net || sock == 0 || dwElapsedMs == 0) return;
    const double kbps = static_cast<double>(m_dwRecvTotalBytes.load()) * 8.0 / dwElapsedMs;
    if (kbps < 500) return;
    RV_UINT32 size = 0;
    RV_UINT32 len = sizeof(size);
    net->UdpGetOption(sock, WNET_SOCKOPT_RCVBUF, &size, &len);
    if (size > 65535) return;
    const RV_UINT32 wanted = 65536;
    TamblinLog(
        "Adjust session sock sorecvbuffer,sessionid = %d,sock = %d,recvbitrate = %.2fkbps,\t\t\t\t\t\t old size = "
        "%d,current size = %d.\n",
        m_uSessionID, static_cast<int>(sock), kbps, static_cast<int>(size), static_cast<int>(wanted));
    len = sizeof(wanted);
    net->UdpSetOption(sock, WNET_SOCKOPT_RCVBUF, &wanted, &len);
}
