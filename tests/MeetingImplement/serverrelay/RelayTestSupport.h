#pragma once
// What the relay tests share: clients of one room of the loopback test
// server, each a real meeting-server link with the installed readers, whose
// received commands are kept with their payloads.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "LinkTestSupport.h"
#include "RoomRelay.h"
#include "protocol/MeetingServerEventProcess.h"
#include "protocol/ServerMsgProcessor.h"
#include "protocol/commands/CommandReaders.h"
#include "protocol/commands/MeetingServerProtocol.h"

namespace relaytest {

constexpr RV_UINT32 kRoom = 4711;

using Received = linktest::Delivery;

// The commands one link's handler was given, in order, with their payloads.
class Inbox : public linktest::DeliveryLog {
public:
    Inbox() : DeliveryLog(Payloads::kKeep) {}
    bool WaitEvent(int type) { return WaitForType(type); }
    // The commands alone, as received.
    std::vector<Received> All() { return Commands(); }
};

// True for a 6700 of that sub-message; src and dst are filled when given.
inline bool IsTransfer(const meetingcore::SessionMsgPtr& payload, RV_UINT32 sub, RV_UINT32* src = nullptr,
                       RV_UINT32* dst = nullptr, meetingcore::SessionMsgPtr* body = nullptr) {
    bool match = false;
    meetingcore::TieSessionData<RV_UINT32, RV_UINT32, RV_UINT32, meetingcore::SessionMsgPtr>(
        payload, [&](RV_UINT32& sub_id, RV_UINT32& s, RV_UINT32& d, meetingcore::SessionMsgPtr& p) {
            if (sub_id != sub) return;
            match = true;
            if (src) *src = s;
            if (dst) *dst = d;
            if (body) *body = p;
        });
    return match;
}

struct Client {
    RV_UINT32 id = 0;
    Inbox inbox;
    meetingcore::ServerMsgProcessor* link = nullptr;
    RV_UINT16 session = 0;  // the server's side of the link
};

// A room of the test server with the relay; clients join it by 6501 (the
// user id and name they give) and leave by 6505 or by closing.
class RelayRoom : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(env.Ready());
        ASSERT_TRUE(meetingcore::InstallCommandReaders());
        env.server.AddRoom(kRoom, "");
        relay = std::make_unique<testserver::RoomRelay>(&env.server);
        env.server.On(testserver::kMeetingServerApp, 6501,
                      [](testserver::TestServer& server, const testserver::ReceivedCommand& cmd) {
                          testserver::RoomUser user;
                          user.user_id = static_cast<RV_UINT32>(std::strtoul(cmd.Field("UserID"), nullptr, 10));
                          user.session = cmd.session;
                          user.name = cmd.Field("UserName") ? cmd.Field("UserName") : "";
                          // 0 is never a user: such a session stays outside the room.
                          if (user.user_id != 0) server.JoinRoom(kRoom, user);
                      });
        env.server.On(testserver::kMeetingServerApp, 6505,
                      [](testserver::TestServer& server, const testserver::ReceivedCommand& cmd) {
                          server.LeaveRoom(kRoom, cmd.session);
                      });
    }
    void TearDown() override {
        linktest::MeetingThreadProbe probe(&env.meeting);
        probe.Run([this] {
            for (auto& link : links) link->Closed();
            links.clear();
        });
        // The relay's handlers go with it: the server stops first.
        env.server.Stop();
        relay.reset();
    }

    // A client in the room; with `start` its room is running (6517 sent) and
    // it has its 6602 of the users already in.
    Client& Join(RV_UINT32 id, const std::string& name, bool start = true) {
        clients.push_back(std::make_unique<Client>());
        Client& c = *clients.back();
        c.id = id;
        links.push_back(
            std::make_unique<meetingcore::ServerMsgProcessor>(new meetingcore::MeetingServerEventProcess()));
        c.link = links.back().get();
        EXPECT_TRUE(c.link->Init(env.client.get(), env.Factory(), &env.meeting));
        const size_t sessions = env.server.Sessions(testserver::kMeetingServerApp).size();
        EXPECT_NE(0u, c.link->Create(env.server.Link().c_str(), SESSIONTYPE_RELIABLE, testserver::kMeetingServerApp,
                                     c.inbox.Handler()));
        EXPECT_TRUE(c.inbox.WaitEvent(SESSION_EVENT_CREATED));
        c.session = env.server.WaitForSession(testserver::kMeetingServerApp, sessions + 1);
        auto login = testserver::MakeCommand(
            6501, {{"UserID", std::to_string(id)}, {"UserName", name}, {"Token", "tok-" + std::to_string(id)}});
        EXPECT_TRUE(c.link->SendData(login.get()));
        if (id == 0) return c;
        EXPECT_TRUE(linktest::Eventually([&] {
            auto room = env.server.Room(kRoom);
            return room && room->FindUser(id);
        }));
        if (start) {
            EXPECT_TRUE(c.link->SendSessionData(&meetingcore::MeetingServerProtocol::InitCompleta));
            EXPECT_TRUE(c.inbox.Wait(6602));
        }
        return c;
    }

    // Everything the server sent the client before now has arrived: the
    // answer to a query of its own comes after it on the same session.
    void RoundTrip(Client& c) {
        const size_t before = c.inbox.Count(6603);
        ASSERT_TRUE(c.link->SendSessionData(&meetingcore::MeetingServerProtocol::QueryOfflineUser));
        ASSERT_TRUE(c.inbox.WaitCommand(6603, before + 1)) << c.id;
    }

    linktest::LinkEnv env;
    std::unique_ptr<testserver::RoomRelay> relay;
    std::vector<std::unique_ptr<meetingcore::ServerMsgProcessor>> links;
    std::vector<std::unique_ptr<Client>> clients;
};

// Alice (1001) and Bob (1002) in the room, both running.
class TwoUsers : public RelayRoom {
protected:
    void SetUp() override {
        RelayRoom::SetUp();
        alice = &Join(1001, "alice");
        bob = &Join(1002, "bob");
    }
    Client* alice = nullptr;
    Client* bob = nullptr;
};

}  // namespace relaytest
