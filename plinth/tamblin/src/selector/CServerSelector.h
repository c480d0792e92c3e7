#pragma once
// Turns address links into server lists, measures each server's round trip
// by ping (kept for an hour), and orders the list: preferred address first,
// reachable before unreachable, then by transport kind and round trip.
//
// Threads: the selector's own thread takes ping results; sorting callers
// (connector threads, API callers) block in SortServer until that thread
// lets them go on. Lock order: m_lock (one sort at a time), then m_PingLock
// (the four lists); the selector thread takes only m_PingLock.
#include <vector>

#include "config/TransportPools.h"
#include "selector/CDomainCache.h"
#include "selector/ServerAddr.h"
#include "wbaselib/WLock.h"
#include "wbaselib/WSemaphore.h"
#include "wbaselib/WThread.h"

struct IWNetwork;
class CMsgWriter;

// Thread messages of the selector.
constexpr RV_UINT32 SELECTOR_MSG_PING_DONE = 200;   // lParam = the address the network layer pinged
constexpr RV_UINT32 SELECTOR_MSG_SOCK_EVENT = 201;  // lParam = the selector's UDP socket
constexpr RV_UINT32 SELECTOR_MSG_WAKE = 202;

class CServerSelector : public WBASELIB::WThread {
public:
    CServerSelector() = default;
    // Stops the thread when it still runs.
    ~CServerSelector() override;

    // FALSE when any is null; all are borrowed. The thread queues its
    // messages in its own pool; the configuration's is accepted for the
    // callers' sake.
    BOOL Init(IWNetwork* pNetwork, CMsgWriter* pMsgWriter, NetMsgAllocator* pMsgAllocator);
    // Opens the UDP socket for session pings (first free port of 3000-3049;
    // without one only the network layer's ping measures) and starts the thread.
    BOOL Start();
    // Stops the thread, empties the lists, forgets the network layer and
    // the writer. A sort still waiting is let go.
    void Release();

    void SetPreferAddr(RV_UINT32 dwPreferAddr);

    // Items of the address types in dwMask; FALSE when none is usable.
    BOOL ParseServerAddr(const char* szServerAddr, std::vector<ServerAddrInner>& lsServerAddr, RV_UINT32 dwMask);
    // Pings what is not measured yet and writes the sorted list. bSortAll
    // waits for every result (or its 2 s timeout); otherwise the sort goes
    // on once no unanswered server can beat the best one measured, and
    // servers without a result are left out.
    void SortServer(std::vector<ServerAddrInner>& lsInServerAddr, std::vector<ServerAddrItem>& lsOutServerAddr,
                    BOOL bSortAll);
    BOOL ParseAndSortServer(const char* szServerAddr, std::vector<ServerAddrItem>& lsServerAddr, RV_UINT32 dwMask,
                            BOOL bSortAll);
    // A connection attempt found the server (un)reachable.
    void UpdateAbleConnected(ServerAddrItem& ServerItem, BOOL bAbleConnected);

    CDomainCache& DomainCache() { return m_DomainCache; }
    // The local port of the session-ping socket, 0 when there is none.
    RV_UINT16 GetPingPort() const { return m_wUdpPort; }
    // The cached round trip of a server, kPingNoResult when none is cached.
    RV_UINT32 GetCachedPingValue(const SESSIONSRVADDRITEM& addr);
    // For tests: ages every cached result by ms.
    void AgePingCacheForTest(RV_UINT32 ms);

protected:
    RV_UINT32 ThreadProcEx() override;

private:
    void WaitForThreadResult();
    void CreateUdpSock();
    void CheckPingCacheTimeout();
    void CheckAndInitNewAddrItem();
    void SendPing(RV_UINT32 ip, RV_UINT16 port);
    void ProcessPingMsg(RV_UINT32 ip);
    void ProcessSessionPingMsg(RV_UINT32 sock);
    void CheckPingTimeOut();
    void SavePingBackResult(RV_UINT32 ip, RV_UINT32 value);
    void SavePingResult(std::vector<ServerAddrItem>& lsOut);
    BOOL GetBestValue();
    BOOL IsPingInFlight(RV_UINT32 ip) const;

    IWNetwork* m_pNetwork = nullptr;
    CMsgWriter* m_pMsgWriter = nullptr;
    WBASELIB::WLock m_lock;
    RV_UINT32 m_dwPreferAddr = 0;
    CDomainCache m_DomainCache;
    std::vector<ServerAddrInner> m_lsServerItem;             // the ping cache
    std::vector<ServerAddrInner> m_lsAllPingServerAddr;      // waiting for a ping in flight
    std::vector<ServerAddrInner> m_lsRequestPingServerAddr;  // the sort in progress
    std::vector<ServerAddrPing> m_lsPingIPAddr;              // pings in flight, one per address
    WBASELIB::WLock m_PingLock;
    BOOL m_bCurrentSort = FALSE;
    WBASELIB::WSemaphore m_pSemaphore{0, 1};
    RV_UINT32 m_udpSock = 0;
    RV_UINT16 m_wUdpPort = 0;
    BOOL m_bNeedSortAll = FALSE;
};
