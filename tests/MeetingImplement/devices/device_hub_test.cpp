// The local device hub over the device stand-ins, started as the program
// starts it: selections, volumes and parameters reach the application
// configuration and every meeting; plugged and pulled devices are reported;
// cameras deliver frames; the ticker posts 1007 and is joined at release.
#include <atomic>
#include <mutex>
#include <thread>

#include "DeviceTestEnv.h"
#include "devices/AppAVDevice.h"
#include "runtime/MeetingApplication.h"

using namespace meetingcore;
using devicetest::AppFixture;
using devicetest::Recorders;
using devicetest::Standin;

namespace {

// Registered while static objects are built, before the test runner starts, so the Qt application
// is set up ahead of the first test. The test framework takes ownership of the environment, so
// nothing here deletes it.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

// Reads one device name through the hub's fixed-buffer calls. The returned string is built up to
// the first terminator, so the helper relies on the hub writing one within the 256 characters.
std::wstring Name(ILocalAVDevice* hub, bool play, int index) {
    RV_WCHAR name[256];
    // The buffer is filled with a visible character so that it holds no zero by chance. An empty
    // result, as expected for index 9, can then come only from the hub writing to the buffer.
    std::fill(std::begin(name), std::end(name), L'x');
    if (play) {
        hub->GetPlayDeviceInfo(index, name, 256);
    } else {
        hub->GetCapDeviceInfo(index, name, 256);
    }
    return name;
}

// True when each recorder, one per meeting, holds exactly this text among its changes. A false
// answer is weaker: it means that at least one meeting was not told, not that none was.
bool Saw(const std::string& change) {
    for (auto* r : Recorders()) {
        if (std::find(r->changes.begin(), r->changes.end(), change) == r->changes.end()) return false;
    }
    // With no recorder the loop finds nothing missing, so without this check an application
    // without meetings would pass as having told them all.
    return !Recorders().empty();
}

class DeviceHub : public AppFixture {};

TEST_F(DeviceHub, ListsTheStandinDevices) {
    ASSERT_EQ(hub->GetCapDevicesCount(), 2);
    ASSERT_EQ(hub->GetPlayDevicesCount(), 2);
    EXPECT_EQ(Name(hub, false, 0), L"default");
    EXPECT_EQ(Name(hub, false, 1), L"Tone Microphone");
    EXPECT_EQ(Name(hub, true, 1), L"Loopback Speaker");
    EXPECT_EQ(Name(hub, false, 9), L"") << "a failed name fills zeros";
    EXPECT_EQ(hub->GetLocalVideoDevCount(), 2);
    EXPECT_NE(hub->GetAudioDevice(), nullptr);
    EXPECT_TRUE(hub->GetEnableCapDevice());
    EXPECT_TRUE(hub->IsVideoDevExist(L"standin-camera-1"));
    EXPECT_FALSE(hub->IsVideoDevExist(L"standin-camera-9"));
    EXPECT_EQ(hub->GetVideoDeviceIDByIndex(1), 1);
    // Index and id are looked up both ways, and -1 is the answer for an unknown value in either
    // direction. Two cameras are held, so index 2 is the first one past the end.
    EXPECT_EQ(hub->GetVideoDeviceIDByIndex(-1), -1);
    EXPECT_EQ(hub->GetVideoDeviceIDByIndex(2), -1);
    EXPECT_EQ(hub->GetVideoDeviceIndexByID(1), 1);
    EXPECT_EQ(hub->GetVideoDeviceIndexByID(7), -1);
    EXPECT_EQ(hub->GetVideoInputCount(1), 1);
    VideoCapDeviceInfo infos[2];
    // The count goes in as the room available and comes back as the number filled. The array has
    // two elements but the hub is told of one, so an answer of 2 would mean it looked at its
    // camera count alone.
    int room = 1;
    hub->GetLocalVideoDevice(infos, &room);
    EXPECT_EQ(room, 1) << "never more than the room given";
    // A null count must simply be survived; there is no result to check.
    hub->GetLocalVideoDevice(infos, nullptr);
}

TEST_F(DeviceHub, SelectionsAndVolumesReachTheConfigurationAndEveryMeeting) {
    // A second meeting runs beside the fixture's own, so each Saw below asks whether a change was
    // passed on to both and not just to the first.
    IMeetingApplication* second = nullptr;
    ASSERT_TRUE(CVApplication::GetInstance()->CreateMeeting(Run().app_pump, nullptr, &second));
    ASSERT_TRUE(second->InitMeetingComponent());
    ASSERT_EQ(Recorders().size(), 2u);

    hub->SelectCapDevice(1);
    EXPECT_EQ(config->ReadAudioParam()->cap_dev_index, 1);
    EXPECT_EQ(config->ReadAudioParam()->cap_dev_name, "Tone Microphone");
    EXPECT_EQ(config->ReadUserDefaultAVDevice()->audio_capture, "Tone Microphone");
    EXPECT_TRUE(Saw("cap-device 1"));

    hub->SelectPlayDevice(1);
    EXPECT_EQ(config->ReadAudioParam()->play_dev_name, "Loopback Speaker");
    EXPECT_EQ(config->ReadUserDefaultAVDevice()->audio_play, "Loopback Speaker");
    EXPECT_TRUE(Saw("play-device 1"));
    // Choosing the speaker must leave the microphone chosen earlier in place.
    EXPECT_EQ(hub->GetDefaultCapDevIndex(), 1);

    hub->SetCapVolume(33);
    EXPECT_EQ(config->ReadAudioParam()->cap_volume, 33);
    // The starting values differ from the expected ones, so a limit that the hub fails to write
    // shows up: max must go from 0 to 100 and min from -1 to 0.
    RV_INT32 volume = 0, max = 0, min = -1;
    ASSERT_TRUE(hub->GetCapVolume(&volume, &max, &min));
    EXPECT_EQ(volume, 33);
    EXPECT_EQ(max, 100);
    EXPECT_EQ(min, 0);
    EXPECT_TRUE(Saw("cap-volume 33"));

    hub->SetPlayVolume(44);
    EXPECT_EQ(config->ReadAudioParam()->play_volume, 44);
    EXPECT_TRUE(Saw("play-volume 44"));

    // The device's own value wins on read-back; only capture is told.
    static_cast<IAudioDevice*>(hub->GetAudioDevice())->SetPlayVolume(55);
    // This read has a side effect: the 55 set directly on the device replaces the 44 that the hub
    // had stored in the configuration. The meetings are not told of it.
    ASSERT_TRUE(hub->GetPlayVolume(&volume, &max, &min));
    EXPECT_EQ(volume, 55);
    EXPECT_EQ(config->ReadAudioParam()->play_volume, 55);
    EXPECT_FALSE(Saw("play-volume 55"));

    hub->SetEnableCapDevice(false);
    EXPECT_FALSE(hub->GetEnableCapDevice());
    EXPECT_TRUE(Saw("enable-cap 0"));
    hub->SetEnablePlayDevice(false);
    EXPECT_FALSE(hub->GetEnablePlayDevice());
    EXPECT_TRUE(Saw("enable-play 0"));
    hub->SetEnableVideo(false);
    EXPECT_FALSE(hub->GetEnableVideo());
    EXPECT_TRUE(Saw("enable-video 0"));
    CVApplication::GetInstance()->DestoryMeeting(second);
}

TEST_F(DeviceHub, AppliedAudioParametersKeepTheStoredDevicesAndAMutedVolume) {
    hub->SelectCapDevice(1);
    hub->SetCapVolume(60);
    // A copy is taken because the stored record itself changes while the parameters are applied.
    // The later checks read the store again.
    AudioParam p = *config->ReadAudioParam();
    // An index of -1 names no device, so the microphone selected above, index 1 with its name, has
    // to survive the call.
    p.cap_dev_index = -1;
    p.play_dev_index = -1;
    // Zero is taken as a request to mute, not as a level to remember. Capture is switched off,
    // while the store and the message to the meetings both keep 60, so the old level is there when
    // capture is enabled again.
    p.cap_volume = 0;
    p.encoder_id = 9;
    ASSERT_TRUE(hub->ApplyAudioParam(p));
    const AudioParam* stored = config->ReadAudioParam();
    EXPECT_EQ(stored->cap_dev_index, 1);
    EXPECT_EQ(stored->cap_dev_name, "Tone Microphone");
    EXPECT_EQ(stored->cap_volume, 60) << "a muted device keeps the stored volume";
    // The encoder id is not stored as given: 9 goes in and 6 is kept.
    EXPECT_EQ(stored->encoder_id, 6);
    EXPECT_FALSE(hub->GetEnableCapDevice()) << "zero volume mutes";
    EXPECT_TRUE(Saw("audio-param 60"));
}

// Takes frames on the camera's thread.
struct FrameCounter : IVideoFrameSink {
    virtual ~FrameCounter() = default;
    // Runs on the camera's thread while the test waits on its own, so the fields are written under
    // the lock. The pixel pointer is ignored; just the size and the length are kept, and each
    // frame overwrites those of the one before.
    void OnVideoFrame(RV_UINT32 width, RV_UINT32 height, const BYTE*, RV_UINT32 length) override {
        std::lock_guard<std::mutex> guard(lock);
        w = width;
        h = height;
        len = length;
        // Once set, the flag stays set, so it shows that at least one frame arrived away from the
        // GUI thread.
        off_gui = off_gui || !appenv::OnGuiThread();
        ++frames;
    }
    int Frames() {
        std::lock_guard<std::mutex> guard(lock);
        return frames;
    }
    std::mutex lock;
    RV_UINT32 w = 0, h = 0, len = 0;
    int frames = 0;
    bool off_gui = false;
};

TEST_F(DeviceHub, AppliedVideoParametersStartTheCameraAndTheTicker) {
    auto* app = static_cast<AppAVDevice*>(hub);
    IVideoDevice* camera = app->GetAppVideo()->GetVideoDevice()->GetVideoDeviceByID(1);
    ASSERT_NE(camera, nullptr);
    FrameCounter counter;
    camera->AddFrameSink(&counter);

    VideoParam p = *config->ReadDefaultVideoParam(1);
    p.cap_dev_index = 1;
    p.width = 352;
    p.heigth = 288;
    p.framerate = 25;
    // The two-argument form takes the camera from its first argument, so it fails for 7 although p
    // names camera 1. The one-argument form on the next line goes by cap_dev_index instead.
    EXPECT_FALSE(hub->ApplyVideoParam(7, p)) << "no camera 7";
    ASSERT_TRUE(hub->ApplyVideoParam(p));
    EXPECT_TRUE(config->ReadVideoParam(1)->started_capture);
    EXPECT_TRUE(Saw("video-param 1"));
    ASSERT_TRUE(appenv::RunUntil([&] { return counter.Frames() >= 3; }));
    // The sink is taken off before its size fields are read without the lock, and before the local
    // counter goes out of scope. The count read next is final only if no frame is delivered after
    // the removal.
    camera->RemoveFrameSink(&counter);
    int seen = counter.Frames();
    EXPECT_EQ(counter.w, 352u);
    EXPECT_EQ(counter.h, 288u);
    // One byte of luma per pixel and half as much again for chroma, as in a 4:2:0 picture: 352 x
    // 288 = 101376, and 152064 bytes with the chroma.
    EXPECT_EQ(counter.len, 352u * 288 * 3 / 2);
    EXPECT_TRUE(counter.off_gui);

    // A camera that refuses the parameters stores nothing.
    VideoParam bad = p;
    bad.width = 0;
    // The successful call above has already stored a record for camera 1. It is removed first, so
    // that finding none afterwards proves that the refused call wrote nothing.
    config->RemoveVideoParam(1);
    EXPECT_FALSE(hub->ApplyVideoParam(bad));
    EXPECT_EQ(config->ReadVideoParam(1), nullptr);

    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(counter.Frames(), seen) << "a removed sink is not called again";
}

// The hub as the application makes it, counting the messages it handles.
class CountingHub : public AppAVDevice {
public:
    // Counts the ticker's messages on their way and then hands each message to the real hub, so
    // the application behaves as usual. A null message is not looked into, but is passed on as
    // well.
    bool HandleProcess(commonutil::Message* msg) override {
        if (msg && msg->message == kTickerMessage) {
            ++ticks;
            on_gui = on_gui && appenv::OnGuiThread();
        }
        return AppAVDevice::HandleProcess(msg);
    }
    // The counters are static because the application makes the hub through a factory and the test
    // holds no CountingHub of its own to ask.
    static inline int ticks = 0;
    static inline bool on_gui = true;
};

class TickingHub : public DeviceHub {
protected:
    // The factory has to be in place before the base SetUp brings up the application; set
    // afterwards, it would come too late for the hub the tests use. The counter is cleared first
    // too, so a tick during start-up would be noticed.
    void SetUp() override {
        CountingHub::ticks = 0;
        install = [] { MeetingParts().device_hub.create = [] { return new CountingHub(); }; };
        DeviceHub::SetUp();
    }
};

TEST_F(TickingHub, TickerPostsAboutOnceASecondOnceACameraWasApplied) {
    // Waiting messages are handled before the count is read, so a tick already queued by start-up
    // would not be missed.
    appenv::Drain();
    EXPECT_EQ(CountingHub::ticks, 0) << "no ticker before parameters were applied";
    VideoParam p = *config->ReadDefaultVideoParam(0);
    // No camera has the index 9, so this call fails for want of a camera. The next failure is of
    // another kind: camera 0 exists and refuses the width.
    p.cap_dev_index = 9;
    EXPECT_FALSE(hub->ApplyVideoParam(p));
    p.cap_dev_index = 0;
    p.width = 0;  // refused by the camera, yet the ticker starts
    EXPECT_FALSE(hub->ApplyVideoParam(p));
    // Two ticks are awaited because a single one would not show that the ticker repeats.
    ASSERT_TRUE(appenv::RunUntil([&] { return CountingHub::ticks >= 2; }));
    // The flag starts as true and can only fall to false, so it says something only once ticks
    // were handled, which the line above has made sure of.
    EXPECT_TRUE(CountingHub::on_gui);
}

TEST_F(DeviceHub, DefaultCameraIsStoredAndToldToTheMeetings) {
    EXPECT_FALSE(hub->SetDefaultVideoDevice(9));
    ASSERT_TRUE(hub->SetDefaultVideoDevice(1));
    EXPECT_EQ(config->ReadUserDefaultAVDevice()->video_capture, "standin-camera-1");
    EXPECT_TRUE(Saw("default-video 1"));
    EXPECT_EQ(hub->GetDefaultVideoDevice(), 1);
    // The number of changes is noted so that the repeated call can be seen to succeed without
    // telling the meetings again.
    size_t told = Recorders().front()->changes.size();
    EXPECT_TRUE(hub->SetDefaultVideoDevice(1)) << "already the default";
    EXPECT_EQ(Recorders().front()->changes.size(), told);
}

// Keeps copies of the four lists, so the test can look at them after the callback has returned.
// Each report overwrites the last, and calls tells how many there were.
struct AudioWatcher : IAudioDeviceChangeNotify {
    virtual ~AudioWatcher() = default;
    void OnAudioDeviceChange(const RVStringVector& ac, const RVStringVector& rc, const RVStringVector& ap,
                             const RVStringVector& rp) override {
        add_cap = ac;
        remove_cap = rc;
        add_play = ap;
        remove_play = rp;
        ++calls;
    }
    RVStringVector add_cap, remove_cap, add_play, remove_play;
    int calls = 0;
};

// The camera counterpart of AudioWatcher: the latest report is kept and the reports are counted. A
// test that registers a local one must take it off the hub before it goes out of scope.
struct VideoWatcher : IVideoDeviceChangeNotify {
    virtual ~VideoWatcher() = default;
    void OnVideoDeviceChange(const VDContainerVector& a, const VDContainerVector& r) override {
        added = a;
        removed = r;
        ++calls;
    }
    VDContainerVector added, removed;
    int calls = 0;
};

TEST_F(DeviceHub, PluggedAndPulledDevicesAreReported) {
    Standin audio("libAudioDevice.so");
    Standin video("libVideoDevice.so");
    // The first argument picks the side, 1 for capture and 0 for playback, and the last one plugs
    // with 1 or pulls with 0.
    auto* plugAudio = audio.Entry<int(int, const wchar_t*, int)>("AudioDeviceStandinPlug");
    // Takes the camera's id, its unique string, its display name and 1 to plug or 0 to pull. The
    // pulls here pass no display name.
    auto* plugCamera = video.Entry<int(int, const wchar_t*, const wchar_t*, int)>("VideoDeviceStandinPlug");
    ASSERT_NE(plugAudio, nullptr);
    ASSERT_NE(plugCamera, nullptr);
    AudioWatcher audioWatcher;
    VideoWatcher videoWatcher;
    hub->AddAudioDeviceChangeNotify(&audioWatcher);
    hub->AddVideoDeviceChangeNotify(&videoWatcher);

    // The lists read at start are the baseline. A check that finds no difference returns false and
    // calls no observer.
    EXPECT_FALSE(components->CheckAVDeviceChange(true, true)) << "nothing changed yet";
    EXPECT_EQ(audioWatcher.calls, 0);

    plugAudio(1, L"USB Microphone", 1);
    plugAudio(0, L"Loopback Speaker", 0);
    EXPECT_TRUE(components->CheckAVDeviceChange(true, false));
    ASSERT_EQ(audioWatcher.calls, 1);
    EXPECT_EQ(audioWatcher.add_cap, RVStringVector{"USB Microphone"});
    EXPECT_TRUE(audioWatcher.remove_cap.empty());
    EXPECT_TRUE(audioWatcher.add_play.empty());
    EXPECT_EQ(audioWatcher.remove_play, RVStringVector{"Loopback Speaker"});
    EXPECT_EQ(hub->GetCapDevicesCount(), 3);
    EXPECT_EQ(Name(hub, false, 2), L"USB Microphone");

    // Pulling the default camera makes the first remaining one the default.
    ASSERT_TRUE(hub->SetDefaultVideoDevice(0));
    // One camera comes and one goes before the same check, so the count stays at two while the
    // list turns from ids 0 and 1 into 1 and 5. Index 0 then means camera 1, which also becomes
    // the stored default.
    plugCamera(5, L"standin-camera-5", L"Test Camera 5", 1);
    plugCamera(0, L"standin-camera-0", nullptr, 0);
    EXPECT_TRUE(components->CheckAVDeviceChange(false, true));
    ASSERT_EQ(videoWatcher.calls, 1);
    ASSERT_EQ(videoWatcher.added.size(), 1u);
    EXPECT_EQ(videoWatcher.added[0].id, 5);
    EXPECT_NE(videoWatcher.added[0].device, nullptr);
    ASSERT_EQ(videoWatcher.removed.size(), 1u);
    EXPECT_EQ(videoWatcher.removed[0].id, 0);
    EXPECT_EQ(hub->GetLocalVideoDevCount(), 2);
    EXPECT_EQ(hub->GetVideoDeviceIDByIndex(0), 1);
    EXPECT_EQ(config->ReadUserDefaultAVDevice()->video_capture, "standin-camera-1");

    hub->RemoveAudioDeviceChangeNotify(&audioWatcher);
    plugAudio(1, L"USB Microphone", 0);
    EXPECT_TRUE(components->CheckAVDeviceChange(true, false));
    EXPECT_EQ(audioWatcher.calls, 1) << "a removed observer is not told";

    plugAudio(0, L"Loopback Speaker", 1);
    plugCamera(0, L"standin-camera-0", L"Test Camera 0", 1);
    plugCamera(5, L"standin-camera-5", nullptr, 0);
    // The observers are dropped before the last check, which finds camera changes again and must
    // not reach the local watcher.
    hub->RemoveAllVideoDeviceChangeNotify();
    components->CheckAVDeviceChange(true, true);
}

// Fault: a camera pulled from the list kept its two references for ever.
TEST_F(DeviceHub, PulledCameraReleasesItsComponents) {
    Standin video("libVideoDevice.so");
    auto* plugCamera = video.Entry<int(int, const wchar_t*, const wchar_t*, int)>("VideoDeviceStandinPlug");
    ASSERT_NE(plugCamera, nullptr);
    // The number of living objects is compared with this starting value, because the hub's other
    // camera is counted too.
    int before = video.LiveObjects();
    plugCamera(0, L"standin-camera-0", nullptr, 0);
    EXPECT_TRUE(components->CheckAVDeviceChange(false, true));
    EXPECT_EQ(video.LiveObjects(), before - 1) << "the pulled camera's object is gone";
    plugCamera(0, L"standin-camera-0", L"Test Camera 0", 1);
    EXPECT_TRUE(components->CheckAVDeviceChange(false, true));
    EXPECT_EQ(video.LiveObjects(), before);
}

TEST_F(DeviceHub, AtMostSixCamerasAreHeld) {
    Standin video("libVideoDevice.so");
    auto* plugCamera = video.Entry<int(int, const wchar_t*, const wchar_t*, int)>("VideoDeviceStandinPlug");
    ASSERT_NE(plugCamera, nullptr);
    const wchar_t* extra[] = {L"cam-2", L"cam-3", L"cam-4", L"cam-5", L"cam-6", L"cam-7"};
    for (int i = 0; i < 6; ++i) plugCamera(i + 2, extra[i], extra[i], 1);
    VideoWatcher watcher;
    hub->AddVideoDeviceChangeNotify(&watcher);
    EXPECT_TRUE(components->CheckAVDeviceChange(false, true));
    EXPECT_EQ(hub->GetLocalVideoDevCount(), 6);
    // Two cameras were held and six more plugged, so there is room for four. Entries 0 to 3 are
    // therefore held, and entries 4 and 5 carry neither an id nor a device.
    ASSERT_EQ(watcher.added.size(), 6u);
    EXPECT_EQ(watcher.added[4].id, -1) << "the seventh camera is reported but not held";
    EXPECT_EQ(watcher.added[4].device, nullptr);
    EXPECT_EQ(watcher.added[5].id, -1);
    hub->RemoveVideoDeviceChangeNotify(&watcher);

    // A fresh start holds the first six of the eight as well.
    Start();
    EXPECT_EQ(hub->GetLocalVideoDevCount(), 6);
    EXPECT_EQ(hub->GetVideoDeviceIDByIndex(5), 5);
    for (int i = 0; i < 6; ++i) plugCamera(0, extra[i], nullptr, 0);
}

// Fault: with several cameras off, a container was made from an all-zero
// record even when the component reported no camera at all.
TEST_F(DeviceHub, CamerasAreMadeOnlyFromReportedRecords) {
    Standin video("libVideoDevice.so");
    auto* plugCamera = video.Entry<int(int, const wchar_t*, const wchar_t*, int)>("VideoDeviceStandinPlug");
    ASSERT_NE(plugCamera, nullptr);
    const std::string on = "<SupportMultiVideoChannel>1</SupportMultiVideoChannel>";
    std::string text = options.config_text;
    size_t at = text.find(on);
    // Guards the replacement below: with the element absent from the configuration text, replace
    // would throw for a position out of range.
    ASSERT_NE(at, std::string::npos);
    options.config_text = text.replace(at, on.size(), "<SupportMultiVideoChannel>0</SupportMultiVideoChannel>");
    Start();
    EXPECT_EQ(hub->GetLocalVideoDevCount(), 1) << "one camera without several allowed";
    EXPECT_EQ(hub->GetVideoDeviceIDByIndex(0), 0);

    // Both cameras are pulled before the restart, so the hub meets an empty list while starting
    // and not through a change check.
    plugCamera(0, L"standin-camera-0", nullptr, 0);
    plugCamera(1, L"standin-camera-1", nullptr, 0);
    Start();
    EXPECT_EQ(hub->GetLocalVideoDevCount(), 0);
    EXPECT_EQ(static_cast<AppAVDevice*>(hub)->GetFirstVideoDeviceID(), -1);
    plugCamera(0, L"standin-camera-0", L"Test Camera 0", 1);
    plugCamera(1, L"standin-camera-1", L"Test Camera 1", 1);
}

TEST_F(DeviceHub, InitNeedsADispatcherAndDefaultsAreReadOncePerProcess) {
    AppAVDevice own;
    EXPECT_EQ(own.Init(nullptr), E_FAIL);
    EXPECT_EQ(own.GetCapDevicesCount(), 0) << "no device was touched";
    // The mark that the defaults were read is shared by the hubs of a process and not kept in
    // each: own is new and is still turned away.
    EXPECT_FALSE(own.InitDefaultData()) << "the application's hub read them already";
    // A repeated Init reports success and must not append the devices again; the count below stays
    // at two instead of growing to four.
    EXPECT_EQ(static_cast<AppAVDevice*>(hub)->Init(components->GetAppMsgDispatcher()), S_OK) << "a second Init";
    EXPECT_EQ(hub->GetCapDevicesCount(), 2);
    own.Release();
}

TEST_F(DeviceHub, WithAudioOffNothingIsMadeOrTold) {
    const std::string on = "<EnableAudio>1</EnableAudio>";
    std::string text = options.config_text;
    size_t at = text.find(on);
    ASSERT_NE(at, std::string::npos);
    options.config_text = text.replace(at, on.size(), "<EnableAudio>0</EnableAudio>");
    Start();
    EXPECT_EQ(hub->GetCapDevicesCount(), 0);
    EXPECT_EQ(hub->GetAudioDevice(), nullptr);
    EXPECT_FALSE(hub->GetEnableCapDevice());
    // The calls from here on have no audio component to work on. They must return quietly, and
    // nothing may reach the meetings.
    hub->SelectCapDevice(1);
    hub->SetCapVolume(20);
    hub->SetEnablePlayDevice(true);
    EXPECT_FALSE(hub->ApplyAudioParam(AudioParam()));
    for (auto* r : Recorders()) EXPECT_TRUE(r->changes.empty());
    EXPECT_EQ(hub->GetLocalVideoDevCount(), 2) << "the cameras are unaffected";
}

TEST_F(DeviceHub, TerminalDescriptionNamesTheDevices) {
    const TerminalDeviceInfo* info = config->ReadTerminalDeviceInfo();
    ASSERT_NE(info, nullptr);
    // Each name is followed by a semicolon, the last one too, and the names keep the order of the
    // device lists.
    EXPECT_EQ(info->microphone, "default;Tone Microphone;");
    EXPECT_EQ(info->speaker, "default;Loopback Speaker;");
    EXPECT_EQ(info->camaraModel, "Test Camera 0;Test Camera 1;");
}

TEST_F(DeviceHub, MeetingCopiesShareTheComponentsWithReferencesOfTheirOwn) {
    auto* app = static_cast<AppAVDevice*>(hub);
    Standin video("libVideoDevice.so");
    LocalAudioDevice audioCopy;
    bool changed = false;
    // The flag tells whether the target took over a component it did not hold before. The empty
    // copy goes from none to the shared one, so it is true here and false on the second call.
    app->GetAppAudio()->CopyAudioInfo(&audioCopy, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(audioCopy.container.device, app->GetAppAudio()->GetAudioDevice()->container.device);
    app->GetAppAudio()->CopyAudioInfo(&audioCopy, &changed);
    EXPECT_FALSE(changed) << "already shares the component";
    EXPECT_EQ(audioCopy.container.capture_device_name_list.size(), 2u);
    EXPECT_EQ(audioCopy.IndexWithCapDevName("Tone Microphone"), 1);
    EXPECT_EQ(audioCopy.IndexWithCapDevName("nothing"), -1);

    int cameras = video.LiveObjects();
    LocalVideoDevice videoCopy;
    app->GetAppVideo()->CopyVideoInfo(&videoCopy);
    // Copying twice must leave two entries and not four.
    app->GetAppVideo()->CopyVideoInfo(&videoCopy);
    ASSERT_EQ(videoCopy.video_device_vector.size(), 2u);
    EXPECT_EQ(videoCopy.video_device_vector[1].id, 1);
    EXPECT_EQ(video.LiveObjects(), cameras) << "copies add references, not cameras";
    videoCopy.ReleaseVideoComponent();
    // Releasing the copy stops the shared audio component; the application
    // still holds its own reference.
    audioCopy.ReleaseAudioComponent();
    EXPECT_EQ(audioCopy.container.device, nullptr);
    EXPECT_NE(hub->GetAudioDevice(), nullptr);
    Shutdown();
    EXPECT_EQ(video.LiveObjects(), 0) << "every reference was dropped";
}

TEST_F(DeviceHub, ReleaseJoinsTheTickerAndDropsEveryComponent) {
    Standin audio("libAudioDevice.so");
    Standin video("libVideoDevice.so");
    VideoParam p = *config->ReadDefaultVideoParam(0);
    p.cap_dev_index = 0;
    p.width = 320;
    p.heigth = 240;
    p.framerate = 10;
    // Applying the parameters gets the camera and the ticker going, so the shutdown below has
    // running threads to end and not just idle objects to free.
    ASSERT_TRUE(hub->ApplyVideoParam(p));
    // Without a count above zero here, the zeros after the shutdown would prove nothing.
    EXPECT_GT(audio.LiveObjects(), 0);
    EXPECT_GT(video.LiveObjects(), 0);
    Shutdown();
    EXPECT_EQ(audio.LiveObjects(), 0);
    EXPECT_EQ(video.LiveObjects(), 0);
}

}  // namespace
