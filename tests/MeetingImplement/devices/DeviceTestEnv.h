#pragma once
// What the device tests share: the application started over the stand-in
// core with the devices layer's parts, an audio/video share part that
// records the device changes each meeting hands it, and the test entries of
// the device stand-ins found beside the executable.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppEnv.h"
#include "Common/AppMainThreadPump.h"
#include "ComponentDll.h"
#include "MeetingCore/ILocalAVDevice.h"
#include "QtLoop.h"
#include "assembly/MeetingAssembly.h"
#include "room/MeetingUserManager.h"
#include "runtime/CVApplication.h"
#include "runtime/MeetingPartFactories.h"

namespace devicetest {

// One meeting's share part: the device changes it was handed, as text.
struct ChangeRecorder {
    std::vector<std::string> changes;
};

inline std::vector<ChangeRecorder*>& Recorders() {
    static std::vector<ChangeRecorder*> all;
    return all;
}

inline std::string Describe(const meetingcore::AVShareDeviceChange& c) {
    using K = meetingcore::AVShareDeviceChange;
    switch (c.kind) {
        case K::SET_ENABLE_CAP_DEVICE: return "enable-cap " + std::to_string(c.enable);
        case K::SET_CAP_VOLUME: return "cap-volume " + std::to_string(c.value);
        case K::APPLY_CAP_DEVICE: return "cap-device " + std::to_string(c.value);
        case K::SET_ENABLE_PLAY_DEVICE: return "enable-play " + std::to_string(c.enable);
        case K::SET_PLAY_VOLUME: return "play-volume " + std::to_string(c.value);
        case K::APPLY_PLAY_DEVICE: return "play-device " + std::to_string(c.value);
        case K::APPLY_AUDIO_PARAM: return "audio-param " + std::to_string(c.audio ? c.audio->cap_volume : -1);
        case K::SET_ENABLE_VIDEO: return "enable-video " + std::to_string(c.enable);
        case K::SET_DEFAULT_VIDEO_DEVICE: return "default-video " + std::to_string(c.id);
        case K::APPLY_VIDEO_PARAM: return "video-param " + std::to_string(c.id);
    }
    return "?";
}

// The share layer is not part of these tests: each meeting gets a recorder
// in the share component's slot (the runtime reaches it only through the hook).
inline void InstallParts() {
    meetingcore::InstallMeetingParts();
    // A meeting's data container needs its user manager.
    if (!meetingcore::MeetingParts().user_manager.Installed()) {
        meetingcore::InstallPart(&meetingcore::MeetingParts().user_manager,
                                 [] { return new meetingcore::MeetingUserManager(); });
    }
    auto& hook = meetingcore::MeetingParts().av_share;
    hook.create = [](commonutil::MessageDispatcher*, meetingcore::MeetingDataContainer*) {
        auto* r = new ChangeRecorder();
        Recorders().push_back(r);
        return reinterpret_cast<meetingcore::AVShareComponent*>(r);
    };
    hook.destroy = [](meetingcore::AVShareComponent* p) {
        auto* r = reinterpret_cast<ChangeRecorder*>(p);
        auto& all = Recorders();
        for (auto it = all.begin(); it != all.end(); ++it) {
            if (*it == r) {
                all.erase(it);
                break;
            }
        }
        delete r;
    };
    hook.view = [](meetingcore::AVShareComponent*) -> meetingcore::IAVShareComponent* { return nullptr; };
    hook.device_change = [](meetingcore::AVShareComponent* p, const meetingcore::AVShareDeviceChange& c) {
        reinterpret_cast<ChangeRecorder*>(p)->changes.push_back(Describe(c));
    };
}

// A stand-in library beside the executable, kept mapped, and its entries.
class Standin {
public:
    explicit Standin(const char* file) {
        m_handle = dlopen((appenv::BinaryDirectory() + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~Standin() {
        if (m_handle) dlclose(m_handle);
    }
    Standin(const Standin&) = delete;
    Standin& operator=(const Standin&) = delete;
    template <class F>
    F* Entry(const char* name) {
        return m_handle ? reinterpret_cast<F*>(dlsym(m_handle, name)) : nullptr;
    }
    int LiveObjects() {
        auto* count = Entry<int()>("StandinLiveObjects");
        return count ? count() : -1;
    }
    // The library's own answer through its entry table: no live object.
    bool Idle() {
        auto* entry = Entry<HRESULT(ComponentDll*)>(CVDLL_ENTRY_NAME);
        ComponentDll table{};
        table.dwSize = COMPONENT_DLL_SIZE;
        return entry && entry(&table) == S_OK && table.DllCanUnloadNow && table.DllCanUnloadNow() == S_OK;
    }

private:
    void* m_handle = nullptr;
};

// The application started as the program does it, with the device parts.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override { Start(); }
    // Starts the application (again, after Shutdown).
    void Start() {
        if (m_run) m_run->Shutdown();
        InstallParts();
        if (install) install();
        m_run = std::make_unique<appenv::AppRun>(&m_root);
        ASSERT_EQ(m_run->Start(options), appenv::Step::Done);
        components = meetingcore::CVApplication::GetInstance()->GetAppComponent();
        config = meetingcore::CVApplication::GetInstance()->GetAppConfig();
        hub = components->GetLocalAVDevice();
        ASSERT_NE(hub, nullptr);
    }
    void TearDown() override {
        if (m_run) m_run->Shutdown();
        m_run.reset();
        appenv::Drain();
        meetingcore::ResetMeetingParts();
        for (const char* file :
             {"libAudioDevice.so", "libVideoDevice.so", "libVncViewer.so", "libVideoRenderManager.so"}) {
            EXPECT_TRUE(Standin(file).Idle()) << file << " kept live objects";
        }
    }
    void Shutdown() {
        m_run->Shutdown();
        appenv::Drain();
    }
    appenv::AppRun& Run() { return *m_run; }

    // Runs after the parts are installed, before the start.
    std::function<void()> install;
    appenv::StartupOptions options;
    appenv::LiveLibraries libs;
    meetingcore::AppComponent* components = nullptr;
    meetingcore::AppConfig* config = nullptr;
    meetingcore::ILocalAVDevice* hub = nullptr;

private:
    AppMainThreadPump m_root;
    std::unique_ptr<appenv::AppRun> m_run;
};

}  // namespace devicetest
