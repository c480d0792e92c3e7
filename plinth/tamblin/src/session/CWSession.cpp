/*
 * Keeps one session alive across connections, for the side that opened it (Create) and the side
 * that took it in (Accept). SetStatus moves it between its states and ties the heartbeat and check
 * timers to them. A loss goes to OnDisconnect: the opening side starts a CSessionReconnector, the
 * accepting side waits for OnReconnnectReq and then OnPeerReconnected, and both meet in
 * OnSessionReconnected. Connector threads, timers and network events meet under m_StateLock, with
 * m_BufferLock taken inside it. Init comes before Create or Accept, and again after Close, which
 * clears the configuration.
 */
#include "session/CWSession.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "log/TamblinLog.h"
#include "protocol/SessionProtocol.h"
#include "security/CSessionSecurityFacroty.h"
#include "session/CSessionConnector.h"
#include "session/CSessionReconnector.h"
#include "session/SessionServices.h"
#include "session/SessionTimings.h"
#include "timer/TimerManager.h"
#include "wbaselib/WNetUtil.h"
#include "wbaselib/WTime.h"

using tamblin::TamblinLog;
using WBASELIB::WAutoLock;

namespace {

RV_UINT32 Now() { return WBASELIB::GetTickCount(); }

constexpr RV_UINT32 kNoTimer = 0xFFFFFFFF;

// CheckSessionTimeout, all in milliseconds of the tick count:
// a closed application's session waits for its last acknowledgement at most
// this fraction (1 / n) of its receive timeout,
constexpr RV_UINT32 kLingerTimeoutDivisor = 2;
// the traffic counters restart (and a UDP receive buffer is reconsidered) this often,
constexpr RV_UINT32 kStatsIntervalMs = 5000;
// a send blocked on unacknowledged data waits this much longer than the receive timeout,
constexpr RV_UINT32 kBlockedSendGraceMs = 30000;
// and a last receive time this far or further "behind" now was written after
// now was read (the difference wrapped), so it is not a silence.
constexpr RV_UINT32 kTickWrapHalf = 0x80000000u;

}  // namespace

CWSession::CWSession() {
    m_dwLastAckTime = Now();
    m_dwLastStateTime = Now();
    const tamblin::SessionTimings t = tamblin::GetSessionTimings();
    m_dwHeartbeatTimeoutFailedValue = t.dwHeartbeatFailed;
    SetSessionTimeout(t.dwDefaultTimeout);
    TimerManager* timers = TimerManager::GetInstance();
    // The three timer ids belong to the object, not to one connection: they are taken once here,
    // started and stopped as the state changes, and given back in the destructor.
    m_dwTimeoutTimer = timers->MallocTimer();
    m_dwHeartbeatSendTimer = timers->MallocTimer();
    m_dwHeartbeatAckTimer = timers->MallocTimer();
}

CWSession::~CWSession() {
    // Close comes first because it joins the connector threads and leaves the state closed, which
    // stops the timers; their ids may be given back only after that.
    Close();
    TimerManager* timers = TimerManager::GetInstance();
    for (RV_UINT32 id : {m_dwTimeoutTimer, m_dwHeartbeatSendTimer, m_dwHeartbeatAckTimer}) {
        // An id at or above kRosTimerMaxNode counts as no timer, the same test that StartTimer and
        // StopTimer make.
        if (id < kRosTimerMaxNode) timers->FreeTimer(id);
    }
}

// Null before Init and after Close, since ResetFields clears m_pConfig; that is why callers test
// the result.
IWNetwork* CWSession::Net() const { return m_pConfig ? m_pConfig->m_pNetwork : nullptr; }
CMsgWriter* CWSession::Writer() const { return m_pConfig ? m_pConfig->m_pMsgWriter : nullptr; }

BOOL CWSession::Init(SessionServices* pConfig, tamblin::SessionEventQueue* pEventQueue, const WBASE_NOTIFY& udpNotify,
                     const WBASE_NOTIFY& tcpNotify, const WBASE_NOTIFY& timerNotify) {
    if (!pConfig || !pEventQueue) return FALSE;
    WAutoLock guard(&m_StateLock);
    m_pConfig = pConfig;
    m_pEventQueue = pEventQueue;
    m_udpNotify = udpNotify;
    m_tcpNotify = tcpNotify;
    // The cast assigns just the WBASE_NOTIFY part and leaves timer_user_data alone. The next line
    // puts the session id there, so a timer event can be traced back to its session.
    static_cast<WBASE_NOTIFY&>(m_timerNotify) = timerNotify;
    m_timerNotify.timer_user_data = m_uSessionID;
    const tamblin::SessionTimings t = tamblin::GetSessionTimings();
    m_dwHeartbeatTimeoutFailedValue = t.dwHeartbeatFailed;
    SetSessionTimeout(t.dwDefaultTimeout);
    return m_TcpPacketReader.Init(pConfig->m_pMemoryAllocator, this);
}

// --- opening and accepting ------------------------------------------------------

BOOL CWSession::Create(const char* szSrvAddr, SESSIONTYPE Type, RV_UINT16 wDstApplicationID,
                       const WBASE_NOTIFY* pNotify, RV_UINT32 udpSock, BOOL bShareTCPCon) {
    if (!szSrvAddr || !pNotify || !m_pConfig) return FALSE;
    WAutoLock guard(&m_StateLock);
    // Only a closed session can be opened. The lock is held until the return, so a fast report
    // from the connector's thread waits until the fields below are complete.
    if (m_state != SESSION_CLOSED) return FALSE;
    m_bProtocolVersion = tamblin::kProtocolVersion;
    m_wApplicationID = wDstApplicationID;
    m_bSessionType = static_cast<RV_UINT8>(Type);
    m_SessionNotify = *pNotify;
    m_exUdpSock = udpSock;
    m_bShareTCPCon = bShareTCPCon;
    m_bAccept = FALSE;
    m_pSessionConnector = std::make_unique<CSessionConnector>();
    // The state must leave SESSION_CLOSED before the connector can report, because
    // OnSessionConnectSucceed throws the new connection away on a closed session. It also starts
    // the check timer.
    SetStatus(SESSION_CREATING);
    m_pSessionConnector->Init(m_pConfig, this);
    m_pSessionConnector->Start(szSrvAddr, &m_lsServerAddr, Type, m_wApplicationID, m_uSessionID, m_exUdpSock,
                               m_bShareTCPCon);
    // TRUE does not mean connected: the outcome is reported later through OnSessionConnectSucceed
    // or OnSessionConnectFailed.
    return TRUE;
}

// Called by the connector with a finished connection. The session owns sock and pSecurity from
// here on, also when it was closed in the meantime and has to release both at once.
void CWSession::OnSessionConnectSucceed(const ServerAddrItem& SrvItem, ISessionSecurity* pSecurity,
                                        RV_UINT8 bProtocolVersion, RV_UINT8 bSecurityType, RV_UINT16 nDstSessionID,
                                        RV_UINT32 sock, RV_UINT32 dwLocalIP, RV_UINT16 wLocalPort, const BYTE* pSurplus,
                                        RV_UINT32 dwSurplus) {
    WAutoLock guard(&m_StateLock);
    // Socket and transport are stored before the state is tested, because CloseSessionSocket reads
    // them to choose how to close.
    m_sock = sock;
    m_bTcp = SrvItem.addr.wAddrType == SESSION_ADDR_TCP;
    if (m_state == SESSION_CLOSED) {
        CloseSessionSocket();
        CSessionSecurityFacroty::FreeSecurity(pSecurity);
        return;
    }
    m_pSecurity = pSecurity;
    m_bSecurityType = bSecurityType;
    m_uDstSessionID = nDstSessionID;
    // Both sides speak the lower version. A peer at 2 brings the session down to 2 at most, and
    // then heartbeats are sent without waiting for acknowledgements.
    m_bProtocolVersion = std::min<RV_UINT8>(bProtocolVersion, tamblin::kProtocolVersion);
    m_dwRemoteIP = SrvItem.addr.dwIP;
    m_wRemotePort = SrvItem.addr.wPort;
    m_dwLocalIP = dwLocalIP;
    m_wLocalPort = wLocalPort;
    m_CurrentServerAddr = SrvItem;

    // Established before the socket delivers anything to the working thread:
    // the first packets of the server must find the session created.
    OnSessionCreated();
    TamblinLog(
        "Session Created,local sessionid = %d,peer sessionid = %d,sessiontype = %d,tcp = %d,bkcp = %d,\t\t sock = "
        "%d,LocalIP = %s,LocalPort = %d,RemoteIP = %s,RemotePort = %d.\n",
        m_uSessionID, m_uDstSessionID, m_bSessionType, static_cast<int>(m_bTcp.load()), HasKcp(),
        static_cast<int>(sock), WBASELIB::WIPText(m_dwLocalIP).text, m_wLocalPort, WBASELIB::WIPText(m_dwRemoteIP).text,
        m_wRemotePort);
    if (!m_bAppLayerClosed) Notify(SESSION_EVENT_CREATED);

    if (m_bTcp) {
        // Bytes the server sent right behind its answer, in the same read.
        if (dwSurplus > 0) ProcessSurplus(sock, pSurplus, dwSurplus, dwLocalIP, wLocalPort);
        // Notification is switched on after the surplus so that those bytes are handled before
        // later ones of the same stream. Handling them may already have ended the connection, so
        // m_sock is tested again.
        if (m_sock != 0 && Net()) Net()->TcpSetNotify(m_sock, &m_tcpNotify);
    } else if (Net()) {
        Net()->UdpSetNotify(sock, &m_udpNotify);
    }
}

void CWSession::OnSessionConnectFailed() {
    WAutoLock guard(&m_StateLock);
    // A session closed while it was connecting has nothing left to fail, so the user gets no
    // event.
    if (m_state == SESSION_CLOSED) return;
    SetStatus(SESSION_CLOSED);
    if (!m_bAppLayerClosed) Notify(SESSION_EVENT_CREATE_FAIL);
}

// Takes over a connection that a peer opened. No SESSION_EVENT_CREATED is sent on this path; the
// caller learns of success from the return value.
BOOL CWSession::Accept(RV_UINT16 wDstSessionID, RV_UINT8 bProtocolVersion, RV_UINT8 bSessionType, RV_UINT8 bSecurity,
                       const WBASE_NOTIFY* pNotify, BOOL bTcp, RV_UINT32 sock, RV_UINT32 dwLocalIP,
                       RV_UINT16 wLocalPort, RV_UINT32 dwRemoteIP, RV_UINT16 wRemotePort, RV_UINT16 wAppID) {
    if (!pNotify || !m_pConfig) return FALSE;
    WAutoLock guard(&m_StateLock);
    if (m_state != SESSION_CLOSED) return FALSE;
    ISessionSecurity* security = CSessionSecurityFacroty::CreateSecurity(bSecurity);
    // The security object is made before a field is changed, so a type that cannot be created
    // leaves the session closed and as it was.
    if (!security) return FALSE;
    m_pSecurity = security;
    m_uDstSessionID = wDstSessionID;
    m_bSessionType = bSessionType;
    m_bSecurityType = bSecurity;
    m_bProtocolVersion = std::min<RV_UINT8>(bProtocolVersion, tamblin::kProtocolVersion);
    m_SessionNotify = *pNotify;
    m_sock = sock;
    m_bTcp = bTcp;
    m_wApplicationID = wAppID;
    m_dwLocalIP = dwLocalIP;
    m_wLocalPort = wLocalPort;
    m_dwRemoteIP = dwRemoteIP;
    m_wRemotePort = wRemotePort;
    m_bAccept = TRUE;
    // On the accepting side the server is this end, so the current server address is the local
    // one.
    m_CurrentServerAddr.addr.dwIP = dwLocalIP;
    m_CurrentServerAddr.addr.wPort = wLocalPort;
    // Without TCP, an unreliable session is marked as plain UDP and the other types as KCP. With
    // TCP the session type makes no difference.
    if (bSessionType == SESSIONTYPE_UNRELIABLE) {
        m_CurrentServerAddr.addr.wAddrType = bTcp ? SESSION_ADDR_TCP : SESSION_ADDR_UDP;
    } else {
        m_CurrentServerAddr.addr.wAddrType = bTcp ? SESSION_ADDR_TCP : SESSION_ADDR_KCP;
    }
    // State first: once bound, the socket's events carry this session's id.
    OnSessionCreated();
    if (bTcp && Net()) Net()->TcpSetUserData(sock, m_uSessionID);
    TamblinLog(
        "Accept Session,sessiontype = %d,local sessionid = %d,peer sessionid = %d,tcp = %d,\t\t bkcp = %d,sock = "
        "%d,LocalIP = %s,LocalPort = %d,dwRemoteIP = %s,dwRemotePort = %d\t\t ,AppID = %d,Notify ThreadID = "
        "%d,ThreadMsg = %d.\n",
        m_bSessionType, m_uSessionID, m_uDstSessionID, static_cast<int>(bTcp), HasKcp(), static_cast<int>(sock),
        WBASELIB::WIPText(dwLocalIP).text, wLocalPort, WBASELIB::WIPText(dwRemoteIP).text, wRemotePort, wAppID,
        static_cast<int>(m_SessionNotify.nNotifyMode), static_cast<int>(m_SessionNotify.nMsgID));
    return TRUE;
}

// Common last step of Create's success path and Accept. Protocol version and session type must be
// set before it, since the reader, the reconnection budget and the heartbeat depend on them.
void CWSession::OnSessionCreated() {
    m_bNotifyClose = FALSE;
    // Set before the state changes, so that the first check does not measure silence from a time
    // before this connection.
    m_dwLastRecvTime = Now();
    m_dwSessionCreatedTime = Now();
    m_TcpPacketReader.SetProtocolVersion(m_bProtocolVersion);
    CreateKcpIfNeeded();
    // The timeout itself stays, but the reconnection budget is worked out again now that type and
    // version are known.
    SetSessionTimeout(m_dwTimeoutValue);
    SetStatus(SESSION_CREATED);
}

// --- states, timers and heartbeats ---------------------------------------------

void CWSession::StartTimer(RV_UINT32 id, BOOL bLoop, RV_UINT32 ms) {
    if (id >= kRosTimerMaxNode) return;
    TimerManager::GetInstance()->StartTimer(id, bLoop ? ROS_TIMER_EN_TYPE_LOOP : ROS_TIMER_EN_TYPE_ONCE, ms,
                                            m_timerNotify);
}

void CWSession::StopTimer(RV_UINT32 id) {
    if (id >= kRosTimerMaxNode) return;
    TimerManager::GetInstance()->StopTimer(id);
}

// The one place that changes m_state. Callers mostly hold the state lock already, so the lock has
// to allow the same thread in again. Setting the current state again does nothing, which keeps
// running timers from being restarted.
void CWSession::SetStatus(SessionState state) {
    WAutoLock guard(&m_StateLock);
    const SessionState old = m_state;
    if (old == state) return;
    // Heartbeats belong to the created state: leaving it for another state stops them, and coming
    // back after a break starts them afresh.
    if (old == SESSION_CREATED) StopHeartbeat();
    if (state == SESSION_CREATED) StartHeartbeat();
    if (state == SESSION_CLOSED) {
        StopTimer(m_dwTimeoutTimer);
        m_bTimeoutTimerRunning = FALSE;
        m_state = state;
        return;
    }
    // The check timer runs on through creating, created, disconnected and reconnecting. The flag
    // keeps it from being started again at each step between them.
    if (!m_bTimeoutTimerRunning) {
        StartTimer(m_dwTimeoutTimer, TRUE, tamblin::GetSessionTimings().dwCheckInterval);
        m_bTimeoutTimerRunning = TRUE;
    }
    m_state = state;
}

// Sets the receive timeout, raised to the floor if needed, and derives from it how long a broken
// session may take to come back. The session type and protocol version choose the formula, so a
// change of either calls for another pass.
HRESULT CWSession::SetSessionTimeout(RV_UINT32 t) {
    const RV_UINT32 floor = tamblin::GetSessionTimings().dwTimeoutFloor;
    m_dwTimeoutValue = std::max(t, floor);
    if (m_bSessionType != SESSIONTYPE_RELIABLE && m_bProtocolVersion > 2) {
        // Works on t as given, before the floor is applied: 30002 gives 10000, 30003 gives 10001
        // and 45000 gives 15000.
        m_dwReconnectTimeoutValue = t <= 30002 ? 10000 : t / 3;
    } else {
        // Three times the raised timeout, with a lower limit: 15000 gives 45000, and 3000 would
        // give 9000 and becomes 10000.
        m_dwReconnectTimeoutValue = std::max<RV_UINT32>(3 * m_dwTimeoutValue, 10000);
    }
    return S_OK;
}

void CWSession::StartHeartbeat() {
    const tamblin::SessionTimings t = tamblin::GetSessionTimings();
    m_bFastHeartbeat = FALSE;
    StartTimer(m_dwHeartbeatSendTimer, TRUE, t.dwHeartbeatInterval);
    // Counts the silence from now. With the time of an earlier connection, the first missing
    // acknowledgement could already look like a failed session.
    if (m_bProtocolVersion > 2) m_dwLastRecvHeartbeatAckTime = Now();
}

void CWSession::StopHeartbeat() {
    m_bFastHeartbeat = FALSE;
    StopTimer(m_dwHeartbeatSendTimer);
    StopTimer(m_dwHeartbeatAckTimer);
    m_bHeartbeatAckTimerRunning = FALSE;
}

void CWSession::SendHeartbeat() {
    CMsgWriter* writer = Writer();
    if (!writer) return;
    const HRESULT hr =
        writer->WriteSessionHeartbeat(m_uDstSessionID, m_bProtocolVersion, m_sock, m_bTcp, m_dwRemoteIP, m_wRemotePort);
    // A failed write is only logged. Whether the connection is lost is decided by the
    // acknowledgement timer and by CheckSessionTimeout.
    if (FAILED(hr)) {
        TamblinLog("WriteSessionHeartbeat failed,sessionid = %d,sock = %d,hr = %08x.\n", m_uSessionID,
                   static_cast<int>(m_sock.load()), static_cast<unsigned>(hr));
    }
    // The wait for an acknowledgement starts once and is not restarted by further heartbeats;
    // otherwise fast heartbeats could keep pushing it back. Up to version 2 heartbeats are not
    // acknowledged, so no wait is started.
    if (m_bProtocolVersion > 2 && !m_bHeartbeatAckTimerRunning) {
        StartTimer(m_dwHeartbeatAckTimer, FALSE, tamblin::GetSessionTimings().dwHeartbeatAckWait);
        m_bHeartbeatAckTimerRunning = TRUE;
    }
}

// Runs when a heartbeat stayed unanswered for the wait time. One miss is not a loss: the session
// first switches to the fast interval. The next SendHeartbeat starts a new wait, and this repeats
// until an acknowledgement comes or the last one is older than m_dwHeartbeatTimeoutFailedValue.
void CWSession::OnHeartbeatAckTimer() {
    // The timer fires once per start, so the flag is cleared here; otherwise SendHeartbeat would
    // not start it again.
    m_bHeartbeatAckTimerRunning = FALSE;
    if (Now() - m_dwLastRecvHeartbeatAckTime > m_dwHeartbeatTimeoutFailedValue) {
        OnDisconnect();
        return;
    }
    if (!m_bFastHeartbeat) {
        StartTimer(m_dwHeartbeatSendTimer, TRUE, tamblin::GetSessionTimings().dwFastHeartbeatInterval);
        m_bFastHeartbeat = TRUE;
    }
}

// Answers the peer's heartbeat. Versions up to 2 get no answer, which matches SendHeartbeat, where
// such sessions do not wait for one.
void CWSession::OnSessionHeartbeat() {
    if (m_state != SESSION_CREATED || m_bProtocolVersion <= 2) return;
    CMsgWriter* writer = Writer();
    if (!writer) return;
    const HRESULT hr = writer->WriteSessionHeartbeatAck(m_uDstSessionID, m_bProtocolVersion, m_sock, m_bTcp,
                                                        m_dwRemoteIP, m_wRemotePort);
    if (FAILED(hr)) {
        TamblinLog("WriteSessionHeartbeatAck failed,sessionid = %d,sock = %d,hr = %08x.\n", m_uSessionID,
                   static_cast<int>(m_sock.load()), static_cast<unsigned>(hr));
    }
}

void CWSession::OnSessionHeartbeatAck() {
    WAutoLock guard(&m_StateLock);
    if (m_state != SESSION_CREATED || m_bProtocolVersion <= 2) return;
    // The stored time, not the timer, is what OnHeartbeatAckTimer judges by, so one
    // acknowledgement clears the earlier misses.
    m_dwLastRecvHeartbeatAckTime = Now();
    StopTimer(m_dwHeartbeatAckTimer);
    m_bHeartbeatAckTimerRunning = FALSE;
    // The peer is heard again, so the send timer goes back from the fast to the normal interval.
    if (m_bFastHeartbeat) {
        StartTimer(m_dwHeartbeatSendTimer, TRUE, tamblin::GetSessionTimings().dwHeartbeatInterval);
        m_bFastHeartbeat = FALSE;
    }
}

BOOL CWSession::OnTimer(RV_UINT32 dwTimerID) {
    // Called without the state lock, because CheckSessionTimeout has to join connector threads
    // that may themselves be waiting for it. Its FALSE means that the session was closed.
    if (dwTimerID == m_dwTimeoutTimer) return CheckSessionTimeout();
    WAutoLock guard(&m_StateLock);
    // A heartbeat event may still arrive after its timer was stopped; outside the created state it
    // has no effect.
    if (m_state != SESSION_CREATED) return TRUE;
    if (dwTimerID == m_dwHeartbeatSendTimer) {
        SendHeartbeat();
    } else if (dwTimerID == m_dwHeartbeatAckTimer) {
        OnHeartbeatAckTimer();
    }
    return TRUE;
}

// The periodic check. It looks at the conditions in a fixed order, the end of a lingering close
// first, and acts on the first that holds. FALSE tells the caller that the session was closed
// here.
BOOL CWSession::CheckSessionTimeout() {
    CheckUnAckPacket();
    const BOOL kcpBroken = IsKcpBroken();
    std::unique_ptr<CSessionConnector> connector;
    std::unique_ptr<CSessionReconnector> reconnector;
    BOOL result = TRUE;
    {
        WAutoLock guard(&m_StateLock);
        const RV_UINT32 now = Now();
        const SessionState state = m_state;
        // A session given up by the user ends when it is already closed, when nothing is left to
        // acknowledge, or when half the receive timeout has passed: 15 s for a timeout of 30000.
        if (m_bAppLayerClosed && (state == SESSION_CLOSED || GetAckBufferSize() == 0 ||
                                  now - m_dwAppLayerCloseTime >= m_dwTimeoutValue / kLingerTimeoutDivisor)) {
            ForceClose();
            TamblinLog(
                "CheckSessionTimeout, close applayerclosed session, sessionid = %d, session state = %d ackbuffer size "
                "= %d.\n",
                m_uSessionID, static_cast<int>(state), GetAckBufferSize());
            return FALSE;
        }
        if (state == SESSION_DISCONNECT) {
            // Only accepted sessions wait in this state, and nobody else limits their wait. On the
            // opening side the reconnector watches the same budget itself.
            if (now - m_dwDisconnectStartTime >= m_dwReconnectTimeoutValue) {
                TamblinLog("Session disconnect timeout,so close session,sessionid = %d.\n", m_uSessionID);
                OnSessionClosed();
                return FALSE;
            }
            return TRUE;
        }
        // The close event did not get through earlier, so it is tried again.
        if (state == SESSION_CLOSED && !m_bNotifyClose) {
            OnSessionClosed();
            return FALSE;
        }
        if (state != SESSION_CREATED) return TRUE;

        // The connector has reported; it is joined below, outside the lock.
        connector = std::move(m_pSessionConnector);
        reconnector = std::move(m_pSessionReconnector);

        if (now - m_dwLastStateTime >= kStatsIntervalMs) {
            // The buffer adjustment comes before the counters are cleared, and it gets the real
            // length of the interval, which may be longer than 5 s.
            if (!m_bTcp) AdjustUdpReceiveBuffer(now - m_dwLastStateTime);
            m_dwRecvTotalBytes = 0;
            m_dwRecvPacketCount = 0;
            m_dwSendTotalBytes = 0;
            m_dwSendPacketCount = 0;
            m_dwLastStateTime = now;
        }

        // Read once, so that the three comparisons see the same value even if a packet arrives
        // meanwhile. With now at 1000 and a last receive at 1003 the difference is 0xFFFFFFFD,
        // which is past the half and not taken for silence.
        const RV_UINT32 lastRecv = m_dwLastRecvTime;
        if (now != lastRecv && now - lastRecv < kTickWrapHalf && now - lastRecv >= m_dwTimeoutValue) {
            TamblinLog("RecvTimeout,so session disconnect,sessionid = %d,sock = %d.\n", m_uSessionID,
                       static_cast<int>(m_sock.load()));
            OnDisconnect();
        } else if (m_bSessionType == SESSIONTYPE_RELIABLE && IsSendBlocked() &&
                   now - m_dwLastSendTime >= m_dwTimeoutValue + kBlockedSendGraceMs) {
            TamblinLog("ERROR:Session last recv ack timeout,so clear ack buffer,ack count = %d.\n",
                       GetAckBufferCount());
            OnDisconnect();
        } else if (kcpBroken) {
            TamblinLog("Kcp lost data its peer waits for,so close session,sessionid = %d.\n", m_uSessionID);
            OnSessionClosed();
            result = FALSE;
        } else if (m_bAccept && !m_bRecvedFirstDataPacket && now - m_dwSessionCreatedTime >= m_dwTimeoutValue) {
            TamblinLog("Session first recv timeout,so close session,sessionid = %d.\n", m_uSessionID);
            OnSessionClosed();
            result = FALSE;
        }
    }
    // Joined without the lock, since a connector thread takes it to report.
    if (reconnector) reconnector->Stop();
    if (connector) connector->Stop();
    return result;
}

// --- loss of connection and closing -------------------------------------------------

void CWSession::OnDisconnect() {
    // Holds the old connectors beyond the locked block, so that they are joined after it.
    std::unique_ptr<CSessionConnector> connector;
    std::unique_ptr<CSessionReconnector> reconnector;
    {
        WAutoLock guard(&m_StateLock);
        const SessionState state = m_state;
        // One break can be noticed several times, by the socket, a timer or a reconnect request.
        // Only the first counts; a further one would start another reconnector and restart the
        // budget.
        if (state == SESSION_DISCONNECT || state == SESSION_RECONNECTING) return;
        // Done before the test for a closed session, so that a socket left on one is released as
        // well.
        CloseSessionSocket();
        if (m_state == SESSION_CLOSED) return;
        TamblinLog("Session Disconnect,so reconnect session,sessionid = %d.\n", m_uSessionID);
        // The rest of a half-read packet must go, because the next connection starts with a new
        // packet and its bytes would be joined to the old ones.
        m_TcpPacketReader.Clear();
        // The accepting side cannot call the peer back. It keeps the session and waits for a
        // reconnect request until CheckSessionTimeout ends the wait.
        if (m_bAccept) {
            SetStatus(SESSION_DISCONNECT);
        } else {
            // Old threads are joined after the lock is released; the new one
            // reports on its own thread and may wait for this lock.
            connector = std::move(m_pSessionConnector);
            reconnector = std::move(m_pSessionReconnector);
            SetStatus(SESSION_RECONNECTING);
            StartReconnector();
        }
        // Start of the wait that CheckSessionTimeout measures against m_dwReconnectTimeoutValue.
        m_dwDisconnectStartTime = Now();
        if (!m_bAppLayerClosed) Notify(SESSION_EVENT_DISCONNECTED);
    }
    if (reconnector) reconnector->Stop();
    if (connector) connector->Stop();
}

// Called with the state lock held. Init has to come before Start, which refuses to run without a
// configuration. m_wLastRecvSeqnum tells the peer what already arrived here, so that it can resend
// from there.
void CWSession::StartReconnector() {
    m_pSessionReconnector = std::make_unique<CSessionReconnector>();
    m_pSessionReconnector->Init(m_pConfig, this);
    m_pSessionReconnector->Start(&m_lsServerAddr, m_CurrentServerAddr, static_cast<SESSIONTYPE>(m_bSessionType),
                                 m_wApplicationID, m_uSessionID, m_uDstSessionID, m_bProtocolVersion, m_bSecurityType,
                                 m_wLastRecvSeqnum, m_dwReconnectTimeoutValue, m_exUdpSock, m_bShareTCPCon);
}

void CWSession::OnSessionReconnectSucceed(const ServerAddrItem& SrvItem, ISessionSecurity* pSecurity,
                                          RV_UINT8 bSecurityType, RV_UINT16 wPeerLastRecvSeqnum, RV_UINT32 sock,
                                          RV_UINT32 dwLocalIP, RV_UINT16 wLocalPort) {
    WAutoLock guard(&m_StateLock);
    // Stored before the state test for the same reason as after the first connection: a closed
    // session needs both to close the new socket properly.
    m_sock = sock;
    m_bTcp = SrvItem.addr.wAddrType == SESSION_ADDR_TCP;
    if (m_state == SESSION_CLOSED) {
        CloseSessionSocket();
        CSessionSecurityFacroty::FreeSecurity(pSecurity);
        return;
    }
    // The user's sends read the security object and the peer's address
    // without this lock: a reconnection to the same server with the same
    // security (the only kind a peer accepts) leaves them untouched.
    if (pSecurity != m_pSecurity) {
        CSessionSecurityFacroty::FreeSecurity(m_pSecurity);
        m_pSecurity = pSecurity;
        m_bSecurityType = bSecurityType;
    }
    // Must be in place before OnSessionReconnected, which uses it to settle what still has to be
    // sent.
    m_wPeerLastRecvSeqnum = wPeerLastRecvSeqnum;
    if (m_dwRemoteIP != SrvItem.addr.dwIP) m_dwRemoteIP = SrvItem.addr.dwIP;
    if (m_wRemotePort != SrvItem.addr.wPort) m_wRemotePort = SrvItem.addr.wPort;
    m_dwLocalIP = dwLocalIP;
    m_wLocalPort = wLocalPort;
    m_CurrentServerAddr = SrvItem;
    // State and resend first, then the socket may deliver.
    OnSessionReconnected();
    if (Net()) {
        if (m_bTcp) {
            Net()->TcpSetNotify(sock, &m_tcpNotify);
        } else {
            Net()->UdpSetNotify(sock, &m_udpNotify);
        }
    }
    // The accepting side takes the new connection on the first data or
    // heartbeat it reads there: a side with nothing to send would leave
    // everything the peer sends waiting a whole heartbeat interval.
    if (m_state == SESSION_CREATED) SendHeartbeat();
}

// Runs on the reconnector's own thread. OnSessionClosed does not join that thread; the object
// stays until a later check, disconnection or Close.
void CWSession::OnSessionReconnectFailed() { OnSessionClosed(); }

// Shared end of a reconnection for both sides. Outside the two broken states it does nothing, so a
// late or repeated call cannot resend data on a working session.
void CWSession::OnSessionReconnected() {
    WAutoLock guard(&m_StateLock);
    if (m_state != SESSION_DISCONNECT && m_state != SESSION_RECONNECTING) return;
    RV_INT32 failed = 0;
    const bool resend = m_bSessionType == SESSIONTYPE_RELIABLE && m_bTcp;
    if (resend) {
        WAutoLock buffer(&m_BufferLock);
        // The peer's last received number acts as an acknowledgement first. If packets 5, 6 and 7
        // were kept and this leaves 6 and 7, m_lSendFailed becomes 2 and those two are sent again.
        OnDataAck(m_wPeerLastRecvSeqnum);
        m_lSendFailed = static_cast<RV_INT32>(m_lsAckBuffer.size());
        failed = m_lSendFailed;
    }
    // The resend writes only on an established session: the state comes
    // first, or every packet kept through the break would wait for a
    // send-complete event that never comes. Sends that arrive in between
    // queue behind the unsent ones, so the order holds.
    SetStatus(SESSION_CREATED);
    if (resend) ResendFailedPacket();
    // The break itself must not count as silence, or the next check could disconnect the session
    // again.
    m_dwLastRecvTime = Now();
    if (!m_bAppLayerClosed) Notify(SESSION_EVENT_RECONNECTED);
    TamblinLog(
        "Session reconnected,sessionid= %d,send failed = %d,LocalIP = %s,LocalPort = %d,RemoteIP = %s,RemotePort = "
        "%d,\t\t sock = %d.\n",
        m_uSessionID, failed, WBASELIB::WIPText(m_dwLocalIP).text, m_wLocalPort, WBASELIB::WIPText(m_dwRemoteIP).text,
        m_wRemotePort, static_cast<int>(m_sock.load()));
}

// Accepting side, first half of a reconnection: checks that the request fits this session, answers
// on the connection it came from and remembers that source. The session itself moves over later,
// in OnPeerReconnected.
void CWSession::OnReconnnectReq(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL bTcp) {
    // The length is tested before the fields at fixed offsets are read.
    if (!pEvent || !pEvent->pData || pEvent->nDataLen < static_cast<RV_INT32>(tamblin::kRereqSize)) {
        TamblinLog("Reconnect request too small,sessionid = %d,sock = %d,datalen = %d.\n", m_uSessionID,
                   static_cast<int>(sock), pEvent ? pEvent->nDataLen : 0);
        return;
    }
    const BYTE* p = pEvent->pData;
    const RV_UINT16 dst = tamblin::ReadU16(p + tamblin::kOffDstSession);
    const RV_UINT8 flags = p[tamblin::kOffRereqFlags];
    const RV_UINT8 type = tamblin::LowNibble(flags);
    const RV_UINT8 security = tamblin::HighNibble(flags);
    const RV_UINT16 src = tamblin::ReadU16(p + tamblin::kOffRereqSrcSession);
    const RV_UINT16 ackSeq = tamblin::ReadU16(p + tamblin::kOffRereqSeqnum);
    CMsgWriter* writer = Writer();
    if (!writer) return;
    WAutoLock guard(&m_StateLock);
    RV_UINT16 sendSeq = 0;
    {
        // The sending thread numbers packets under the buffer lock.
        WAutoLock buffer(&m_BufferLock);
        sendSeq = m_wSendSeqnum;
    }
    TamblinLog(
        "On Reconnect Request,sessionid = %d,src sessionid = %d,ack seqnum = %d,local send seqnum = %d,\t\t recv last "
        "seqnum = %d,ack buffer size = %d.\n",
        m_uSessionID, src, ackSeq, sendSeq, m_wLastRecvSeqnum.load(), GetAckBufferSize());
    // The first mismatch decides. The text serves only as a mark that the request is refused; the
    // details are in the log line of each branch.
    const char* refusal = nullptr;
    if (!m_bAccept) {
        refusal = "not accepted";
        TamblinLog("Session is not accepted,so reject reconnect request,sessionid = %d,dst sessionid = %d.\n",
                   m_uSessionID, m_uDstSessionID);
    } else if (type != m_bSessionType) {
        refusal = "type";
        TamblinLog(
            "Session reject reconnect request,invalid session type sessionid = %d,dst sessionid = %d,\t\t\t\t "
            "sessiontype = %d,request sessiontype = %d.\n",
            m_uSessionID, m_uDstSessionID, m_bSessionType, type);
    } else if (security != m_bSecurityType) {
        refusal = "security";
        TamblinLog(
            "Session reject reconnect request,invalid security type sessionid = %d,dst sessionid = %d,\t\t\t\t "
            "securitytype = %d,request securitytype = %d.\n",
            m_uSessionID, m_uDstSessionID, m_bSecurityType, security);
    } else if (dst != m_uSessionID) {
        refusal = "dst";
        TamblinLog(
            "Session reject reconnect request,invalid sessionid,sessionid = %d,dst sessionid = %d,\t\t\t\t request "
            "sessionid = %d.\n",
            m_uSessionID, m_uDstSessionID, dst);
    } else if (src != m_uDstSessionID) {
        refusal = "src";
        TamblinLog(
            "Session reject reconnect request,invalid src sessionid,sessionid = %d,dst sessionid = %d,\t\t\t\t "
            "request src sessionid = %d.\n",
            m_uSessionID, m_uDstSessionID, src);
    }
    if (refusal) {
        // The answer goes to the address the request came from, since dwDestIP and wDestPort hold
        // the remote end of the event. The session's own connection and state stay unchanged.
        writer->WriteSessionAck(m_uDstSessionID, m_uSessionID, tamblin::kAckRejected, m_bSecurityType,
                                m_wLastRecvSeqnum, sock, bTcp, pEvent->dwDestIP, pEvent->wDestPort);
        return;
    }
    m_wPeerLastRecvSeqnum = ackSeq;
    if (bTcp && Net()) Net()->TcpSetUserData(sock, m_uSessionID);
    if (bTcp) m_dwRereqSock = sock;
    if (!bTcp) {
        // Over UDP the peer may come back from another address; this one.
        m_bRereqAccepted = TRUE;
        m_dwRereqIP = pEvent->dwDestIP;
        m_wRereqPort = pEvent->wDestPort;
    }
    // The answer carries the last number received here, so the opening side can drop what arrived
    // and resend the rest.
    writer->WriteSessionAck(m_uDstSessionID, m_uSessionID, tamblin::kAckAccepted, m_bSecurityType, m_wLastRecvSeqnum,
                            sock, bTcp, pEvent->dwDestIP, pEvent->wDestPort);
    // The peer may notice the break before this side does. The session must then leave the created
    // state, because OnPeerReconnected works only from SESSION_DISCONNECT. If it is already there,
    // a repeated request just gets another answer.
    if (m_state == SESSION_CREATED) {
        TamblinLog("Receive peer reconnectreq,so session disconnect,sessionid = %d,sock = %d.\n", m_uSessionID,
                   static_cast<int>(m_sock.load()));
        OnDisconnect();
    }
}

// Second half on the accepting side: traffic on the new connection shows that the peer received
// the answer, so the session takes over that socket and its addresses.
void CWSession::OnPeerReconnected(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL bTcp) {
    WAutoLock guard(&m_StateLock);
    if (!m_bAccept || m_state != SESSION_DISCONNECT) return;
    // A datagram moves the session only from where an accepted reconnect
    // request came: another source cannot take the session over.
    if (!bTcp && !(m_bRereqAccepted && pEvent->dwDestIP == m_dwRereqIP && pEvent->wDestPort == m_wRereqPort)) return;
    // The permission is used up by this move; another change of address over UDP needs a new
    // accepted request.
    m_bRereqAccepted = FALSE;
    m_dwRereqSock = 0;
    m_sock = sock;
    m_dwRemoteIP = pEvent->dwDestIP;
    m_wRemotePort = pEvent->wDestPort;
    m_dwLocalIP = pEvent->dwLocalIP;
    m_wLocalPort = pEvent->wLocalPort;
    m_bTcp = bTcp;
    if (bTcp && Net()) Net()->TcpSetUserData(sock, m_uSessionID);
    OnSessionReconnected();
}

// Ends the session from this side's view and tells the user once. It may be called again as long
// as the event was not delivered.
void CWSession::OnSessionClosed() {
    WAutoLock guard(&m_StateLock);
    if (m_state == SESSION_CLOSED && m_bNotifyClose) return;
    SetStatus(SESSION_CLOSED);
    // Nothing reads this connection any more: the peer must see it end.
    CloseSessionSocket();
    if (m_bAppLayerClosed) {
        m_bNotifyClose = TRUE;
        return;
    }
    // Keeps the result of the delivery: FALSE lets a later CheckSessionTimeout try the event
    // again.
    m_bNotifyClose = Notify(SESSION_EVENT_CLOSED);
}

// The user's close. TRUE means closed at once; FALSE means that the session lives on without its
// user until its data is acknowledged or the linger time is over.
BOOL CWSession::PreClose() {
    {
        WAutoLock guard(&m_StateLock);
        // Connector threads are only asked to stop here. Joining them under this lock could block,
        // so that is left to Close or a later check.
        if (m_pSessionReconnector) m_pSessionReconnector->SetStop();
        if (m_pSessionConnector) m_pSessionConnector->SetStop();
    }
    // From here on no event can reach the user, because NotifyEvent frees records when there is no
    // queue.
    m_pEventQueue = nullptr;
    ClearBacklog();
    WAutoLock guard(&m_StateLock);
    BOOL linger = FALSE;
    if (m_bSessionType == SESSIONTYPE_RELIABLE && m_bTcp && m_state != SESSION_CLOSED) {
        // Written but unacknowledged data lingers too: closing the socket
        // now could reset the connection (acknowledgements still arrive)
        // and the peer would lose what it has not read yet.
        WAutoLock buffer(&m_BufferLock);
        // Unsent packets linger in a broken connection too, as a reconnection may still deliver
        // them. Packets already written count only while the session is created.
        linger = m_lSendFailed > 0 || (m_state == SESSION_CREATED && !m_lsAckBuffer.empty());
    }
    if (!linger) {
        ForceClose();
        return TRUE;
    }
    // A second call must not restart the linger time.
    if (m_bAppLayerClosed) return FALSE;
    m_bAppLayerClosed = TRUE;
    // Counts the close as already reported, since there is nobody left to receive the event.
    m_bNotifyClose = TRUE;
    m_dwAppLayerCloseTime = Now();
    m_SessionNotify = WBASE_NOTIFY{};
    TamblinLog("Pre close reliable session, sessionid = %d, sock = %d, ackbuffer size = %d.\n", m_uSessionID,
               static_cast<int>(m_sock.load()), GetAckBufferSize());
    return FALSE;
}

// Closes at once, without waiting for data and without an event to the user. The goodbye has to go
// out before the socket is closed; on a session that is already closed nothing happens.
void CWSession::ForceClose() {
    WAutoLock guard(&m_StateLock);
    if (m_state == SESSION_CLOSED) return;
    CMsgWriter* writer = Writer();
    if (m_sock != 0 && writer) {
        // A datagram can get lost without notice, so over UDP the goodbye is sent three times; TCP
        // delivers it or fails.
        const int times = m_bTcp ? 1 : 3;
        for (int i = 0; i < times; ++i) {
            writer->WriteSessionBye(m_uDstSessionID, m_bProtocolVersion, m_sock, m_bTcp, m_dwRemoteIP, m_wRemotePort);
        }
        TamblinLog("Send Session Bye,sessionid = %d,dstsessionid = %d.\n", m_uSessionID, m_uDstSessionID);
    }
    // Set before the state changes, so that a later check does not report a close that this side
    // asked for.
    m_bNotifyClose = TRUE;
    SetStatus(SESSION_CLOSED);
    CloseSessionSocket();
}

void CWSession::CloseSessionSocket() {
    WAutoLock guard(&m_StateLock);
    const RV_UINT32 sock = m_sock;
    if (sock == 0) return;
    IWNetwork* net = Net();
    if (net) {
        // Ownership decides. A TCP socket belongs to the session. A UDP socket is closed only on
        // the opening side and only if it was not handed in by the user; on the accepting side it
        // is left open.
        if (m_bTcp) {
            net->TcpClose(sock);
        } else if (!m_bAccept && sock != m_exUdpSock) {
            net->UdpClose(sock);
        }
    }
    TamblinLog("Close Session Socket,sessionid = %d,sock = %d,tcp = %d.\n", m_uSessionID, static_cast<int>(sock),
               static_cast<int>(m_bTcp.load()));
    // Zero stands for no socket, so a second call returns early.
    m_sock = 0;
}

void CWSession::OnTcpClosed(RV_UINT32 sock) {
    WAutoLock guard(&m_StateLock);
    // A late close event for a socket that was already replaced must not break the new connection.
    if (sock == 0 || sock != m_sock || !m_bTcp) return;
    // The socket is already gone; clearing it keeps OnDisconnect from closing the same handle
    // again.
    m_sock = 0;
    TamblinLog("tcp sock closed,so session disconnect,sessionid = %d,sock = %d,\n", m_uSessionID,
               static_cast<int>(sock));
    OnDisconnect();
}

void CWSession::OnUdpSockClosed(RV_UINT32 sock) {
    WAutoLock guard(&m_StateLock);
    // The user's socket is forgotten even when the session is not using it at the moment, so that
    // no later reconnection is given a dead one.
    if (sock != 0 && sock == m_exUdpSock) m_exUdpSock = 0;
    if (sock == 0 || sock != m_sock || m_bTcp) return;
    m_sock = 0;
    TamblinLog("Udp sock closed,so session disconnect,sessionid = %d,sock = %d,\n", m_uSessionID,
               static_cast<int>(sock));
    OnDisconnect();
}

void CWSession::StopConnectors() {
    std::unique_ptr<CSessionConnector> connector;
    std::unique_ptr<CSessionReconnector> reconnector;
    {
        WAutoLock guard(&m_StateLock);
        // Taken out under the lock and joined after it, because their threads may be waiting for
        // the lock to report.
        connector = std::move(m_pSessionConnector);
        reconnector = std::move(m_pSessionReconnector);
    }
    if (reconnector) reconnector->Stop();
    if (connector) connector->Stop();
}

// Full shutdown, after which Init must be called before the object can be used again. It joins the
// connector threads and therefore must not run on one of them.
void CWSession::Close() {
    // First, so that no report can bring a new socket into the session while it is taken apart.
    // ForceClose follows while the configuration is still there, as the goodbye needs its writer.
    StopConnectors();
    ForceClose();
    ClearAckBuffer();
    ClearBacklog();
    WAutoLock guard(&m_StateLock);
    m_lsServerAddr.clear();
    m_TcpPacketReader.Clear();
    CSessionSecurityFacroty::FreeSecurity(m_pSecurity);
    m_pSecurity = nullptr;
    ReleaseKcp();
    ResetFields();
}

void CWSession::ResetFields() {
    m_uDstSessionID = 0;
    {
        // Sending and acknowledging work under their own locks, so their counters are reset under
        // those and not just under the state lock.
        WAutoLock buffer(&m_BufferLock);
        m_lAckBufferSize = 0;
        m_wSendSeqnum = 0;
        m_lSendFailed = 0;
    }
    {
        WAutoLock ack(&m_AckLock);
        m_lUnAckPackets = 0;
        m_dwLastAckTime = Now();
    }
    // In 16 bits 0xFFFF is the number just before 0, and 0 is where m_wSendSeqnum starts, so the
    // first packet of a new session follows on directly.
    m_wLastRecvSeqnum = 0xFFFF;
    m_wPeerLastRecvSeqnum = 0;
    m_bRecvedAnyReliable = FALSE;
    m_bSocketPending = FALSE;
    m_bAckBufferBlocked = FALSE;
    m_dwBlockCount = 0;
    m_bAccept = FALSE;
    m_bSessionType = 0;
    m_bTcp = FALSE;
    m_wApplicationID = 0;
    m_bSecurityType = 0;
    // Only forgets the handle; ForceClose has closed the socket before this point.
    m_sock = 0;
    m_exUdpSock = 0;
    m_dwRemoteIP = 0;
    m_wRemotePort = 0;
    m_dwLocalIP = 0;
    m_wLocalPort = 0;
    m_dwUserData1 = 0;
    m_dwUserData2 = 0;
    m_bRecvedFirstDataPacket = FALSE;
    m_bRereqAccepted = FALSE;
    m_dwRereqSock = 0;
    m_bAppLayerClosed = FALSE;
    m_bLingerEnded = FALSE;
    m_dwAppLayerCloseTime = 0;
    m_SessionNotify = WBASE_NOTIFY{};
    m_udpNotify = WBASE_NOTIFY{};
    m_tcpNotify = WBASE_NOTIFY{};
    // Without it Create and Accept return FALSE and NewEvent returns null until the next Init.
    m_pConfig = nullptr;
    m_pEventQueue = nullptr;
    m_bProtocolVersion = tamblin::kProtocolVersion;
    m_dwTimeoutValue = tamblin::GetSessionTimings().dwDefaultTimeout;
    // 524288, the value used until SESSION_PARAM_ACKBUFFER_MAXSIZE sets another.
    m_lAckBufferMaxSize = 0x80000;
}

// --- events -------------------------------------------------------------------

SESSION_EVENT2* CWSession::NewEvent(RV_INT32 nEvent) {
    if (!m_pConfig) return nullptr;
    SESSION_EVENT2* p = m_pConfig->m_pEventAllocator->Alloc();
    if (!p) return nullptr;
    // Clears the whole record, so that fields an event type does not use read as zero and not as
    // leftovers of an earlier event.
    std::memset(static_cast<void*>(p), 0, sizeof(*p));
    p->nEventType = nEvent;
    p->nSessionID = m_uSessionID;
    p->dwUserData1 = m_dwUserData1;
    p->dwUserData2 = m_dwUserData2;
    return p;
}

void CWSession::FreeEventRecord(SESSION_EVENT2* pEvent) {
    // The same path as the user's FreeEvent: what the record owns goes too.
    if (pEvent && m_pConfig) m_pConfig->FreeEvent(pEvent);
}

// FALSE when no record could be made or it was not delivered; OnSessionClosed relies on this to
// know whether to try again.
BOOL CWSession::Notify(RV_INT32 nEvent) {
    SESSION_EVENT2* p = NewEvent(nEvent);
    if (!p) return FALSE;
    return NotifyEvent(p);
}

BOOL CWSession::NotifyExternal(RV_INT32 nEvent) {
    // After the user's close the event is dropped and counts as handled, so the caller does not
    // treat it as a failure.
    if (m_bAppLayerClosed) return TRUE;
    return Notify(nEvent);
}

// Takes over the record in every case: it ends up in the queue or is freed here. The caller must
// not touch it afterwards.
BOOL CWSession::NotifyEvent(SESSION_EVENT2* pEvent) {
    // Copied once, since PreClose can clear the member from another thread between the test and
    // the use.
    tamblin::SessionEventQueue* queue = m_pEventQueue;
    if (!queue) {
        TamblinLog("Failed to push event to null queue,sessionid = %d,event = %d.\n", m_uSessionID, pEvent->nEventType);
        FreeEventRecord(pEvent);
        return FALSE;
    }
    const tamblin::EventPush r =
        tamblin::PushSessionEvent(*queue, pEvent, m_pConfig->m_bRunServer ? FALSE : TRUE, m_SessionNotify);
    if (r == tamblin::EventPush::kRefused) {
        FreeEventRecord(pEvent);
        return FALSE;
    }
    // With kTellFailed the result is FALSE, yet the record is not freed here, unlike a refused
    // one.
    return r != tamblin::EventPush::kTellFailed;
}

// --- information and parameters ---------------------------------------------------

HRESULT CWSession::GetSessionInfo(SESSIONINFO* pInfo) {
    if (m_bAppLayerClosed) return E_FAIL;
    if (!pInfo) return E_POINTER;
    // The lock keeps the answer consistent: a reconnection running at the same time cannot mix old
    // and new addresses.
    WAutoLock guard(&m_StateLock);
    pInfo->Type = static_cast<SESSIONTYPE>(m_bSessionType);
    pInfo->bTcp = m_bTcp;
    pInfo->dwLocalIP = m_dwLocalIP;
    pInfo->wLocalPort = m_wLocalPort;
    pInfo->dwRemoteIP = m_dwRemoteIP;
    pInfo->wRemotePort = m_wRemotePort;
    pInfo->state = m_state;
    return S_OK;
}

HRESULT CWSession::SetSessionNotify(const WBASE_NOTIFY* pNotify) {
    if (m_bAppLayerClosed) return E_FAIL;
    if (!pNotify) return E_POINTER;
    WAutoLock guard(&m_StateLock);
    m_SessionNotify = *pNotify;
    TamblinLog("Set Session Notify,sessionid = %d,ThreadID = %d,ThreadMsg = %d.\n", m_uSessionID,
               static_cast<int>(pNotify->nNotifyMode), static_cast<int>(pNotify->nMsgID));
    return S_OK;
}

HRESULT CWSession::SetUserData(RV_UINT u1, RV_UINT u2) {
    if (m_bAppLayerClosed) return E_FAIL;
    // The values are copied into event records as they are made, so events already queued keep the
    // earlier ones.
    m_dwUserData1 = u1;
    m_dwUserData2 = u2;
    return S_OK;
}

HRESULT CWSession::GetUserData(RV_UINT* u1, RV_UINT* u2) {
    if (m_bAppLayerClosed) return E_FAIL;
    if (u1) *u1 = m_dwUserData1;
    if (u2) *u2 = m_dwUserData2;
    return S_OK;
}

HRESULT CWSession::SetSessionParam(RV_INT32 type, const char* value, RV_INT32 size) {
    if (m_bAppLayerClosed) return E_FAIL;
    if (!value) return E_INVALIDARG;
    // Zero means that the type is not a socket option. Such types fall through to the session's
    // own parameters below, and a type that fits neither still returns S_OK.
    RV_UINT32 option = 0;
    switch (type) {
        case SESSION_PARAM_SOCKOPT_8199: option = WNET_SOCKOPT_8199; break;
        case SESSION_PARAM_SOCK_SNDBUF: option = WNET_SOCKOPT_SNDBUF; break;
        case SESSION_PARAM_SOCK_RCVBUF: option = WNET_SOCKOPT_RCVBUF; break;
        case SESSION_PARAM_SOCKOPT_8193: option = WNET_SOCKOPT_8193; break;
        default: break;
    }
    // One copy for the test and the call, as the connection may be lost in between.
    const RV_UINT32 sock = m_sock;
    if (option != 0 && sock != 0 && Net() && size == 4) {
        RV_UINT32 len = static_cast<RV_UINT32>(size);
        if (m_bTcp) {
            Net()->TcpSetOption(sock, option, value, &len);
        } else {
            Net()->UdpSetOption(sock, option, value, &len);
        }
    }
    if (size == 4) {
        RV_INT32 v = 0;
        // Copied bytewise because a char pointer need not be aligned for a 32-bit read.
        std::memcpy(&v, value, 4);
        if (type == SESSION_PARAM_ACKBUFFER_MAXSIZE) m_lAckBufferMaxSize = v;
        if (type == SESSION_PARAM_TIMEOUT) {
            // The timeout also changes the reconnection budget, so both are set under the lock
            // that the periodic check holds.
            WAutoLock guard(&m_StateLock);
            SetSessionTimeout(static_cast<RV_UINT32>(v));
        }
    }
    return S_OK;
}

HRESULT CWSession::GetSessionParam(RV_INT32 type, char* value, RV_INT32* size) {
    if (m_bAppLayerClosed) return E_FAIL;
    if (!value || !size) {
        // Tells the caller the size to provide, as the parameters here are 4 bytes long. The call
        // itself still fails.
        if (size) *size = 4;
        return E_INVALIDARG;
    }
    RV_UINT32 option = 0;
    switch (type) {
        case SESSION_PARAM_SOCKOPT_8199: option = WNET_SOCKOPT_8199; break;
        case SESSION_PARAM_SOCK_SNDBUF: option = WNET_SOCKOPT_SNDBUF; break;
        case SESSION_PARAM_SOCK_RCVBUF: option = WNET_SOCKOPT_RCVBUF; break;
        case SESSION_PARAM_SOCKOPT_8193: option = WNET_SOCKOPT_8193; break;
        default: break;
    }
    const RV_UINT32 sock = m_sock;
    if (option != 0 && sock != 0 && Net() && *size == 4) {
        RV_UINT32 len = 4;
        if (m_bTcp) {
            Net()->TcpGetOption(sock, option, value, &len);
        } else {
            Net()->UdpGetOption(sock, option, value, &len);
        }
    }
    if (*size == 4) {
        RV_INT32 v = 0;
        if (type == SESSION_PARAM_ACKBUFFER_MAXSIZE) {
            v = m_lAckBufferMaxSize;
            std::memcpy(value, &v, 4);
        } else if (type == SESSION_PARAM_TIMEOUT) {
            // The value in effect, which can be larger than the one set because SetSessionTimeout
            // raises it to the floor.
            v = static_cast<RV_INT32>(m_dwTimeoutValue);
            std::memcpy(value, &v, 4);
        }
    }
    return S_OK;
}
