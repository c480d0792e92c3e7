// The order of a sorted server list: preferred, reachable, kind, round trip.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selector/ServerAddr.h"

namespace {

// Runs SortServerAddr over a table of small server lists and compares the labels that come out
// with the expected ones. Make turns each Server row into a ServerAddrInner, which has no label,
// so the row's position travels in the port and leads back to the label after the sort. Two
// further tests go past the table: one asks the comparer about an entry and itself, the other
// sorts a longer mixed list and checks that no entry is lost or doubled.
struct Server {
    const char* label;
    RV_UINT16 type;
    RV_UINT32 ping;
    BOOL reachable;
    BOOL preferred;
    BOOL domain;
};

struct SortCase {
    const char* name;
    std::vector<Server> input;
    std::vector<std::string> expected;  // labels in order
};

// All entries share one address, so the port alone tells them apart; a caller must give each row
// its own.
ServerAddrInner Make(const Server& s, RV_UINT16 port) {
    return ServerAddrInner{{inet_addr("10.0.0.1"), port, s.type}, s.ping, s.reachable, s.preferred, s.domain, 0};
}

class SortOrder : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortOrder, PutsServersInOrder) {
    const SortCase& c = GetParam();
    std::vector<ServerAddrInner> list;
    for (size_t i = 0; i < c.input.size(); ++i) list.push_back(Make(c.input[i], static_cast<RV_UINT16>(i + 1)));
    SortServerAddr(list);
    // Stops here on a length mismatch, since the loop below indexes expected by positions in list.
    ASSERT_EQ(c.expected.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        // Ports start at 1, hence the minus 1. In SmallerRoundTripFirst tcp40 gets port 1 and
        // tcp25 port 2; the sorted front has port 2, so input[1] gives "tcp25".
        EXPECT_EQ(c.expected[i], c.input[list[i].addr.wPort - 1].label) << "position " << i;
    }
}

constexpr RV_UINT16 T = SESSION_ADDR_TCP;
constexpr RV_UINT16 U = SESSION_ADDR_UDP;
constexpr RV_UINT16 K = SESSION_ADDR_KCP;
constexpr RV_UINT16 H = SESSION_ADDR_HTTP;

// The host name rows pin the halving from both sides: 70 counts as 35, which beats an address at
// 40 but loses to one at 30. Between two names the order is that of their own times, 30 before 70.
const SortCase kSortCases[] = {
    {"SmallerRoundTripFirst",
     {{"tcp40", T, 40, TRUE, FALSE, FALSE}, {"tcp25", T, 25, TRUE, FALSE, FALSE}},
     {"tcp25", "tcp40"}},
    {"UdpBeforeTcpWhateverTheTime",
     {{"tcp40", T, 40, TRUE, FALSE, FALSE}, {"tcp25", T, 25, TRUE, FALSE, FALSE}, {"udp80", U, 80, TRUE, FALSE, FALSE}},
     {"udp80", "tcp25", "tcp40"}},
    {"KindsRunUdpKcpTcpHttp",
     {{"http", H, 1, TRUE, FALSE, FALSE},
      {"tcp", T, 1, TRUE, FALSE, FALSE},
      {"kcp", K, 1, TRUE, FALSE, FALSE},
      {"udp", U, 1, TRUE, FALSE, FALSE}},
     {"udp", "kcp", "tcp", "http"}},
    {"UnknownKindLast",
     {{"other", 16, 1, TRUE, FALSE, FALSE}, {"http", H, 500, TRUE, FALSE, FALSE}},
     {"http", "other"}},
    {"PreferredFirstWhateverItsTime",
     {{"udp10", U, 10, TRUE, FALSE, FALSE}, {"tcp900pref", T, 900, TRUE, TRUE, FALSE}},
     {"tcp900pref", "udp10"}},
    {"UnreachableAfterEveryReachable",
     {{"udp5down", U, 5, FALSE, FALSE, FALSE},
      {"http900", H, 900, TRUE, FALSE, FALSE},
      {"tcp50", T, 50, TRUE, FALSE, FALSE}},
     {"tcp50", "http900", "udp5down"}},
    {"PreferredButUnreachableStillFirst",
     {{"tcp10", T, 10, TRUE, FALSE, FALSE}, {"tcpPrefDown", T, 10, FALSE, TRUE, FALSE}},
     {"tcpPrefDown", "tcp10"}},
    {"HostNameCountsHalfAgainstSlowerAddress",
     {{"addr40", T, 40, TRUE, FALSE, FALSE}, {"name70", T, 70, TRUE, FALSE, TRUE}},
     {"name70", "addr40"}},
    {"HostNameLosesAgainstMuchFasterAddress",
     {{"name70", T, 70, TRUE, FALSE, TRUE}, {"addr30", T, 30, TRUE, FALSE, FALSE}},
     {"addr30", "name70"}},
    {"TwoHostNamesCompareTheirTimes",
     {{"name70", T, 70, TRUE, FALSE, TRUE}, {"name30", T, 30, TRUE, FALSE, TRUE}},
     {"name30", "name70"}},
    {"UnansweredPingSortsAsSlow",
     {{"tcp2000", T, kPingTimeoutValue, TRUE, FALSE, FALSE}, {"tcp300", T, 300, TRUE, FALSE, FALSE}},
     {"tcp300", "tcp2000"}},
};

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Servers, SortOrder, ::testing::ValuesIn(kSortCases),
                         [](const ::testing::TestParamInfo<SortCase>& named) { return named.param.name; });

// A sort needs a strict comparer. The entry is a host name on purpose: halving just one side would
// compare 20 with 40 and put it before itself.
TEST(SortOrderComparer, NoServerComesBeforeItself) {
    ServerAddrInner a{{1, 1, T}, 40, TRUE, FALSE, TRUE, 0};
    EXPECT_FALSE(serveraddritem_comparer(a, a));
}

TEST(SortOrderComparer, IntransitiveMixOfNamesAndAddressesStaysInBounds) {
    // Names count half: a 70 ms name beats a 40 ms address, which beats
    // a 50 ms address... an order with cycles; the sort must still end
    // with every server present exactly once.
    std::vector<ServerAddrInner> list;
    // Kind, reachable and preferred are equal throughout, so only time and the host name flag
    // decide. The times are scattered and distinct: i = 1, 2, 3 give 37, 74 and 10, and i = 3 is
    // also a host name.
    for (RV_UINT16 i = 0; i < 64; ++i) {
        list.push_back(ServerAddrInner{{1, static_cast<RV_UINT16>(i + 1), T},
                                       static_cast<RV_UINT32>((i * 37) % 101),
                                       TRUE,
                                       FALSE,
                                       (i % 3) == 0 ? TRUE : FALSE,
                                       0});
    }
    SortServerAddr(list);
    // Ports run from 1 to 64, so slot 0 stays unused.
    std::vector<bool> seen(65, false);
    for (const ServerAddrInner& e : list) {
        ASSERT_FALSE(seen[e.addr.wPort]);
        seen[e.addr.wPort] = true;
    }
    // With no port seen twice, 64 entries mean that none went missing.
    EXPECT_EQ(64u, list.size());
}

}  // namespace
