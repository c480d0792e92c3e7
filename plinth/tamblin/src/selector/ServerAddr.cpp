/*
 * Orders server entries by pairwise comparison, with an insertion sort that moves an entry forward
 * while it beats its left neighbour. The comparison is strict, so entries that tie keep their
 * order.
 */
#include "selector/ServerAddr.h"

#include <utility>

namespace {

// Lower ranks come first; a type outside the four comes after them.
int TypeRank(RV_UINT16 wAddrType) {
    switch (wAddrType) {
        case SESSION_ADDR_UDP: return 0;
        case SESSION_ADDR_KCP: return 1;
        case SESSION_ADDR_TCP: return 2;
        case SESSION_ADDR_HTTP: return 3;
        default: return 4;
    }
}

}  // namespace

BOOL serveraddritem_comparer(const ServerAddrInner& a, const ServerAddrInner& b) {
    if (!a.bPrefered != !b.bPrefered) return a.bPrefered ? TRUE : FALSE;
    if (!a.bAbleConnected != !b.bAbleConnected) return a.bAbleConnected ? TRUE : FALSE;
    if (a.addr.wAddrType != b.addr.wAddrType) {
        return TypeRank(a.addr.wAddrType) < TypeRank(b.addr.wAddrType) ? TRUE : FALSE;
    }
    if (!a.bDomain == !b.bDomain) return a.dwPingValue < b.dwPingValue ? TRUE : FALSE;
    // Here a is the host-name entry: with pings of 150 and 100 it still comes first, since 150 <
    // 200, but at 200 against 100 it does not.
    if (a.bDomain) return a.dwPingValue < 2u * b.dwPingValue ? TRUE : FALSE;
    return 2u * a.dwPingValue < b.dwPingValue ? TRUE : FALSE;
}

void SortServerAddr(std::vector<ServerAddrInner>& list) {
    for (size_t i = 1; i < list.size(); ++i) {
        for (size_t j = i; j > 0 && serveraddritem_comparer(list[j], list[j - 1]); --j) {
            std::swap(list[j], list[j - 1]);
        }
    }
}
