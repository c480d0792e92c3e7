#pragma once
// What the share component's tests share: the application started as the
// program does it over the stand-in core, with the real share component in
// every meeting; a meeting's room records written as the join would write
// them; an observer of the media login; and a second meeting in the same
// process (a second client of the same room).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppEnv.h"
#include "Common/AppMainThreadPump.h"
#include "MeetingCore/IAVShareComponent.h"
#include "MeetingCore/IMeetingConfig.h"
#include "MeetingCore/IUserManager.h"
#include "QtLoop.h"
#include "assembly/MeetingAssembly.h"
#include "mediarelay/MediaRelay.h"
#include "room/MeetingUserManager.h"
#include "runtime/AppConfig.h"
#include "runtime/CVApplication.h"
#include "runtime/MeetingApplication.h"
#include "runtime/MeetingDataContainer.h"
#include "runtime/MeetingPartFactories.h"
#include "share/AVShareComponent.h"

namespace avsharetest {

using meetingcore::AVShareComponent;
using meetingcore::MeetingDataContainer;

// The room every client of a test joins; the relay keys rooms by it.
constexpr GUID kRoom = {0x5A1E0C42, 0x11D3, 0x4B7A, {0x90, 0x1C, 0x3E, 0x55, 0x0D, 0x21, 0x7F, 0x64}};

// Records the login notifications, in order.
class LoginObserver : public meetingcore::IAVShareComponentNotify {
public:
    void OnMultiAVMPLigined(int state) override { calls.push_back("ligined " + std::to_string(state)); }
    void OnMultiAVMPSessionClosed() override { calls.push_back("closed"); }
    std::vector<std::string> calls;
};

struct RoomSetup {
    RV_UINT32 user = 1001;
    RV_UINT16 relay_port = 0;  // 0: no media server in the room's server table
    bool room_audio = true;
    bool room_video = true;
    RV_UINT32 video_framerate = 30;  // the room's limit
};

inline MeetingDataContainer* DataOf(meetingcore::IMeetingApplication* meeting) {
    return meeting ? static_cast<meetingcore::MeetingApplication*>(meeting)->GetDataContainer() : nullptr;
}

// The room records the join leaves in the meeting's store and user manager.
inline void WriteRoom(MeetingDataContainer* data, const RoomSetup& setup) {
    meetingcore::IMeetingConfig* config = data->GetMeetingConfig();
    meetingcore::RoomInfo room;
    room.id = 100200;
    room.user_id = setup.user;
    config->WriteRoomInfo(room);
    meetingcore::RoomConfig rc;
    rc.enable_audio = setup.room_audio ? 1 : 0;
    rc.enable_video = setup.room_video ? 1 : 0;
    rc.video_width = 1920;
    rc.video_height = 1080;
    rc.video_framerate = setup.video_framerate;
    rc.video_bitrate = 2048;
    config->WriteRoomConfig(rc);
    if (setup.relay_port != 0) {
        meetingcore::ServerParam server;
        server.type = meetingcore::ST_AVMP;
        server.guid = kRoom;
        server.app_id = 3;
        server.address.push_back(meetingcore::Address("127.0.0.1:" + std::to_string(setup.relay_port), 0));
        config->WriteServerParam(meetingcore::ST_AVMP, server);
    } else {
        config->RemoveServerParam(meetingcore::ST_AVMP);
    }
    meetingcore::RoomUserInfo local;
    local.id = setup.user;
    data->GetUserManager()->SetLocalUser(&local);
}

// Logs the two meetings in to the relay at port as users a and b of one room
// (of that frame-rate limit) and runs the event loop until both have heard;
// true when both logged in.
// before_login runs once both rooms are written.
inline bool LoginClients(MeetingDataContainer* a, RV_UINT32 user_a, MeetingDataContainer* b, RV_UINT32 user_b,
                         RV_UINT16 port, LoginObserver* observer_a, LoginObserver* observer_b,
                         RV_UINT32 video_framerate = 30, const std::function<void()>& before_login = nullptr) {
    RoomSetup setup_a, setup_b;
    setup_a.video_framerate = setup_b.video_framerate = video_framerate;
    setup_a.user = user_a;
    setup_b.user = user_b;
    setup_a.relay_port = setup_b.relay_port = port;
    WriteRoom(a, setup_a);
    WriteRoom(b, setup_b);
    if (before_login) before_login();
    if (!a->av_share->LoginMultiAVMP(nullptr, observer_a) || !b->av_share->LoginMultiAVMP(nullptr, observer_b)) {
        return false;
    }
    appenv::RunUntil([&] { return !observer_a->calls.empty() && !observer_b->calls.empty(); });
    return !observer_a->calls.empty() && observer_a->calls.front() == "ligined 0" && !observer_b->calls.empty() &&
           observer_b->calls.front() == "ligined 0";
}

// The live client configuration's switches (the document's copy otherwise).
inline void SetClientAV(bool audio, bool video) {
    meetingcore::AppConfig* config = meetingcore::CVApplication::GetInstance()->GetAppConfig();
    meetingcore::ClientConfig client = *config->ReadClientConfig();
    client.default_room_config.enable_audio = audio ? 1 : 0;
    client.default_room_config.enable_video = video ? 1 : 0;
    config->WriteClientConfig(client);
}

// The application with the share layer's parts, started and stopped per test.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        meetingcore::ResetMeetingParts();
        meetingcore::InstallMeetingParts();
        if (!meetingcore::MeetingParts().user_manager.Installed()) {
            meetingcore::InstallPart(&meetingcore::MeetingParts().user_manager,
                                     [] { return new meetingcore::MeetingUserManager(); });
        }
        m_run = std::make_unique<appenv::AppRun>(&m_root);
        ASSERT_EQ(m_run->Start(), appenv::Step::Done);
        data = DataOf(m_run->meeting);
        ASSERT_NE(data, nullptr);
        av = data->av_share;
        ASSERT_NE(av, nullptr);
    }
    void TearDown() override {
        for (meetingcore::IMeetingApplication* m : m_extra) {
            meetingcore::CVApplication::GetInstance()->DestoryMeeting(m);
        }
        m_extra.clear();
        if (m_run) m_run->Shutdown();
        m_run.reset();
        appenv::Drain();
        meetingcore::ResetMeetingParts();
    }

    // Another meeting of the same application, initialised as the first.
    MeetingDataContainer* AddMeeting() {
        meetingcore::IMeetingApplication* meeting = nullptr;
        if (!meetingcore::CVApplication::GetInstance()->CreateMeeting(m_run->app_pump, nullptr, &meeting)) {
            return nullptr;
        }
        m_extra.push_back(meeting);
        if (!meeting->InitMeetingComponent()) return nullptr;
        return DataOf(meeting);
    }

    MeetingDataContainer* data = nullptr;
    AVShareComponent* av = nullptr;

private:
    AppMainThreadPump m_root;
    std::unique_ptr<appenv::AppRun> m_run;
    std::vector<meetingcore::IMeetingApplication*> m_extra;
};

// Two meetings of this application as users A and B of one room, both logged
// in to a media relay on 127.0.0.1; B knows A as a participant.
class TwoClientsFixture : public AppFixture {
protected:
    static constexpr RV_UINT32 kUserA = 1001;
    static constexpr RV_UINT32 kUserB = 1002;

    void SetUp() override {
        ASSERT_TRUE(relay.Start(0));
        AppFixture::SetUp();
        if (HasFatalFailure()) return;
        data_b = AddMeeting();
        ASSERT_NE(data_b, nullptr);
        av_b = data_b->av_share;
        ASSERT_NE(av_b, nullptr);
        ASSERT_TRUE(LoginClients(data, kUserA, data_b, kUserB, relay.Port(), &observer_a, &observer_b, 30,
                                 [this] { BeforeLogin(); }))
            << "A heard " << observer_a.calls.size() << ", B heard " << observer_b.calls.size();
        meetingcore::RoomUserInfo user_a;
        user_a.id = kUserA;
        data_b->GetUserManager()->AddUser(user_a);
    }
    void TearDown() override {
        AppFixture::TearDown();
        relay.Stop();
    }
    // Runs once the rooms are written, before the logins.
    virtual void BeforeLogin() {}

    mediarelay::MediaRelay relay;
    MeetingDataContainer* data_b = nullptr;
    AVShareComponent* av_b = nullptr;
    LoginObserver observer_a, observer_b;
};

}  // namespace avsharetest
