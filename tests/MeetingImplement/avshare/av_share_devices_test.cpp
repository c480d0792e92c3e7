// Device changes carried into the meeting: plugged microphones reach the
// room's audio observer and the component's own lists, and the application's
// device events forwarded through the share hook change the meeting's stored
// audio parameters.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AVShareTestEnv.h"
#include "runtime/AppComponent.h"

namespace {

using namespace avsharetest;

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

// Collects capture device names and ignores the other two lists. Names pile up over calls, so a
// test waits for the first entry instead of counting notifications.
struct AudioWatcher final : meetingcore::IAudioDeviceChangeNotify {
    void OnAudioDeviceChange(const meetingcore::RVStringVector& add_capture,
                             const meetingcore::RVStringVector& remove_capture, const meetingcore::RVStringVector&,
                             const meetingcore::RVStringVector&) override {
        added.insert(added.end(), add_capture.begin(), add_capture.end());
        removed.insert(removed.end(), remove_capture.begin(), remove_capture.end());
    }
    meetingcore::RVStringVector added, removed;
};

struct VolumeWatcher final : meetingcore::IAudioPlayVolumeChangeNotify {
    void OnAudioPlayVolumeChange() override { ++calls; }
    int calls = 0;
};

class DevicesTest : public AppFixture {
protected:
    using Plug = int(int, const wchar_t*, int);
    void PlugMicrophone(const wchar_t* name, int plugged) {
        // RTLD_NOLOAD yields a handle only when the library is already in the process. The test
        // therefore changes the same device list the component reads, and gets null instead of a
        // fresh, unrelated copy.
        void* library = dlopen((appenv::BinaryDirectory() + "/libAudioDevice.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(library, nullptr);
        auto* plug = reinterpret_cast<Plug*>(dlsym(library, "AudioDeviceStandinPlug"));
        ASSERT_NE(plug, nullptr);
        plug(1, name, plugged);
        // Gives back the reference dlopen took; the library stays loaded through its earlier user.
        dlclose(library);
        meetingcore::CVApplication::GetInstance()->GetAppComponent()->CheckAVDeviceChange(true, false);
    }
    void Change(meetingcore::AVShareDeviceChange change) {
        meetingcore::MeetingParts().av_share.device_change(av, change);
    }
    // Reads the configuration anew on each call, so an expectation sees the state after the latest
    // Change.
    const meetingcore::AudioParam* Stored() { return data->GetMeetingConfig()->ReadAudioParam(); }
};

TEST_F(DevicesTest, PluggedMicrophoneReachesTheRoomAndTheComponentsList) {
    AudioWatcher watcher;
    av->SetAudioDeviceNotify(&watcher);
    EXPECT_EQ(av->GetAudioDeviceIndexByName("Plugged Mic", true), -1);
    PlugMicrophone(L"Plugged Mic", 1);
    ASSERT_TRUE(appenv::RunUntil([&] { return !watcher.added.empty(); }));
    EXPECT_EQ(watcher.added, meetingcore::RVStringVector{"Plugged Mic"});
    // A new microphone goes to the end of the capture list: with two devices before, the count
    // becomes 3 and its index 2.
    EXPECT_EQ(av->GetAudioDeviceIndexByName("Plugged Mic", true), av->GetCapDeviceCount() - 1);
    EXPECT_EQ(av->GetAudioDeviceIndexByName("Plugged Mic", false), -1) << "not a loudspeaker";

    PlugMicrophone(L"Plugged Mic", 0);
    ASSERT_TRUE(appenv::RunUntil([&] { return !watcher.removed.empty(); }));
    EXPECT_EQ(av->GetAudioDeviceIndexByName("Plugged Mic", true), -1);
    av->SetAudioDeviceNotify(nullptr);
}

TEST_F(DevicesTest, ForwardedVolumesAreStoredAndPlaybackChangesTold) {
    VolumeWatcher watcher;
    av->SetAudioPlayVolumeChangeNotify(&watcher);
    meetingcore::AVShareDeviceChange cap{meetingcore::AVShareDeviceChange::SET_CAP_VOLUME};
    cap.value = 37;
    Change(cap);
    ASSERT_NE(Stored(), nullptr);
    EXPECT_EQ(Stored()->cap_volume, 37);
    EXPECT_EQ(watcher.calls, 0);

    meetingcore::AVShareDeviceChange play{meetingcore::AVShareDeviceChange::SET_PLAY_VOLUME};
    play.value = 61;
    Change(play);
    EXPECT_EQ(Stored()->play_volume, 61);
    EXPECT_EQ(watcher.calls, 1);
    // Carries no value, yet counts as a playback change, so the watcher goes from 1 call to 2. The
    // capture volume above left it at 0.
    Change(meetingcore::AVShareDeviceChange{meetingcore::AVShareDeviceChange::SET_ENABLE_PLAY_DEVICE});
    EXPECT_EQ(watcher.calls, 2);
    av->SetAudioPlayVolumeChangeNotify(nullptr);
}

TEST_F(DevicesTest, AppliedCaptureDeviceIsStoredByIndexAndName) {
    ASSERT_GT(av->GetCapDeviceCount(), 0);
    meetingcore::RemoteAudioParam remote;
    av->BuildRemoteAudioParam(&remote);
    ASSERT_FALSE(remote.cap_device_list.empty());
    const std::string first = remote.cap_device_list.front();

    meetingcore::AVShareDeviceChange apply{meetingcore::AVShareDeviceChange::APPLY_CAP_DEVICE};
    // The value is an index into the capture list, so 0 must give the name at the front of the
    // list built above.
    apply.value = 0;
    Change(apply);
    EXPECT_EQ(Stored()->cap_dev_index, 0);
    EXPECT_EQ(Stored()->cap_dev_name, first);
    EXPECT_EQ(data->GetMeetingConfig()->ReadUserDefaultAVDevice()->audio_capture, first);

    // An index past the list stores an empty name.
    apply.value = 99;
    Change(apply);
    EXPECT_EQ(Stored()->cap_dev_index, 99);
    EXPECT_EQ(Stored()->cap_dev_name, "");

    // Same name, other index: a capture change, so the name is taken anew from the list.
    meetingcore::AudioParam param = *Stored();
    // The stored pair is now index 99 with an empty name. Clearing the name keeps it equal to the
    // stored one, so the index going from 99 to 0 is the difference that has to trigger the new
    // lookup.
    param.cap_dev_name = "";
    param.cap_dev_index = 0;
    meetingcore::AVShareDeviceChange audio{meetingcore::AVShareDeviceChange::APPLY_AUDIO_PARAM};
    // The change holds a pointer to the local param, which has to stay alive until Change returns.
    audio.audio = &param;
    Change(audio);
    EXPECT_EQ(Stored()->cap_dev_index, 0);
    EXPECT_EQ(Stored()->cap_dev_name, first);
}

}  // namespace
