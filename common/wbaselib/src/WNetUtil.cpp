/*
 * Formats and classifies IP addresses, resolves host names to IPv4 text, switches sockets between
 * blocking modes and lists the machine's IPv4 addresses. An address held as an integer is in
 * network order, and Octet reads its lowest byte as the first octet, which fits a little-endian
 * host. The text functions take no buffer size: callers must provide 16 characters for IPv4 and 40
 * for IPv6.
 */
#include "wbaselib/WNetUtil.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netdb.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

namespace WBASELIB {

namespace {

// Octet i (0 = first of the dotted form) of an address in network order.
unsigned Octet(RV_UINT32 ip, int i) { return (ip >> (8 * i)) & 0xFFu; }

}  // namespace

BOOL IsLanIP(RV_UINT32 ip) {
    unsigned a = Octet(ip, 0);
    unsigned b = Octet(ip, 1);
    if (a == 10 || a == 0) return TRUE;
    if (a == 172 && b >= 16 && b <= 31) return TRUE;
    if (a == 192 && b == 168) return TRUE;
    if (a == 169 && b == 254) return TRUE;
    return FALSE;
}

void IPToString(RV_UINT32 ip, char* out) {
    if (out == nullptr) return;
    std::snprintf(out, 16, "%u.%u.%u.%u", Octet(ip, 0), Octet(ip, 1), Octet(ip, 2), Octet(ip, 3));
}

void IPToWString(RV_UINT32 ip, wchar_t* out) {
    if (out == nullptr) return;
    std::swprintf(out, 16, L"%u.%u.%u.%u", Octet(ip, 0), Octet(ip, 1), Octet(ip, 2), Octet(ip, 3));
}

void IPAddrToString(const in_addr& addr, char* out) {
    if (out == nullptr) return;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&addr);
    std::snprintf(out, 16, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
}

void IPAddrToString(const in6_addr& addr, char* out) {
    if (out == nullptr) return;
    const unsigned char* b = addr.s6_addr;
    unsigned g[8];
    // Each group is two bytes, high byte first: 0x20 and 0x01 give 2001. Zero groups are not
    // shortened, so the text is always 8 * 4 digits plus 7 colons, 39 characters and the
    // terminator.
    for (int i = 0; i < 8; ++i) g[i] = (static_cast<unsigned>(b[2 * i]) << 8) | b[2 * i + 1];
    std::snprintf(out, 40, "%04X:%04X:%04X:%04X:%04X:%04X:%04X:%04X", g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7]);
}

void IPAddrToString(const sockaddr* addr, char* out) {
    if (out == nullptr) return;
    // Cleared first, so a null address or another family leaves an empty string rather than old
    // content.
    out[0] = '\0';
    if (addr == nullptr) return;
    if (addr->sa_family == AF_INET) {
        IPAddrToString(reinterpret_cast<const sockaddr_in*>(addr)->sin_addr, out);
    } else if (addr->sa_family == AF_INET6) {
        IPAddrToString(reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr, out);
    }
}

RV_UINT16 GetAddrPort(const sockaddr* addr) {
    if (addr == nullptr) return 0;
    if (addr->sa_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(addr)->sin_port);
    if (addr->sa_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(addr)->sin6_port);
    return 0;
}

BOOL DNSToIPString(const char* host, char* out) {
    if (host == nullptr || out == nullptr) return FALSE;
    in_addr parsed;
    // An address already in dotted form is copied as it stands, without a resolver call. The
    // length limit keeps the copy within 16 bytes.
    if (inet_pton(AF_INET, host, &parsed) == 1) {
        size_t len = std::strlen(host);
        if (len > 15) return FALSE;
        std::memcpy(out, host, len + 1);
        return TRUE;
    }
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    // Naming one socket type keeps the resolver from returning the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &result) != 0 || result == nullptr) return FALSE;
    BOOL found = FALSE;
    for (addrinfo* ai = result; ai != nullptr; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET && ai->ai_addr != nullptr) {
            IPToString(reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr, out);
            found = TRUE;
            break;
        }
    }
    freeaddrinfo(result);
    return found;
}

BOOL SetSockNonBlocking(SOCKET fd, BOOL on) {
    if (fd == -1) return FALSE;
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags == -1) return FALSE;
    // Only the O_NONBLOCK bit changes; the other status flags are written back as read.
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return fcntl(fd, F_SETFL, flags) == -1 ? FALSE : TRUE;
}

// On entry count is the capacity of list, on success the number of entries stored. The result is
// TRUE even when that number is 0; on failure count keeps its value.
BOOL GetPhysicalIPList(std::string* list, RV_UINT32& count, BOOL bLoopBack) {
    if (list == nullptr || count == 0) return FALSE;
    ifaddrs* addrs = nullptr;
    if (getifaddrs(&addrs) != 0) return FALSE;
    std::vector<std::string> found;
    for (ifaddrs* it = addrs; it != nullptr; it = it->ifa_next) {
        // An interface without an address has a null ifa_addr, so this test must come before the
        // family is read.
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET) continue;
        char text[16];
        IPAddrToString(reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr, text);
        found.emplace_back(text);
    }
    freeifaddrs(addrs);
    RV_UINT32 stored = 0;
    // Walks from the last address found to the first, so when list is too small the earliest ones
    // are left out: A, B, C with room for two gives C, B. Skipped and repeated addresses take up
    // no room.
    for (auto it = found.rbegin(); it != found.rend() && stored < count; ++it) {
        if (*it == "127.0.0.1" && !bLoopBack) continue;
        if (*it == "255.255.255.255") continue;
        bool seen = false;
        for (RV_UINT32 i = 0; i < stored && !seen; ++i) seen = list[i] == *it;
        if (seen) continue;
        list[stored++] = *it;
    }
    count = stored;
    return TRUE;
}

}  // namespace WBASELIB
