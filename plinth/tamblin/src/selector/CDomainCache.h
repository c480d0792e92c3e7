#pragma once
// Host names of address links and the IPv4 address each resolved to, kept
// for five minutes. Resolutions are serialised: the lock is held through them.
#include <list>
#include <string>

#include "wbaselib/WLock.h"
#include "wbaselib/wintypes.h"

constexpr RV_UINT32 kDomainResolveFailed = 0xFFFFFFFFu;

class CDomainCache {
public:
    struct DomainItem {
        std::string strDomain;  // exactly as the link wrote it
        RV_UINT32 dwIP;         // network byte order
        RV_UINT32 dwResolveTime;
    };

    // The host's IPv4 address; kDomainResolveFailed when it cannot be
    // resolved, 0 for a null name. Blocks while resolving.
    RV_UINT32 GetDomainIP(const char* szDomain);

    // Resolves without the cache; kDomainResolveFailed on failure.
    static RV_UINT32 Resolve(const char* szDomain);

    // How old an entry may be before it is resolved again.
    static constexpr RV_UINT32 kFreshMs = 299999;

    // For tests: ages the entry of a name by ms (FALSE when there is none).
    BOOL AgeEntryForTest(const char* szDomain, RV_UINT32 ms);

private:
    WBASELIB::WLock m_lock;
    std::list<DomainItem> m_lsDomainIP;
};
