/*
 * Resolves host names to IPv4 addresses and remembers the answers. GetDomainIP searches the list
 * under m_lock, returns a fresh entry as it is, and otherwise calls Resolve, which touches no
 * shared state, and stores the outcome. Failures are not stored, so the next call for that name
 * tries again.
 */
#include "selector/CDomainCache.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "log/TamblinLog.h"
#include "wbaselib/WTime.h"

using tamblin::TamblinLog;

RV_UINT32 CDomainCache::Resolve(const char* szDomain) {
    if (szDomain == nullptr || *szDomain == 0) return kDomainResolveFailed;
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (getaddrinfo(szDomain, nullptr, &hints, &result) != 0 || result == nullptr) return kDomainResolveFailed;
    RV_UINT32 ip = kDomainResolveFailed;
    for (addrinfo* ai = result; ai != nullptr; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET && ai->ai_addr != nullptr) {
            ip = reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr;
            break;
        }
    }
    freeaddrinfo(result);
    return ip;
}

RV_UINT32 CDomainCache::GetDomainIP(const char* szDomain) {
    if (szDomain == nullptr) return 0;
    WBASELIB::WAutoLock guard(&m_lock);
    RV_UINT32 now = WBASELIB::GetTickCount();
    for (auto it = m_lsDomainIP.begin(); it != m_lsDomainIP.end(); ++it) {
        if (it->strDomain != szDomain) continue;
        // Unsigned subtraction stays right when the tick counter wraps; an age of 299999 ms is
        // still fresh, 300000 is not.
        if (now - it->dwResolveTime <= kFreshMs) return it->dwIP;
        RV_UINT32 ip = Resolve(szDomain);
        if (ip != kDomainResolveFailed) {
            it->dwIP = ip;
            it->dwResolveTime = now;
            TamblinLog("Resolve Domain: %s,IP: %u.\n", szDomain, ip);
            return ip;
        }
        // Erasing invalidates the iterator, so the loop must stop here. The code below then gives
        // the name a second attempt within this same call.
        m_lsDomainIP.erase(it);
        TamblinLog("Resolve Domain Failed: %u.\n", kDomainResolveFailed);
        break;
    }
    RV_UINT32 ip = Resolve(szDomain);
    if (ip == kDomainResolveFailed) return kDomainResolveFailed;
    m_lsDomainIP.push_back(DomainItem{szDomain, ip, now});
    TamblinLog("Resolve Domain: %s,IP: %u.\n", szDomain, ip);
    return ip;
}

BOOL CDomainCache::AgeEntryForTest(const char* szDomain, RV_UINT32 ms) {
    if (szDomain == nullptr) return FALSE;
    WBASELIB::WAutoLock guard(&m_lock);
    for (DomainItem& item : m_lsDomainIP) {
        if (item.strDomain == szDomain) {
            // May wrap below zero, which the unsigned age test in GetDomainIP undoes.
            item.dwResolveTime -= ms;
            return TRUE;
        }
    }
    return FALSE;
}
