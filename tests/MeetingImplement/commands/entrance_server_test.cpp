// The entrance server over loopback: the action's own link on one transport
// instance, the test server on another, the query 1000 answered with 1100 and
// the resolve list handed to the observers on the dispatcher's thread.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "CommandTestUtil.h"
#include "LinkTestSupport.h"
#include "protocol/commands/CommandReaders.h"
#include "protocol/commands/EntranceServer.h"
#include "protocol/commands/FrontServerProtocol.h"
#include "protocol/commands/MeetingServerProtocol.h"

namespace {

using namespace meetingcore;
using linktest::LinkEnv;
using linktest::MeetingThreadProbe;
using testserver::kFrontServerApp;
using testserver::MakeCommand;

::testing::Environment* const g_framework = ::testing::AddGlobalTestEnvironment(new tamtest::Framework);

// What the observers were told, on the dispatcher's thread.
class Observer : public IEntranceServerNotify {
public:
    void OnQueryServer(const RV_STRING& link, const RV_STRING& platform, const RV_STRING& address,
                       HostResolve& resolve) override {
        std::lock_guard<std::mutex> g(m_lock);
        m_link = link;
        m_platform = platform;
        m_address = address;
        m_resolve = resolve;
        ++m_infos;
        m_cv.notify_all();
    }
    void OnEntranceServerError(RV_INT32 error) override {
        std::lock_guard<std::mutex> g(m_lock);
        m_errors.push_back(error);
        m_cv.notify_all();
    }
    bool WaitForInfos(int count) {
        std::unique_lock<std::mutex> g(m_lock);
        return m_cv.wait_for(g, std::chrono::seconds(10), [&] { return m_infos >= count; });
    }
    bool WaitForErrors(size_t count) {
        std::unique_lock<std::mutex> g(m_lock);
        return m_cv.wait_for(g, std::chrono::seconds(10), [&] { return m_errors.size() >= count; });
    }
    int Infos() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_infos;
    }
    std::vector<RV_INT32> Errors() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_errors;
    }
    std::string m_link, m_platform, m_address;
    HostResolve m_resolve;

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    int m_infos = 0;
    std::vector<RV_INT32> m_errors;
};

void Reply(testserver::TestServer& server, RV_UINT16 session, const char* platform) {
    auto reply = MakeCommand(1100, {{"PlatformType", platform},
                                    {"ConfigCenterAddr", "https://cfg.local:8443"},
                                    {"ConfigCenterResolve", "8443:127.0.0.1,::1"},
                                    {"ConfigCenterResolve", "0:127.0.0.2"}});
    server.Send(session, *reply);
}

class EntranceServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(env.Ready());
        ASSERT_TRUE(InstallCommandReaders());
        // The test server serves the front application; the entrance query goes there.
        ClientConfig config = *client.Config()->ReadClientConfig();
        config.entrance_srv_app_id = kFrontServerApp;
        client.Config()->WriteClientConfig(config);
        entrance = std::make_unique<EntranceServer>(&env.meeting, env.client.get(), env.Factory());
        entrance->AddNotify(&observer);
    }
    void TearDown() override {
        entrance.reset();
        EXPECT_EQ(0u, env.client->BadFrees());
    }

    // Runs fn while the dispatcher's thread is held, the thread the action belongs to.
    template <class Fn>
    void OnDispatcherThread(Fn fn) {
        MeetingThreadProbe probe(&env.meeting);
        probe.Hold();
        fn();
        probe.Release();
    }

    // True once the action has dropped its session.
    bool SessionDropped() {
        bool dropped = false;
        OnDispatcherThread([&] { dropped = entrance->GetSessionID() == 0; });
        return dropped;
    }

    LinkEnv env;
    cmdtest::ClientEnvironment client;
    Observer observer;
    std::unique_ptr<EntranceServer> entrance;
};

TEST_F(EntranceServerTest, QueryIsAnsweredWithThePlatformAndTheResolveList) {
    env.server.On(kFrontServerApp, 1000, [](testserver::TestServer& server, const testserver::ReceivedCommand& cmd) {
        Reply(server, cmd.session, "private");
    });
    OnDispatcherThread([&] {
        ASSERT_TRUE(entrance->SetEntranceServerInfo("127.0.0.1", env.server.Port()));
        EXPECT_EQ(env.server.Link(), entrance->GetServerParam().link);
        EXPECT_EQ(LPE_NONE, entrance->Connect());
        EXPECT_EQ(EntranceServer::LS_CONNECT_ENTRANCE, entrance->GetLoginState());
        // A second Connect while the query runs changes nothing.
        EXPECT_EQ(LPE_IS_LOGINING, entrance->Connect());
        EXPECT_FALSE(entrance->SetEntranceServerInfo("127.0.0.1", 1));
    });
    ASSERT_TRUE(observer.WaitForInfos(1));
    EXPECT_EQ(env.server.Link(), observer.m_link);
    EXPECT_EQ("private", observer.m_platform);
    EXPECT_EQ("https://cfg.local:8443", observer.m_address);
    EXPECT_EQ("cfg.local:8443", observer.m_resolve.host);
    ASSERT_EQ(1u, observer.m_resolve.resolve.size());
    EXPECT_EQ(8443u, observer.m_resolve.resolve.front().port);
    EXPECT_EQ((RVStringList{"127.0.0.1", "::1"}), observer.m_resolve.resolve.front().ip);

    ASSERT_TRUE(env.server.WaitForCommand(1000));
    const testserver::ReceivedCommand query = env.server.Received().front();
    EXPECT_STREQ("1", query.Field("TerminalType"));
    EXPECT_STREQ("2.3.1", query.Field("ClientVersion"));
    EXPECT_STREQ("dev-42", query.Field("DeviceID"));
    // The action closes its session once answered.
    EXPECT_TRUE(linktest::Eventually([&] { return SessionDropped(); }));
    OnDispatcherThread([&] {
        EXPECT_EQ(EntranceServer::LS_NONE, entrance->GetLoginState());
        EXPECT_EQ(0u, entrance->GetSessionID());
    });
    EXPECT_TRUE(observer.Errors().empty());
}

TEST_F(EntranceServerTest, EmptyPlatformLeavesTheObserversUninformed) {
    env.server.On(kFrontServerApp, 1000, [](testserver::TestServer& server, const testserver::ReceivedCommand& cmd) {
        Reply(server, cmd.session, "");
    });
    OnDispatcherThread([&] {
        ASSERT_TRUE(entrance->SetEntranceServerInfo("127.0.0.1", env.server.Port()));
        EXPECT_EQ(LPE_NONE, entrance->Connect());
    });
    const RV_UINT16 session = env.server.WaitForSession(kFrontServerApp);
    ASSERT_NE(0, session);
    ASSERT_TRUE(env.server.WaitForCommand(1000));
    EXPECT_TRUE(linktest::Eventually([&] { return SessionDropped(); }));
    OnDispatcherThread([&] { EXPECT_EQ(EntranceServer::LS_NONE, entrance->GetLoginState()); });
    EXPECT_EQ(0, observer.Infos());
}

// Fault: a session the server had closed was kept, so the next Connect sent
// its query on the dead session and stayed in LS_QUERY_SERVER for good.
TEST_F(EntranceServerTest, ServerCloseReportsMinusTwoAndTheNextConnectOpensANewSession) {
    env.server.On(kFrontServerApp, 1000, [](testserver::TestServer& server, const testserver::ReceivedCommand& cmd) {
        server.Close(cmd.session);
    });
    OnDispatcherThread([&] {
        ASSERT_TRUE(entrance->SetEntranceServerInfo("127.0.0.1", env.server.Port()));
        EXPECT_EQ(LPE_NONE, entrance->Connect());
    });
    ASSERT_TRUE(observer.WaitForErrors(1));
    EXPECT_EQ(std::vector<RV_INT32>{-2}, observer.Errors());

    env.server.On(kFrontServerApp, 1000, [](testserver::TestServer& server, const testserver::ReceivedCommand& cmd) {
        Reply(server, cmd.session, "public");
    });
    OnDispatcherThread([&] {
        EXPECT_EQ(EntranceServer::LS_NONE, entrance->GetLoginState());
        EXPECT_EQ(LPE_NONE, entrance->Connect());
    });
    ASSERT_TRUE(observer.WaitForInfos(1));
    EXPECT_EQ("public", observer.m_platform);
    EXPECT_EQ(2u, env.server.Sessions(kFrontServerApp).size());
}

TEST_F(EntranceServerTest, LoginWritersNameTheSessionsServerAddress) {
    OnDispatcherThread([&] {
        ASSERT_TRUE(entrance->SetEntranceServerInfo("127.0.0.1", env.server.Port()));
        EXPECT_EQ(LPE_NONE, entrance->Connect());
    });
    ASSERT_TRUE(env.server.WaitForCommand(1000));
    RV_UINT32 session = 0;
    OnDispatcherThread([&] { session = entrance->GetSessionID(); });
    ASSERT_NE(0u, session);
    ProtocolEnvironment::Install(client.Config(), env.client.get());
    const std::string address = "127.0.0.1:" + std::to_string(env.server.Port());
    LoginParam param;
    TiXmlElement login("cmd");
    ASSERT_TRUE(FrontServerProtocol::UserLogin(&login, session, &param));
    ASSERT_TRUE(login.FirstChildElement("LoginServerAddr"));
    EXPECT_EQ(address, login.FirstChildElement("LoginServerAddr")->Attribute("val"));
    TiXmlElement meeting("cmd");
    ASSERT_TRUE(MeetingServerProtocol::Login(&meeting, session, param, RoomInfo(), 1));
    ASSERT_TRUE(meeting.FirstChildElement("LoginServerAddr"));
    EXPECT_EQ(address, meeting.FirstChildElement("LoginServerAddr")->Attribute("val"));
    // A session the transport does not know leaves the field out; the login still goes.
    TiXmlElement unknown("cmd");
    ASSERT_TRUE(MeetingServerProtocol::Login(&unknown, 65000, param, RoomInfo(), 1));
    EXPECT_EQ(nullptr, unknown.FirstChildElement("LoginServerAddr"));
    EXPECT_TRUE(unknown.FirstChildElement("LanCode"));
}

TEST_F(EntranceServerTest, ServerInfoFromTheDefaultServersAndItsRefusals) {
    OnDispatcherThread([&] {
        ASSERT_TRUE(entrance->SetEntranceServerInfo("", 0));
        const ServerParam& param = entrance->GetServerParam();
        EXPECT_EQ(ST_NONE, param.type);
        EXPECT_EQ(static_cast<RV_INT32>(kFrontServerApp), param.app_id);
        ASSERT_EQ(2u, param.address.size());
        EXPECT_EQ(1089u, param.address.front().port);
        EXPECT_EQ("TCP:a.example:1089;TCP:b.example:1089;", param.link);

        ASSERT_TRUE(entrance->SetEntranceServerInfo(std::string("TCP:c.example:5;")));
        EXPECT_EQ("TCP:c.example:5;", entrance->GetServerParam().link);
        ASSERT_TRUE(entrance->SetEntranceServerInfo(std::string()));
        EXPECT_EQ(2u, entrance->GetServerParam().address.size());
        EXPECT_EQ("", entrance->GetServerParam().link);
    });
    ClientConfig config = *client.Config()->ReadClientConfig();
    config.default_server_list.clear();
    client.Config()->WriteClientConfig(config);
    OnDispatcherThread([&] {
        ASSERT_TRUE(entrance->SetEntranceServerInfo("", 0));
        EXPECT_EQ(LPE_SERVER_ADDRESS_EMPTY, entrance->Connect());
        EXPECT_EQ(EntranceServer::LS_NONE, entrance->GetLoginState());
        entrance->Cancel();
    });
}

// An observer that stays inside OnQueryServer until the test lets it go.
class HoldingObserver : public IEntranceServerNotify {
public:
    void OnQueryServer(const RV_STRING&, const RV_STRING&, const RV_STRING&, HostResolve&) override {
        std::unique_lock<std::mutex> g(m_lock);
        m_inside = true;
        m_cv.notify_all();
        m_cv.wait_for(g, std::chrono::seconds(20), [&] { return m_go; });
        m_returned = true;
    }
    void OnEntranceServerError(RV_INT32) override {}
    bool WaitInside() {
        std::unique_lock<std::mutex> g(m_lock);
        return m_cv.wait_for(g, std::chrono::seconds(10), [&] { return m_inside; });
    }
    void Go() {
        std::lock_guard<std::mutex> g(m_lock);
        m_go = true;
        m_cv.notify_all();
    }
    bool Returned() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_returned;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_inside = false;
    bool m_go = false;
    bool m_returned = false;
};

// Fault: the action destroyed on another thread went while its session event
// was still being handled on the dispatcher's thread, which then went on in
// the freed object.
TEST_F(EntranceServerTest, DestroyedOffTheDispatcherThreadWaitsForTheEventBeingHandled) {
    env.server.On(kFrontServerApp, 1000, [](testserver::TestServer& server, const testserver::ReceivedCommand& cmd) {
        Reply(server, cmd.session, "private");
    });
    HoldingObserver holding;
    entrance->AddNotify(&holding);
    OnDispatcherThread([&] {
        ASSERT_TRUE(entrance->SetEntranceServerInfo("127.0.0.1", env.server.Port()));
        EXPECT_EQ(LPE_NONE, entrance->Connect());
    });
    ASSERT_TRUE(holding.WaitInside());
    bool returned_before_gone = false;
    std::thread destroyer([&] {
        // The observer is let go once the destruction has begun.
        holding.Go();
        entrance.reset();
        returned_before_gone = holding.Returned();
    });
    destroyer.join();
    EXPECT_TRUE(returned_before_gone) << "the action was gone while its observer was still being told";
}

}  // namespace
