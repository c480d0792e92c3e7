// Sessions through the component: two instances made by the stand-in core
// open, accept, carry data in order both ways and close over 127.0.0.1.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ComponentEndpoint.h"
#include "protocol/SessionProtocol.h"

using namespace comptest;
using sessiontest::Pattern;
using sessiontest::TcpLink;

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new tamtest::Framework);

TEST(ComponentSessionOpen, TheClientIsCreatedAndTheServerAccepts) {
    ComponentPair p;
    ASSERT_TRUE(p.server.Started());
    ASSERT_TRUE(p.client.Started());
    ASSERT_NE(p.port, 0);
    RV_UINT16 c = 0, s = 0;
    ASSERT_TRUE(p.Open(c, s));
    SESSIONINFO info{};
    ASSERT_EQ(p.client.GetSessionInfo(c, &info), S_OK);
    EXPECT_EQ(info.state, SESSION_CREATED);
    EXPECT_EQ(info.bTcp, 1);
    EXPECT_EQ(info.wRemotePort, p.port);
    EXPECT_EQ(info.dwRemoteIP, tamtest::Loopback());
    ASSERT_EQ(p.server.GetSessionInfo(s, &info), S_OK);
    EXPECT_EQ(info.state, SESSION_CREATED);
    EXPECT_EQ(p.serverEvents.Events(s).front().type, SESSION_EVENT_ACCEPTED);
    EXPECT_EQ(p.clientEvents.Events(c).front().type, SESSION_EVENT_CREATED);
}

TEST(ComponentSessionOpen, AnUnregisteredApplicationFailsTheCreation) {
    ComponentPair p;
    const RV_UINT16 c =
        p.client.CreateSession(TcpLink(p.port).c_str(), SESSIONTYPE_RELIABLE, 99, p.clientEvents.Notify());
    ASSERT_NE(c, 0);
    EXPECT_TRUE(p.clientEvents.WaitForEvent(c, SESSION_EVENT_CREATE_FAIL));
    EXPECT_EQ(p.clientEvents.Count(c, SESSION_EVENT_CREATED), 0u);
}

TEST(ComponentSessionOpen, InvalidArgumentsCreateNothing) {
    ComponentPair p;
    EXPECT_EQ(p.client.CreateSession(TcpLink(p.port).c_str(), static_cast<SESSIONTYPE>(3), kApp,
                                     p.clientEvents.Notify()),
              0);
    EXPECT_EQ(p.client.CreateSession(nullptr, SESSIONTYPE_RELIABLE, kApp, p.clientEvents.Notify()), 0);
    EXPECT_EQ(p.client.CreateSession(TcpLink(p.port).c_str(), SESSIONTYPE_RELIABLE, kApp, nullptr), 0);
    EXPECT_EQ(p.client.Send(12345, reinterpret_cast<const BYTE*>("x"), 1), E_FAIL);
    SESSIONINFO info{};
    EXPECT_EQ(p.client.GetSessionInfo(12345, &info), E_FAIL);
    EXPECT_EQ(p.client.GetEvent(12345), nullptr);
    EXPECT_EQ(p.client.CloseSession(12345), S_OK);
    EXPECT_EQ(p.client.FreeEvent(12345, nullptr), S_OK);
}

struct DataCase {
    RV_UINT8 security;
    RV_UINT32 largest;  // the largest message one packet carries
};

class ComponentSessionData : public ::testing::TestWithParam<DataCase> {};

TEST_P(ComponentSessionData, MessagesArriveInOrderBothWaysAtEverySizeAndOneByteMoreIsRefused) {
    ComponentPair p(GetParam().security);
    RV_UINT16 c = 0, s = 0;
    ASSERT_TRUE(p.Open(c, s));
    const std::vector<RV_UINT32> sizes = {0, 1, 1400, GetParam().largest};
    for (size_t i = 0; i < sizes.size(); ++i) {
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
    const std::vector<BYTE> tooLong(GetParam().largest + 1, 7);
    EXPECT_EQ(p.client.Send(c, tooLong.data(), static_cast<RV_UINT32>(tooLong.size())), E_INVALIDARG);
    EXPECT_EQ(p.server.Send(s, tooLong.data(), static_cast<RV_UINT32>(tooLong.size())), E_INVALIDARG);
    // The refusal changed nothing: the session still carries data.
    ASSERT_EQ(p.client.Send(c, Pattern(10, 77).data(), 10), S_OK);
    ASSERT_TRUE(p.serverEvents.WaitFor(s, [&](const std::vector<Received>& v) { return CountData(v) == 5; }));
    EXPECT_EQ(p.serverEvents.Data(s).back(), Pattern(10, 77));
}

INSTANTIATE_TEST_SUITE_P(EverySecurityType, ComponentSessionData,
                         ::testing::Values(DataCase{0, 65528}, DataCase{1, 65528}, DataCase{2, 65520}),
                         [](const ::testing::TestParamInfo<DataCase>& info) {
                             return std::string("Security") + std::to_string(info.param.security);
                         });

// A peer that offers only other security types than the application's.
TEST(ComponentSessionOpen, ARequestWithoutTheApplicationsSecurityTypeIsRefusedAndItsConnectionClosed) {
    ComponentPair p(2);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(p.port);
    a.sin_addr.s_addr = tamtest::Loopback();
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    std::vector<BYTE> req(12, 0);
    tamblin::WriteU16(req.data(), 12);
    req[4] = 0x13;
    req[5] = 2 << 4;  // two types offered, reliable
    tamblin::WriteU16(req.data() + 6, kApp);
    tamblin::WriteU16(req.data() + 8, 5);
    req[10] = 0;
    req[11] = 1;
    ASSERT_EQ(send(fd, req.data(), req.size(), MSG_NOSIGNAL), 12);
    BYTE ack[10];
    size_t got = 0;
    while (got < sizeof(ack)) {
        pollfd f{fd, POLLIN, 0};
        ASSERT_GT(poll(&f, 1, 5000), 0);
        const ssize_t r = recv(fd, ack + got, sizeof(ack) - got, 0);
        ASSERT_GT(r, 0);
        got += static_cast<size_t>(r);
    }
    EXPECT_EQ(tamblin::ReadU16(ack + 2), 5);  // to the requester's id
    EXPECT_EQ(ack[4] >> 4, tamblin::SESSION_PACKET_ACK);
    EXPECT_EQ(ack[5] & 0x0F, 0x0F);           // refused
    EXPECT_EQ(tamblin::ReadU16(ack + 6), 0);  // no session on this side
    pollfd f{fd, POLLIN, 0};
    ASSERT_GT(poll(&f, 1, 5000), 0);
    BYTE rest[16];
    EXPECT_EQ(recv(fd, rest, sizeof(rest), 0), 0) << "the refused connection stays open";
    close(fd);
    EXPECT_EQ(p.serverEvents.WaitForAnySession(SESSION_EVENT_ACCEPTED, 300), 0);
}

// The server sends from its accepted handler: its first packets may share
// a read with the answer; the client receives every one of them.
TEST(ComponentSessionOpen, DataSentFromTheAcceptedHandlerAllArrives) {
    ComponentPair p;
    p.serverEvents.OnEvent([&](RV_UINT16 id, const SESSION_EVENT& ev) {
        if (ev.nEventType != SESSION_EVENT_ACCEPTED) return;
        for (unsigned i = 0; i < 50; ++i) {
            const auto m = Pattern(100 + i, i);
            p.server.Send(id, m.data(), static_cast<RV_UINT32>(m.size()));
        }
    });
    RV_UINT16 c = 0, s = 0;
    ASSERT_TRUE(p.Open(c, s));
    ASSERT_TRUE(p.clientEvents.WaitFor(c, [](const std::vector<Received>& v) { return CountData(v) == 50; }));
    const auto got = p.clientEvents.Data(c);
    for (unsigned i = 0; i < 50; ++i) EXPECT_EQ(got[i], Pattern(100 + i, i));
    EXPECT_EQ(p.clientEvents.Events(c).front().type, SESSION_EVENT_CREATED);
}

TEST(ComponentSessionClose, AByeGivesClosedOnTheOtherSide) {
    ComponentPair p;
    RV_UINT16 c = 0, s = 0;
    ASSERT_TRUE(p.Open(c, s));
    ASSERT_EQ(p.client.CloseSession(c), S_OK);
    EXPECT_TRUE(p.serverEvents.WaitForEvent(s, SESSION_EVENT_CLOSED, 5000));
    EXPECT_EQ(p.clientEvents.Count(c, SESSION_EVENT_CLOSED), 0u);
    EXPECT_EQ(p.client.Send(c, reinterpret_cast<const BYTE*>("x"), 1), E_FAIL);
    SESSIONINFO info{};
    EXPECT_EQ(p.client.GetSessionInfo(c, &info), E_FAIL);
    // The side that was told keeps its session until its user closes it.
    EXPECT_EQ(p.server.GetSessionInfo(s, &info), S_OK);
    EXPECT_EQ(p.server.Send(s, reinterpret_cast<const BYTE*>("x"), 1), E_FAIL);
    EXPECT_EQ(p.server.CloseSession(s), S_OK);
    EXPECT_EQ(p.server.GetSessionInfo(s, &info), E_FAIL);
}

TEST(ComponentSessionClose, CloseSessionDiscardsQueuedEvents) {
    ComponentPair p;
    RV_UINT16 c = 0, s = 0;
    ASSERT_TRUE(p.Open(c, s));
    p.serverEvents.SetPaused(true);
    const int told = p.serverEvents.NotifyCalls();
    for (unsigned i = 0; i < 20; ++i) ASSERT_EQ(p.client.Send(c, Pattern(100, i).data(), 100), S_OK);
    // The server's queue has turned non-empty; let the rest arrive too.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (p.serverEvents.NotifyCalls() == told && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(p.serverEvents.NotifyCalls(), told);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(p.server.CloseSession(s), S_OK);
    EXPECT_EQ(p.server.GetEvent(s), nullptr);
    p.serverEvents.SetPaused(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(p.serverEvents.DataCount(s), 0u);
    EXPECT_TRUE(p.clientEvents.WaitForEvent(c, SESSION_EVENT_CLOSED, 5000));
}

}  // namespace
