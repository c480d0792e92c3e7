/*
 * Checks address classification, address formatting, name lookup, the non-blocking socket flag and
 * the listing of interface addresses. The first two work on fixed values. The others use the
 * running system: its resolver, a real socket and its network interfaces, so the interface tests
 * compare calls with each other instead of expecting fixed addresses.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>
#include <string>

#include "wbaselib/WNetUtil.h"

using namespace WBASELIB;

namespace {
// inet_addr returns network byte order, so the first number of the dotted text is the first byte
// in memory.
RV_UINT32 Ip(const char* dotted) { return inet_addr(dotted); }
}  // namespace

TEST(LanAddressTest, PrivateRangeBoundaries) {
    // Each range is probed at its edges or just outside them: 10.x, 172.16 to 172.31, 192.168.x,
    // 169.254.x and 0.x count as LAN. Loopback does not.
    struct {
        const char* ip;
        BOOL lan;
    } cases[] = {
        {"10.0.0.0", TRUE},    {"10.255.255.255", TRUE},  {"9.255.255.255", FALSE}, {"11.0.0.0", FALSE},
        {"172.15.0.1", FALSE}, {"172.16.0.0", TRUE},      {"172.31.255.255", TRUE}, {"172.32.0.1", FALSE},
        {"192.168.0.0", TRUE}, {"192.168.255.255", TRUE}, {"192.167.1.1", FALSE},   {"192.169.0.1", FALSE},
        {"169.254.1.1", TRUE}, {"169.253.1.1", FALSE},    {"169.255.0.0", FALSE},   {"0.1.2.3", TRUE},
        {"1.0.0.0", FALSE},    {"127.0.0.1", FALSE},      {"8.8.8.8", FALSE},       {"255.255.255.255", FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ip);
        EXPECT_EQ(c.lan, IsLanIP(Ip(c.ip)));
    }
}

TEST(AddressTextTest, Ipv4FromLowestByte) {
    char out[16];
    // The lowest byte comes first: 0x7F is 127, then two zero bytes, then 0x01.
    IPToString(0x0100007Fu, out);
    EXPECT_STREQ("127.0.0.1", out);
    IPToString(0xFFFFFFFFu, out);
    EXPECT_STREQ("255.255.255.255", out);
    wchar_t wout[16];
    IPToWString(Ip("192.168.10.200"), wout);
    EXPECT_STREQ(L"192.168.10.200", wout);
    in_addr a;
    a.s_addr = Ip("10.1.2.3");
    IPAddrToString(a, out);
    EXPECT_STREQ("10.1.2.3", out);
}

TEST(AddressTextTest, Ipv6AsEightUpperCaseGroups) {
    in6_addr a;
    // The double colon stands for five zero groups here, and the output has to spell them out.
    ASSERT_EQ(1, inet_pton(AF_INET6, "fe80::1:abcd", &a));
    // Eight groups of four digits and seven colons make 39 characters, plus the terminator.
    char out[40];
    IPAddrToString(a, out);
    EXPECT_STREQ("FE80:0000:0000:0000:0000:0000:0001:ABCD", out);
}

TEST(AddressTextTest, SocketAddressesByFamily) {
    sockaddr_in v4 = {};
    v4.sin_family = AF_INET;
    // Ports are stored in network order, and GetAddrPort has to return them in host order.
    v4.sin_port = htons(8080);
    v4.sin_addr.s_addr = Ip("127.0.0.1");
    sockaddr_in6 v6 = {};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(443);
    v6.sin6_addr = in6addr_loopback;
    sockaddr other = {};
    other.sa_family = AF_UNIX;
    char out[40] = "junk";
    IPAddrToString(reinterpret_cast<sockaddr*>(&v4), out);
    EXPECT_STREQ("127.0.0.1", out);
    EXPECT_EQ(8080, GetAddrPort(reinterpret_cast<sockaddr*>(&v4)));
    IPAddrToString(reinterpret_cast<sockaddr*>(&v6), out);
    EXPECT_STREQ("0000:0000:0000:0000:0000:0000:0000:0001", out);
    EXPECT_EQ(443, GetAddrPort(reinterpret_cast<sockaddr*>(&v6)));
    // out still holds the IPv6 text, so the empty result shows that an unknown family clears the
    // buffer.
    IPAddrToString(&other, out);
    EXPECT_STREQ("", out);
    EXPECT_EQ(0, GetAddrPort(&other));
}

TEST(NameResolutionTest, LocalhostResolvesToLoopback) {
    char out[16] = {};
    ASSERT_TRUE(DNSToIPString("localhost", out));
    EXPECT_STREQ("127.0.0.1", out);
}

TEST(NameResolutionTest, DottedAddressIsCopiedAsItIs) {
    char out[16] = {};
    EXPECT_TRUE(DNSToIPString("10.20.30.40", out));
    EXPECT_STREQ("10.20.30.40", out);
    EXPECT_FALSE(DNSToIPString(nullptr, out));
    EXPECT_FALSE(DNSToIPString("localhost", nullptr));
}

TEST(SocketFlagsTest, NonBlockingFlagIsSetAndCleared) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(SetSockNonBlocking(fd, TRUE));
    // The flag is read back from the descriptor itself, so the return value alone is not relied
    // on.
    EXPECT_NE(0, fcntl(fd, F_GETFL) & O_NONBLOCK);
    EXPECT_TRUE(SetSockNonBlocking(fd, FALSE));
    EXPECT_EQ(0, fcntl(fd, F_GETFL) & O_NONBLOCK);
    close(fd);
    EXPECT_FALSE(SetSockNonBlocking(-1, TRUE));
    // Nothing opens a descriptor after the close, so the number is still unused.
    EXPECT_FALSE(SetSockNonBlocking(fd, TRUE));  // closed
}

TEST(InterfaceListTest, LoopbackOnlyWhenAskedForAndNoAddressTwice) {
    std::string list[64];
    // count goes in as the capacity of the list and comes back as the number of entries filled.
    RV_UINT32 count = 64;
    ASSERT_TRUE(GetPhysicalIPList(list, count, TRUE));
    ASSERT_GE(count, 1u);
    // The set drops duplicates, so equal sizes prove that no address is listed twice.
    std::set<std::string> seen(list, list + count);
    EXPECT_EQ(count, seen.size());
    EXPECT_EQ(1u, seen.count("127.0.0.1"));
    // A colon would mean an IPv6 text.
    for (RV_UINT32 i = 0; i < count; ++i) EXPECT_EQ(std::string::npos, list[i].find(':')) << list[i];

    std::string noLoop[64];
    RV_UINT32 noLoopCount = 64;
    ASSERT_TRUE(GetPhysicalIPList(noLoop, noLoopCount, FALSE));
    // Loopback was listed exactly once, so leaving it out lowers the count by one. This expects
    // the interfaces to stay the same between both calls.
    EXPECT_EQ(count - 1, noLoopCount);
    for (RV_UINT32 i = 0; i < noLoopCount; ++i) EXPECT_NE("127.0.0.1", noLoop[i]);
}

TEST(InterfaceListTest, CapacityLimitsTheEntries) {
    std::string all[64];
    RV_UINT32 total = 64;
    ASSERT_TRUE(GetPhysicalIPList(all, total, TRUE));
    // The array has one string more than the stated capacity. The spare one must stay empty, which
    // shows that nothing is written past the limit.
    std::string one[2];
    RV_UINT32 count = 1;
    ASSERT_TRUE(GetPhysicalIPList(one, count, TRUE));
    EXPECT_EQ(1u, count);
    EXPECT_EQ(all[0], one[0]);
    EXPECT_TRUE(one[1].empty());
}

TEST(InterfaceListTest, RefusesNullListAndZeroCapacity) {
    RV_UINT32 count = 4;
    EXPECT_FALSE(GetPhysicalIPList(nullptr, count, TRUE));
    std::string list[1];
    count = 0;
    EXPECT_FALSE(GetPhysicalIPList(list, count, TRUE));
}
