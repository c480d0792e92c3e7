// Opening and accepting sessions, and messages in order both ways.
#include <gtest/gtest.h>

#include "LocalEndpoint.h"

using namespace sessiontest;

namespace {

// Connects a client and a server endpoint over loopback TCP and checks what each side's collector
// recorded. A fresh Pair per test listens and registers kApp on the server; Open then makes one
// session and yields its id on either side. Events are recorded on the collectors' own threads, so
// a test waits for the ones it needs before reading them.
constexpr RV_UINT16 kApp = kPairApp;

using Pair = EndpointPair<LocalEndpoint>;

TEST(SessionOpen, ClientIsCreatedAndServerAccepts) {
    Pair p;
    ASSERT_NE(p.port, 0);
    RV_UINT16 c = 0, s = 0;
    ASSERT_TRUE(p.Open(c, s));
    SESSIONINFO info{};
    ASSERT_EQ(p.client.GetSessionInfo(c, &info), S_OK);
    EXPECT_EQ(info.state, SESSION_CREATED);
    EXPECT_EQ(info.bTcp, 1);
    EXPECT_EQ(info.wRemotePort, p.port);
    EXPECT_EQ(info.dwRemoteIP, inet_addr("127.0.0.1"));
    ASSERT_EQ(p.server.GetSessionInfo(s, &info), S_OK);
    EXPECT_EQ(info.state, SESSION_CREATED);
    // Open returned true only after an accepted event was recorded, so the list is not empty;
    // front() also proves that nothing came before it.
    EXPECT_EQ(p.serverEvents.Events(s).front().type, SESSION_EVENT_ACCEPTED);
}

TEST(SessionOpen, UnknownApplicationFailsTheCreation) {
    Pair p;
    const RV_UINT16 c = p.client.CreateSession(TcpLink(p.port).c_str(), SESSIONTYPE_RELIABLE, 99,
                                               p.clientEvents.Notify());
    // The call still yields an id: the server registered only application 20, and the failure for
    // 99 arrives later as an event.
    ASSERT_NE(c, 0);
    EXPECT_TRUE(p.clientEvents.WaitForEvent(c, SESSION_EVENT_CREATE_FAIL));
}

TEST(SessionOpen, InvalidArgumentsCreateNothing) {
    Pair p;
    EXPECT_EQ(p.client.CreateSession(TcpLink(p.port).c_str(), static_cast<SESSIONTYPE>(3), kApp,
                                     p.clientEvents.Notify()),
              0);
    EXPECT_EQ(p.client.CreateSession(nullptr, SESSIONTYPE_RELIABLE, kApp, p.clientEvents.Notify()), 0);
    EXPECT_EQ(p.client.CreateSession(TcpLink(p.port).c_str(), SESSIONTYPE_RELIABLE, kApp, nullptr), 0);
    EXPECT_EQ(p.client.Send(12345, reinterpret_cast<const BYTE*>("x"), 1), E_FAIL);
}

struct DataCase {
    RV_UINT8 security;
    RV_UINT32 largest;  // the largest message a packet carries
};

class SessionData : public ::testing::TestWithParam<DataCase> {};

TEST_P(SessionData, MessagesArriveInOrderBothWaysAtEverySize) {
    Pair p(GetParam().security);
    RV_UINT16 c = 0, s = 0;
    ASSERT_TRUE(p.Open(c, s));
    // A length of 0 counts as a message too: it must raise a data event with no bytes.
    const std::vector<RV_UINT32> sizes = {0, 1, 1400, GetParam().largest};
    for (size_t i = 0; i < sizes.size(); ++i) {
        // Seeds 1 to 4 go to the server and 100 to 103 to the client, so a swapped or misrouted
        // message shows up as a mismatch.
        ASSERT_EQ(p.client.Send(c, Pattern(sizes[i], 1 + i).data(), sizes[i]), S_OK) << sizes[i];
        ASSERT_EQ(p.server.Send(s, Pattern(sizes[i], 100 + i).data(), sizes[i]), S_OK) << sizes[i];
    }
    ASSERT_TRUE(p.serverEvents.WaitFor(s, [&](const std::vector<Received>&) { return true; }));
    // Waits for exactly four data events, skipping other types; the indexing below needs them all
    // to be there.
    auto count = [&](Collector& col, RV_UINT16 id) {
        return col.WaitFor(id, [&](const std::vector<Received>& v) {
            return std::count_if(v.begin(), v.end(), [](const Received& r) { return r.type == SESSION_EVENT_DATA; }) ==
                   static_cast<long>(sizes.size());
        });
    };
    ASSERT_TRUE(count(p.serverEvents, s));
    ASSERT_TRUE(count(p.clientEvents, c));
    const auto atServer = p.serverEvents.Data(s);
    const auto atClient = p.clientEvents.Data(c);
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(atServer[i], Pattern(sizes[i], 1 + i)) << "size " << sizes[i];
        EXPECT_EQ(atClient[i], Pattern(sizes[i], 100 + i)) << "size " << sizes[i];
    }
    // One byte more than fits is refused, on both sides.
    const std::vector<BYTE> tooLong(GetParam().largest + 1, 7);
    EXPECT_EQ(p.client.Send(c, tooLong.data(), static_cast<RV_UINT32>(tooLong.size())), E_INVALIDARG);
    EXPECT_EQ(p.server.Send(s, tooLong.data(), static_cast<RV_UINT32>(tooLong.size())), E_INVALIDARG);
}

// Type 2 carries 8 bytes less than the others, so its refused length is 65521 instead of 65529.
INSTANTIATE_TEST_SUITE_P(EverySecurityType, SessionData,
                         ::testing::Values(DataCase{0, 65528}, DataCase{1, 65528}, DataCase{2, 65520}),
                         [](const ::testing::TestParamInfo<DataCase>& info) {
                             return std::string("Security") + std::to_string(info.param.security);
                         });

// A server that sends in its accepted handler: its first packets may share a
// read with the answer; the client receives every one of them.
TEST(SessionOpen, DataSentFromTheAcceptedHandlerAllArrives) {
    Pair p;
    // Must be set before Open, during which the accepted event fires. The hook runs before that
    // event is recorded, so all 50 sends have been made by the time Open gets the server's id.
    p.serverEvents.OnEvent([&](RV_UINT16 id, const SESSION_EVENT& ev) {
        if (ev.nEventType != SESSION_EVENT_ACCEPTED) return;
        for (unsigned i = 0; i < 50; ++i) {
            const auto m = Pattern(100 + i, i);
            p.server.Send(id, m.data(), static_cast<RV_UINT32>(m.size()));
        }
    });
    RV_UINT16 c = 0, s = 0;
    ASSERT_TRUE(p.Open(c, s));
    ASSERT_TRUE(p.clientEvents.WaitFor(c, [](const std::vector<Received>& v) {
        return std::count_if(v.begin(), v.end(), [](const Received& r) { return r.type == SESSION_EVENT_DATA; }) == 50;
    }));
    const auto got = p.clientEvents.Data(c);
    for (unsigned i = 0; i < 50; ++i) EXPECT_EQ(got[i], Pattern(100 + i, i));
    // However early the data came in, the created event has to be first.
    EXPECT_EQ(p.clientEvents.Events(c).front().type, SESSION_EVENT_CREATED);
}

}  // namespace
