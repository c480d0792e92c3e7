/*
 * Turns a lost connection into a series of timed request-and-answer attempts and ends with one
 * result for the owning session. Start stores the session's identity in fields and launches the
 * thread. ThreadProcEx loops over ReconnectServerItem, whose incoming events pass through
 * ProcessEvent to ProcessAnswer, where a ReconnectResultInfo is filled. That record decides
 * whether the socket and the security object go to the session or are released. The thread reads
 * the fields without a lock, so Start sets them only while no thread is running.
 */
#include "session/CSessionReconnector.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>

#include "log/TamblinLog.h"
#include "protocol/SessionProtocol.h"
#include "security/CSessionSecurityFacroty.h"
#include "session/SessionServices.h"
#include "wbaselib/ComRef.h"
#include "wbaselib/WNetUtil.h"
#include "wbaselib/WTime.h"

using tamblin::TamblinLog;

namespace {

constexpr RV_UINT32 kPauseMs = 5000;      // between two attempts
constexpr RV_UINT32 kLongBudget = 20000;  // from here on the budget is cut in attempts of about 10 s
constexpr RV_UINT32 kAttemptSlice = 10000;

}  // namespace

CSessionReconnector::~CSessionReconnector() { Stop(); }

BOOL CSessionReconnector::Start(ServerAddrList* pSrvList, const ServerAddrItem& CurrentItem, SESSIONTYPE Type,
                                RV_UINT16 wDstApplicationID, RV_UINT16 nSessionID, RV_UINT16 nDstSessionID,
                                RV_UINT8 bProtocolVerion, RV_UINT8 bSecurityType, RV_UINT16 wRecvLastSeqnum,
                                RV_UINT32 dwTimeoutValue, RV_UINT32 udpSock, BOOL bShareTcpCon) {
    if (!pSrvList || !m_pConfig) return FALSE;
    // An earlier run must be joined before the fields below are overwritten, because its thread
    // still reads them.
    Stop();
    SetTarget(pSrvList, Type, wDstApplicationID, nSessionID, udpSock, bShareTcpCon);
    m_CurrentSrvItem = CurrentItem;
    m_nDstSessionID = nDstSessionID;
    m_bProtocolVersion = bProtocolVerion;
    m_bSecurityType = bSecurityType;
    m_wRecvLastSeqnum = wRecvLastSeqnum;
    m_dwTimeoutValue = dwTimeoutValue;
    TamblinLog(
        "Start Session Reconnector,sessionid = %d,dst sessionid = %d,dst appid = %d,sessiontype = %d,\t\t recv last "
        "seqnum = %d,TimeoutValue = %d.\n",
        m_nSessionID, m_nDstSessionID, m_wDstAppID, m_SessionType, m_wRecvLastSeqnum, m_dwTimeoutValue);
    if (!StartThread()) {
        TamblinLog("CSessionReconnector thread start failed. session:%d err:%d\n", m_nSessionID, errno);
        return FALSE;
    }
    return TRUE;
}

void CSessionReconnector::Stop() {
    if (!IsStarted()) return;
    TamblinLog("Start stoping session reconnector,sessionid = %d.\n", m_nSessionID);
    SetStop();
    StopThread();
    TamblinLog("Session reconnector stoped,sessionid = %d.\n", m_nSessionID);
}

RV_UINT32 CSessionReconnector::ThreadProcEx() {
    const RV_UINT32 start = WBASELIB::GetTickCount();
    int result = kNoAnswer;
    // The unsigned difference stays right when the tick count wraps: a start of 0xFFFFFFF0 and a
    // current tick of 0x10 give 0x20, so 32 ms have passed.
    auto spent = [&] { return WBASELIB::GetTickCount() - start >= m_dwTimeoutValue; };
    bool refused = false;
    while (!IsStopRequested() && !refused) {
        RV_UINT32 times = 1;
        RV_UINT32 single = m_dwTimeoutValue;
        // A budget of 45000 gives 4 attempts of 11250 ms, while 19999 stays a single attempt of
        // its full length. The pauses also count against the budget: with unanswered attempts of
        // that length the third ends at 43750, the pause after it at 48750, and the fourth is not
        // made.
        if (m_dwTimeoutValue >= kLongBudget) {
            times = m_dwTimeoutValue / kAttemptSlice;
            single = m_dwTimeoutValue / times;
        }
        m_dwSingleTimetout = single;
        for (RV_UINT32 i = 0; i < times; ++i) {
            result = ReconnectServerItem(m_CurrentSrvItem);
            if (result == kReconnected) {
                DropQueuedAnswers();
                return 0;
            }
            // A refusal is final, so neither the pause nor the remaining attempts follow. A
            // missing answer or a request that could not be built is tried again.
            if (result == kRefused) {
                refused = true;
                break;
            }
            if (IsStopRequested()) break;
            // Tested before the pause so that a spent budget is reported without another 5 s of
            // waiting, and again after it so that no attempt starts beyond the budget.
            if (spent()) break;
            if (WaitForThreadExit(kPauseMs) == WBASELIB::WAIT_THREAD_EXIT || IsStopRequested()) {
                // Stopped during the pause: no report.
                DropQueuedAnswers();
                return 0;
            }
            if (spent()) break;
        }
        if (spent()) break;
    }
    if (IsStopRequested() && !refused) {
        DropQueuedAnswers();
        return 0;
    }
    TamblinLog("Reconnect server failed,sessionid = %d,dst sessionid = %d,result = %d.\n", m_nSessionID,
               m_nDstSessionID, result);
    // Runs on this thread and takes the session's state lock, so the session must not join this
    // thread while it holds that lock.
    if (m_pNotify) m_pNotify->OnSessionReconnectFailed();
    // After the report the session hands over no more answers.
    DropQueuedAnswers();
    return 0;
}

int CSessionReconnector::ReconnectServerItem(ServerAddrItem& item) {
    TamblinLog("Start to reconnect server item,sessionid = %d,peer sessionid = %d,server ip = %s,server port = %d.\n",
               m_nSessionID, m_nDstSessionID, WBASELIB::WIPText(item.addr.dwIP).text, item.addr.wPort);
    CMsgWriter& writer = *m_pConfig->m_pMsgWriter;
    WBASELIB::ComRef<IWBuffer> request(writer.MakeSessionRereq(m_nDstSessionID, m_bProtocolVersion, m_wDstAppID,
                                                               m_nSessionID, static_cast<RV_UINT8>(m_SessionType),
                                                               m_bSecurityType, m_wRecvLastSeqnum));
    // The request is built before the socket is opened, so a failure here leaves nothing to close.
    if (!request) return kNoRequest;
    const RV_UINT32 sock = OpenSocket(item);
    if (sock == 0) {
        TamblinLog("Create reconnect sock failed,addrtype = %d,server ip = %s,server port = %d.\n", item.addr.wAddrType,
                   WBASELIB::WIPText(item.addr.dwIP).text, item.addr.wPort);
        return kNoAnswer;
    }
    // Short attempts scale the wait down: 3000 ms gives 600, and 4 ms would give 0 and is raised
    // to 1. From 5000 ms on it is a flat second.
    const RV_UINT32 wait = m_dwSingleTimetout < kPauseMs ? std::max<RV_UINT32>(m_dwSingleTimetout / 5, 1) : 1000;
    ReconnectResultInfo info;
    WaitForAnswer(item, sock, request.Get(), wait, m_dwSingleTimetout, info,
                  [&](WNET_EVENT* ev) { ProcessEvent(ev, info); });
    request.Reset();

    // A stop that arrives together with a good answer wins: the session is not told of success,
    // and the new socket and security object are released below.
    if (info.bSucceeded && !IsStopRequested()) {
        TamblinLog(
            "Reconnect succeed,sessionid = %d,last recv seqnum = %d,peer sessionid = %d,last recv seqnum = %d,\t\t\t "
            "sock = %d,addrtype = %d,RemoteIP = %s,RemotePort = %d.\n",
            m_nSessionID, m_wRecvLastSeqnum, m_nDstSessionID, info.wPeerRecvLastSeqnum, static_cast<int>(sock),
            item.addr.wAddrType, WBASELIB::WIPText(item.addr.dwIP).text, item.addr.wPort);
        if (m_pNotify) {
            // The session takes over the socket and the security object here, so this path closes
            // and frees neither. m_bSecurityType already holds the value from the peer's answer.
            m_pNotify->OnSessionReconnectSucceed(item, info.pSecurity, m_bSecurityType, info.wPeerRecvLastSeqnum, sock,
                                                 info.dwLocalIP, info.wLocalPort);
        }
        return kReconnected;
    }
    TamblinLog("Failed to reconnect server item,sessionid = %d,peer sessionid = %d,server ip = %s,server port = %d.\n",
               m_nSessionID, m_nDstSessionID, WBASELIB::WIPText(item.addr.dwIP).text, item.addr.wPort);
    CloseSocket(item, sock);
    const bool hadSecurity = info.pSecurity != nullptr;
    if (info.pSecurity) CSessionSecurityFacroty::FreeSecurity(info.pSecurity);
    // A security object exists only after an answer with matching session ids, so holding one
    // without success means that the peer did reply. That ends the attempts just as an explicit
    // reject does.
    return (hadSecurity || info.bReject) ? kRefused : kNoAnswer;
}

void CSessionReconnector::ProcessEvent(WNET_EVENT* pEvent, ReconnectResultInfo& info) {
    switch (pEvent->nEventType) {
        case WNET_TCP_DATA:
            if (!pEvent->pData || pEvent->nDataLen <= 0) return;
            // A stream may cut the answer anywhere; collect until it is whole.
            info.received.insert(info.received.end(), pEvent->pData, pEvent->pData + pEvent->nDataLen);
            if (info.received.size() >= tamblin::kAckSize) {
                ProcessAnswer(info.received.data(), tamblin::kAckSize, pEvent, info);
                info.received.erase(info.received.begin(), info.received.begin() + tamblin::kAckSize);
            }
            return;
        case WNET_UDP_DATA:
            // A datagram carries one whole answer, so nothing is collected here and a different
            // length is ignored.
            if (pEvent->pData && pEvent->nDataLen == static_cast<RV_INT32>(tamblin::kAckSize))
                ProcessAnswer(pEvent->pData, tamblin::kAckSize, pEvent, info);
            return;
        default: return;
    }
}

void CSessionReconnector::ProcessAnswer(const BYTE* p, RV_UINT32 len, const WNET_EVENT* pEvent,
                                        ReconnectResultInfo& info) {
    if (len != tamblin::kAckSize) return;
    info.bAbleConnected = TRUE;
    const RV_UINT8 type = tamblin::PacketType(p);
    const RV_UINT16 dst = tamblin::ReadU16(p + tamblin::kOffDstSession);
    const RV_UINT16 src = tamblin::ReadU16(p + tamblin::kOffAckSrcSession);
    // An answer from another peer session is not ours: keep waiting.
    if (type != tamblin::SESSION_PACKET_ACK || dst != m_nSessionID || src != m_nDstSessionID) return;
    const RV_UINT8 flags = p[tamblin::kOffAckFlags];
    const RV_UINT8 ack = tamblin::LowNibble(flags);
    // One byte carries two values: 0x21 gives 1 as the result and 2 as the security type.
    const RV_UINT8 security = tamblin::HighNibble(flags);
    ISessionSecurity* object = CSessionSecurityFacroty::CreateSecurity(security);
    // Without an object for this security type the answer is passed over and the result stays as
    // it was.
    if (!object) return;
    // A repeated answer brings a second object; the earlier one is freed so that info owns just
    // one.
    if (info.pSecurity) CSessionSecurityFacroty::FreeSecurity(info.pSecurity);
    info.pSecurity = object;
    if (ack != tamblin::kAckAccepted) {
        info.bReject = TRUE;
        info.bSockClosed = TRUE;
        return;
    }
    info.bSucceeded = TRUE;
    m_bSecurityType = security;
    // The last number the peer received; the session uses it to drop what arrived and to resend
    // the rest.
    info.wPeerRecvLastSeqnum = tamblin::ReadU16(p + tamblin::kOffAckSeqnum);
    info.dwLocalIP = pEvent->dwLocalIP;
    info.wLocalPort = pEvent->wLocalPort;
}
