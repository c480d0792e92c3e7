#pragma once
// IPv4 and IPv6 address text, the private-network test, name resolution and
// the machine's interface addresses. An IPv4 address is an RV_UINT32 in
// network byte order: its lowest byte is the first octet.
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>

#include "wbaselib/wintypes.h"

namespace WBASELIB {

// TRUE for 10/8, 172.16/12, 192.168/16, 169.254/16 and 0/8.
BOOL IsLanIP(RV_UINT32 ip);

// "%d.%d.%d.%d" from the lowest byte; out holds at least 16 characters.
void IPToString(RV_UINT32 ip, char* out);
void IPToWString(RV_UINT32 ip, wchar_t* out);

// Dotted text of an IPv4 address, held for the length of one log call.
struct WIPText {
    explicit WIPText(RV_UINT32 ip) { IPToString(ip, text); }
    char text[16];
};

// Dotted form of the four bytes; out holds at least 16 bytes.
void IPAddrToString(const in_addr& addr, char* out);
// Eight upper-case, zero-padded groups joined by ':' without "::"
// compression; out holds at least 40 bytes.
void IPAddrToString(const in6_addr& addr, char* out);
// The form of the address's family (AF_INET, AF_INET6), else an empty text.
void IPAddrToString(const sockaddr* addr, char* out);
// Port in host order for AF_INET and AF_INET6, else 0.
RV_UINT16 GetAddrPort(const sockaddr* addr);

// Dotted IPv4 text of a host: a dotted address is copied as it is, a name is
// resolved (blocking) and its first IPv4 address written. out holds at
// least 16 bytes.
BOOL DNSToIPString(const char* host, char* out);

// Sets or clears O_NONBLOCK; FALSE for -1 or a failed update.
BOOL SetSockNonBlocking(SOCKET fd, BOOL on);

// Fills list[0..count) with the machine's IPv4 interface addresses, the
// last reported first, each once; 127.0.0.1 only when bLoopBack. On entry
// count is the capacity, on return the entries stored.
BOOL GetPhysicalIPList(std::string* list, RV_UINT32& count, BOOL bLoopBack);

}  // namespace WBASELIB
