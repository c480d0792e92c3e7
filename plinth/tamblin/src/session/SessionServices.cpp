/*
 * Returns event records to their pool together with what they hold, and turns an address link into
 * a server list. The two functions share no state: FreeEvent works through the borrowed services,
 * while the parser uses only its arguments and skips an unusable item without giving up the rest
 * of the link.
 */
#include "session/SessionServices.h"

#include <arpa/inet.h>
#include <strings.h>

#include <cstdlib>
#include <string>

void SessionServices::FreeEvent(SESSION_EVENT2* pEvent) const {
    if (!pEvent) return;
    if (pEvent->pWBuffer) {
        pEvent->pWBuffer->Release();
        pEvent->pWBuffer = nullptr;
    }
    if (pEvent->pNetEvent) {
        if (m_pNetwork) {
            if (pEvent->bTcp) {
                m_pNetwork->TcpFreeEvent(pEvent->sock, pEvent->pNetEvent);
            } else {
                m_pNetwork->UdpFreeEvent(pEvent->sock, pEvent->pNetEvent);
            }
        }
        pEvent->pNetEvent = nullptr;
    }
    // The record goes back last, because the steps above still read its fields.
    if (m_pEventAllocator) m_pEventAllocator->Free(pEvent);
}

BOOL ParseAddressLinkInOrder(const char* szLink, RV_UINT32 dwMask, ServerAddrList& out) {
    out.clear();
    if (!szLink) return FALSE;
    const std::string link(szLink);
    size_t start = 0;
    // The last item sets start to size + 1, which ends the loop; an empty link gives one empty
    // item, skipped for lack of a colon.
    while (start <= link.size()) {
        size_t end = link.find(';', start);
        if (end == std::string::npos) end = link.size();
        const std::string item = link.substr(start, end - start);
        start = end + 1;
        const size_t first = item.find(':');
        const size_t last = item.rfind(':');
        if (first == std::string::npos || last == first) continue;
        const std::string proto = item.substr(0, first);
        RV_UINT16 type = 0;
        if (strcasecmp(proto.c_str(), "TCP") == 0) type = SESSION_ADDR_TCP;
        if (strcasecmp(proto.c_str(), "UDP") == 0) type = SESSION_ADDR_UDP;
        if (strcasecmp(proto.c_str(), "HTTP") == 0) type = SESSION_ADDR_HTTP;
        if (strcasecmp(proto.c_str(), "KCP") == 0) type = SESSION_ADDR_KCP;
        if (type == 0 || !(type & dwMask)) continue;
        in_addr addr{};
        if (inet_pton(AF_INET, item.substr(first + 1, last - first - 1).c_str(), &addr) != 1) continue;
        char* tail = nullptr;
        const long port = std::strtol(item.c_str() + last + 1, &tail, 10);
        // A port such as "80x" leaves tail at the x and is refused; an empty one converts to 0 and
        // fails the range check.
        if (port <= 0 || port > 65535 || *tail != '\0') continue;
        ServerAddrItem entry{};
        // The address stays in network byte order as inet_pton wrote it, while the port is kept in
        // host order.
        entry.addr.dwIP = addr.s_addr;
        entry.addr.wPort = static_cast<RV_UINT16>(port);
        entry.addr.wAddrType = type;
        bool seen = false;
        for (const ServerAddrItem& e : out) {
            seen = seen || (e.addr.dwIP == entry.addr.dwIP && e.addr.wPort == entry.addr.wPort &&
                            e.addr.wAddrType == entry.addr.wAddrType);
        }
        if (!seen) out.push_back(entry);
    }
    return out.empty() ? FALSE : TRUE;
}
