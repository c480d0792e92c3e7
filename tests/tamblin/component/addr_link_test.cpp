// Reading address links: PROTO:HOST:PORT items separated by ";".
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selector/CServerSelector.h"

namespace {

// Checks how a text of server addresses becomes a list of entries. A table of links runs through
// one parameterised test that compares the result with the expected entries in order; single tests
// then cover null text, output that must stay as it was, and the cache that resolves host names.
// This mask lets the four protocols through, so a case that uses it loses items for reasons other
// than their type.
constexpr RV_UINT32 kAllTypes = SESSION_ADDR_TCP | SESSION_ADDR_UDP | SESSION_ADDR_HTTP | SESSION_ADDR_KCP;

struct Entry {
    const char* ip;
    RV_UINT16 port;
    RV_UINT16 type;
    BOOL domain;
};

// One link with the mask to apply. An empty expected list also means that the parser must return
// FALSE.
struct LinkCase {
    const char* name;
    const char* link;
    RV_UINT32 mask;
    std::vector<Entry> expected;
};

class AddrLinkParse : public ::testing::TestWithParam<LinkCase> {};

TEST_P(AddrLinkParse, ReadsTheUsableItems) {
    const LinkCase& c = GetParam();
    CServerSelector selector;
    std::vector<ServerAddrInner> list;
    BOOL ok = selector.ParseServerAddr(c.link, list, c.mask);
    EXPECT_EQ(c.expected.empty() ? FALSE : TRUE, ok);
    // Stops the test on a different length, because the loop below uses one index for both lists.
    ASSERT_EQ(c.expected.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        // inet_addr gives the address in network byte order, and dwIP is compared in that form;
        // the port is compared as a plain number.
        EXPECT_EQ(inet_addr(c.expected[i].ip), list[i].addr.dwIP) << i;
        EXPECT_EQ(c.expected[i].port, list[i].addr.wPort) << i;
        EXPECT_EQ(c.expected[i].type, list[i].addr.wAddrType) << i;
        EXPECT_EQ(c.expected[i].domain, list[i].bDomain) << i;
        // Parsing does no ping, so a new entry has no result yet, counts as connectable and is not
        // preferred.
        EXPECT_EQ(kPingNoResult, list[i].dwPingValue);
        EXPECT_EQ(TRUE, list[i].bAbleConnected);
        EXPECT_EQ(FALSE, list[i].bPrefered);
    }
}

// The port cases show 16-bit wrapping: 70000 - 65536 = 4464 is kept, while 65536 becomes 0 and is
// dropped like a written zero. Entries are the same only if address, port and type agree, so TCP
// and UDP on one address give two. A host name is resolved only while the list is empty; when a
// numeric item then repeats its address, the single entry keeps the domain mark.
const LinkCase kLinkCases[] = {
    {"TwoProtocolsOneAddress",
     "TCP:10.0.0.5:1089;UDP:10.0.0.5:1089;",
     kAllTypes,
     {{"10.0.0.5", 1089, SESSION_ADDR_TCP, FALSE}, {"10.0.0.5", 1089, SESSION_ADDR_UDP, FALSE}}},
    {"ProtocolIsUpperCased",
     "tcp:10.0.0.5:1089;Kcp:10.0.0.6:80;hTtP:10.0.0.7:8080",
     kAllTypes,
     {{"10.0.0.5", 1089, SESSION_ADDR_TCP, FALSE},
      {"10.0.0.6", 80, SESSION_ADDR_KCP, FALSE},
      {"10.0.0.7", 8080, SESSION_ADDR_HTTP, FALSE}}},
    {"MissingPortIsSkipped",
     "TCP:10.0.0.5;UDP:10.0.0.5:1089",
     kAllTypes,
     {{"10.0.0.5", 1089, SESSION_ADDR_UDP, FALSE}}},
    {"PortZeroIsSkipped", "TCP:10.0.0.5:0;", kAllTypes, {}},
    {"PortNotANumberIsSkipped", "TCP:10.0.0.5:http;", kAllTypes, {}},
    {"PortKeepsItsLow16Bits",
     "TCP:10.0.0.5:70000;TCP:10.0.0.6:65536;",
     kAllTypes,
     {{"10.0.0.5", 4464, SESSION_ADDR_TCP, FALSE}}},
    {"UnknownProtocolIsSkipped",
     "FTP:10.0.0.5:21;TCPX:10.0.0.5:22;TCP:10.0.0.5:23",
     kAllTypes,
     {{"10.0.0.5", 23, SESSION_ADDR_TCP, FALSE}}},
    {"ItemWithoutColonIsSkipped", "TCP10.0.0.5;UDP:10.0.0.5:5", kAllTypes, {{"10.0.0.5", 5, SESSION_ADDR_UDP, FALSE}}},
    {"EmptyItemsAreIgnored", ";;TCP:10.0.0.5:1089;;;", kAllTypes, {{"10.0.0.5", 1089, SESSION_ADDR_TCP, FALSE}}},
    {"EmptyText", "", kAllTypes, {}},
    {"SameItemTwiceGivesOneEntry",
     "TCP:10.0.0.5:1089;TCP:10.0.0.5:1089;",
     kAllTypes,
     {{"10.0.0.5", 1089, SESSION_ADDR_TCP, FALSE}}},
    // Everything between the first and the last ":" is the host: such a host
    // is no dotted address, so after a first entry it is skipped unresolved.
    {"HostWithColonsIsNotAnAddress",
     "UDP:10.0.0.5:7;TCP:10.0.0.5:99:1089;TCP:fe80::1:1089;",
     kAllTypes,
     {{"10.0.0.5", 7, SESSION_ADDR_UDP, FALSE}}},
    {"MaskKeepsOnlyItsTypes", "UDP:10.0.0.5:1089;KCP:10.0.0.5:1089;", SESSION_ADDR_TCP, {}},
    {"MaskOfTwoTypes",
     "UDP:10.0.0.5:1;KCP:10.0.0.5:2;TCP:10.0.0.5:3",
     SESSION_ADDR_UDP | SESSION_ADDR_TCP,
     {{"10.0.0.5", 1, SESSION_ADDR_UDP, FALSE}, {"10.0.0.5", 3, SESSION_ADDR_TCP, FALSE}}},
    {"HostNameFirstIsResolved",
     "TCP:localhost:1089;TCP:10.0.0.5:1089",
     kAllTypes,
     {{"127.0.0.1", 1089, SESSION_ADDR_TCP, TRUE}, {"10.0.0.5", 1089, SESSION_ADDR_TCP, FALSE}}},
    {"HostNameAfterAnEntryIsSkipped",
     "TCP:10.0.0.5:1089;TCP:localhost:1089",
     kAllTypes,
     {{"10.0.0.5", 1089, SESSION_ADDR_TCP, FALSE}}},
    {"HostNameMarkJoinsTheSameAddress",
     "TCP:localhost:1089;TCP:127.0.0.1:1089",
     kAllTypes,
     {{"127.0.0.1", 1089, SESSION_ADDR_TCP, TRUE}}},
};

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Links, AddrLinkParse, ::testing::ValuesIn(kLinkCases),
                         [](const ::testing::TestParamInfo<LinkCase>& named) { return named.param.name; });

TEST(AddrLinkParseNull, NullTextIsRefusedAndLeavesTheListAlone) {
    CServerSelector selector;
    // The list starts with one entry, so the size check would notice a parser that clears it
    // before looking at the text.
    std::vector<ServerAddrInner> list(1);
    EXPECT_FALSE(selector.ParseServerAddr(nullptr, list, kAllTypes));
    EXPECT_EQ(1u, list.size());
}

TEST(AddrLinkParseNull, ParseAndSortWithoutUsableItemLeavesTheOutputAlone) {
    CServerSelector selector;
    std::vector<ServerAddrItem> out(2);
    // FTP is no known protocol, so nothing usable remains; the two entries already in the output
    // must survive the failure.
    EXPECT_FALSE(selector.ParseAndSortServer("FTP:10.0.0.5:21;", out, kAllTypes, TRUE));
    EXPECT_EQ(2u, out.size());
}

// The cache's clock is replaced by AgeEntryForTest, which sets how old an entry is in
// milliseconds. The limit is 300000, so 299000 is still fresh and 360000 is too old.
TEST(DomainCache, ResolvesANameOnceAndAgainWhenItIsOlderThanFiveMinutes) {
    CDomainCache cache;
    // Null and empty names fail in different ways: null gives 0, an empty name gives
    // kDomainResolveFailed.
    EXPECT_EQ(0u, cache.GetDomainIP(nullptr));
    EXPECT_EQ(kDomainResolveFailed, cache.GetDomainIP(""));
    // Ageing reports whether the name has an entry, so this shows that the failed lookup was not
    // stored.
    EXPECT_FALSE(cache.AgeEntryForTest("", 1));
    EXPECT_EQ(inet_addr("127.0.0.1"), cache.GetDomainIP("localhost"));
    // Fresh: served from the cache.
    EXPECT_TRUE(cache.AgeEntryForTest("localhost", 299000));
    EXPECT_EQ(inet_addr("127.0.0.1"), cache.GetDomainIP("localhost"));
    // Six minutes old: resolved again and kept.
    EXPECT_TRUE(cache.AgeEntryForTest("localhost", 360000));
    EXPECT_EQ(inet_addr("127.0.0.1"), cache.GetDomainIP("localhost"));
    // The entry must still be there after the second resolving, which renews it instead of
    // removing it.
    EXPECT_TRUE(cache.AgeEntryForTest("localhost", 0));
    // Names are compared exactly.
    EXPECT_FALSE(cache.AgeEntryForTest("LOCALHOST", 0));
}

}  // namespace
