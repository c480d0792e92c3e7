// Microphones and cameras plugged into and pulled out of the device
// stand-ins while a client sits in the demo room: the device hub sees the
// change, the share component carries it into the meeting, and the audio and
// video features re-select the device and announce the local channels to
// the server (6508, 6509) as it receives them.
#include <gtest/gtest.h>

#include "MeetingCore/ILocalAVDevice.h"
#include "QtLoop.h"
#include "ShareRoomEnv.h"
#include "runtime/AppComponent.h"
#include "wbaselib/WLock.h"

using namespace sharefeaturetest;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

typedef int PlugAudio(int capture, const wchar_t* name, int plugged);
typedef int PlugCamera(int id, const wchar_t* identifier, const wchar_t* name, int plugged);

class DeviceHotplug : public ShareRoomTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartRoom(false));
        plug_audio = StandinEntry<PlugAudio>("libAudioDevice.so", "AudioDeviceStandinPlug");
        plug_camera = StandinEntry<PlugCamera>("libVideoDevice.so", "VideoDeviceStandinPlug");
        ASSERT_NE(nullptr, plug_audio);
        ASSERT_NE(nullptr, plug_camera);
        // The start's own announcements have reached the server before any mark is taken.
        ASSERT_TRUE(Settle(a));
    }
    // The commands a sent from now on.
    size_t Mark() const { return env.server->ReceivedOn(a.session).size(); }
    std::vector<testserver::ReceivedCommand> Since(size_t mark, RV_UINT32 id) const {
        std::vector<testserver::ReceivedCommand> out;
        const auto all = env.server->ReceivedOn(a.session);
        for (size_t i = mark; i < all.size(); ++i) {
            if (all[i].id == id) out.push_back(all[i]);
        }
        return out;
    }
    // Runs a device check of the application and waits until the features
    // were told of the change (their last notification of it), a sent count
    // commands id since mark and everything a sent meanwhile reached the
    // server; true when exactly count were sent.
    bool Check(bool audio, size_t mark, RV_UINT32 id, size_t count) {
        Lines& heard = audio ? static_cast<Lines&>(a.audio_log) : static_cast<Lines&>(a.video_log);
        const std::string last = audio ? "play " : "cameras ";
        const size_t before = heard.lines.size();
        CVApplication::GetInstance()->GetAppComponent()->CheckAVDeviceChange(audio, !audio);
        const bool told = appenv::RunUntil([&] {
            for (size_t i = before; i < heard.lines.size(); ++i) {
                if (heard.lines[i].compare(0, last.size(), last) == 0) return Since(mark, id).size() >= count;
            }
            return false;
        });
        return told && Settle(a) && Since(mark, id).size() == count;
    }
    void Select(const std::string& microphone) {
        AudioParam param = *a.data->meeting_config->ReadAudioParam();
        param.cap_dev_name = microphone;
        a.data->meeting_config->WriteAudioParam(param);
    }
    const AudioParam& Stored() const { return *a.data->meeting_config->ReadAudioParam(); }
    RoomUserInfo* Local() const { return a.data->user_manager->GetUserObj(0); }
    void ClearCameras() {
        WBASELIB::WAutoLock hold(&a.data->user_manager->GetLock());
        Local()->video_channels.clear();
        Local()->default_video_dev = -1;
    }
    void MultiCameraRoom(bool multi) {
        RoomConfig config = *a.data->meeting_config->ReadRoomConfig();
        config.enable_video = 1;
        config.enable_multi_video = multi ? 1 : 0;
        a.data->meeting_config->WriteRoomConfig(config);
    }

    PlugAudio* plug_audio = nullptr;
    PlugCamera* plug_camera = nullptr;
};

TEST_F(DeviceHotplug, MicrophonesPluggedAndPulled) {
    Select("default");
    const std::string current = Local()->audio_channel.name;

    // A second microphone: the one in use stays and is announced again.
    size_t mark = Mark();
    const size_t heard = a.audio_log.lines.size();
    plug_audio(1, L"USB Microphone", 1);
    ASSERT_TRUE(Check(true, mark, 6508, 1));
    auto sent = Since(mark, 6508);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("2", Val(sent[0], "Operation", "Audio"));
    EXPECT_EQ(current, Val(sent[0], "Name", "Audio"));
    EXPECT_EQ("default", Stored().cap_dev_name);
    EXPECT_EQ("capture +1 -0", a.audio_log.lines.size() > heard ? a.audio_log.lines[heard] : "");

    // Pulling one that is not in use changes nothing.
    mark = Mark();
    plug_audio(1, L"Tone Microphone", 0);
    ASSERT_TRUE(Check(true, mark, 6508, 0));
    EXPECT_EQ("default", Stored().cap_dev_name);

    // Pulling the one in use switches to the first left.
    mark = Mark();
    plug_audio(1, L"default", 0);
    ASSERT_TRUE(Check(true, mark, 6508, 1));
    sent = Since(mark, 6508);
    EXPECT_EQ("2", Val(sent[0], "Operation", "Audio"));
    EXPECT_EQ("USB Microphone", Val(sent[0], "Name", "Audio"));
    EXPECT_EQ("USB Microphone", Stored().cap_dev_name);
    EXPECT_EQ(0, Stored().cap_dev_index);

    // Pulling the last one: no microphone.
    mark = Mark();
    plug_audio(1, L"USB Microphone", 0);
    ASSERT_TRUE(Check(true, mark, 6508, 1));
    sent = Since(mark, 6508);
    EXPECT_EQ("3", Val(sent[0], "Operation", "Audio"));
    EXPECT_EQ(-1, Stored().cap_dev_index);
    EXPECT_EQ("", Stored().cap_dev_name);
    EXPECT_EQ(0, Local()->audio_channel.is_have_audio);

    // Fault: a microphone that does not start capturing was announced as a working one.
    mark = Mark();
    a.audio->OnAudioDeviceChange({"Ghost Microphone"}, {}, {}, {});
    ASSERT_TRUE(appenv::RunUntil([&] { return Since(mark, 6508).size() == 1; }));
    EXPECT_EQ("3", Val(Since(mark, 6508)[0], "Operation", "Audio"));
    EXPECT_EQ(0, Local()->audio_channel.is_have_audio);

    // The first microphone plugged in is taken.
    mark = Mark();
    plug_audio(1, L"Desk Microphone", 1);
    ASSERT_TRUE(Check(true, mark, 6508, 1));
    sent = Since(mark, 6508);
    EXPECT_EQ("1", Val(sent[0], "Operation", "Audio"));
    EXPECT_EQ("Desk Microphone", Val(sent[0], "Name", "Audio"));
    EXPECT_EQ("Desk Microphone", Stored().cap_dev_name);
    EXPECT_EQ(0, Stored().cap_dev_index);
    EXPECT_EQ(1, Local()->audio_channel.is_have_audio);

    plug_audio(1, L"default", 1);
    plug_audio(1, L"Tone Microphone", 1);
    plug_audio(1, L"Desk Microphone", 0);
    CVApplication::GetInstance()->GetAppComponent()->CheckAVDeviceChange(true, false);
    appenv::Drain();
}

TEST_F(DeviceHotplug, SingleCameraRoomKeepsOneChannel) {
    MultiCameraRoom(false);
    ClearCameras();
    size_t mark = Mark();
    plug_camera(5, L"standin-camera-5", L"Test Camera 5", 1);
    ASSERT_TRUE(Check(false, mark, 6508, 1));
    auto sent = Since(mark, 6508);
    ASSERT_EQ(1u, sent.size()) << "only the first camera gets a channel";
    EXPECT_EQ("1", Val(sent[0], "Operation", "Video"));
    EXPECT_EQ("0", Val(sent[0], "ID", "Video"));
    EXPECT_EQ("0", Val(sent[0], "DefVideoDevID"));
    ASSERT_EQ(1u, Local()->video_channels.size());
    EXPECT_EQ(1u, Local()->video_channels.count(0));

    // Pulling the camera that has the channel: removed, the next one taken.
    {
        WBASELIB::WAutoLock hold(&a.data->user_manager->GetLock());
        Local()->video_channels[0].state = 2;
    }
    a.video_log.lines.clear();
    mark = Mark();
    plug_camera(0, L"standin-camera-0", nullptr, 0);
    ASSERT_TRUE(Check(false, mark, 6508, 2));
    sent = Since(mark, 6508);
    EXPECT_EQ("3", Val(sent[0], "Operation", "Video"));
    EXPECT_EQ("0", Val(sent[0], "ID", "Video"));
    EXPECT_EQ("1", Val(sent[1], "Operation", "Video"));
    EXPECT_EQ("1", Val(sent[1], "ID", "Video"));
    // (The answers to the markers are left out.)
    std::vector<std::string> heard;
    for (const std::string& line : a.video_log.lines) {
        if (line.compare(0, 6, "vplist") != 0) heard.push_back(line);
    }
    EXPECT_EQ((std::vector<std::string>{"stop " + std::to_string(a.id) + " 0", "cameras +0 -1"}), heard);
    EXPECT_EQ(1u, Local()->video_channels.count(1));
    EXPECT_EQ(0u, Local()->video_channels.count(0));

    // A pulled camera without a channel changes nothing.
    mark = Mark();
    plug_camera(5, L"standin-camera-5", nullptr, 0);
    ASSERT_TRUE(Check(false, mark, 6508, 0));
    EXPECT_EQ(1u, Local()->video_channels.size());
    plug_camera(0, L"standin-camera-0", L"Test Camera 0", 1);
    CVApplication::GetInstance()->GetAppComponent()->CheckAVDeviceChange(false, true);
    appenv::Drain();
}

TEST_F(DeviceHotplug, MultiCameraRoomGivesEveryCameraAChannel) {
    MultiCameraRoom(true);
    ClearCameras();
    const size_t mark = Mark();
    plug_camera(5, L"standin-camera-5", L"Test Camera 5", 1);
    ASSERT_TRUE(Check(false, mark, 6508, 3));
    const auto sent = Since(mark, 6508);
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ("0", Val(sent[0], "ID", "Video"));
    EXPECT_EQ("0", Val(sent[0], "DefVideoDevID")) << "the first channel of a user without one is the default";
    EXPECT_EQ("1", Val(sent[1], "ID", "Video"));
    EXPECT_EQ("5", Val(sent[2], "ID", "Video"));
    for (const auto& c : sent) EXPECT_EQ("1", Val(c, "Operation", "Video"));
    EXPECT_EQ(3u, Local()->video_channels.size());
    plug_camera(5, L"standin-camera-5", nullptr, 0);
    CVApplication::GetInstance()->GetAppComponent()->CheckAVDeviceChange(false, true);
    appenv::Drain();
}

TEST_F(DeviceHotplug, DefaultCameraSwapReplacesTheOneChannel) {
    MultiCameraRoom(false);
    ClearCameras();
    a.video->OnDefaultVideoDeviceChange(1);
    EXPECT_EQ(-1, static_cast<int>(Local()->default_video_dev)) << "without a channel nothing is stored";

    {
        WBASELIB::WAutoLock hold(&a.data->user_manager->GetLock());
        VideoChannel channel;
        channel.id = 0;
        channel.state = 2;
        channel.is_have_video = 1;
        Local()->video_channels[0] = channel;
    }
    const size_t mark = Mark();
    a.video->OnDefaultVideoDeviceChange(1);
    ASSERT_TRUE(Settle(a));
    std::vector<std::string> order;
    const auto all = env.server->ReceivedOn(a.session);
    for (size_t i = mark; i < all.size(); ++i) {
        if (all[i].id == 6508)
            order.push_back("6508 " + Val(all[i], "Operation", "Video") + " " + Val(all[i], "ID", "Video"));
        if (all[i].id == 6509) order.push_back("6509");
    }
    EXPECT_EQ((std::vector<std::string>{"6508 3 0", "6509", "6508 1 1"}), order);
    const auto added = Since(mark, 6508);
    ASSERT_EQ(2u, added.size());
    EXPECT_EQ("1", Val(added[1], "DefVideoDevID"));
    EXPECT_EQ(1, static_cast<int>(Local()->default_video_dev));
    EXPECT_EQ(1u, Local()->video_channels.size());
    EXPECT_EQ(1u, Local()->video_channels.count(1));
}

}  // namespace
