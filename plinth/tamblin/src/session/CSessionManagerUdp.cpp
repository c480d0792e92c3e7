// UDP routing of the session manager: pings, session requests and their
// pending accepts, datagrams for live sessions, refusals of reconnect
// requests for sessions that do not exist, the raw applications' share, and
// the KCP clock of every session.
#include <arpa/inet.h>

#include <vector>

#include "log/TamblinLog.h"
#include "protocol/SessionProtocol.h"
#include "session/CSessionManager.h"
#include "session/CWSession.h"
#include "session/SessionServices.h"
#include "session/SessionTimings.h"
#include "wbaselib/WNetUtil.h"
#include "wbaselib/WTime.h"

using tamblin::TamblinLog;
using WBASELIB::WAutoLock;

namespace {

// Elapsed times in this file are unsigned differences of this tick, so they stay right across its
// wrap: a stamp of 0xFFFFFFF0 read at 0x00000010 gives 32 ms.
RV_UINT32 Now() { return WBASELIB::GetTickCount(); }

constexpr RV_UINT32 kKcpPassMs = 10;

using ReadGuard = WBASELIB::WAutoReadLock;

using WriteGuard = WBASELIB::WAutoWriteLock;

}  // namespace

void CSessionManager::SetRawUdp(RawTcpFn rawUdp) { m_rawUdp = std::move(rawUdp); }

void CSessionManager::RawUdp(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) {
    // What no raw application takes stays with the caller, which gives it back.
    if (m_rawUdp) m_rawUdp(sock, pEvent, bpFreeEvent);
}

// Returns FALSE only for a closed socket that carries no user data; every other outcome, dropped
// packets included, counts as handled. Checks run from cheap to specific: the length and size
// field separate session traffic from raw traffic, then the types that need no session are served,
// and only then is the session map consulted.
BOOL CSessionManager::OnUdpNetworkMsg(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) {
    // Preset so that the paths which never touch the flag leave the event for the caller to free.
    if (bpFreeEvent) *bpFreeEvent = TRUE;
    if (!pEvent || !m_pConfig) return TRUE;
    if (pEvent->nEventType == WNET_UDP_CLOSED) {
        TamblinLog("Udp Sock Closed,sock = %d,BindIP = %s,BindPort = %d.\n", static_cast<int>(sock),
                   WBASELIB::WIPText(pEvent->dwLocalIP).text, pEvent->wLocalPort);
        if (pEvent->dwUserData == 0) {
            TamblinLog("Listen sock closed.\n");
            return FALSE;
        }
        OnUdpSockClosed(sock, pEvent->dwUserData);
        CloseSessionOtherSocket(sock, FALSE);
        return TRUE;
    }
    if (pEvent->nEventType != WNET_UDP_DATA) return TRUE;
    BYTE* p = pEvent->pData;
    // A null buffer counts as length 0 and takes the short-packet branch, so no header field is
    // read through it.
    const RV_INT32 len = p ? pEvent->nDataLen : 0;
    if (len <= 4) {
        TamblinLog("OnUdpRecvComplete,error data,sessionid = %d,sock = %d,datalen = %d.\n", 0, static_cast<int>(sock),
                   len);
        RawUdp(sock, pEvent, bpFreeEvent);
        return TRUE;
    }
    // The size field must equal the datagram length exactly: 40 bytes that claim 39 are treated as
    // raw traffic, not as a damaged session packet.
    if (tamblin::ReadU16(p + tamblin::kOffSize) != static_cast<RV_UINT32>(len)) {
        RawUdp(sock, pEvent, bpFreeEvent);
        return TRUE;
    }
    const RV_UINT8 type = tamblin::PacketType(p);
    switch (type) {
        case tamblin::SESSION_PACKET_PING:
            // A ping is answered from its own fields and the sender's address without looking up a
            // session, so it works before one exists.
            if (len == static_cast<RV_INT32>(tamblin::kPingSize)) {
                m_pConfig->m_pMsgWriter->WriteSessionPingRep(sock, tamblin::ReadU32(p + tamblin::kOffPingDestIp),
                                                             tamblin::ReadU32(p + tamblin::kOffPingTimeStamp),
                                                             pEvent->dwDestIP, pEvent->wDestPort);
            } else {
                RawUdp(sock, pEvent, bpFreeEvent);
            }
            return TRUE;
        // Ping replies are consumed here and do not reach the raw applications.
        case tamblin::SESSION_PACKET_PINGREP: return TRUE;
        case tamblin::SESSION_PACKET_REQ: ProcessUdpSessionReq(sock, pEvent); return TRUE;
        default: break;
    }
    const RV_UINT16 dst = tamblin::ReadU16(p + tamblin::kOffDstSession);
    {
        // The read lock is held through the session's handler so that the session stays listed
        // while it runs. The block ends before AcceptUdpSession, which adds to the same map.
        ReadGuard guard(m_SessionLock);
        CWSession* s = Find(dst);
        if (s) {
            s->OnUdpRecvComplete(sock, pEvent, bpFreeEvent);
            return TRUE;
        }
    }
    // Data or a heartbeat for an unlisted id may be the first packet of a pending accept.
    if (type == tamblin::SESSION_PACKET_DATA || type == tamblin::SESSION_PACKET_HEARTBEAT) {
        AcceptUdpSession(sock, pEvent, bpFreeEvent);
    } else if (type == tamblin::SESSION_PACKET_REREQ) {
        if (len < static_cast<RV_INT32>(tamblin::kRereqSize)) return TRUE;
        const RV_UINT16 src = tamblin::ReadU16(p + tamblin::kOffRereqSrcSession);
        // The requester's own session id goes first and the id it asked for second, the reverse of
        // their roles in the request.
        m_pConfig->m_pMsgWriter->WriteSessionAck(src, dst, tamblin::kAckRejected, 0, 0, sock, FALSE, pEvent->dwDestIP,
                                                 pEvent->wDestPort);
    } else {
        RawUdp(sock, pEvent, bpFreeEvent);
    }
    return TRUE;
}

// Creates no session: it reserves an id and records a pending item, which AcceptUdpSession later
// turns into a session or CheckUdpAccept expires. TRUE means that an acceptance was sent.
BOOL CSessionManager::ProcessUdpSessionReq(RV_UINT32 sock, WNET_EVENT* pEvent) {
    SessionReq req;
    if (!AcceptableSessionReq(sock, pEvent, FALSE, req)) return FALSE;
    auto answer = [&](RV_UINT16 id, RV_UINT8 ack) {
        m_pConfig->m_pMsgWriter->WriteSessionAck(req.src, id, ack, req.security, 0, sock, FALSE, pEvent->dwDestIP,
                                                 pEvent->wDestPort);
    };
    // A repeated request (its answer was lost) gets the same id again.
    RV_UINT16 pending = 0;
    {
        WAutoLock guard(&m_udpAcceptLock);
        // The map is keyed by local id, which a repeated request does not know, so the match is a
        // scan over socket, remote address, peer session id and application.
        for (auto& entry : m_mapUdpAccept) {
            UdpAcceptItem& item = entry.second;
            if (item.sock == sock && item.dwRemoteIP == pEvent->dwDestIP && item.wRemotePort == pEvent->wDestPort &&
                item.nDstSessionID == req.src && item.wApplicationID == req.appId) {
                // Restarts the expiry, giving the peer the full period again after the repeated
                // answer.
                item.dwAcceptTime = Now();
                pending = item.nSessionID;
            }
        }
    }
    // Zero can mean "none found" because it is never a valid id; AllocSessionID reports failure
    // with it as well.
    if (pending) {
        answer(pending, tamblin::kAckAccepted);
        return TRUE;
    }
    const RV_UINT16 id = AllocSessionID();
    if (id == 0) {
        answer(0, tamblin::kAckRejected);
        return FALSE;
    }
    TamblinLog(
        "Received udp session request,local sessionid = %d,peer sessionid = %d,session type = %d,sock = %d,LocalIP = "
        "%s,LocalPort = %d,RemoteIP = %s,RemotePort = %d.\n",
        id, req.src, req.sessionType, static_cast<int>(sock), WBASELIB::WIPText(pEvent->dwLocalIP).text,
        pEvent->wLocalPort, WBASELIB::WIPText(pEvent->dwDestIP).text, pEvent->wDestPort);
    {
        WAutoLock guard(&m_udpAcceptLock);
        UdpAcceptItem& item = m_mapUdpAccept[id];
        item.sock = sock;
        item.dwRemoteIP = pEvent->dwDestIP;
        item.wRemotePort = pEvent->wDestPort;
        item.dwLocalIP = pEvent->dwLocalIP;
        item.wLocalPort = pEvent->wLocalPort;
        item.dwAcceptTime = Now();
        item.nSessionID = id;
        item.nDstSessionID = req.src;
        item.wApplicationID = req.appId;
        item.bProtocolVersion = req.version;
        item.bSessionType = req.sessionType;
        item.bSecurityType = req.security;
        item.Notify = req.appNotify;
    }
    // The manager thread may be sleeping without a limit when nothing was pending; waking it lets
    // it take the new expiry into account.
    m_pConfig->WakeManager();
    // Sent only after the item is stored: the peer may reply at once, and a packet that found no
    // item would be dropped.
    answer(id, tamblin::kAckAccepted);
    return TRUE;
}

void CSessionManager::AcceptUdpSession(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) {
    const RV_UINT16 id = tamblin::ReadU16(pEvent->pData + tamblin::kOffDstSession);
    UdpAcceptItem item;
    {
        WAutoLock guard(&m_udpAcceptLock);
        auto it = m_mapUdpAccept.find(id);
        if (it == m_mapUdpAccept.end()) return;
        // Only the requester turns its accept into a session: the same
        // packet on another socket, or from another address, is dropped and
        // the accept stays pending.
        if (it->second.sock != sock || it->second.dwRemoteIP != pEvent->dwDestIP ||
            it->second.wRemotePort != pEvent->wDestPort)
            return;
        // Copying and erasing under one lock lets a single thread claim the accept. A second
        // packet racing with it finds no item and is dropped, and expiry can no longer free the
        // id, which this function now has to list or release.
        item = it->second;
        m_mapUdpAccept.erase(it);
    }
    CWSession* session = m_SessionAllocator->Alloc();
    tamblin::SessionEventQueue* queue = session ? AllocQueue(session) : nullptr;
    if (session) {
        // Set before anything can fail, because FreeSession releases the id through the session.
        session->SetSessionID(id);
        session->KcpSetNotify(m_kcpNotify);
    }
    // The short-circuit order matters: Init runs only with both objects present, and Accept only
    // after Init succeeded.
    if (!session || !queue || !session->Init(m_pConfig, queue, m_targets.udp, m_targets.tcp, m_targets.timer) ||
        !session->Accept(item.nDstSessionID, item.bProtocolVersion, item.bSessionType, item.bSecurityType, &item.Notify,
                         FALSE, sock, pEvent->dwLocalIP, pEvent->wLocalPort, pEvent->dwDestIP, pEvent->wDestPort,
                         item.wApplicationID)) {
        if (queue) FreeSessionQueue(queue);
        if (session) {
            FreeSession(session);  // frees the id too
        } else {
            // Without a session nothing else holds the id, so it is released directly; doing this
            // in both branches would free it twice.
            FreeSessionID(id);
        }
        return;
    }
    AddSession(id, session, queue);
    ReadGuard guard(m_SessionLock);
    // Looked up again instead of using the local pointer, since another thread may have closed the
    // session between its listing and this lock.
    CWSession* s = Find(id);
    if (!s) return;
    // Raised before the packet is handed over, so the accepted event precedes whatever that packet
    // produces.
    s->NotifyExternal(SESSION_EVENT_ACCEPTED);
    // The packet that completed the accept is the session's first.
    s->OnUdpRecvComplete(sock, pEvent, bpFreeEvent);
}

void CSessionManager::CheckUdpAccept() {
    const RV_UINT32 expiry = tamblin::GetSessionTimings().dwUdpAcceptExpiry;
    std::vector<RV_UINT16> expired;
    {
        WAutoLock guard(&m_udpAcceptLock);
        // Read inside the lock, as the stamps are, so no item is newer than this value; a newer
        // stamp would wrap the difference to a huge age and expire the item at once.
        const RV_UINT32 now = Now();
        for (auto it = m_mapUdpAccept.begin(); it != m_mapUdpAccept.end();) {
            const UdpAcceptItem& item = it->second;
            // With an expiry of 5000, an age of 4999 stays and 5000 goes.
            if (now - item.dwAcceptTime > expiry - 1) {
                TamblinLog(
                    "Udp accept item timeout,local sessionid = %d,peer sessionid = %d,sessiontype = %d,sock = "
                    "%d,RemoteIP = %s,RemotePort = %d.\n",
                    item.nSessionID, item.nDstSessionID, item.bSessionType, static_cast<int>(item.sock),
                    WBASELIB::WIPText(item.dwRemoteIP).text, item.wRemotePort);
                expired.push_back(item.nSessionID);
                it = m_mapUdpAccept.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Ids are released after their items have left the map, so a reused id cannot meet its old
    // item, and outside the accept lock, which must stay innermost.
    for (RV_UINT16 id : expired) FreeSessionID(id);
}

// Items past their expiry still count until CheckUdpAccept removes them.
RV_UINT32 CSessionManager::GetPendingUdpAcceptCount() {
    WAutoLock guard(&m_udpAcceptLock);
    return static_cast<RV_UINT32>(m_mapUdpAccept.size());
}

void CSessionManager::CheckSessionKcpUpdate() {
    ReadGuard guard(m_SessionLock);
    for (auto& entry : m_mapSession) entry.second->KcpUpdate();
}

// An id that is no longer listed is ignored, so a late call for a closed session does no harm.
void CSessionManager::KcpUpdateSession(RV_UINT16 id) {
    ReadGuard guard(m_SessionLock);
    CWSession* s = Find(id);
    if (s) s->KcpUpdate();
}

void CSessionManager::UdpTick() {
    const RV_UINT32 now = Now();
    // The comparison is strict: 10 ms after the last pass is skipped, 11 ms runs.
    if (now - m_dwLastKcpPass > kKcpPassMs) {
        CheckSessionKcpUpdate();
        m_dwLastKcpPass = now;
    }
    // Checks are a whole expiry apart, so an item can outlive its own: with 5000, one stored 1 ms
    // after a check is 4999 old at the next and goes at the one after, aged about 9999.
    if (now - m_dwLastAcceptCheck > tamblin::GetSessionTimings().dwUdpAcceptExpiry - 1) {
        CheckUdpAccept();
        m_dwLastAcceptCheck = now;
    }
}
