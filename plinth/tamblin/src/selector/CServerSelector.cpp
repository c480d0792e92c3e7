/*
 * Parses link text into addresses, measures one round trip per IP and returns the servers in
 * sorted order. SortServer copies its request into a member list, fills in cached values, starts
 * pings for the rest, wakes the thread and blocks on the semaphore. The thread files each result
 * in the cache, and CheckPingTimeOut releases the semaphore once GetBestValue finds enough
 * answers. m_PingLock guards the lists both sides use. Init has to come before Start, because
 * Start opens the ping socket through the network layer.
 */
#include "selector/CServerSelector.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "IWNetwork.h"
#include "log/TamblinLog.h"
#include "protocol/CMsgWriter.h"
#include "protocol/SessionProtocol.h"
#include "wbaselib/WNetUtil.h"
#include "wbaselib/WTime.h"

using tamblin::TamblinLog;

namespace {

constexpr RV_UINT16 kFirstPingPort = 3000;
constexpr RV_UINT16 kLastPingPort = 3049;
constexpr RV_UINT32 kSessionPingsPerServer = 3;
constexpr RV_UINT32 kThreadWaitMs = 100;
constexpr RV_UINT32 kPingTimeoutMs = 1999;       // a ping older than this counts as unanswered
constexpr RV_UINT32 kPingCacheLifeMs = 3599999;  // results are kept for an hour
constexpr RV_INT32 kProxyResolvesEveryName = 0x4000;

bool SameServer(const SESSIONSRVADDRITEM& a, const SESSIONSRVADDRITEM& b) {
    return a.dwIP == b.dwIP && a.wPort == b.wPort && a.wAddrType == b.wAddrType;
}

// A round trip from outside input never reaches the "no result" marker,
// which would keep a waiting sort from ever ending.
RV_UINT32 ClampPingValue(RV_UINT32 value) { return value > kPingTimeoutValue ? kPingTimeoutValue : value; }

struct ProtoName {
    const char* name;
    RV_UINT16 type;
};
constexpr ProtoName kProtoNames[] = {
    {"UDP", SESSION_ADDR_UDP},
    {"TCP", SESSION_ADDR_TCP},
    {"HTTP", SESSION_ADDR_HTTP},
    {"KCP", SESSION_ADDR_KCP},
};

}  // namespace

// The thread works on this object's lists and locks, so it must end before they are destroyed.
CServerSelector::~CServerSelector() { StopThread(); }

BOOL CServerSelector::Init(IWNetwork* pNetwork, CMsgWriter* pMsgWriter, NetMsgAllocator* pMsgAllocator) {
    if (pNetwork == nullptr || pMsgWriter == nullptr || pMsgAllocator == nullptr) return FALSE;
    WBASELIB::WAutoLock guard(&m_PingLock);
    m_pNetwork = pNetwork;
    m_pMsgWriter = pMsgWriter;
    return TRUE;
}

void CServerSelector::CreateUdpSock() {
    // Handle 0 stands for no socket; one that is already open is kept, so a repeated Start does
    // not open a second.
    if (m_pNetwork == nullptr || m_udpSock != 0) return;
    WBASE_NOTIFY notify;
    GetThreadMsgNotify(notify, SELECTOR_MSG_SOCK_EVENT);
    for (RV_UINT32 port = kFirstPingPort; port <= kLastPingPort; ++port) {
        RV_UINT32 sock = m_pNetwork->UdpOpen(0, static_cast<RV_UINT16>(port), FALSE, &notify, 0);
        if (sock != 0) {
            m_udpSock = sock;
            m_wUdpPort = static_cast<RV_UINT16>(port);
            return;
        }
    }
}

BOOL CServerSelector::Start() {
    // Opened before the thread exists, because the thread reads m_udpSock without the lock.
    CreateUdpSock();
    if (!StartThread()) {
        TamblinLog("CServerSelector thread start failed. err:%d\n", errno);
        return FALSE;
    }
    return TRUE;
}

void CServerSelector::Release() {
    // Must come before m_PingLock is taken: the thread locks it on its way out, so waiting for the
    // thread while holding it would deadlock.
    StopThread();
    WBASELIB::WAutoLock guard(&m_PingLock);
    // A thread that ran has closed the socket itself and zeroed the handle; this covers a socket
    // whose thread did not start.
    if (m_udpSock != 0 && m_pNetwork != nullptr) m_pNetwork->UdpClose(m_udpSock);
    m_udpSock = 0;
    m_wUdpPort = 0;
    m_lsServerItem.clear();
    m_lsAllPingServerAddr.clear();
    // A sort released below finds this list empty and so hands its caller an empty result.
    m_lsRequestPingServerAddr.clear();
    m_lsPingIPAddr.clear();
    if (m_bCurrentSort) {
        // Nobody is left to end the sort that waits: let it go on.
        m_bCurrentSort = FALSE;
        m_pSemaphore.ReleaseSemaphore(1);
    }
    m_pNetwork = nullptr;
    m_pMsgWriter = nullptr;
}

void CServerSelector::SetPreferAddr(RV_UINT32 dwPreferAddr) {
    TamblinLog("SetPreferAddr : %s.\n", WBASELIB::WIPText(dwPreferAddr).text);
    WBASELIB::WAutoLock guard(&m_PingLock);
    // Takes effect with the next sort, when CheckAndInitNewAddrItem marks the matching servers; 0
    // means no preference.
    m_dwPreferAddr = dwPreferAddr;
}

// Reads items of the form type:host:port separated by semicolons, for example
// "udp:hostA:8000;tcp:hostA:80". An item that is malformed, masked out or unresolvable is skipped
// without failing the rest. A null text leaves the output list as it was; any other text clears it
// first.
BOOL CServerSelector::ParseServerAddr(const char* szServerAddr, std::vector<ServerAddrInner>& lsServerAddr,
                                      RV_UINT32 dwMask) {
    if (szServerAddr == nullptr) return FALSE;
    lsServerAddr.clear();
    const std::string text(szServerAddr);
    RV_INT32 nProxyType = WNET_PROXY_NONE;
    if (m_pNetwork != nullptr) {
        WNET_PROXY proxy;
        std::memset(&proxy, 0, sizeof(proxy));
        if (SUCCEEDED(m_pNetwork->GetProxySettings(&proxy))) nProxyType = proxy.nProxyType;
    }

    size_t start = 0;
    while (start < text.size()) {
        size_t semi = text.find(';', start);
        // The last item needs no closing semicolon; start then moves past the end and stops the
        // loop.
        if (semi == std::string::npos) semi = text.size();
        const std::string item = text.substr(start, semi - start);
        start = semi + 1;

        const size_t firstColon = item.find(':');
        if (firstColon == std::string::npos) continue;
        std::string proto = item.substr(0, firstColon);
        // The type is matched without regard to case. The cast matters because toupper is
        // undefined for negative char values.
        for (char& c : proto) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        RV_UINT16 wType = 0;
        for (const ProtoName& p : kProtoNames) {
            if (proto == p.name) wType = p.type;
        }
        // Types are bits tested against dwMask; 0 marks a prefix that is not in the table.
        if (wType == 0 || (wType & dwMask) == 0) continue;

        const std::string rest = item.substr(firstColon + 1);
        // Type ends at the first colon and port begins after the last, so any colon in between
        // stays in the host.
        const size_t lastColon = rest.rfind(':');
        if (lastColon == std::string::npos) continue;
        const std::string host = rest.substr(0, lastColon);
        const std::string port = rest.substr(lastColon + 1);

        BOOL bDomain = FALSE;
        RV_UINT32 ip = inet_addr(host.c_str());
        if (ip == INADDR_NONE) {
            // A name is resolved only for the first entry of a link, unless
            // the network layer resolves every name itself.
            if (!lsServerAddr.empty() && nProxyType != kProxyResolvesEveryName) continue;
            // The list stays empty until an item is accepted, so if the first name fails to
            // resolve, a later one still gets its turn. This call can block on the resolver.
            ip = m_DomainCache.GetDomainIP(host.c_str());
            if (ip == kDomainResolveFailed) continue;
            bDomain = TRUE;
        }

        const RV_UINT16 wPort = static_cast<RV_UINT16>(std::strtol(port.c_str(), nullptr, 10));
        // Text without leading digits converts to 0 and is dropped here too.
        if (wPort == 0) continue;

        SESSIONSRVADDRITEM addr{ip, wPort, wType};
        auto same = std::find_if(lsServerAddr.begin(), lsServerAddr.end(),
                                 [&](const ServerAddrInner& e) { return SameServer(e.addr, addr); });
        // A repeated server keeps its first position; the host-name mark survives if either
        // mention used a name.
        if (same != lsServerAddr.end()) {
            same->bDomain = (same->bDomain || bDomain) ? TRUE : FALSE;
            continue;
        }
        lsServerAddr.push_back(ServerAddrInner{addr, kPingNoResult, TRUE, FALSE, bDomain, 0});
    }
    return lsServerAddr.empty() ? FALSE : TRUE;
}

BOOL CServerSelector::ParseAndSortServer(const char* szServerAddr, std::vector<ServerAddrItem>& lsServerAddr,
                                         RV_UINT32 dwMask, BOOL bSortAll) {
    std::vector<ServerAddrInner> parsed;
    // Name resolution happens here, before SortServer takes its locks, so a slow lookup does not
    // hold up another caller's sort. TRUE later means that the link held a usable item, not that
    // the list was filled.
    if (!ParseServerAddr(szServerAddr, parsed, dwMask)) return FALSE;
    SortServer(parsed, lsServerAddr, bSortAll);
    return TRUE;
}

void CServerSelector::SortServer(std::vector<ServerAddrInner>& lsInServerAddr,
                                 std::vector<ServerAddrItem>& lsOutServerAddr, BOOL bSortAll) {
    if (m_pNetwork == nullptr) return;
    // Held through the whole wait, since there is one request list and one semaphore: a second
    // sort would overwrite the first one's request. The early returns leave lsOutServerAddr
    // untouched.
    WBASELIB::WAutoLock sortGuard(&m_lock);
    // Without the thread nobody would ever end the wait.
    if (!IsStarted()) return;
    m_bNeedSortAll = bSortAll;
    if (lsInServerAddr.empty()) return;
    {
        // The flag and the lists change under one lock, so the thread cannot judge a half-built
        // request. The block ends before the wait because the thread needs this lock to deliver
        // results.
        WBASELIB::WAutoLock guard(&m_PingLock);
        m_bCurrentSort = TRUE;
        m_lsRequestPingServerAddr = lsInServerAddr;
        // Expired entries go first; otherwise the next call would copy outdated round trips into
        // the request.
        CheckPingCacheTimeout();
        CheckAndInitNewAddrItem();
    }
    // The thread may be sleeping without a time-out, and when every server is cached no ping
    // answer would come to wake it.
    PostThreadMessage(this, SELECTOR_MSG_WAKE, 0, 0);
    WaitForThreadResult();

    WBASELIB::WAutoLock guard(&m_PingLock);
    auto& request = m_lsRequestPingServerAddr;
    // Drops servers still unanswered when the sort was let go early. Timed-out ones carry
    // kPingTimeoutValue, not the marker, and stay in the list.
    request.erase(std::remove_if(request.begin(), request.end(),
                                 [](const ServerAddrInner& e) { return e.dwPingValue == kPingNoResult; }),
                  request.end());
    SortServerAddr(request);
    SavePingResult(lsOutServerAddr);
    request.clear();
    m_bNeedSortAll = FALSE;
}

// The semaphore starts at 0, so this blocks until CheckPingTimeOut or Release ends the current
// sort.
void CServerSelector::WaitForThreadResult() { m_pSemaphore.WaitSemaphore(WBASELIB::WAIT_INFINITE); }

// Hands the caller bare addresses in the request's order. The measured values stay behind in the
// cache, which SavePingBackResult fills.
void CServerSelector::SavePingResult(std::vector<ServerAddrItem>& lsOut) {
    lsOut.clear();
    for (const ServerAddrInner& e : m_lsRequestPingServerAddr) lsOut.push_back(ServerAddrItem{e.addr});
}

// Changes the cache entry with the same address, port and type, and does nothing for a server that
// is not cached. Taking m_lock makes it wait for a running sort. The flag lasts as long as the
// entry, and later sorts copy it into their request.
void CServerSelector::UpdateAbleConnected(ServerAddrItem& ServerItem, BOOL bAbleConnected) {
    WBASELIB::WAutoLock sortGuard(&m_lock);
    WBASELIB::WAutoLock guard(&m_PingLock);
    for (ServerAddrInner& e : m_lsServerItem) {
        // Negating both sides compares truth values, so two different nonzero BOOLs count as
        // equal.
        if (SameServer(e.addr, ServerItem.addr) && !e.bAbleConnected != !bAbleConnected) {
            e.bAbleConnected = bAbleConnected;
            TamblinLog("UpdateAbleConnected IP %s,bAbleConnected = %d,Ping Value = %d.\n",
                       WBASELIB::WIPText(e.addr.dwIP).text, bAbleConnected, static_cast<int>(e.dwPingValue));
            return;
        }
    }
}

// Needs the same address, port and type; a measurement of the address under another port is not
// reported.
RV_UINT32 CServerSelector::GetCachedPingValue(const SESSIONSRVADDRITEM& addr) {
    WBASELIB::WAutoLock guard(&m_PingLock);
    for (const ServerAddrInner& e : m_lsServerItem) {
        if (SameServer(e.addr, addr)) return e.dwPingValue;
    }
    return kPingNoResult;
}

void CServerSelector::AgePingCacheForTest(RV_UINT32 ms) {
    WBASELIB::WAutoLock guard(&m_PingLock);
    for (ServerAddrInner& e : m_lsServerItem) e.dwLastPingTime -= ms;
}

// Expects the caller to hold m_PingLock, as SortServer does.
void CServerSelector::CheckPingCacheTimeout() {
    const RV_UINT32 now = WBASELIB::GetTickCount();
    for (auto it = m_lsServerItem.begin(); it != m_lsServerItem.end();) {
        // Unsigned subtraction survives a wrap of the tick counter: a ping at 0xFFFFFF00 seen at
        // 0x00000100 is 0x200, or 512 ms, old.
        if (now - it->dwLastPingTime > kPingCacheLifeMs) {
            TamblinLog(
                "Ping cache value timeout,IP %s,Port = %d,AddrType = %d,Value = %d,CurTime = %u,"
                "LastPingTme = %u.\n",
                WBASELIB::WIPText(it->addr.dwIP).text, it->addr.wPort, it->addr.wAddrType,
                static_cast<int>(it->dwPingValue), now, it->dwLastPingTime);
            it = m_lsServerItem.erase(it);
        } else {
            ++it;
        }
    }
}

BOOL CServerSelector::IsPingInFlight(RV_UINT32 ip) const {
    return std::any_of(m_lsPingIPAddr.begin(), m_lsPingIPAddr.end(),
                       [ip](const ServerAddrPing& p) { return p.dwIP == ip; });
}

// Prepares each request row under the caller's m_PingLock: a cached result is copied in, otherwise
// the row joins the waiting list and its address is pinged unless a ping is already out.
void CServerSelector::CheckAndInitNewAddrItem() {
    // Host-name marks spread by address, both ways.
    for (const ServerAddrInner& r : m_lsRequestPingServerAddr) {
        if (!r.bDomain) continue;
        for (ServerAddrInner& e : m_lsServerItem) {
            if (e.addr.dwIP == r.addr.dwIP) e.bDomain = TRUE;
        }
        for (ServerAddrInner& e : m_lsAllPingServerAddr) {
            if (e.addr.dwIP == r.addr.dwIP) e.bDomain = TRUE;
        }
    }
    // Runs after the loop above and carries marks back, so a server written as a number counts as
    // a host-name server if an earlier link named its address.
    for (ServerAddrInner& r : m_lsRequestPingServerAddr) {
        auto domainAt = [&r](const ServerAddrInner& e) { return e.bDomain && e.addr.dwIP == r.addr.dwIP; };
        if (std::any_of(m_lsServerItem.begin(), m_lsServerItem.end(), domainAt) ||
            std::any_of(m_lsAllPingServerAddr.begin(), m_lsAllPingServerAddr.end(), domainAt)) {
            r.bDomain = TRUE;
        }
    }

    const RV_UINT32 now = WBASELIB::GetTickCount();
    for (ServerAddrInner& r : m_lsRequestPingServerAddr) {
        // Values passed in by the caller are discarded; the cache alone decides what is already
        // known.
        r.dwPingValue = kPingNoResult;
        r.bAbleConnected = TRUE;
        r.dwLastPingTime = 0;
        r.bPrefered = (m_dwPreferAddr != 0 && r.addr.dwIP == m_dwPreferAddr) ? TRUE : FALSE;

        bool exact = false;
        bool found = false;
        for (const ServerAddrInner& e : m_lsServerItem) {
            if (SameServer(e.addr, r.addr)) {
                r.dwPingValue = e.dwPingValue;
                r.bAbleConnected = e.bAbleConnected;
                r.dwLastPingTime = e.dwLastPingTime;
                exact = true;
                break;
            }
            // The search goes on after an address match, because an exact match further along also
            // carries the reachability flag.
            if (e.addr.dwIP == r.addr.dwIP) {
                r.dwPingValue = e.dwPingValue;
                r.dwLastPingTime = e.dwLastPingTime;
                found = true;
            }
        }
        if (exact) continue;
        // With 40 ms cached for UDP port 8000, a request for TCP port 80 at that address takes the
        // 40 ms and gets its own entry, still marked reachable. It inherits the ping time too, so
        // both entries expire together. The insertion waits until the loop above has finished, as
        // it may invalidate the iterators.
        if (found) {
            // A measured address is not pinged again for another port or type.
            m_lsServerItem.push_back(r);
            continue;
        }

        // One ping serves all ports of an address: two requested ports give one entry here and two
        // waiting rows. The entry keeps the port that was pinged, which ProcessSessionPingMsg
        // later compares with the reply's sender.
        if (!IsPingInFlight(r.addr.dwIP)) {
            m_lsPingIPAddr.push_back(ServerAddrPing{r.addr.dwIP, r.addr.wPort, now});
            SendPing(r.addr.dwIP, r.addr.wPort);
        }
        // An earlier sort that was let go early may have left this server waiting; a second row
        // would become a duplicate cache entry.
        const bool waiting = std::any_of(m_lsAllPingServerAddr.begin(), m_lsAllPingServerAddr.end(),
                                         [&r](const ServerAddrInner& e) { return SameServer(e.addr, r.addr); });
        if (!waiting) m_lsAllPingServerAddr.push_back(r);
    }
}

// Measures in two ways at once, and whichever answer is processed first settles the address. The
// network layer reports through SELECTOR_MSG_PING_DONE, while replies to the session pings arrive
// on the UDP socket. Without a socket or writer the first way works alone.
void CServerSelector::SendPing(RV_UINT32 ip, RV_UINT16 port) {
    if (m_pNetwork == nullptr) return;
    WBASE_NOTIFY notify;
    GetThreadMsgNotify(notify, SELECTOR_MSG_PING_DONE);
    m_pNetwork->StartPing(ip, &notify);
    if (m_udpSock == 0 || m_pMsgWriter == nullptr) return;
    for (RV_UINT32 i = 0; i < kSessionPingsPerServer; ++i) m_pMsgWriter->WriteSessionPing(m_udpSock, ip, port);
}

// Each pass picks a time-out, waits, drains the queued messages and then runs CheckPingTimeOut,
// the one place where this thread lets a sort go on.
RV_UINT32 CServerSelector::ThreadProcEx() {
    while (!IsStopRequested()) {
        // The time-out only ages pings in flight and a sort that waits for
        // them; with neither the thread sleeps until a sort posts its wake-up.
        RV_UINT32 timeout = WBASELIB::WAIT_INFINITE;
        {
            WBASELIB::WAutoLock guard(&m_PingLock);
            if (m_bCurrentSort || !m_lsPingIPAddr.empty()) timeout = kThreadWaitMs;
        }
        Thread_MSG msg;
        RV_UINT32 wait = WaitForThreadMsg(timeout, &msg);
        if (wait == WBASELIB::WAIT_THREAD_EXIT) break;
        if (wait == WBASELIB::WAIT_THREAD_MSG) {
            // Emptying the queue first lets the check below judge the sort on all results that
            // have arrived. SELECTOR_MSG_WAKE has no branch of its own: its work is done by ending
            // the wait.
            do {
                if (msg.message == WBASELIB::WTHREAD_MSG_STOP) break;
                if (msg.message == SELECTOR_MSG_PING_DONE) {
                    ProcessPingMsg(static_cast<RV_UINT32>(msg.lParam));
                } else if (msg.message == SELECTOR_MSG_SOCK_EVENT && m_udpSock != 0 &&
                           static_cast<RV_UINT32>(msg.lParam) == m_udpSock) {
                    ProcessSessionPingMsg(m_udpSock);
                }
            } while (!IsStopRequested() && PeekMessage(&msg));
        }
        // Also runs when the wait timed out, which is how unanswered pings get aged.
        CheckPingTimeOut();
    }
    WBASELIB::WAutoLock guard(&m_PingLock);
    if (m_udpSock != 0 && m_pNetwork != nullptr) m_pNetwork->UdpClose(m_udpSock);
    m_udpSock = 0;
    m_wUdpPort = 0;
    return 0;
}

void CServerSelector::ProcessPingMsg(RV_UINT32 ip) {
    WBASELIB::WAutoLock guard(&m_PingLock);
    if (m_pNetwork == nullptr) return;
    RV_UINT32 sent = 0, received = 0, rtt = 0;
    // On failure the ping stays in flight, so a session reply or the time-out can still settle it.
    if (FAILED(m_pNetwork->GetPingResult(ip, &sent, &received, &rtt))) return;
    rtt = ClampPingValue(rtt);
    for (auto it = m_lsPingIPAddr.begin(); it != m_lsPingIPAddr.end();) {
        if (it->dwIP != ip) {
            ++it;
            continue;
        }
        TamblinLog("recv ping ip:%d ,time :%d \n", static_cast<int>(ip), static_cast<int>(WBASELIB::GetTickCount()));
        SavePingBackResult(ip, rtt);
        it = m_lsPingIPAddr.erase(it);
    }
    // With no ping in flight nothing can bring a result for the rows still waiting, so they are
    // dropped.
    if (m_lsPingIPAddr.empty()) m_lsAllPingServerAddr.clear();
}

void CServerSelector::ProcessSessionPingMsg(RV_UINT32 sock) {
    WBASELIB::WAutoLock guard(&m_PingLock);
    if (m_pNetwork == nullptr) return;
    // Drains everything queued on the socket; each event goes back through UdpFreeEvent, including
    // those that are ignored.
    while (WNET_EVENT* event = m_pNetwork->UdpGetEvent(sock, 0)) {
        const BYTE* p = event->pData;
        // The exact length is checked before the fields are read, which keeps the offsets below
        // inside the packet.
        if (event->nEventType == WNET_UDP_DATA && p != nullptr && event->nDataLen == tamblin::kPingSize &&
            tamblin::PacketType(p) == tamblin::SESSION_PACKET_PINGREP) {
            const RV_UINT32 now = WBASELIB::GetTickCount();
            const RV_UINT32 ip = tamblin::ReadU32(p + tamblin::kOffPingDestIp);
            // The reply carries a send time: stamp 5000 read at tick 5042 gives 42 ms. A stamp
            // later than now wraps to a huge number, which the clamp turns into kPingTimeoutValue.
            const RV_UINT32 value = ClampPingValue(now - tamblin::ReadU32(p + tamblin::kOffPingTimeStamp));
            // Only the pinged address and port may answer for a server: a
            // reply naming it from anywhere else is not its round trip.
            auto ping = std::find_if(m_lsPingIPAddr.begin(), m_lsPingIPAddr.end(),
                                     [ip](const ServerAddrPing& e) { return e.dwIP == ip; });
            // Once one reply has settled the address, its entry is gone and the remaining replies
            // match neither branch.
            if (ping != m_lsPingIPAddr.end() && (event->dwDestIP != ip || event->wDestPort != ping->wPort)) {
                TamblinLog("Session ping reply ignored,IP %s,Port = %d,Rep IP %s,Rep Port = %d.\n",
                           WBASELIB::WIPText(ip).text, ping->wPort, WBASELIB::WIPText(event->dwDestIP).text,
                           event->wDestPort);
            } else if (ping != m_lsPingIPAddr.end()) {
                TamblinLog("Session Ping IP %s,Rep IP %s,Value = %d.\n", WBASELIB::WIPText(ip).text,
                           WBASELIB::WIPText(event->dwDestIP).text, static_cast<int>(value));
                for (auto it = m_lsPingIPAddr.begin(); it != m_lsPingIPAddr.end();) {
                    if (it->dwIP == ip) {
                        SavePingBackResult(ip, value);
                        it = m_lsPingIPAddr.erase(it);
                    } else {
                        ++it;
                    }
                }
                if (m_lsPingIPAddr.empty()) m_lsAllPingServerAddr.clear();
            }
        }
        m_pNetwork->UdpFreeEvent(sock, event);
    }
}

// Ages the pings before judging the sort, so a ping that expires now already counts as answered in
// the same pass.
void CServerSelector::CheckPingTimeOut() {
    WBASELIB::WAutoLock guard(&m_PingLock);
    const RV_UINT32 now = WBASELIB::GetTickCount();
    for (auto it = m_lsPingIPAddr.begin(); it != m_lsPingIPAddr.end();) {
        if (now - it->dwStartTime > kPingTimeoutMs) {
            // The time-out is cached like a measured value, so an unanswering address is not
            // pinged again until its entry expires.
            SavePingBackResult(it->dwIP, kPingTimeoutValue);
            it = m_lsPingIPAddr.erase(it);
        } else {
            ++it;
        }
    }
    if (m_lsPingIPAddr.empty()) m_lsAllPingServerAddr.clear();
    if (m_bCurrentSort && GetBestValue()) {
        TamblinLog("Get Best value \n");
        // Cleared together with the release, so each sort is released once; a spare count would
        // let the next sort through without waiting.
        m_bCurrentSort = FALSE;
        m_pSemaphore.ReleaseSemaphore(1);
    }
}

// Moves all waiting rows of an address into the cache with the same value and time, so one ping
// measures each port and type waited for. The caller holds m_PingLock. m_lsPingIPAddr is left
// alone, because callers are iterating over it and erase the entry themselves.
void CServerSelector::SavePingBackResult(RV_UINT32 ip, RV_UINT32 value) {
    // The first result filed for an address stands; a later one is logged and discarded.
    if (std::any_of(m_lsServerItem.begin(), m_lsServerItem.end(),
                    [ip](const ServerAddrInner& e) { return e.addr.dwIP == ip; })) {
        TamblinLog("ERROR CServerSelector::SavePingBackResult find IP in m_lsServerItem !\r\n");
        return;
    }
    const RV_UINT32 now = WBASELIB::GetTickCount();
    for (auto it = m_lsAllPingServerAddr.begin(); it != m_lsAllPingServerAddr.end();) {
        if (it->addr.dwIP != ip) {
            ++it;
            continue;
        }
        it->dwPingValue = value;
        it->dwLastPingTime = now;
        m_lsServerItem.push_back(*it);
        it = m_lsAllPingServerAddr.erase(it);
    }
}

// Tells whether the waiting sort may go on, and on the way copies newly cached results into the
// request rows. SortServer relies on that copy when it removes rows without a result.
BOOL CServerSelector::GetBestValue() {
    if (m_lsRequestPingServerAddr.empty()) return TRUE;
    BOOL bHaveDomain = FALSE;
    BOOL bHaveSomeOneNoResult = FALSE;
    RV_UINT32 dwMinValue = kPingNoResult;
    RV_UINT32 dwDomainMinValue = kPingNoResult;
    for (ServerAddrInner& r : m_lsRequestPingServerAddr) {
        if (r.dwPingValue == kPingNoResult) {
            // Matching by address alone is enough, since a round trip is measured per address and
            // not per port.
            auto cached = std::find_if(m_lsServerItem.begin(), m_lsServerItem.end(),
                                       [&r](const ServerAddrInner& e) { return e.addr.dwIP == r.addr.dwIP; });
            if (cached != m_lsServerItem.end()) {
                r.dwPingValue = cached->dwPingValue;
            } else {
                bHaveSomeOneNoResult = TRUE;
            }
        }
        if (r.dwPingValue == kPingNoResult) bHaveSomeOneNoResult = TRUE;
        if (r.bDomain) bHaveDomain = TRUE;
        dwMinValue = std::min(dwMinValue, r.dwPingValue);
        if (r.bDomain) dwDomainMinValue = std::min(dwDomainMinValue, r.dwPingValue);
    }
    // A full sort waits for each row; time-outs count as results, so silent servers do not hold it
    // forever.
    if (m_bNeedSortAll) return bHaveSomeOneNoResult ? FALSE : TRUE;

    const RV_UINT32 now = WBASELIB::GetTickCount();
    // The time a ping has been out is the least its round trip can still become. With 40 ms
    // measured and another ping out for 30 ms, the other could still win, so the sort waits; at 40
    // ms it can no longer be faster. The youngest ping sets the limit. With nothing unanswered the
    // limit stays at the marker and the test passes.
    RV_UINT32 dwMinValue2 = kPingNoResult;
    RV_UINT32 dwDomainMinValue2 = kPingNoResult;
    for (const ServerAddrInner& r : m_lsRequestPingServerAddr) {
        if (r.dwPingValue != kPingNoResult) continue;
        for (const ServerAddrPing& p : m_lsPingIPAddr) {
            if (p.dwIP != r.addr.dwIP) continue;
            const RV_UINT32 elapsed = now - p.dwStartTime;
            dwMinValue2 = std::min(dwMinValue2, elapsed);
            if (r.bDomain) dwDomainMinValue2 = std::min(dwDomainMinValue2, elapsed);
        }
    }
    // If any requested server came from a host name, those servers alone decide: a 10 ms answer
    // from another server does not end the wait while none of them has a result.
    if (bHaveDomain) return dwDomainMinValue <= dwDomainMinValue2 ? TRUE : FALSE;
    return dwMinValue <= dwMinValue2 ? TRUE : FALSE;
}
