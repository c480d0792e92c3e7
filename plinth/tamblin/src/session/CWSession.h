#pragma once
// One session between this endpoint and a peer: opened here (Create, which
// runs a connector) or accepted (Accept, called by the session manager for a
// verified request). The state machine, heartbeats and timeouts live in
// CWSession.cpp, the TCP data path (acknowledgement buffer, data
// acknowledgements, resend, read flow control) in CWSessionDataPath.cpp.
//
// Threads: the user's (Send, parameters), the TCP working thread (receive
// and send-complete events), the manager thread (timers), the connector
// thread (its report). The session manager's map lock is taken before any
// lock of a session; m_StateLock guards state, socket and peer fields so that
// transitions take effect atomically; m_BufferLock the acknowledgement
// buffer; m_BacklogLock the data records that waited for room in the queue.
// No session lock is held while a connector thread is joined.
#include <atomic>
#include <deque>
#include <list>
#include <memory>

#include "IWBuffer.h"
#include "IWNetwork.h"
#include "event/SessionEventQueue.h"
#include "protocol/CTcpPacketReader.h"
#include "protocol/ITcpPacketCallback.h"
#include "security/ISessionSecurity.h"
#include "session/IConnectorNotify.h"
#include "session/IReconnectorNotify.h"
#include "session/SessionServerList.h"
#include "tamblin/ikcp.h"
#include "timer/MssTimerNotify.h"
#include "wbaselib/ComRef.h"
#include "wbaselib/WLock.h"

struct SessionServices;
class CMsgWriter;
class CSessionConnector;
class CSessionReconnector;

// Session parameters (SetSessionParam / GetSessionParam).
constexpr RV_INT32 SESSION_PARAM_SOCKOPT_8199 = 4096;
constexpr RV_INT32 SESSION_PARAM_SOCK_SNDBUF = 4097;
constexpr RV_INT32 SESSION_PARAM_ACKBUFFER_MAXSIZE = 4098;
constexpr RV_INT32 SESSION_PARAM_SOCK_RCVBUF = 4101;
constexpr RV_INT32 SESSION_PARAM_SOCKOPT_8193 = 4102;
constexpr RV_INT32 SESSION_PARAM_TIMEOUT = 4112;

class CWSession : public IConnectorNotify, public IReconnectorNotify, public ITcpPacketCallback {
public:
    CWSession();
    ~CWSession() override;
    CWSession(const CWSession&) = delete;
    CWSession& operator=(const CWSession&) = delete;

    // --- called by the session manager -------------------------------------
    BOOL Init(SessionServices* pConfig, tamblin::SessionEventQueue* pEventQueue, const WBASE_NOTIFY& udpNotify,
              const WBASE_NOTIFY& tcpNotify, const WBASE_NOTIFY& timerNotify);
    BOOL Create(const char* szSrvAddr, SESSIONTYPE Type, RV_UINT16 wDstApplicationID, const WBASE_NOTIFY* pNotify,
                RV_UINT32 udpSock, BOOL bShareTCPCon);
    BOOL Accept(RV_UINT16 wDstSessionID, RV_UINT8 bProtocolVersion, RV_UINT8 bSessionType, RV_UINT8 bSecurity,
                const WBASE_NOTIFY* pNotify, BOOL bTcp, RV_UINT32 sock, RV_UINT32 dwLocalIP, RV_UINT16 wLocalPort,
                RV_UINT32 dwRemoteIP, RV_UINT16 wRemotePort, RV_UINT16 wAppID);
    // TRUE: closed now. FALSE: a reliable TCP session lingers until its
    // unsent and unacknowledged packets are acknowledged (no events reach
    // the user meanwhile).
    BOOL PreClose();
    // Joins the connector and reconnector threads: never under m_StateLock,
    // never on those threads.
    void Close();
    void ForceClose();

    HRESULT GetSessionInfo(SESSIONINFO* pInfo);
    HRESULT SetSessionNotify(const WBASE_NOTIFY* pNotify);
    HRESULT SetUserData(RV_UINT u1, RV_UINT u2);
    HRESULT GetUserData(RV_UINT* u1, RV_UINT* u2);
    HRESULT SetSessionTimeout(RV_UINT32 ms);
    HRESULT SetSessionParam(RV_INT32 type, const char* value, RV_INT32 size);
    HRESULT GetSessionParam(RV_INT32 type, char* value, RV_INT32* size);

    // FALSE when the session closed itself during the call.
    BOOL OnTimer(RV_UINT32 dwTimerID);
    BOOL NotifyExternal(RV_INT32 nEvent);

    // Network events (TCP working thread).
    void OnTcpRecvComplete(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent);
    void OnTcpSendComplete();
    void OnTcpClosed(RV_UINT32 sock);
    void OnUdpSockClosed(RV_UINT32 sock);
    // One datagram routed here by its destination id (UDP working thread).
    void OnUdpRecvComplete(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent);

    // --- KCP clock (CWSessionUdpPath.cpp) -------------------------------------
    // The KCP flush thread's target (message 200, lParam = the session id).
    void KcpSetNotify(const WBASE_NOTIFY& notify);
    // Runs the engine's update while one is due, a bounded number of rounds,
    // then takes out what the event queue has room for. Manager thread and
    // KCP flush thread, under the session map's read lock.
    void KcpUpdate();
    void KcpCheck();
    // The engine's output: one segment as a data packet to the peer.
    int KcpSend(const char* pData, RV_UINT32 dwDataLen);
    BOOL HasKcp();

    // User's thread. See the component's Send for the results.
    HRESULT Send(const BYTE* pbData, RV_UINT32 dwDataLen);

    // Records that waited for room in the event queue move into it while it
    // has room (the user's GetEvent). Returns how many moved.
    RV_UINT32 MoveBacklogToQueue();
    // The socket whose reading the queue paused (0: none).
    RV_UINT32 GetSocket() const { return m_sock.load(); }

    // --- the connector and reconnector report here ---------------------------
    void OnSessionConnectSucceed(const ServerAddrItem& SrvItem, ISessionSecurity* pSecurity, RV_UINT8 bProtocolVersion,
                                 RV_UINT8 bSecurityType, RV_UINT16 nDstSessionID, RV_UINT32 sock, RV_UINT32 dwLocalIP,
                                 RV_UINT16 wLocalPort, const BYTE* pSurplus, RV_UINT32 dwSurplus) override;
    void OnSessionConnectFailed() override;
    void OnSessionReconnectSucceed(const ServerAddrItem& SrvItem, ISessionSecurity* pSecurity, RV_UINT8 bSecurityType,
                                   RV_UINT16 wPeerLastRecvSeqnum, RV_UINT32 sock, RV_UINT32 dwLocalIP,
                                   RV_UINT16 wLocalPort) override;
    void OnSessionReconnectFailed() override;

    // One complete packet from the stream reader.
    BOOL OnTcpPacket(RV_UINT16 wDstSessionID, WNET_EVENT* pEvent, IWBuffer* pPacket, RV_UINT32 dwOwner) override;

    // --- plain accessors for the session manager -------------------------------
    RV_UINT16 GetSessionID() const { return m_uSessionID; }
    void SetSessionID(RV_UINT16 id) { m_uSessionID = id; }
    SessionState GetState() const { return m_state.load(); }
    BOOL IsAppLayerClosed() const { return m_bAppLayerClosed.load(); }
    BOOL IsAccepted() const { return m_bAccept; }
    RV_UINT32 GetSharedUdpSock() const { return m_exUdpSock; }
    // Set when a lingering session ended by its last acknowledgement, so the
    // manager moves it to the free list (cleared by the manager).
    BOOL TakeLingerEnded() { return m_bLingerEnded.exchange(FALSE); }
    RV_UINT32 m_dwFreeDelayTime = 0;

    // Counters for tests and diagnostics.
    RV_INT32 GetAckBufferCount();
    RV_INT32 GetAckBufferSize();
    RV_INT32 GetSendFailedCount();

private:
    // State machine (CWSession.cpp).
    void OnSessionCreated();
    void SetStatus(SessionState state);
    void StartHeartbeat();
    void StopHeartbeat();
    void SendHeartbeat();
    void OnHeartbeatAckTimer();
    void OnSessionHeartbeat();
    void OnSessionHeartbeatAck();
    BOOL CheckSessionTimeout();
    void OnDisconnect();
    void OnSessionReconnected();
    void OnSessionClosed();
    void CloseSessionSocket();
    void OnReconnnectReq(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL bTcp);
    void OnPeerReconnected(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL bTcp);
    void StartReconnector();
    void StopConnectors();
    void StartTimer(RV_UINT32 id, BOOL bLoop, RV_UINT32 ms);
    void StopTimer(RV_UINT32 id);
    BOOL Notify(RV_INT32 nEvent);
    BOOL NotifyEvent(SESSION_EVENT2* pEvent);
    SESSION_EVENT2* NewEvent(RV_INT32 nEvent);
    void FreeEventRecord(SESSION_EVENT2* pEvent);
    void ResetFields();

    // Data path (CWSessionDataPath.cpp).
    HRESULT InternalSend(const BYTE* pbData, RV_UINT32 dwDataLen);
    BOOL IsSendBlocked();
    void CheckUnAckPacket();
    void OnDataAck(RV_UINT16 wAckSeqnum);
    void ResendFailedPacket();
    void CheckBufferBlock();
    void ClearAckBuffer();
    void ProcessTcpDataPacket(IWBuffer* pPacket);
    // The payload decrypted into a buffer of its own; empty (logged) when no
    // buffer could be had or the security object refuses the bytes.
    WBASELIB::ComRef<IWBuffer> DecryptPayload(const BYTE* pData, RV_UINT32 dwLen, RV_UINT32 dwPacketLen, RV_UINT32 sock,
                                              BOOL bTcp);
    void QueueDataEvent(SESSION_EVENT2* pEvent);
    void ApplyReadFlowControl(RV_UINT32 nQueued);
    void ClearBacklog();
    void ProcessSurplus(RV_UINT32 sock, const BYTE* pData, RV_UINT32 dwLen, RV_UINT32 dwLocalIP, RV_UINT16 wLocalPort);

    // UDP and KCP data path (CWSessionUdpPath.cpp).
    void CreateKcpIfNeeded();
    void ReleaseKcp();
    HRESULT KcpSendMessage(const BYTE* pbData, RV_UINT32 dwDataLen);
    BOOL IsKcpBlocked();
    BOOL IsKcpBroken();
    void ProcessUdpData(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent);
    void TakeKcpMessages();
    BOOL KcpQueueHasRoom();
    void QueueKcpMessage(SESSION_EVENT2* pEvent);
    HRESULT KcpReliableSend(const BYTE* pbData, RV_UINT32 dwDataLen);
    void CheckKcpBlock();
    BOOL IsFromPeer(const WNET_EVENT* pEvent) const;
    // A UDP socket that refused a datagram gets a larger send buffer; one
    // that receives 500 kbit/s or more a receive buffer of at least 64 KiB.
    void AdjustUdpSendBuffer();
    void AdjustUdpReceiveBuffer(RV_UINT32 dwElapsedMs);

    IWNetwork* Net() const;
    CMsgWriter* Writer() const;

    CTcpPacketReader m_TcpPacketReader;
    SessionServices* m_pConfig = nullptr;
    std::atomic<tamblin::SessionEventQueue*> m_pEventQueue{nullptr};

    WBASE_NOTIFY m_SessionNotify{};
    WBASE_NOTIFY m_udpNotify{};
    WBASE_NOTIFY m_tcpNotify{};
    MssTimerNotify m_timerNotify{};
    BOOL m_bShareTCPCon = FALSE;

    std::unique_ptr<CSessionConnector> m_pSessionConnector;
    std::unique_ptr<CSessionReconnector> m_pSessionReconnector;

    ISessionSecurity* m_pSecurity = nullptr;
    RV_UINT8 m_bSecurityType = 0;
    ServerAddrList m_lsServerAddr;
    ServerAddrItem m_CurrentServerAddr{};
    RV_UINT8 m_bProtocolVersion = 3;

    // Send side.
    WBASELIB::WLock m_BufferLock;
    std::atomic<BOOL> m_bSocketPending{FALSE};
    std::atomic<BOOL> m_bAckBufferBlocked{FALSE};
    RV_UINT32 m_dwLastBlockTime = 0;
    RV_UINT32 m_dwBlockCount = 0;
    std::deque<IWBuffer*> m_lsAckBuffer;  // each holds one reference
    RV_INT32 m_lAckBufferSize = 0;
    std::atomic<RV_INT32> m_lAckBufferMaxSize{0x80000};
    RV_UINT16 m_wSendSeqnum = 0;
    RV_INT32 m_lSendFailed = 0;

    RV_UINT16 m_uSessionID = 0;
    RV_UINT16 m_uDstSessionID = 0;
    BOOL m_bAccept = FALSE;
    mutable WBASELIB::WLock m_StateLock;
    std::atomic<SessionState> m_state{SESSION_CLOSED};
    BOOL m_bNotifyClose = TRUE;
    RV_UINT8 m_bSessionType = 0;
    std::atomic<BOOL> m_bTcp{FALSE};
    RV_UINT16 m_wApplicationID = 0;
    RV_UINT32 m_exUdpSock = 0;
    std::atomic<RV_UINT32> m_sock{0};
    RV_UINT32 m_dwRemoteIP = 0;
    RV_UINT16 m_wRemotePort = 0;
    RV_UINT32 m_dwLocalIP = 0;
    RV_UINT16 m_wLocalPort = 0;
    std::atomic<RV_UINT> m_dwUserData1{0};
    std::atomic<RV_UINT> m_dwUserData2{0};

    std::atomic<RV_UINT32> m_dwDisconnectStartTime{0};
    std::atomic<RV_UINT32> m_dwLastSendTime{0};
    std::atomic<RV_UINT32> m_dwLastRecvTime{0};
    RV_UINT32 m_dwSessionCreatedTime = 0;
    std::atomic<BOOL> m_bRecvedFirstDataPacket{FALSE};
    std::atomic<BOOL> m_bAppLayerClosed{FALSE};
    RV_UINT32 m_dwAppLayerCloseTime = 0;
    std::atomic<BOOL> m_bLingerEnded{FALSE};

    // Receive side (TCP working thread, and the 5 s check under the map's write lock).
    WBASELIB::WLock m_AckLock;  // m_lUnAckPackets, m_dwLastAckTime
    RV_INT32 m_lUnAckPackets = 0;
    RV_UINT32 m_dwLastAckTime = 0;
    std::atomic<RV_UINT16> m_wLastRecvSeqnum{0xFFFF};
    RV_UINT16 m_wPeerLastRecvSeqnum = 0;
    BOOL m_bRecvedAnyReliable = FALSE;

    // Data records that found the queue full; delivered in order before any newer one.
    WBASELIB::WLock m_BacklogLock;
    std::deque<SESSION_EVENT2*> m_lsBacklog;

    RV_UINT32 m_dwTimeoutValue = 60000;
    RV_UINT32 m_dwTimeoutTimer = 0xFFFFFFFF;
    BOOL m_bTimeoutTimerRunning = FALSE;
    RV_UINT32 m_dwReconnectTimeoutValue = 180000;
    RV_UINT32 m_dwHeartbeatTimeoutFailedValue = 15000;
    RV_UINT32 m_dwHeartbeatSendTimer = 0xFFFFFFFF;
    RV_UINT32 m_dwHeartbeatAckTimer = 0xFFFFFFFF;
    BOOL m_bHeartbeatAckTimerRunning = FALSE;
    RV_UINT32 m_dwLastRecvHeartbeatAckTime = 0;
    BOOL m_bFastHeartbeat = FALSE;

    // KCP: the engine and its clock, all under m_kcpLock (recursive).
    WBASELIB::WLock m_kcpLock;
    ikcpcb* m_pKcp = nullptr;  // owned
    RV_UINT32 m_dwNextKcpUpdateTime = 0;
    RV_UINT32 m_dwLastKcpUpdateTime = 0;
    WBASE_NOTIFY m_kcpNotify{};
    // Where an accepted reconnect request came from over UDP: the only
    // source a disconnected accepted session may move to.
    BOOL m_bRereqAccepted = FALSE;
    RV_UINT32 m_dwRereqIP = 0;
    RV_UINT16 m_wRereqPort = 0;
    // The connection whose reconnect request was accepted over TCP: its next
    // read moves the session, however the stream happens to be cut.
    std::atomic<RV_UINT32> m_dwRereqSock{0};

    RV_UINT32 m_dwLastStateTime = 0;
    std::atomic<RV_UINT32> m_dwRecvTotalBytes{0};
    std::atomic<RV_UINT32> m_dwRecvPacketCount{0};
    std::atomic<RV_UINT32> m_dwSendTotalBytes{0};
    std::atomic<RV_UINT32> m_dwSendPacketCount{0};
};
