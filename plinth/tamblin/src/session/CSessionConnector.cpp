/*
 * Finds a server that accepts the session. The thread walks the candidate list, ConnnectServerItem
 * makes one attempt per item, and ProcessEvent and ProcessAnswer turn the received bytes into an
 * acceptance or a refusal. The list belongs to the session but is cleared and refilled on this
 * thread. An accepted attempt reports its socket and security object to the notify target, while a
 * failed one gives both back here. Init has to come before Start, which refuses to run without a
 * configuration.
 */
#include "session/CSessionConnector.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "log/TamblinLog.h"
#include "protocol/SessionProtocol.h"
#include "security/CSessionSecurityFacroty.h"
#include "session/SessionServices.h"
#include "session/SessionTimings.h"
#include "wbaselib/ComRef.h"
#include "wbaselib/WNetUtil.h"
#include "wbaselib/WTime.h"

using tamblin::TamblinLog;

namespace {

// Longest pause in ms before a datagram request is repeated; another message that wakes the thread
// brings the repeat forward.
constexpr RV_UINT32 kWaitMs = 1000;

// The address kinds are combined as bits. A half-reliable session, for example, may use TCP and
// KCP but not UDP, and HTTP is in none of the masks.
RV_UINT32 MaskOf(SESSIONTYPE type) {
    switch (type) {
        case SESSIONTYPE_RELIABLE: return SESSION_ADDR_TCP;
        case SESSIONTYPE_UNRELIABLE: return SESSION_ADDR_TCP | SESSION_ADDR_UDP | SESSION_ADDR_KCP;
        case SESSIONTYPE_HALFRELIABLE: return SESSION_ADDR_TCP | SESSION_ADDR_KCP;
        default: return SESSION_ADDR_TCP | SESSION_ADDR_UDP;
    }
}

}  // namespace

// The thread runs this class's ThreadProcEx on these members, so it must be joined before they are
// destroyed.
CSessionConnector::~CSessionConnector() { Stop(); }

BOOL CSessionConnector::Start(const char* szServerAddr, ServerAddrList* pSrvList, SESSIONTYPE Type,
                              RV_UINT16 wDstApplicationID, RV_UINT16 nSessionID, RV_UINT32 udpSock, BOOL bShareTcpCon) {
    if (!szServerAddr || !pSrvList || !m_pConfig) return FALSE;
    // A thread from an earlier start reads the address string and the target, so it is joined
    // before they are replaced.
    Stop();
    m_strServerAddr = szServerAddr;
    SetTarget(pSrvList, Type, wDstApplicationID, nSessionID, udpSock, bShareTcpCon);
    if (!StartThread()) {
        TamblinLog("CSessionConnector thread start failed. addr:%s, appid:%d session:%d err:%d\n",
                   m_strServerAddr.c_str(), m_wDstAppID, m_nSessionID, errno);
        return FALSE;
    }
    return TRUE;
}

void CSessionConnector::Stop() {
    if (!IsStarted()) return;
    StopThread();
}

RV_UINT32 CSessionConnector::ThreadProcEx() {
    m_pSrvList->clear();
    const RV_UINT32 mask = MaskOf(m_SessionType);
    // A sort lists only the servers with a ping result; once those failed,
    // sorting again brings the ones measured meanwhile, never one tried.
    ServerAddrList tried;
    // Suppose the first sort lists A and B and both fail. If the next one lists A, B and C, the
    // filter leaves C; once that fails too, a pass with nothing new ends the loop. Without
    // sortServers the link is parsed on the first pass alone, and the second ends the search.
    for (BOOL first = TRUE;; first = FALSE) {
        const BOOL parsed = m_pConfig->sortServers
                                ? m_pConfig->sortServers(m_strServerAddr.c_str(), mask, *m_pSrvList)
                                : (first ? ParseAddressLinkInOrder(m_strServerAddr.c_str(), mask, *m_pSrvList) : FALSE);
        if (!parsed) m_pSrvList->clear();
        // Address, port and kind together identify a server, so the same host and port is tried
        // once as TCP and once as UDP.
        m_pSrvList->erase(
            std::remove_if(m_pSrvList->begin(), m_pSrvList->end(),
                           [&tried](const ServerAddrItem& s) {
                               return std::any_of(tried.begin(), tried.end(), [&s](const ServerAddrItem& t) {
                                   return t.addr.dwIP == s.addr.dwIP && t.addr.wPort == s.addr.wPort &&
                                          t.addr.wAddrType == s.addr.wAddrType;
                               });
                           }),
            m_pSrvList->end());
        if (m_pSrvList->empty()) break;
        // Walking a copy keeps the iteration valid if the session's list changes during an
        // attempt.
        const ServerAddrList servers = *m_pSrvList;
        for (const ServerAddrItem& item : servers) {
            if (ConnnectServerItem(item)) {
                // The list is left filled on success, so the session keeps the servers of this
                // pass; after a failed pass it is emptied.
                DropQueuedAnswers();
                return 0;
            }
            tried.push_back(item);
            if (IsStopRequested()) break;
        }
        m_pSrvList->clear();
        if (IsStopRequested()) break;
    }
    if (!IsStopRequested() && m_pNotify) m_pNotify->OnSessionConnectFailed();
    // After the report (or the stop) the session hands over no more answers.
    DropQueuedAnswers();
    return 0;
}

BOOL CSessionConnector::ConnnectServerItem(const ServerAddrItem& item) {
    CMsgWriter& writer = *m_pConfig->m_pMsgWriter;
    WBASELIB::ComRef<IWBuffer> request(writer.MakeSessionReq(m_wDstAppID, m_nSessionID, m_SessionType));
    if (!request) return FALSE;

    const RV_UINT32 sock = OpenSocket(item);
    if (sock == 0) {
        TamblinLog("Create sock failed,addrtype = %d,server ip = %s,server port = %d,error = %d.\n",
                   item.addr.wAddrType, WBASELIB::WIPText(item.addr.dwIP).text, item.addr.wPort, errno);
        return FALSE;
    }

    ConnectResultInfo info;
    // The return value is not needed: info holds the outcome, and the stop request is asked for
    // again below.
    WaitForAnswer(item, sock, request.Get(), kWaitMs, tamblin::GetSessionTimings().dwConnectAttempt, info,
                  [&](WNET_EVENT* ev) {
                      // A connection alone decides nothing. It is logged, and the wait goes on for
                      // the session answer.
                      if (ev->nEventType != WNET_TCP_CONNECTED) {
                          ProcessEvent(ev, info);
                          return;
                      }
                      TamblinLog(
                          "connect server item success,local sessionid = %d,sessiontype = %d,addrtype = "
                          "%d,sock = %d,server ip = %s,server port = %d\n",
                          m_nSessionID, m_SessionType, item.addr.wAddrType, static_cast<int>(sock),
                          WBASELIB::WIPText(item.addr.dwIP).text, item.addr.wPort);
                  });
    request.Reset();

    // A stop that arrives after the acceptance turns it into a failure, so the socket is closed
    // and the security object freed below instead of being reported to a session that is stopping.
    if (info.bSucceeded && !IsStopRequested()) {
        TamblinLog(
            "connect server item success,local sessionid = %d,sessiontype = %d,addrtype = %d,sock = %d,server port = "
            "%d\n",
            m_nSessionID, m_SessionType, item.addr.wAddrType, static_cast<int>(sock), item.addr.wPort);
        // Success implies at least kAckSize bytes. If the stream delivered 10 more in the same
        // read, those 10 go along with the report; a datagram answer leaves none.
        const std::vector<BYTE> surplus(info.received.begin() + tamblin::kAckSize, info.received.end());
        if (m_pNotify) {
            m_pNotify->OnSessionConnectSucceed(item, info.pSecurity, info.bProtocolVersion, info.bSecurityType,
                                               info.nDstSessionID, sock, info.dwLocalIP, info.wLocalPort,
                                               surplus.data(), static_cast<RV_UINT32>(surplus.size()));
        }
        return TRUE;
    }
    TamblinLog(
        "Failed to connect server item,local sessionid = %d,sessiontype = %d,addrtype = %d,sock = %d,server ip = "
        "%s,server port = %d\n",
        m_nSessionID, m_SessionType, item.addr.wAddrType, static_cast<int>(sock),
        WBASELIB::WIPText(item.addr.dwIP).text, item.addr.wPort);
    CloseSocket(item, sock);
    if (info.pSecurity) CSessionSecurityFacroty::FreeSecurity(info.pSecurity);
    return FALSE;
}

// Gathers the answer and calls ProcessAnswer only when kAckSize bytes are present, which its
// fixed-offset reads rely on.
void CSessionConnector::ProcessEvent(WNET_EVENT* pEvent, ConnectResultInfo& info) {
    switch (pEvent->nEventType) {
        case WNET_TCP_DATA: break;
        case WNET_UDP_DATA: {
            // One datagram is one answer; anything else is not for this attempt.
            const BYTE* p = pEvent->pData;
            // A datagram of the wrong size, type or session is ignored and the attempt goes on,
            // because a shared socket can carry traffic for others. On a TCP stream a wrong answer
            // ends the attempt.
            if (!p || pEvent->nDataLen != static_cast<RV_INT32>(tamblin::kAckSize)) return;
            if (tamblin::PacketType(p) != tamblin::SESSION_PACKET_ACK ||
                tamblin::ReadU16(p + tamblin::kOffDstSession) != m_nSessionID)
                return;
            info.received.assign(p, p + tamblin::kAckSize);
            info.dwRemoteIP = pEvent->dwDestIP;
            info.wRemotePort = pEvent->wDestPort;
            info.dwLocalIP = pEvent->dwLocalIP;
            info.wLocalPort = pEvent->wLocalPort;
            ProcessAnswer(info);
            return;
        }
        default: return;
    }
    if (!pEvent->pData || pEvent->nDataLen <= 0) return;
    // A stream may cut the answer anywhere; collect until it is whole.
    info.received.insert(info.received.end(), pEvent->pData, pEvent->pData + pEvent->nDataLen);
    info.dwRemoteIP = pEvent->dwDestIP;
    info.wRemotePort = pEvent->wDestPort;
    info.dwLocalIP = pEvent->dwLocalIP;
    info.wLocalPort = pEvent->wLocalPort;
    if (info.received.size() >= tamblin::kAckSize) ProcessAnswer(info);
}

// Decides the attempt. Here bSockClosed marks a refusal, not a closed socket: it makes Decided()
// true, and ConnnectServerItem then closes the socket itself.
void CSessionConnector::ProcessAnswer(ConnectResultInfo& info) {
    // Set before the checks, so a server that refuses or answers nonsense is still reported as
    // reachable.
    info.bAbleConnected = TRUE;
    const BYTE* p = info.received.data();
    const RV_UINT16 size = tamblin::ReadU16(p + tamblin::kOffSize);
    const RV_UINT16 dst = tamblin::ReadU16(p + tamblin::kOffDstSession);
    const RV_UINT8 type = tamblin::PacketType(p);
    if (size != tamblin::kAckSize || type != tamblin::SESSION_PACKET_ACK || dst != m_nSessionID) {
        // Whatever this server speaks, it is not our answer.
        TamblinLog("Invalid session answer,sessionid = %d,size = %d,type = %d,dst sessionid = %d.\n", m_nSessionID,
                   size, type, dst);
        info.bSockClosed = TRUE;
        return;
    }
    // One byte carries both values: 0x21 would give 1 as the answer code and 2 as the security
    // type.
    const RV_UINT8 flags = p[tamblin::kOffAckFlags];
    const RV_UINT8 ack = tamblin::LowNibble(flags);
    const RV_UINT8 security = tamblin::HighNibble(flags);
    if (ack != tamblin::kAckAccepted) {
        info.bSockClosed = TRUE;
        return;
    }
    // An unsupported security type ends the attempt even though the server accepted. The created
    // object belongs to info until it is reported or freed by ConnnectServerItem.
    ISessionSecurity* object = CSessionSecurityFacroty::CreateSecurity(security);
    if (!object) {
        info.bSockClosed = TRUE;
        return;
    }
    info.bSucceeded = TRUE;
    info.pSecurity = object;
    info.bSecurityType = security;
    info.nDstSessionID = tamblin::ReadU16(p + tamblin::kOffAckSrcSession);
    info.bProtocolVersion = tamblin::PacketVersion(p);
}
