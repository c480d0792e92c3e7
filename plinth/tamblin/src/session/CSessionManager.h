#pragma once
// The component's sessions: the id space, the pool of CWSession objects, the
// map from id to live session, each session's event queue, the free list of
// closed sessions, the routing of TCP events to sessions, and the accepting
// of session requests. The transport component holds one and forwards its
// session API, its working threads' TCP events, its manager thread's timer
// messages and ticks here.
//
// Locks, in this order: m_SessionLock (read-write), then a session's own
// locks, then a queue's lock. m_QueueLock, then a queue's lock.
// m_SessionLock and m_QueueLock are never held together. m_FreeSessionLock
// is taken alone or inside the write lock of m_SessionLock; the id and pool
// locks are innermost.
#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "IWNetwork.h"
#include "event/SessionEventQueue.h"
#include "tamblin/SessionDefine.h"
#include "wbaselib/WElementAllocator.h"
#include "wbaselib/WLock.h"
#include "wbaselib/wbasemsg.h"

struct SessionServices;
class CWSession;
class KcpFlsuhThread;

class CSessionManager {
public:
    // VerifySessionReq of the application registry: TRUE when an application
    // with that id is registered and the request offers its security type,
    // which it returns with the application's notify target.
    typedef std::function<BOOL(RV_UINT16 wAppID, RV_UINT8 bCount, RV_UINT8* pTypes, RV_UINT8& bSecurityType,
                               WBASE_NOTIFY& notify)>
        VerifyFn;
    // The raw applications' turn at a TCP event no session wants; FALSE
    // when none takes it (the socket is then closed).
    typedef std::function<BOOL(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent)> RawTcpFn;

    struct Targets {
        WBASE_NOTIFY tcp{};    // TCP working thread, message 201
        WBASE_NOTIFY udp{};    // UDP working thread, message 202
        WBASE_NOTIFY timer{};  // manager thread, message 210
    };

    CSessionManager();
    ~CSessionManager();
    CSessionManager(const CSessionManager&) = delete;
    CSessionManager& operator=(const CSessionManager&) = delete;

    // Both borrowed until Stop; the configuration must have been started.
    // Starts the KCP flush thread.
    void Start(SessionServices* pConfig, const Targets& targets, VerifyFn verify, RawTcpFn rawTcp);
    // The raw applications' turn at a datagram that is not session traffic.
    void SetRawUdp(RawTcpFn rawUdp);
    // Closes every session, discards every queued event, frees the free
    // list, resets the id space and empties the pools.
    void Stop();

    // --- the session API --------------------------------------------------------
    RV_UINT16 CreateSession3(const char* szServerAddrLink, SESSIONTYPE Type, RV_UINT16 wDstApplicationID,
                             const WBASE_NOTIFY* pNotify, RV_UINT32 udpSock, BOOL bShareTCP);
    HRESULT Send(RV_UINT16 id, const BYTE* pbData, RV_UINT32 dwDataLen);
    HRESULT GetSessionInfo(RV_UINT16 id, SESSIONINFO* pInfo);
    HRESULT SetSessionNotify(RV_UINT16 id, const WBASE_NOTIFY* pNotify);
    HRESULT SetUserData(RV_UINT16 id, RV_UINT u1, RV_UINT u2);
    HRESULT SetSessionTimeout(RV_UINT16 id, RV_UINT32 dwTimeout);
    HRESULT SetSessionParam(RV_UINT16 id, RV_INT32 type, const char* value, RV_INT32 size);
    HRESULT GetSessionParam(RV_UINT16 id, RV_INT32 type, char* value, RV_INT32* size);
    HRESULT CloseSession(RV_UINT16 id);
    SESSION_EVENT* GetEvent(RV_UINT16 id);
    HRESULT FreeEvent(RV_UINT16 id, SESSION_EVENT* pEvent);

    // --- manager thread ------------------------------------------------------------
    void OnSessionTimer(RV_UINT16 id, RV_UINT32 dwTimerID);
    // Frees the closed sessions that are due and moves lingering sessions
    // that ended to the free list.
    void OnManagerTick();
    // Frees every session on the free list, due or not (the loop's end).
    void FreeSessionList();
    // How long the manager thread may sleep before OnManagerTick has work:
    // `cadence` ms while a session runs KCP or lingers, until the oldest
    // freed session is due, until the next check while UDP accepts pend;
    // WAIT_INFINITE when none of these is pending. Whatever starts such work
    // wakes the thread through SessionServices::WakeManager.
    RV_UINT32 NextTickWait(RV_UINT32 cadence);

    // --- working threads -------------------------------------------------------------
    BOOL OnTcpNetworkMsg(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent);
    // A UDP socket closed: the session that used it learns of it.
    void OnUdpSockClosed(RV_UINT32 sock, RV_UINT dwUserData);
    // UDP routing (CSessionManagerUdp.cpp): pings, requests, datagrams for
    // sessions and pending accepts, refusals of unknown reconnect requests,
    // and the rest for the raw applications. FALSE for a closed socket that
    // no session owns (a listen socket): the caller's listen manager decides.
    BOOL OnUdpNetworkMsg(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent);
    // Manager thread: expires pending UDP accepts (called by OnManagerTick).
    void CheckUdpAccept();
    // Manager thread, about every 10 ms: every session's KCP clock.
    void CheckSessionKcpUpdate();
    // KCP flush thread: one session's KCP clock.
    void KcpUpdateSession(RV_UINT16 id);
    RV_UINT32 GetPendingUdpAcceptCount();
    void OnClientUdpListenSockClosed(RV_UINT32 sock);

    RV_UINT32 GetSessionCount();
    // For tests: the next id search starts at this id (1 to 65,535).
    void SetNextSessionIDForTest(RV_UINT16 id);

private:
    RV_UINT16 AllocSessionID();
    void FreeSessionID(RV_UINT16 id);
    CWSession* AllocSession();
    void FreeSession(CWSession* pSession);
    tamblin::SessionEventQueue* AllocQueue(CWSession* pSession);
    void FreeSessionQueue(tamblin::SessionEventQueue* pQueue);
    void PutOnFreeList(CWSession* pSession);
    // Lists an accepted session and its queue under its id.
    void AddSession(RV_UINT16 id, CWSession* pSession, tamblin::SessionEventQueue* pQueue);
    // The fields of a session request, read once its size is checked.
    struct SessionReq {
        RV_UINT8 count = 0;  // offered security types
        RV_UINT8 sessionType = 0;
        RV_UINT8 version = 0;
        RV_UINT16 appId = 0;
        RV_UINT16 src = 0;
        // What the registered application's check gave.
        BOOL verified = FALSE;
        RV_UINT8 security = 0;
        WBASE_NOTIFY appNotify{};
    };
    // FALSE (logged) when the request is shorter than its fixed part or its
    // size disagrees with the read or with its count of security types;
    // otherwise its fields and the application's check of them.
    BOOL ReadSessionReq(RV_UINT32 sock, WNET_EVENT* pEvent, SessionReq& out);
    // ReadSessionReq, then the application's verdict and the session type:
    // FALSE (logged, and answered with a refusal when it could be read)
    // unless the request may be accepted.
    BOOL AcceptableSessionReq(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL bTcp, SessionReq& req);
    void RejectSessionReq(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL bTcp, const SessionReq& req);
    BOOL ProcessSessionReq(RV_UINT32 sock, WNET_EVENT* pEvent);
    BOOL ProcessUdpSessionReq(RV_UINT32 sock, WNET_EVENT* pEvent);
    void AcceptUdpSession(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent);
    void RawUdp(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent);
    void UdpTick();
    void RejectUnknownRereq(RV_UINT32 sock, WNET_EVENT* pEvent);
    void CloseSessionOtherSocket(RV_UINT32 sock, BOOL bTcp);
    void RawOrClose(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent);
    CWSession* Find(RV_UINT16 id);

    SessionServices* m_pConfig = nullptr;
    Targets m_targets;
    VerifyFn m_verify;
    RawTcpFn m_rawTcp;

    std::unordered_map<RV_UINT16, CWSession*> m_mapSession;
    WBASELIB::WRWLock m_SessionLock;
    std::list<CWSession*> m_lsFreeSession;
    WBASELIB::WLock m_FreeSessionLock;
    std::set<RV_UINT16> m_setLingering;  // closed by the user, still sending; under m_FreeSessionLock
    std::unique_ptr<WBASELIB::WElementAllocator<CWSession>> m_SessionAllocator;

    WBASELIB::WLock m_SessionIDLock;
    std::unique_ptr<BYTE[]> m_pbSessionIDFlag;  // 65,535 flags, 1 = in use
    RV_UINT32 m_dwSessionIDIndex = 0;

    // Queues live in the pool as stopped rings of 1,001 slots.
    struct QueueSlot {
        QueueSlot() : queue(tamblin::kSessionEventQueueSize) { queue.SetStop(TRUE); }
        tamblin::SessionEventQueue queue;
    };
    std::unique_ptr<WBASELIB::WElementAllocator<QueueSlot>> m_QueueAllocator;
    std::unordered_map<RV_UINT16, tamblin::SessionEventQueue*> m_mapQueue;
    WBASELIB::WLock m_QueueLock;

    // UDP requests answered but not yet sessions, by the id they were given.
    struct UdpAcceptItem {
        RV_UINT32 sock = 0;
        RV_UINT32 dwRemoteIP = 0;
        RV_UINT16 wRemotePort = 0;
        RV_UINT32 dwLocalIP = 0;
        RV_UINT16 wLocalPort = 0;
        RV_UINT32 dwAcceptTime = 0;
        RV_UINT16 nSessionID = 0;
        RV_UINT16 nDstSessionID = 0;
        RV_UINT16 wApplicationID = 0;
        RV_UINT8 bProtocolVersion = 0;
        RV_UINT8 bSessionType = 0;
        RV_UINT8 bSecurityType = 0;
        WBASE_NOTIFY Notify{};
    };
    std::map<RV_UINT16, UdpAcceptItem> m_mapUdpAccept;
    WBASELIB::WLock m_udpAcceptLock;  // innermost; never held with the session map or a queue lock
    RawTcpFn m_rawUdp;
    // Written by Start, read by the manager thread's ticks.
    std::atomic<RV_UINT32> m_dwLastAcceptCheck{0};
    std::atomic<RV_UINT32> m_dwLastKcpPass{0};
    std::unique_ptr<KcpFlsuhThread> m_kcpThread;
    WBASE_NOTIFY m_kcpNotify{};
};
