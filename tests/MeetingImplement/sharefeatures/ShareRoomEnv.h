#pragma once
// Clients of the running program that joined the test server's demo room,
// started their room (6517, answered by the server's relay with the other
// participants) and logged in to the media relay, with the observers of
// their four share features; the commands each one sent, as the server
// received them. Everything of the clients runs on the GUI thread.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <string>
#include <vector>

#include "JoinTestEnv.h"
#include "MeetingCore/IAVShareComponent.h"
#include "RoomRelay.h"
#include "ShareFeatureLogs.h"
#include "protocol/codec/RolePermissionCodeTable.h"
#include "room/MeetingRoom.h"
#include "room/MeetingUserManager.h"
#include "room/features/MeetingAppShare.h"
#include "room/features/MeetingAudioShare.h"
#include "room/features/MeetingMediaShare.h"
#include "room/features/MeetingVideoShare.h"
#include "runtime/MeetingPartFactories.h"
#include "tinyxml.h"

namespace sharefeaturetest {

class MediaLogin : public IAVShareComponentNotify {
public:
    void OnMultiAVMPLigined(int result) override { results.push_back(result); }
    std::vector<int> results;
};

struct Member {
    jointest::Client* client = nullptr;
    MeetingDataContainer* data = nullptr;
    MeetingRoom* room = nullptr;
    MeetingRoom::MeetingMediaShare* media = nullptr;
    MeetingRoom::MeetingAppShare* app = nullptr;
    MeetingRoom::MeetingAudioShare* audio = nullptr;
    MeetingRoom::MeetingVideoShare* video = nullptr;
    RV_UINT32 id = 0;
    RV_UINT16 session = 0;
    MediaLogin login;
    MediaLog media_log;
    AppLog app_log;
    AudioLog audio_log;
    VideoLog video_log;

    IAVShareComponent* AV() const { return data ? data->GetAVShareComponent() : nullptr; }
    void Observe(bool on) {
        if (!room) return;
        if (on) {
            media->AddNotify(&media_log);
            app->AddNotify(&app_log);
            audio->AddNotify(&audio_log);
            video->AddNotify(&video_log);
        } else {
            media->RemoveNotify(&media_log);
            app->RemoveNotify(&app_log);
            audio->RemoveNotify(&audio_log);
            video->RemoveNotify(&video_log);
        }
    }
};

// The "val" of field, or of field inside the first group element.
inline std::string Val(const testserver::ReceivedCommand& cmd, const char* field, const char* group = nullptr) {
    const TiXmlElement* parent = cmd.cmd.get();
    if (parent && group) parent = parent->FirstChildElement(group);
    const TiXmlElement* element = parent ? parent->FirstChildElement(field) : nullptr;
    const char* text = element ? element->Attribute("val") : nullptr;
    return text ? text : "";
}

// The sub-message id of a received 6700.
inline std::string SubId(const testserver::ReceivedCommand& cmd) {
    const TiXmlElement* msg = cmd.cmd ? cmd.cmd->FirstChildElement("msg") : nullptr;
    const char* id = msg ? msg->Attribute("id") : nullptr;
    return id ? id : "";
}

// A test-only entry of a device stand-in the program loaded.
template <class Fn>
Fn* StandinEntry(const char* library, const char* name) {
    void* handle = dlopen((appenv::BinaryDirectory() + "/" + library).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return nullptr;
    Fn* entry = reinterpret_cast<Fn*>(dlsym(handle, name));
    dlclose(handle);
    return entry;
}

class ShareRoomTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (Member* m : {&a, &b}) m->Observe(false);
        env.Stop();
        relay.reset();
    }

    // The program, the server, and the clients joined and started (b only
    // when two are asked for); false when any step failed.
    bool StartRoom(bool two_clients) {
        if (!env.Start()) return Fail("program and server");
        relay = std::make_unique<testserver::RoomRelay>(env.server.get());
        a.client = &env.main;
        if (!Join(&a, "alice", 1)) return false;
        if (!two_clients) return true;
        if (!env.AddClient(&second)) return Fail("second client");
        b.client = &second;
        if (!Join(&b, "bob", 2)) return false;
        // Each knows the other from the relay's 6602.
        return appenv::RunUntil([&] {
                   return a.data->user_manager->GetUser(b.id) != nullptr &&
                          b.data->user_manager->GetUser(a.id) != nullptr;
               }) ||
               Fail("participants");
    }

    bool Fail(const std::string& step) {
        ADD_FAILURE() << "start failed at: " << step;
        return false;
    }

    bool Join(Member* m, const char* nickname, size_t nth) {
        if (m->client->JoinRoom(nickname) != LPE_NONE) return Fail("join");
        if (!appenv::RunUntil([&] { return m->client->log.Has("complete:0"); })) {
            return Fail("join of " + std::string(nickname) + ": " + m->client->log.Joined());
        }
        m->data = m->client->Data();
        m->room = dynamic_cast<MeetingRoom*>(m->client->meeting->GetMeetingRoomAction(MAT_MEETING_STATE));
        if (!m->data || !m->room || !m->room->InitMeeting()) return Fail("room");
        MeetingRoomFeatures features;
        m->room->GetFeatures(&features);
        m->media = dynamic_cast<MeetingRoom::MeetingMediaShare*>(features.media_share);
        m->app = dynamic_cast<MeetingRoom::MeetingAppShare*>(features.app_share);
        m->audio = dynamic_cast<MeetingRoom::MeetingAudioShare*>(features.audio_share);
        m->video = dynamic_cast<MeetingRoom::MeetingVideoShare*>(features.video_share);
        if (!m->media || !m->app || !m->audio || !m->video) return Fail("features");
        m->Observe(true);
        m->id = m->data->user_manager->GetLocalUserID();
        m->session = env.server->WaitForSession(testserver::kMeetingServerApp, nth);
        m->room->StartMeeting();
        if (!env.server->WaitForCommand(6517, nth)) return Fail("6517");
        // The start's last command, the invite-code query (6534), has arrived
        // too: a test's counts of 6534 start after the join.
        if (!appenv::RunUntil([&] { return Count(*m, 6534) >= 1; })) return Fail("6534 of the start");
        IAVShareComponent* av = m->AV();
        if (!av || !av->LoginMultiAVMP(nullptr, &m->login)) return Fail("media login");
        if (!appenv::RunUntil([&] { return !m->login.results.empty(); }) || m->login.results.front() != 0) {
            return Fail("media login result");
        }
        return true;
    }

    // The server's award of a right of user to the client m (6635), as its link hands it over.
    void Award(Member& m, RV_UINT32 user, RolePermission right) {
        SessionData data;
        data.session = m.data->meeting_server->GetSessionID();
        data.command = 6635;
        data.msg = MakeSessionMsg<RV_UINT32, RV_STRING, PermissionState>(
            user, std::string(RolePermissionCodeTable::GetString(right)), PS_ENABLE);
        m.room->OnMeetingServerMessage(&data);
    }

    // The commands of one id that a client sent, in order.
    std::vector<testserver::ReceivedCommand> Sent(const Member& m, RV_UINT32 id) const {
        std::vector<testserver::ReceivedCommand> out;
        for (const auto& c : env.server->ReceivedOn(m.session)) {
            if (c.id == id) out.push_back(c);
        }
        return out;
    }
    size_t Count(const Member& m, RV_UINT32 id) const { return Sent(m, id).size(); }

    // Everything m sent before this call has reached the server when it
    // returns true (the marker, 6534, follows it on the same link).
    bool Settle(Member& m) {
        const size_t markers = Count(m, 6534);
        m.video->QueryVideoPollingList(VideoPollingParam::VP_BROADCAST);
        return appenv::RunUntil([&] { return Count(m, 6534) > markers; });
    }

    jointest::JoinEnv env;
    std::unique_ptr<testserver::RoomRelay> relay;
    jointest::Client second;
    Member a;
    Member b;
};

}  // namespace sharefeaturetest
