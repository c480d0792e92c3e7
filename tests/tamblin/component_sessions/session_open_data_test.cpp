// Opening and accepting sessions, and messages in order both ways, over
// every endpoint type.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "EveryEndpoint.h"

using namespace sessiontest;

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new tamtest::Framework);

constexpr RV_UINT16 kApp = kPairApp;

// Runs each test below once per endpoint type. The tests name the pair as typename
// TestFixture::Pair because the fixture is a dependent base, whose members are not found by plain
// name.
template <class Endpoint>
class SessionOpen : public ::testing::Test {
protected:
    using Pair = EndpointPair<Endpoint>;
};
TYPED_TEST_SUITE(SessionOpen, EveryEndpoint, EndpointTypeNames);

TYPED_TEST(SessionOpen, TheClientIsCreatedAndTheServerAccepts) {
    typename TestFixture::Pair p;
    ASSERT_TRUE(p.server.Started());
    ASSERT_TRUE(p.client.Started());
    ASSERT_NE(p.port, 0);
    RV_UINT16 c = 0, s = 0;
    ASSERT_TRUE(p.Open(c, s));
    SESSIONINFO info{};
    ASSERT_EQ(p.client.GetSessionInfo(c, &info), S_OK);
    // Both sides end in the same state, although the client learns of it by a created event and
    // the server by an accepted one.
    EXPECT_EQ(info.state, SESSION_CREATED);
    EXPECT_EQ(info.bTcp, 1);
    EXPECT_EQ(info.wRemotePort, p.port);
    // The address is compared in network byte order, as inet_addr returns it, while the port above
    // is compared as a plain number.
    EXPECT_EQ(info.dwRemoteIP, inet_addr("127.0.0.1"));
    ASSERT_EQ(p.server.GetSessionInfo(s, &info), S_OK);
    EXPECT_EQ(info.state, SESSION_CREATED);
    EXPECT_EQ(p.serverEvents.Events(s).front().type, SESSION_EVENT_ACCEPTED);
    EXPECT_EQ(p.clientEvents.Events(c).front().type, SESSION_EVENT_CREATED);
}

// The refusal arrives late: CreateSession still returns an id, and the failure follows as an event
// on that id. A caller cannot take a nonzero id for an open session.
TYPED_TEST(SessionOpen, AnUnregisteredApplicationFailsTheCreation) {
    typename TestFixture::Pair p;
    const RV_UINT16 c =
        p.client.CreateSession(TcpLink(p.port).c_str(), SESSIONTYPE_RELIABLE, 99, p.clientEvents.Notify());
    ASSERT_NE(c, 0);
    EXPECT_TRUE(p.clientEvents.WaitForEvent(c, SESSION_EVENT_CREATE_FAIL));
    EXPECT_EQ(p.clientEvents.Count(c, SESSION_EVENT_CREATED), 0u);
}

// A bad type, link or notify yields id 0 at once, with no event to wait for. For an id that does
// not exist, Send and GetSessionInfo fail, whereas CloseSession and FreeEvent report S_OK, so a
// repeated clean-up is no error.
TYPED_TEST(SessionOpen, InvalidArgumentsCreateNothing) {
    typename TestFixture::Pair p;
    EXPECT_EQ(
        p.client.CreateSession(TcpLink(p.port).c_str(), static_cast<SESSIONTYPE>(3), kApp, p.clientEvents.Notify()), 0);
    EXPECT_EQ(p.client.CreateSession(nullptr, SESSIONTYPE_RELIABLE, kApp, p.clientEvents.Notify()), 0);
    EXPECT_EQ(p.client.CreateSession(TcpLink(p.port).c_str(), SESSIONTYPE_RELIABLE, kApp, nullptr), 0);
    EXPECT_EQ(p.client.Send(12345, reinterpret_cast<const BYTE*>("x"), 1), E_FAIL);
    SESSIONINFO info{};
    EXPECT_EQ(p.client.GetSessionInfo(12345, &info), E_FAIL);
    EXPECT_EQ(p.client.GetEvent(12345), nullptr);
    EXPECT_EQ(p.client.CloseSession(12345), S_OK);
    EXPECT_EQ(p.client.FreeEvent(12345, nullptr), S_OK);
}

// A server that sends in its accepted handler: its first packets may share a
// read with the answer; the client receives every one of them.
TYPED_TEST(SessionOpen, DataSentFromTheAcceptedHandlerAllArrives) {
    typename TestFixture::Pair p;
    // Installed before Open, or the accepted event could pass before the handler is there.
    p.serverEvents.OnEvent([&](RV_UINT16 id, const SESSION_EVENT& ev) {
        if (ev.nEventType != SESSION_EVENT_ACCEPTED) return;
        for (unsigned i = 0; i < 50; ++i) {
            const auto m = Pattern(100 + i, i);
            // The result is not checked here; a message that failed to go out shows up as a count
            // that never reaches 50.
            p.server.Send(id, m.data(), static_cast<RV_UINT32>(m.size()));
        }
    });
    RV_UINT16 c = 0, s = 0;
    ASSERT_TRUE(p.Open(c, s));
    ASSERT_TRUE(p.clientEvents.WaitFor(c, [](const std::vector<Received>& v) { return CountData(v) == 50; }));
    const auto got = p.clientEvents.Data(c);
    // Length and seed both change with i, from 100 to 149 bytes, so a lost, swapped or merged
    // message cannot match.
    for (unsigned i = 0; i < 50; ++i) EXPECT_EQ(got[i], Pattern(100 + i, i));
    // Even when data arrives together with the answer, the created event must be delivered first.
    EXPECT_EQ(p.clientEvents.Events(c).front().type, SESSION_EVENT_CREATED);
}

// One endpoint type with one security type and the largest message one
// packet carries under it.
template <class E, RV_UINT8 Security, RV_UINT32 Largest>
struct DataCase {
    using Endpoint = E;
    static constexpr RV_UINT8 kSecurity = Security;
    // An exact limit, not a safe lower value: the test sends this size and expects success, then
    // one byte more and expects a refusal. A change to what a packet carries must be matched here.
    static constexpr RV_UINT32 kLargest = Largest;
};

struct DataCaseNames {
    template <class T>
    static std::string GetName(int) {
        // std::to_string writes the number in digits, so security type 2 ends the name in
        // "Security2".
        return std::string(EndpointName<typename T::Endpoint>()) + "Security" + std::to_string(T::kSecurity);
    }
};

// Empty because the pair needs the case's security type, which the test passes to its constructor.
template <class Case>
class SessionData : public ::testing::Test {};
using EveryDataCase =
    ::testing::Types<DataCase<LocalEndpoint, 0, 65528>, DataCase<LocalEndpoint, 1, 65528>,
                     DataCase<LocalEndpoint, 2, 65520>, DataCase<comptest::ComponentEndpoint, 0, 65528>,
                     DataCase<comptest::ComponentEndpoint, 1, 65528>, DataCase<comptest::ComponentEndpoint, 2, 65520>>;
TYPED_TEST_SUITE(SessionData, EveryDataCase, DataCaseNames);

TYPED_TEST(SessionData, MessagesArriveInOrderBothWaysAtEverySizeAndOneByteMoreIsRefused) {
    const RV_UINT32 largest = TypeParam::kLargest;
    EndpointPair<typename TypeParam::Endpoint> p(TypeParam::kSecurity);
    RV_UINT16 c = 0, s = 0;
    ASSERT_TRUE(p.Open(c, s));
    // The empty message counts too: it must arrive as a data event of its own, giving four on each
    // side.
    const std::vector<RV_UINT32> sizes = {0, 1, 1400, largest};
    for (size_t i = 0; i < sizes.size(); ++i) {
        // The pattern is a temporary that dies with this statement, so the test relies on Send
        // being done with the bytes when it returns. Seeds 1 to 4 go one way and 100 to 103 the
        // other, which keeps the directions distinguishable.
        ASSERT_EQ(p.client.Send(c, Pattern(sizes[i], 1 + i).data(), sizes[i]), S_OK) << sizes[i];
        ASSERT_EQ(p.server.Send(s, Pattern(sizes[i], 100 + i).data(), sizes[i]), S_OK) << sizes[i];
    }
    auto all = [&](const std::vector<Received>& v) { return CountData(v) == sizes.size(); };
    ASSERT_TRUE(p.serverEvents.WaitFor(s, all));
    ASSERT_TRUE(p.clientEvents.WaitFor(c, all));
    const auto atServer = p.serverEvents.Data(s);
    const auto atClient = p.clientEvents.Data(c);
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(atServer[i], Pattern(sizes[i], 1 + i)) << "size " << sizes[i];
        EXPECT_EQ(atClient[i], Pattern(sizes[i], 100 + i)) << "size " << sizes[i];
    }
    // One byte more than fits is refused, on both sides.
    const std::vector<BYTE> tooLong(largest + 1, 7);
    EXPECT_EQ(p.client.Send(c, tooLong.data(), static_cast<RV_UINT32>(tooLong.size())), E_INVALIDARG);
    EXPECT_EQ(p.server.Send(s, tooLong.data(), static_cast<RV_UINT32>(tooLong.size())), E_INVALIDARG);
    // The refusal changed nothing: the session still carries data.
    ASSERT_EQ(p.client.Send(c, Pattern(10, 77).data(), 10), S_OK);
    // Four sizes plus this one make five; the refused message must not be among them.
    ASSERT_TRUE(p.serverEvents.WaitFor(s, [&](const std::vector<Received>& v) { return CountData(v) == 5; }));
    EXPECT_EQ(p.serverEvents.Data(s).back(), Pattern(10, 77));
}

}  // namespace
