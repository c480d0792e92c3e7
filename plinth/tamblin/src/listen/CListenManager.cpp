/*
 * Opens listening sockets through the network layer, records each as a ListenItem under a handle,
 * and turns the records into a text of addresses for peers. A listen starts in m_lsListen, moves
 * to m_lsAbnormalListenSocks when its last socket fails, and a periodic check opens server listens
 * again from the address and target kept in the item. The address link merges configured
 * addresses, this machine's own addresses and the working listens. Init must come first, since
 * adding a listen yields 0 without a network layer.
 */
#include "listen/CListenManager.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "IAddrConfig.h"
#include "IComponentFactory.h"
#include "IWNetwork.h"
#include "log/TamblinLog.h"
#include "wbaselib/WNetUtil.h"

using tamblin::TamblinLog;

namespace {

constexpr RV_UINT32 kMaxLoadIp = 32;
constexpr RV_UINT32 kAddrListSize = 256;

// Server sockets get the larger buffers: 8 MiB to send and 4 MiB to receive, against 512 KiB and 1
// MiB for client sockets.
constexpr RV_UINT32 kServerSndBuf = 8388608;
constexpr RV_UINT32 kClientSndBuf = 524288;
constexpr RV_UINT32 kServerRcvBuf = 4194304;
constexpr RV_UINT32 kClientRcvBuf = 1048576;

const char* AddrTypeName(RV_UINT16 wAddrType) {
    switch (wAddrType) {
        case SESSION_ADDR_TCP: return "TCP";
        case SESSION_ADDR_UDP: return "UDP";
        case SESSION_ADDR_HTTP: return "HTTP";
        case SESSION_ADDR_KCP: return "KCP";
        default: return "";
    }
}

bool IsDottedIPv4(const std::string& text) {
    in_addr addr;
    return inet_pton(AF_INET, text.c_str(), &addr) == 1;
}

// Appends items while they fit: an item goes in only when it is shorter
// than the capacity left; the first one that does not fit ends the text.
class LinkBuilder {
public:
    // Ends the text at once, so the output is a valid empty string even when no item is added.
    // With a capacity of 0 nothing is written at all.
    LinkBuilder(char* out, RV_UINT32 capacity) : m_out(out), m_left(capacity) {
        if (m_left > 0) m_out[0] = 0;
    }

    void Add(const char* proto, const std::string& entry) { Append(std::string(proto) + ":" + entry + ";"); }
    void Add(const char* proto, const std::string& host, RV_UINT16 port) {
        Append(std::string(proto) + ":" + host + ":" + std::to_string(port) + ";");
    }
    // Does not count the terminating zero.
    RV_UINT32 Length() const { return m_len; }

private:
    void Append(const std::string& item) {
        if (m_full) return;
        if (item.size() >= m_left) {
            m_full = true;
            return;
        }
        // The extra byte is the terminator, which the next item overwrites; that is why only
        // item.size() is taken off the capacity left. The text is therefore terminated after each
        // append.
        std::memcpy(m_out + m_len, item.c_str(), item.size() + 1);
        m_len += static_cast<RV_UINT32>(item.size());
        m_left -= static_cast<RV_UINT32>(item.size());
    }

    char* m_out;
    RV_UINT32 m_left;
    RV_UINT32 m_len = 0;
    bool m_full = false;
};

}  // namespace

BOOL CListenManager::Init(IWNetwork* pNetwork, IComponentFactory* pComponentFactory) {
    if (pNetwork == nullptr || pComponentFactory == nullptr) return FALSE;
    WBASELIB::WAutoLock guard(&m_ListenLock);
    m_pNetwork = pNetwork;
    m_pComponentFactory = pComponentFactory;
    m_nListenBase = 1;
    return TRUE;
}

// Opens the socket and then sizes its buffers by role. A refused option does not undo the open:
// the result is 0 only when UdpOpen gives no socket.
RV_UINT32 CListenManager::OpenUdpSocket(RV_UINT32 dwBindIP, RV_UINT16 wBindPort, WBASE_NOTIFY& notify, BOOL bServer) {
    RV_UINT32 sock = m_pNetwork->UdpOpen(dwBindIP, wBindPort, bServer, &notify, 0);
    if (sock == 0) return 0;
    RV_UINT32 size = 4;
    RV_UINT32 sndBuf = bServer ? kServerSndBuf : kClientSndBuf;
    RV_UINT32 rcvBuf = bServer ? kServerRcvBuf : kClientRcvBuf;
    m_pNetwork->UdpSetOption(sock, WNET_SOCKOPT_SNDBUF, &sndBuf, &size);
    // The size goes in by pointer, so it is set again before each call in case the previous one
    // changed it.
    size = 4;
    m_pNetwork->UdpSetOption(sock, WNET_SOCKOPT_8199, &rcvBuf, &size);
    size = 4;
    m_pNetwork->UdpSetOption(sock, WNET_SOCKOPT_RCVBUF, &rcvBuf, &size);
    return sock;
}

// Common path of both Add methods and of the recovery. The socket is opened first and an item is
// recorded only on success, so a failed open leaves the lists and the handle counter unchanged. An
// address type other than TCP is opened as UDP.
RV_UINT32 CListenManager::AddListen(RV_UINT16 wAddrType, RV_UINT32 dwBindIP, RV_UINT16 wBindPort, WBASE_NOTIFY& notify,
                                    BOOL bServer) {
    if (m_pNetwork == nullptr) return 0;
    const bool tcp = wAddrType == SESSION_ADDR_TCP;
    RV_UINT32 sock =
        tcp ? m_pNetwork->TcpListen(dwBindIP, wBindPort, &notify) : OpenUdpSocket(dwBindIP, wBindPort, notify, bServer);
    if (sock == 0) {
        // Only a server listen on address 0 logs its failure; for the others the returned 0 is the
        // sole sign.
        if (dwBindIP == 0 && bServer) {
            if (tcp) {
                TamblinLog("Failed To Listen TCP IP 127.0.0.1,Port %d.\n", wBindPort);
            } else {
                TamblinLog("Failed To Listen UDP IP 127.0.0.1,Port %d.\n", wBindPort);
            }
        }
        return 0;
    }
    if (tcp) {
        TamblinLog("Listen TCP IP %s,Port %d.\n", WBASELIB::WIPText(dwBindIP).text, wBindPort);
    } else {
        TamblinLog("Listen UDP IP %s,Port %d.\n", WBASELIB::WIPText(dwBindIP).text, wBindPort);
    }
    WBASELIB::WAutoLock guard(&m_ListenLock);
    // Raised before use, so the first handle after Init is 2 and 0 stays free to mean failure. TCP
    // and UDP listens draw from the same counter and do not share numbers.
    ++m_nListenBase;
    ListenItem item;
    item.addr.dwIP = dwBindIP;
    item.addr.wPort = wBindPort;
    item.addr.wAddrType = wAddrType;
    item.lsSock.push_back(sock);
    item.nListen = static_cast<RV_UINT32>(m_nListenBase);
    item.bServer = bServer;
    // Kept so that the recovery can open the socket again with the same target.
    item.notify = notify;
    m_lsListen.push_back(item);
    return item.nListen;
}

RV_UINT32 CListenManager::AddTcpListen(RV_UINT32 dwBindIP, RV_UINT16 wBindPort, WBASE_NOTIFY& notify, BOOL bServer) {
    return AddListen(SESSION_ADDR_TCP, dwBindIP, wBindPort, notify, bServer);
}

RV_UINT32 CListenManager::AddUdpListen(RV_UINT32 dwBindIP, RV_UINT16 wBindPort, WBASE_NOTIFY& notify, BOOL bServer) {
    return AddListen(SESSION_ADDR_UDP, dwBindIP, wBindPort, notify, bServer);
}

void CListenManager::CloseSock(RV_UINT16 wAddrType, RV_UINT32 sock) {
    if (m_pNetwork == nullptr) return;
    if (wAddrType == SESSION_ADDR_TCP) {
        m_pNetwork->TcpCloseListen(sock);
    } else {
        m_pNetwork->UdpClose(sock);
    }
}

// The address type is compared along with the handle, so a UDP handle passed here removes nothing.
HRESULT CListenManager::RemoveTcpListen(RV_UINT32 uListen) {
    WBASELIB::WAutoLock guard(&m_ListenLock);
    for (auto it = m_lsListen.begin(); it != m_lsListen.end(); ++it) {
        if (it->addr.wAddrType == SESSION_ADDR_TCP && it->nListen == uListen) {
            for (RV_UINT32 sock : it->lsSock) CloseSock(SESSION_ADDR_TCP, sock);
            m_lsListen.erase(it);
            break;
        }
    }
    // A parked listen must go as well, or the next recovery check would open it again. It holds no
    // sockets, so there is nothing to close.
    m_lsAbnormalListenSocks.remove_if(
        [&](const ListenItem& item) { return item.addr.wAddrType == SESSION_ADDR_TCP && item.nListen == uListen; });
    return S_OK;
}

HRESULT CListenManager::RemoveUdpListen(RV_UINT32 uListen) {
    WBASELIB::WAutoLock guard(&m_ListenLock);
    HRESULT hr = E_INVALIDARG;
    for (auto it = m_lsListen.begin(); it != m_lsListen.end(); ++it) {
        if (it->addr.wAddrType == SESSION_ADDR_UDP && it->nListen == uListen) {
            for (RV_UINT32 sock : it->lsSock) CloseSock(SESSION_ADDR_UDP, sock);
            m_lsListen.erase(it);
            hr = S_OK;
            break;
        }
    }
    m_lsAbnormalListenSocks.remove_if(
        [&](const ListenItem& item) { return item.addr.wAddrType == SESSION_ADDR_UDP && item.nListen == uListen; });
    return hr;
}

RV_UINT32 CListenManager::GetUdpListenSock(RV_UINT32 uUdpListen, BOOL& bServer) {
    WBASELIB::WAutoLock guard(&m_ListenLock);
    for (const ListenItem& item : m_lsListen) {
        if (item.addr.wAddrType == SESSION_ADDR_UDP && item.nListen == uUdpListen) {
            bServer = item.bServer;
            return item.lsSock.size() == 1 ? item.lsSock.front() : 0;
        }
    }
    return 0;
}

// Detaches the failed socket from the listen that owns it, looking only at listens of the same
// address type, and closes it. A listen with other sockets left keeps working; one without is
// parked.
BOOL CListenManager::OnListenSockFailed(RV_UINT16 wAddrType, RV_UINT32 sock, BOOL* pbServer) {
    WBASELIB::WAutoLock guard(&m_ListenLock);
    BOOL bFound = FALSE;
    for (auto it = m_lsListen.begin(); it != m_lsListen.end(); ++it) {
        if (it->addr.wAddrType != wAddrType) continue;
        auto s = std::find(it->lsSock.begin(), it->lsSock.end(), sock);
        if (s == it->lsSock.end()) continue;
        it->lsSock.erase(s);
        if (pbServer != nullptr) *pbServer = it->bServer;
        if (it->lsSock.empty()) {
            // Copied after the socket was taken out, so the parked item starts with an empty
            // socket list. The erase that follows invalidates the iterator, which is why the loop
            // must end here.
            m_lsAbnormalListenSocks.push_back(*it);
            m_lsListen.erase(it);
        }
        bFound = TRUE;
        break;
    }
    // Runs whether or not a listen owned the socket, so a socket unknown to the list is closed
    // too.
    CloseSock(wAddrType, sock);
    return bFound;
}

BOOL CListenManager::OnUdpSockClosed(RV_UINT32 sock, BOOL& bServer) {
    return OnListenSockFailed(SESSION_ADDR_UDP, sock, &bServer);
}

void CListenManager::OnTcpListenFail(RV_UINT32 sock) { OnListenSockFailed(SESSION_ADDR_TCP, sock, nullptr); }

// Tries each parked server listen once per call; one that fails again stays parked for the next
// call. AddListen takes m_ListenLock a second time on this thread, which works only because the
// lock is recursive.
void CListenManager::CheckAbnormalListenSock() {
    WBASELIB::WAutoLock guard(&m_ListenLock);
    for (auto it = m_lsAbnormalListenSocks.begin(); it != m_lsAbnormalListenSocks.end();) {
        // Client listens are not opened again; they stay parked until removed by handle.
        if (!it->bServer) {
            ++it;
            continue;
        }
        WBASE_NOTIFY notify = it->notify;
        // Appends to m_lsListen, not to the list being walked, so the iterator stays valid.
        RV_UINT32 handle = AddListen(it->addr.wAddrType, it->addr.dwIP, it->addr.wPort, notify, it->bServer);
        if (handle != 0) {
            it = m_lsAbnormalListenSocks.erase(it);
        } else {
            ++it;
        }
    }
}

void CListenManager::Release() {
    WBASELIB::WAutoLock guard(&m_ListenLock);
    for (const ListenItem& item : m_lsListen) {
        for (RV_UINT32 sock : item.lsSock) CloseSock(item.addr.wAddrType, sock);
    }
    m_lsListen.clear();
}

// Replaces the stored addresses with the current ones. The system is asked before the lock is
// taken, and the old list is cleared even when that fails, so outdated addresses do not linger.
void CListenManager::GetLoadIpAddr() {
    std::vector<std::string> list(kMaxLoadIp);
    RV_UINT32 count = kMaxLoadIp;
    BOOL ok = WBASELIB::GetPhysicalIPList(list.data(), count, FALSE);
    WBASELIB::WAutoLock guard(&m_ListenLock);
    m_lsLoadIpAddr.clear();
    if (!ok) {
        TamblinLog("Failed to GetPhysicalIPList.\n");
        return;
    }
    // count is changed by the call, so the second bound keeps the index inside the vector whatever
    // comes back. Loopback is left out because other machines cannot reach it.
    for (RV_UINT32 i = 0; i < count && i < kMaxLoadIp; ++i) {
        if (list[i] != "127.0.0.1") m_lsLoadIpAddr.push_back(list[i]);
    }
}

// Fills lsAddr from the configuration's semicolon-separated list; on failure the list comes back
// empty, which GetAddrLink answers with a loopback entry. For "a.b:90;;c" the result is just
// "a.b:90": the empty item is skipped and "c" has no dot.
void CListenManager::GetAddrList(std::list<std::string>& lsAddr) {
    lsAddr.clear();
    if (m_pComponentFactory == nullptr) return;
    IAddrConfig* pConfig = nullptr;
    HRESULT hr = m_pComponentFactory->QueryInterface(IID_IAddrConfig, reinterpret_cast<void**>(&pConfig));
    if (FAILED(hr) || pConfig == nullptr) {
        TamblinLog("Failed to query IIPConfig interface,hr = %08x.\n", static_cast<unsigned>(hr));
        return;
    }
    char buffer[kAddrListSize] = {0};
    hr = pConfig->GetIPList(buffer, kAddrListSize);
    // The text is already in the local buffer, so the interface is given back here for success and
    // failure alike.
    pConfig->Release();
    if (FAILED(hr)) {
        TamblinLog("Failed to GetIPList,hr = %08x.\n", static_cast<unsigned>(hr));
        return;
    }
    buffer[kAddrListSize - 1] = 0;
    std::string text(buffer);
    size_t start = 0;
    while (start < text.size()) {
        size_t semi = text.find(';', start);
        if (semi == std::string::npos) semi = text.size();
        std::string item = text.substr(start, semi - start);
        start = semi + 1;
        if (item.empty()) continue;
        // Without a colon, find returns npos and substr takes the whole item. Only the host part
        // is tested; the item is stored with its port.
        std::string host = item.substr(0, item.find(':'));
        if (IsDottedIPv4(host) || host.find('.') != std::string::npos) lsAddr.push_back(item);
    }
}

// Writes items of the form protocol:host:port; in three passes: configured addresses with a port,
// then the working listens, then configured hosts paired with a listen's port. The order matters
// when space is short, because later items are the ones lost; S_OK is returned even then.
HRESULT CListenManager::GetAddrLink(char* lpszLink, RV_UINT32* pdwSize, BOOL bTcp, BOOL bUdp) {
    if (lpszLink == nullptr || pdwSize == nullptr) return E_POINTER;
    LinkBuilder link(lpszLink, *pdwSize);

    GetLoadIpAddr();
    std::list<std::string> lsAddr;
    GetAddrList(lsAddr);
    if (lsAddr.empty()) {
        TamblinLog("Failed to GetAddrList,Add 127.0.0.1.\n");
        lsAddr.push_back("127.0.0.1");
    }

    WBASELIB::WAutoLock guard(&m_ListenLock);
    for (const std::string& ip : m_lsLoadIpAddr) {
        if (std::find(lsAddr.begin(), lsAddr.end(), ip) == lsAddr.end()) lsAddr.push_back(ip);
    }

    std::vector<const char*> protocols;
    if (bTcp) protocols.push_back("TCP");
    if (bUdp) {
        // KCP runs over UDP, so each UDP address is offered under both names.
        protocols.push_back("UDP");
        protocols.push_back("KCP");
    }

    // Configured addresses that carry their own port are written as they are.
    for (auto it = lsAddr.begin(); it != lsAddr.end();) {
        if (it->find(':') == std::string::npos) {
            ++it;
            continue;
        }
        for (const char* proto : protocols) link.Add(proto, *it);
        // Taken out so that the later passes, which add a port of their own, see only hosts
        // without one.
        it = lsAddr.erase(it);
    }

    RV_UINT16 wPort = 0;
    bool bAnyAddress = false;
    for (const ListenItem& item : m_lsListen) {
        const bool udp = item.addr.wAddrType == SESSION_ADDR_UDP;
        if ((udp && !bUdp) || (!udp && !bTcp)) continue;
        const char* proto = AddrTypeName(item.addr.wAddrType);
        if (item.addr.dwIP != 0) {
            std::string host = WBASELIB::WIPText(item.addr.dwIP).text;
            link.Add(proto, host, item.addr.wPort);
            if (udp) link.Add("KCP", host, item.addr.wPort);
            wPort = item.addr.wPort;
        } else {
            // A listen on address 0 is reachable through each host, so it yields one item per
            // host. For hosts A and B and UDP port 90 the text is
            // "UDP:A:90;KCP:A:90;UDP:B:90;KCP:B:90;".
            bAnyAddress = true;
            for (const std::string& host : lsAddr) {
                link.Add(proto, host, item.addr.wPort);
                if (udp) link.Add("KCP", host, item.addr.wPort);
            }
        }
    }

    // With a listen on address 0 the remaining hosts were already written above, and this pass
    // would repeat them.
    if (!bAnyAddress) {
        // Configured addresses of other machines (an outside address) reach
        // this endpoint through the port of its specific listens.
        for (const std::string& ip : m_lsLoadIpAddr) lsAddr.remove(ip);
        for (const std::string& host : lsAddr) {
            for (const char* proto : protocols) link.Add(proto, host, wPort);
        }
    }

    *pdwSize = link.Length();
    return S_OK;
}
