#pragma once
// Server addresses as the selector keeps them, and the order it sorts them in.
#include <vector>

#include "tamblin/SessionDefine.h"

// One server of a session's server list.
struct ServerAddrItem {
    SESSIONSRVADDRITEM addr;
};

constexpr RV_UINT32 kPingNoResult = 60000;     // dwPingValue of a server not measured yet
constexpr RV_UINT32 kPingTimeoutValue = 2000;  // the value of a ping nobody answered

// A server with what the selector knows of it.
struct ServerAddrInner {
    SESSIONSRVADDRITEM addr;
    RV_UINT32 dwPingValue;     // ms; kPingNoResult = none
    BOOL bAbleConnected;       // FALSE once a connection attempt found it unreachable
    BOOL bPrefered;            // its address is the preferred address
    BOOL bDomain;              // the address came from a host name
    RV_UINT32 dwLastPingTime;  // tick when the result was stored; 0 = none
};

// A ping in flight, one per address. wPort is the port the session pings
// went to: only a reply from that address and port counts.
struct ServerAddrPing {
    RV_UINT32 dwIP;
    RV_UINT16 wPort;
    RV_UINT32 dwStartTime;
};

// TRUE when a comes before b: preferred first, reachable before unreachable,
// then UDP, KCP, TCP, HTTP, then the smaller round trip, a host-name entry's
// value counting half against an address entry's.
BOOL serveraddritem_comparer(const ServerAddrInner& a, const ServerAddrInner& b);

// Sorts by serveraddritem_comparer. The host-name rule makes the order
// intransitive, so this sort never relies on transitivity: it only swaps
// neighbours it has compared, within bounds.
void SortServerAddr(std::vector<ServerAddrInner>& list);
