#pragma once
// The whole application started as the program does it (stand-in core, real
// transport, pump factory, the layers' parts) in a Qt event loop, beside the
// loopback test server with its demo room on a second transport instance made
// through the same core. The join runs on the GUI thread; the server answers
// on its own thread.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AppEnv.h"
#include "Common/AppMainThreadPump.h"
#include "DemoRoom.h"
#include "IComponentFactory.h"
#include "MeetingCore/IMeetingApplication.h"
#include "MeetingCore/IStartupMeetingAction.h"
#include "QtLoop.h"
#include "TamblinTestEnv.h"
#include "assembly/MeetingAssembly.h"
#include "protocol/ServerMsgProcessor.h"
#include "room/StartupMeeting.h"
#include "runtime/CVApplication.h"
#include "runtime/MeetingConfig.h"
#include "runtime/MeetingDataContainer.h"
#include "runtime/MeetingPartFactories.h"
#include "tamblin/ITamblin2.h"
#include "wbaselib/ComRef.h"

namespace jointest {

using meetingcore::IStartupMeetingAction;
using meetingcore::StartupMeeting;

// Every notification of the join as a short text, in order.
class EventLog : public meetingcore::IStartupMeetingNotify {
public:
    void OnConnectServer(RV_INT32 result) override { Add("connect:" + std::to_string(result)); }
    void OnWillStartup(RV_INT32 result, const meetingcore::RoomInfo&) override {
        Add("will:" + std::to_string(result));
    }
    void OnStartupState(meetingcore::StartupState state) override { Add("state:" + std::to_string(state)); }
    void OnStartupFail(RV_INT32 result) override { Add("fail:" + std::to_string(result)); }
    void OnStartupComplete(RV_INT32 failed) override { Add("complete:" + std::to_string(failed)); }
    void OnServerError(bool meeting, meetingcore::SessionError error) override {
        Add("error:" + std::to_string(meeting ? 1 : 0) + ":" + std::to_string(error));
    }
    void OnQueryRoomList(RV_INT32 result, const meetingcore::RoomInfoList&, bool) override {
        Add("rooms:" + std::to_string(result));
    }

    bool Has(const std::string& event) const {
        for (const std::string& e : events) {
            if (e == event) return true;
        }
        return false;
    }
    std::string Joined() const {
        std::string out;
        for (const std::string& e : events) out += (out.empty() ? "" : " ") + e;
        return out;
    }

    std::vector<std::string> events;
    // Called after each event is recorded (a test may act from inside a notification).
    std::function<void(const std::string&)> then;

private:
    void Add(const std::string& e) {
        events.push_back(e);
        if (then) then(e);
    }
};

// One meeting application of the running program and its join.
struct Client {
    meetingcore::IMeetingApplication* meeting = nullptr;
    IStartupMeetingAction* action = nullptr;
    EventLog log;

    StartupMeeting* Join() const { return dynamic_cast<StartupMeeting*>(action); }
    meetingcore::MeetingDataContainer* Data() const {
        return meeting ? dynamic_cast<meetingcore::MeetingDataContainer*>(meeting->GetMeetingDataContainer()) : nullptr;
    }
    meetingcore::MeetingConfig* Config() const { return Data() ? Data()->meeting_config : nullptr; }
    int State() const { return Join() ? Join()->GetLoginState() : -1; }

    // The join screen's guest join of a room by number.
    meetingcore::LPE JoinRoom(const std::string& nickname, RV_UINT32 room = testserver::kDemoRoomId,
                              const std::string& password = testserver::kDemoRoomPassword) {
        meetingcore::LoginParam param;
        param.account_type = meetingcore::LAT_NONE;
        param.account_name = nickname;
        param.room_info = room;
        param.room_password = password;
        return action->ConnectServer(param, true);
    }
};

class JoinEnv {
public:
    JoinEnv() : m_run(&m_root) {}
    ~JoinEnv() { Stop(); }
    JoinEnv(const JoinEnv&) = delete;
    JoinEnv& operator=(const JoinEnv&) = delete;

    // The application, the server with its demo room and relay, and the main
    // meeting's join pointed at the server.
    bool Start(const testserver::JoinOptions& options = testserver::JoinOptions()) {
        meetingcore::ResetMeetingParts();
        meetingcore::InstallMeetingParts();
        if (m_run.Start() != appenv::Step::Done) return false;
        IComponentFactory* factory =
            meetingcore::CVApplication::GetInstance()->GetAppComponent()->GetComponentFactory();
        if (!factory ||
            factory->CreateComponent(CLSID_Tamblin2, IID_ITamblin2, nullptr, m_server_tamblin.PutVoid()) != S_OK) {
            return false;
        }
        server = std::make_unique<testserver::TestServer>();
        server->SetLog([this](const std::string& line) { server_log += line + "\n"; });
        demo = std::make_unique<testserver::DemoRoom>(server.get(), options);
        if (!demo->StartMediaRelay(0)) return false;
        bool listening = false;
        for (int i = 0; i < 20 && !listening; ++i)
            listening = server->Start(m_server_tamblin.Get(), tamtest::FreePort());
        if (!listening) return false;
        main.meeting = m_run.meeting;
        main.action = main.meeting->GetStartupAction();
        if (!main.action) return false;
        main.action->AddStartupMeetingNotify(&main.log);
        return main.action->SetStartupServerInfo("127.0.0.1", server->Port());
    }

    // A further main meeting of the same program, pointed at the server.
    bool AddClient(Client* client, meetingcore::IMeetingApplication* main_meeting = nullptr) {
        auto* app = meetingcore::CVApplication::GetInstance();
        if (!app->CreateMeeting(m_run.app_pump, main_meeting, &client->meeting) || !client->meeting) return false;
        if (!client->meeting->InitMeetingComponent()) return false;
        m_extra.push_back(client);
        client->action = client->meeting->GetStartupAction();
        if (!client->action) return false;
        client->action->AddStartupMeetingNotify(&client->log);
        if (main_meeting) return true;
        return client->action->SetStartupServerInfo("127.0.0.1", server->Port());
    }

    // The server first (its handlers use the demo room), then the program.
    void Stop() {
        if (m_stopped) return;
        m_stopped = true;
        for (Client* c : m_extra) {
            if (c->action) c->action->RemoveStartupMeetingNorify(&c->log);
        }
        if (main.action) main.action->RemoveStartupMeetingNorify(&main.log);
        if (server) server->Stop();
        demo.reset();
        m_server_tamblin.Reset();
        m_run.Shutdown();
        appenv::Drain();
    }

    // Ids the server received on one session, in order.
    std::vector<RV_UINT32> IdsOn(RV_UINT16 session) const {
        std::vector<RV_UINT32> ids;
        for (const auto& cmd : server->ReceivedOn(session)) ids.push_back(cmd.id);
        return ids;
    }
    RV_UINT16 FrontSession(size_t n = 1) const { return server->WaitForSession(testserver::kFrontServerApp, n, 0); }
    RV_UINT16 MeetingSession(size_t n = 1) const { return server->WaitForSession(testserver::kMeetingServerApp, n, 0); }

    // Every log file the framework wrote into the data directory (call after Stop).
    std::string ClientLog() const {
        std::string text;
        DIR* dir = opendir(m_run.DataDirectory().c_str());
        if (!dir) return text;
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".log") != 0) continue;
            std::ifstream in(m_run.DataDirectory() + "/" + name);
            std::stringstream all;
            all << in.rdbuf();
            text += all.str();
        }
        closedir(dir);
        return text;
    }

    Client main;
    std::unique_ptr<testserver::TestServer> server;
    std::unique_ptr<testserver::DemoRoom> demo;
    std::string server_log;  // written on the server thread; read after Stop

private:
    AppMainThreadPump m_root;
    appenv::AppRun m_run;
    WBASELIB::ComRef<ITamblin2> m_server_tamblin;
    std::vector<Client*> m_extra;
    bool m_stopped = false;
};

inline std::string Ids(const std::vector<RV_UINT32>& ids) {
    std::string out;
    for (RV_UINT32 id : ids) out += (out.empty() ? "" : " ") + std::to_string(id);
    return out;
}

}  // namespace jointest
