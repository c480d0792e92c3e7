#pragma once
// What the sessions, their connectors and the session manager use of the
// component: the framework's network layer and buffers, the packet writer,
// the event-record pool, the run mode and the server selection. The
// component fills one and keeps it alive while any session runs.
#include <atomic>
#include <functional>

#include "IMemoryAllocator.h"
#include "IWNetwork.h"
#include "protocol/CMsgWriter.h"
#include "session/SessionServerList.h"
#include "tamblin/SessionDefine.h"
#include "wbaselib/WElementAllocator.h"

struct SessionServices {
    IWNetwork* m_pNetwork = nullptr;                                           // borrowed
    IMemoryAllocator* m_pMemoryAllocator = nullptr;                            // borrowed
    CMsgWriter* m_pMsgWriter = nullptr;                                        // borrowed
    WBASELIB::WElementAllocator<SESSION_EVENT2>* m_pEventAllocator = nullptr;  // borrowed
    // Server mode: the user is told only when a queue turns non-empty.
    BOOL m_bRunServer = TRUE;
    // The servers of an address link that admit the mask, best first (the
    // server selector). Unset: the link's dotted-address items in their order.
    std::function<BOOL(const char* szLink, RV_UINT32 dwMask, ServerAddrList& out)> sortServers;
    // Tells the selector whether a server could be reached. May be unset.
    std::function<void(const ServerAddrItem& item, BOOL bAbleConnected)> updateAbleConnected;
    // Any thread: ends the manager thread's idle sleep because work for its
    // ticks began (a KCP engine, a lingering or freed session, a pending UDP
    // accept). May be unset.
    std::function<void()> wakeManager;
    // Sessions whose KCP engine runs: the manager's ticks drive their clocks.
    std::atomic<RV_INT32> m_lKcpSessions{0};

    void WakeManager() const {
        if (wakeManager) wakeManager();
    }

    // Releases what the record owns (its buffer reference or its network
    // event) and returns it to the pool: the one way every record goes back.
    void FreeEvent(SESSION_EVENT2* pEvent) const;
};

// Parses the items "PROTO:a.b.c.d:port" of an address link whose type is in
// the mask, in their order, without duplicates; FALSE when none is usable.
BOOL ParseAddressLinkInOrder(const char* szLink, RV_UINT32 dwMask, ServerAddrList& out);
