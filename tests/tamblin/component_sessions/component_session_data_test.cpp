// Sessions through the component: two instances made by the stand-in core
// refuse a request without the application's security type, and close over
// 127.0.0.1. The scenarios every endpoint shares are in
// session_open_data_test.cpp.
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
