// The audio device, camera and VNC viewer stand-ins as their users reach
// them: created by class identifier through the stand-in core loaded from
// the executable's directory, real threads delivering data, and no object
// left alive.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "IComponentFactory.h"
#include "StandinLibraries.h"
#include "avcore/IAudioDevice.h"
#include "avcore/IVideoDevice.h"
#include "avcore/IVideoRenderManager.h"
#include "avcore/IVncViewMP.h"
#include "frameworksdk/FrameworkBootstrap.h"

namespace {

// Polls until done holds; false after ten seconds (a hang guard).
template <class F>
bool WaitFor(F done) {
    // The steady clock does not jump when the system time is changed. The condition is tested
    // before the deadline, so it is checked at least once and a late success still counts.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Asks the library itself through an exported function. A missing library or function gives -1,
// which differs from the expected 0 and so cannot pass for "nothing left". The dlclose only gives
// back the handle opened here.
int LiveObjects(const char* file) {
    void* handle = standinlibs::OpenLibrary(file);
    if (!handle) return -1;
    auto* count = reinterpret_cast<int (*)()>(dlsym(handle, "StandinLiveObjects"));
    int n = count ? count() : -1;
    dlclose(handle);
    return n;
}

// How often an audio engine went to sleep for lack of work.
int AudioIdleWaits() {
    // Gives -1 if the counter cannot be read; the test checks for that once before it compares
    // values.
    void* handle = standinlibs::OpenLibrary("libAudioDevice.so");
    if (!handle) return -1;
    auto* count = reinterpret_cast<int (*)()>(dlsym(handle, "AudioDeviceStandinIdleWaits"));
    int n = count ? count() : -1;
    dlclose(handle);
    return n;
}

class DeviceStandins : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(FWInitFrameWorkFromPath(TRUE, nullptr, nullptr, &factory), S_OK);
        ASSERT_NE(factory, nullptr);
    }
    void TearDown() override {
        // Counted while the factory and the framework are still up, after the test body has
        // released its objects. A forgotten Release in a test shows up here with the name of the
        // library.
        for (const char* file : {"libAudioDevice.so", "libVideoDevice.so", "libVncViewer.so"}) {
            EXPECT_EQ(LiveObjects(file), 0) << file;
        }
        if (factory) factory->Release();
        FWReleaseFrameWork();
    }
    template <class I>
    I* Create(REFCLSID clsid, REFIID iid) {
        // Stays null if creation fails, so the caller's null check ends the test. EXPECT is used
        // because gtest's ASSERT macros cannot stand in a function that returns a value. The
        // caller owns the reference and has to release it.
        I* object = nullptr;
        EXPECT_EQ(factory->CreateComponent(clsid, iid, nullptr, reinterpret_cast<void**>(&object)), S_OK);
        return object;
    }

    IComponentFactory* factory = nullptr;
};

// Called on the engine's thread while the test reads from its own, so the counters and the last
// block are guarded by the lock.
struct Blocks : IAudioDataSink {
    virtual ~Blocks() = default;
    RV_INT32 OnAudioData(BYTE* data, RV_UINT32 length, RV_UINT user_data) override {
        std::lock_guard<std::mutex> guard(lock);
        // Copied so that the test can look at the block after the callback has returned.
        last.assign(data, data + length);
        user = user_data;
        ++count;
        // Reads the first 16-bit sample, low byte first: bytes 210 and 4 give 210 + 4 * 256 =
        // 1234. The length check keeps a very short block from being read past its end.
        if (length >= 2 && (data[0] | data[1] << 8) == 1234) ++marked;
        return 0;
    }
    int Count() {
        std::lock_guard<std::mutex> guard(lock);
        return count;
    }
    int Marked() {
        std::lock_guard<std::mutex> guard(lock);
        return marked;
    }
    std::mutex lock;
    std::vector<BYTE> last;
    RV_UINT user = 0;
    int count = 0;
    int marked = 0;
};

TEST_F(DeviceStandins, AudioPlaybackMixesWhatItsSourcesAreGiven) {
    IAudioDevice* audio = Create<IAudioDevice>(CLSID_AudioDevice, IID_IAudioDevice);
    ASSERT_NE(audio, nullptr);
    IAudioPlaySourceInput* input = nullptr;
    // A second interface of the same device with a reference of its own, released separately at
    // the end.
    ASSERT_EQ(audio->QueryInterface(IID_IAudioPlaySourceInput, reinterpret_cast<void**>(&input)), S_OK);
    EXPECT_EQ(audio->StartPlay(7), E_INVALIDARG) << "no device 7";
    Blocks played;
    ASSERT_EQ(audio->AddPlayDataSink(&played, AUDIO_SINK_USERDATA_PLAY), S_OK);
    // At full volume the marker sample has to come through the mixer unchanged; a scaled value
    // would not be counted.
    audio->SetPlayVolume(100);
    ASSERT_EQ(audio->StartPlay(0), S_OK);
    RV_UINT32 source = audio->CreatePlaySource(1, 0);
    ASSERT_NE(source, 0u);
    // 320 bytes are 160 samples of 16 bits. Only the first one is set below, so each block carries
    // one marker at its start.
    std::vector<BYTE> block(320, 0);
    block[0] = 1234 & 0xFF;
    block[1] = 1234 >> 8;
    // An id that was not handed out is refused, and the sound is not given to another source.
    EXPECT_EQ(input->WritePlaySource(source + 100, block.data(), 320), E_HANDLE);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(input->WritePlaySource(source, block.data(), 320), S_OK);
    // Five blocks were written, so five markers have to arrive: none dropped, and no two merged
    // into one block.
    ASSERT_TRUE(WaitFor([&] { return played.Marked() >= 5; }));
    EXPECT_EQ(played.user, AUDIO_SINK_USERDATA_PLAY);
    EXPECT_EQ(played.last.size(), 320u);
    audio->RemovePlayDataSink(&played);
    // Read after the removal, so any later block would raise the count. The 40 ms that follow are
    // enough for about four blocks of 10 ms.
    int seen = played.Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(played.Count(), seen) << "a removed sink is not called again";
    audio->DestroyPlaySource(source);
    // A destroyed source is treated like an unknown one.
    EXPECT_EQ(input->WritePlaySource(source, block.data(), 320), E_HANDLE);
    audio->Stop();
    input->Release();
    audio->Release();
}

TEST_F(DeviceStandins, MutedCaptureDeliversSilence) {
    IAudioDevice* audio = Create<IAudioDevice>(CLSID_AudioDevice, IID_IAudioDevice);
    ASSERT_NE(audio, nullptr);
    Blocks captured;
    ASSERT_EQ(audio->AddCapDataSink(&captured, AUDIO_SINK_USERDATA_CAPTURE), S_OK);
    ASSERT_EQ(audio->StartCapture(1), S_OK);
    audio->SetCapMute(TRUE);
    // Taken after muting. A block already under way may still carry sound, but with three more to
    // wait for, the last one was made while muted.
    int start = captured.Count();
    ASSERT_TRUE(WaitFor([&] { return captured.Count() >= start + 3; }));
    {
        std::lock_guard<std::mutex> guard(captured.lock);
        bool silent = true;
        for (BYTE b : captured.last) silent = silent && b == 0;
        EXPECT_TRUE(silent);
    }
    // The starting values differ from the expected ones, so the checks pass only if the call
    // really fills them in.
    RV_INT32 energy = -1, max = 0, min = -1;
    audio->GetCapEnergy(&energy, &max, &min);
    EXPECT_EQ(energy, 0);
    EXPECT_EQ(max, 100);
    // The sink lives on the stack and has to be removed first. Capture is still running at the
    // Release below, which has to end it.
    audio->RemoveCapDataSink(&captured);
    audio->Release();
}

// Fault: the audio engine woke every 10 ms with nothing to capture or play.
TEST_F(DeviceStandins, AudioEngineSleepsWithoutWorkAndWakesForCaptureAndPlayback) {
    IAudioDevice* audio = Create<IAudioDevice>(CLSID_AudioDevice, IID_IAudioDevice);
    ASSERT_NE(audio, nullptr);
    IAudioPlaySourceInput* input = nullptr;
    ASSERT_EQ(audio->QueryInterface(IID_IAudioPlaySourceInput, reinterpret_cast<void**>(&input)), S_OK);
    // Playing with no source and no listener is nothing to do.
    int waits = AudioIdleWaits();
    ASSERT_GE(waits, 0);
    ASSERT_EQ(audio->StartPlay(0), S_OK);
    // Only the growth of the counter is compared, because its value at the start does not have to
    // be zero.
    ASSERT_TRUE(WaitFor([&] { return AudioIdleWaits() > waits; })) << "the engine sleeps";

    // Capture wakes it, and it sleeps again once capture stops.
    Blocks captured;
    ASSERT_EQ(audio->AddCapDataSink(&captured, AUDIO_SINK_USERDATA_CAPTURE), S_OK);
    ASSERT_EQ(audio->StartCapture(0), S_OK);
    ASSERT_TRUE(WaitFor([&] { return captured.Count() >= 3; })) << "capture after sleeping";
    // Read before capture stops, so that even an immediate sleep is noticed.
    waits = AudioIdleWaits();
    ASSERT_EQ(audio->StopCapture(), S_OK);
    ASSERT_TRUE(WaitFor([&] { return AudioIdleWaits() > waits; }));

    // A new source gets its level, then the engine sleeps; sound written into it is played.
    waits = AudioIdleWaits();
    RV_UINT32 source = audio->CreatePlaySource(1, 0);
    RV_INT32 energy = -1, max = 0, min = 0;
    // Waits for both: a level for the new source, and a sleep after it was created. The energy
    // then has to be 0 instead of the -1 set above.
    ASSERT_TRUE(WaitFor([&] {
        return audio->GetSourceEnergy(static_cast<RV_INT32>(source), &energy, &max, &min) == S_OK &&
               AudioIdleWaits() > waits;
    }));
    EXPECT_EQ(energy, 0);
    waits = AudioIdleWaits();
    std::vector<BYTE> loud(320 * 3);  // three blocks of 10 ms
    for (size_t i = 0; i + 1 < loud.size(); i += 2) {
        // Fills the buffer with the constant sample 8000, low byte first: 64 + 31 * 256 = 8000.
        // The energy therefore rises clearly above zero during the 30 ms of sound.
        loud[i] = 8000 & 0xFF;
        loud[i + 1] = 8000 >> 8;
    }
    ASSERT_EQ(input->WritePlaySource(source, loud.data(), static_cast<RV_UINT32>(loud.size())), S_OK);
    ASSERT_TRUE(WaitFor([&] {
        return audio->GetSourceEnergy(static_cast<RV_INT32>(source), &energy, &max, &min) == S_OK && energy > 0;
    })) << "playback after sleeping";
    // Once played out, the levels fall back to zero before the engine sleeps.
    ASSERT_TRUE(WaitFor([&] { return AudioIdleWaits() > waits; }));
    // Read again after the sleep, since the wait before it ended with an energy above zero.
    audio->GetSourceEnergy(static_cast<RV_INT32>(source), &energy, &max, &min);
    EXPECT_EQ(energy, 0);
    audio->GetPlayEnergy(&energy, &max, &min);
    EXPECT_EQ(energy, 0);

    // A listener of the loudspeaker hears its silence.
    Blocks played;
    // With a listener attached, the engine has to deliver blocks although no source has anything
    // left to play.
    ASSERT_EQ(audio->AddPlayDataSink(&played, AUDIO_SINK_USERDATA_PLAY), S_OK);
    ASSERT_TRUE(WaitFor([&] { return played.Count() >= 3; }));
    // Read while the listener still keeps the engine busy, so the next sleep is owed to its
    // removal.
    waits = AudioIdleWaits();
    audio->RemovePlayDataSink(&played);
    audio->RemoveCapDataSink(&captured);
    input->Release();

    // Released while it sleeps, the engine ends at once (the bound only catches a hang).
    ASSERT_TRUE(WaitFor([&] { return AudioIdleWaits() > waits; }));
    // Runs on another thread so that this one can watch the time. The pointer is captured by value
    // and not used again afterwards.
    auto released = std::async(std::launch::async, [audio] { audio->Release(); });
    EXPECT_EQ(released.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

// A capture sink that says whether it wants blocks and counts how often it was asked.
struct ChoosyBlocks : IAudioDataSink {
    virtual ~ChoosyBlocks() = default;
    RV_INT32 OnAudioData(BYTE*, RV_UINT32, RV_UINT) override {
        ++blocks;
        return 0;
    }
    // Runs on the engine's thread; wants, asked and blocks are atomic, so this sink needs no lock.
    bool WantsData() override {
        ++asked;
        return wants.load();
    }
    std::atomic<bool> wants{false};
    // Serves as a clock for the test: it keeps rising while capture runs, even when no block is
    // delivered.
    std::atomic<int> asked{0};
    std::atomic<int> blocks{0};
};

// Fault: the microphone made a block every 10 ms that no capture sink took.
TEST_F(DeviceStandins, MicrophoneMakesBlocksOnlyWhileACaptureSinkWantsThem) {
    IAudioDevice* audio = Create<IAudioDevice>(CLSID_AudioDevice, IID_IAudioDevice);
    ASSERT_NE(audio, nullptr);
    ChoosyBlocks sink;
    ASSERT_EQ(audio->AddCapDataSink(&sink, AUDIO_SINK_USERDATA_CAPTURE), S_OK);
    ASSERT_EQ(audio->StartCapture(0), S_OK);
    // Three questions prove that capture is running, so the missing blocks are due to the sink's
    // answer and not to a late start.
    ASSERT_TRUE(WaitFor([&] { return sink.asked.load() >= 3; }));
    EXPECT_EQ(sink.blocks.load(), 0) << "no sink wants blocks";
    // The meter still reads the microphone.
    RV_INT32 energy = 0, max = 0, min = 0;
    audio->GetCapEnergy(&energy, &max, &min);
    EXPECT_GT(energy, 0);

    sink.wants = true;
    ASSERT_TRUE(WaitFor([&] { return sink.blocks.load() >= 3; }));
    sink.wants = false;
    // Three more questions let a block that was already granted finish before the count is taken.
    // Say asked is 10: the count is read at 13 or later, and after three further questions it has
    // to be the same.
    const int asked = sink.asked.load();
    ASSERT_TRUE(WaitFor([&] { return sink.asked.load() >= asked + 3; }));
    const int taken = sink.blocks.load();
    const int later = sink.asked.load();
    ASSERT_TRUE(WaitFor([&] { return sink.asked.load() >= later + 3; }));
    EXPECT_EQ(sink.blocks.load(), taken) << "blocks stopped with the wish";
    audio->RemoveCapDataSink(&sink);
    audio->Release();
}

// Filled on the camera's thread and read by the test, so size, picture and count change together
// under the lock.
struct Pictures : IVideoFrameSink {
    virtual ~Pictures() = default;
    void OnVideoFrame(RV_UINT32 width, RV_UINT32 height, const BYTE* data, RV_UINT32 length) override {
        std::lock_guard<std::mutex> guard(lock);
        w = width;
        h = height;
        len = length;
        // In I420 the brightness plane comes first, with one byte per pixel; the colour planes
        // after it are not kept.
        luma = std::vector<BYTE>(data, data + width * height);
        ++count;
    }
    int Count() {
        std::lock_guard<std::mutex> guard(lock);
        return count;
    }
    std::mutex lock;
    RV_UINT32 w = 0, h = 0, len = 0;
    std::vector<BYTE> luma;
    int count = 0;
};

// Sets only the camera, size and frame rate; everything else stays as Video_Param is constructed.
Video_Param Param(int camera, int w, int h, int fps) {
    Video_Param p;
    p.CapParam.nCapDevIndex = camera;
    p.CapParam.nWidth = w;
    p.CapParam.nHeight = h;
    p.CapParam.nFrameRate = fps;
    return p;
}

TEST_F(DeviceStandins, CameraPaintsAtTheAcceptedSizeAndStopsWhenDisabled) {
    IVideoDevice* camera = Create<IVideoDevice>(CLSID_VideoDevice, IID_IVideoDevice);
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->GetCapDeviceCount(), 2);
    VideoCapDeviceInfo infos[4];
    // The array has room for four entries, and the result is the number filled in, here two.
    ASSERT_EQ(camera->GetCapDeviceInfo(infos, 4), 2);
    EXPECT_EQ(std::wstring(infos[1].wszDeviceIdentifier), L"standin-camera-1");
    // Refused one by one for an unknown camera, too great a width and a frame rate of zero. Only
    // the refusal is checked, not its code.
    Video_Param unknown = Param(9, 320, 240, 10);
    EXPECT_NE(camera->SetVideoParam(&unknown), S_OK);
    Video_Param huge = Param(0, 8000, 240, 10);
    EXPECT_NE(camera->SetVideoParam(&huge), S_OK);
    Video_Param still = Param(0, 320, 240, 0);
    EXPECT_NE(camera->SetVideoParam(&still), S_OK);
    EXPECT_EQ(camera->AddFrameSink(nullptr), E_POINTER);

    Pictures pictures;
    ASSERT_EQ(camera->AddFrameSink(&pictures), S_OK);
    // Odd sides are accepted but rounded down: 321 x 241 becomes 320 x 240.
    Video_Param ok = Param(1, 321, 241, 30);
    ASSERT_EQ(camera->SetVideoParam(&ok), S_OK);
    ASSERT_TRUE(WaitFor([&] { return pictures.Count() >= 3; }));
    {
        std::lock_guard<std::mutex> guard(pictures.lock);
        EXPECT_EQ(pictures.w, 320u) << "even sides for I420";
        EXPECT_EQ(pictures.h, 240u);
        // 76800 bytes of brightness plus two colour planes of 19200 each make 115200.
        EXPECT_EQ(pictures.len, 320u * 240 * 3 / 2);
    }
    std::vector<BYTE> first;
    {
        std::lock_guard<std::mutex> guard(pictures.lock);
        first = pictures.luma;
    }
    int seen = pictures.Count();
    // The copy and the count are taken under separate locks, so a picture may arrive between them.
    // Two further pictures make sure that the one compared is newer.
    ASSERT_TRUE(WaitFor([&] { return pictures.Count() >= seen + 2; }));
    {
        std::lock_guard<std::mutex> guard(pictures.lock);
        EXPECT_TRUE(pictures.luma != first) << "the pattern moves";
    }
    camera->Enable(FALSE);
    // At 30 pictures a second one takes about 33 ms, so this lets a picture already under way
    // arrive before counting. The next 100 ms would then bring about three more.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    seen = pictures.Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(pictures.Count(), seen) << "a disabled camera paints nothing";
    camera->Enable(TRUE);
    // Enabling is enough: the camera goes on with the parameters it had, without another
    // SetVideoParam.
    ASSERT_TRUE(WaitFor([&] { return pictures.Count() > seen; }));
    camera->RemoveFrameSink(&pictures);
    camera->Release();
}

struct RawFrames {
    // A plain function pointer carries no object, so the object registered with the callback comes
    // back as the first argument.
    static LONG Callback(LPVOID object, BITMAPINFOHEADER* header, PBYTE, RV_UINT32 length) {
        auto* self = static_cast<RawFrames*>(object);
        self->width = header->biWidth;
        self->length = length;
        // Raised last, after width and length are stored, so a test that sees the count also sees
        // the values that belong to it.
        ++self->count;
        return 0;
    }
    std::atomic<int> count{0};
    std::atomic<LONG> width{0};
    std::atomic<RV_UINT32> length{0};
};

// A sink that says whether it wants pictures and counts how often it was asked.
struct Choosy : IVideoFrameSink {
    virtual ~Choosy() = default;
    void OnVideoFrame(RV_UINT32, RV_UINT32, const BYTE*, RV_UINT32) override { ++pictures; }
    // Asked on the camera's thread. The count of questions shows that the camera is running even
    // when it takes no picture.
    bool WantsFrames() override {
        ++asked;
        return wants.load();
    }
    std::atomic<bool> wants{false};
    std::atomic<int> asked{0};
    std::atomic<int> pictures{0};
};

// Fault: the camera painted and handed out pictures while nothing showed or sent them.
TEST_F(DeviceStandins, CameraTakesPicturesOnlyWhileASinkWantsThem) {
    IVideoDevice* camera = Create<IVideoDevice>(CLSID_VideoDevice, IID_IVideoDevice);
    ASSERT_NE(camera, nullptr);
    // The camera's own render manager is a sink too; without a render it wants nothing.
    IVideoRenderManager* render = nullptr;
    ASSERT_EQ(camera->QueryInterface(IID_IVideoRenderManager, reinterpret_cast<void**>(&render)), S_OK);
    ASSERT_NE(render, nullptr);
    Choosy sink;
    ASSERT_EQ(camera->AddFrameSink(&sink), S_OK);
    Video_Param p = Param(0, 160, 120, 30);
    ASSERT_EQ(camera->SetVideoParam(&p), S_OK);
    ASSERT_TRUE(WaitFor([&] { return sink.asked.load() >= 3; }));
    EXPECT_EQ(sink.pictures.load(), 0) << "no sink wants pictures";

    // A render of the camera wants them, and every sink gets what is taken.
    RV_UINT32 id = 0;
    // Works without a window; the pictures are taken from the raw data callback instead.
    ASSERT_EQ(render->CreateRender(nullptr, nullptr, &id), S_OK);
    RawFrames frames;
    ASSERT_EQ(render->SetRawDataCallBack(id, &frames, &RawFrames::Callback), S_OK);
    // The sink still answers no, yet it has to get pictures, because the render's wish makes the
    // camera take them for all.
    ASSERT_TRUE(WaitFor([&] { return frames.count.load() >= 1 && sink.pictures.load() >= 1; }));
    // The callback is cleared before the render goes, so nothing can write into the local frames
    // object after the test.
    render->SetRawDataCallBack(id, nullptr, nullptr);
    render->DestroyRender(id);

    // Once the render is gone the camera stops; the sink wanting pictures starts it again.
    const int asked = sink.asked.load();
    // The first wait lets a picture already under way arrive, and the second shows that none
    // follows. The questions continue all the while, so the camera is idle and not stopped
    // altogether.
    ASSERT_TRUE(WaitFor([&] { return sink.asked.load() >= asked + 3; }));
    const int taken = sink.pictures.load();
    const int later = sink.asked.load();
    ASSERT_TRUE(WaitFor([&] { return sink.asked.load() >= later + 3; }));
    EXPECT_EQ(sink.pictures.load(), taken) << "the camera stopped with its render";
    // No call tells the camera about the change; it finds out the next time it asks.
    sink.wants = true;
    ASSERT_TRUE(WaitFor([&] { return sink.pictures.load() > taken; }));
    camera->RemoveFrameSink(&sink);
    render->Release();
    camera->Release();
}

TEST_F(DeviceStandins, CamerasRenderManagerShowsTheCamera) {
    IVideoDevice* camera = Create<IVideoDevice>(CLSID_VideoDevice, IID_IVideoDevice);
    ASSERT_NE(camera, nullptr);
    IVideoRenderManager* render = nullptr;
    ASSERT_EQ(camera->QueryInterface(IID_IVideoRenderManager, reinterpret_cast<void**>(&render)), S_OK);
    ASSERT_NE(render, nullptr);
    IVideoRenderManager* again = nullptr;
    // The pointer is the same, but each query adds a reference, so this one is released on its
    // own.
    ASSERT_EQ(camera->QueryInterface(IID_IVideoRenderManager, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(again, render) << "one manager per camera";
    again->Release();
    RV_UINT32 id = 0;
    ASSERT_EQ(render->CreateRender(nullptr, nullptr, &id), S_OK);
    // The id starts as 0, so any other value shows that the call filled it in.
    ASSERT_NE(id, 0u);
    RawFrames frames;
    ASSERT_EQ(render->SetRawDataCallBack(id, &frames, &RawFrames::Callback), S_OK);
    Video_Param p = Param(0, 176, 144, 25);
    ASSERT_EQ(camera->SetVideoParam(&p), S_OK);
    ASSERT_TRUE(WaitFor([&] { return frames.count.load() >= 2; }));
    EXPECT_EQ(frames.width.load(), 176);
    // 176 * 144 = 25344 bytes of brightness and half as much again for colour make 38016.
    EXPECT_EQ(frames.length.load(), 176u * 144 * 3 / 2);
    render->SetRawDataCallBack(id, nullptr, nullptr);
    render->DestroyRender(id);
    render->Release();
    camera->Release();
}

struct ScreenSink : IVNCDataSink {
    virtual ~ScreenSink() = default;
    HRESULT OnVideoData(RV_UINT32, RV_UINT32, RV_UINT32, BYTE*) override {
        ++count;
        return S_OK;
    }
    std::atomic<int> count{0};
};

BOOL CountEvent(UINT, WPARAM, LPARAM, RV_UINT, RV_UINT user) {
    // The user value is the address of the counter passed as an integer, so the counter has to
    // outlive the viewer that may call this.
    ++*reinterpret_cast<std::atomic<int>*>(user);
    return TRUE;
}

TEST_F(DeviceStandins, VncViewerRefusesBadArgumentsAndFeedsItsSink) {
    IVncViewMP* view = Create<IVncViewMP>(CLSID_VncViewMP, IID_IVncViewMP);
    ASSERT_NE(view, nullptr);
    GUID server{};
    VNCViewConfig config;
    // Valid arguments, but Init has not been called yet, so the start has to fail.
    EXPECT_NE(view->StartView(&server, 1, 2, 0, 1, "127.0.0.1", &config), S_OK) << "not initialised";
    WBASE_NOTIFY none;
    // A failed Init must leave the viewer usable, since the same object is initialised properly
    // below.
    EXPECT_NE(view->Init(nullptr, &none), S_OK) << "a target without mode";
    std::atomic<int> events{0};
    WBASE_NOTIFY notify;
    notify.nNotifyMode = WBASE_NOTIFYMODE_CALLBACK;
    notify.nMsgID = 1;
    notify.pCallback = &CountEvent;
    notify.dwUserData = reinterpret_cast<RV_UINT>(&events);
    ASSERT_EQ(view->Init(nullptr, &notify), S_OK);
    // Each call changes one argument of the good start further down: a null address, an empty one,
    // and 0 in place of 2.
    EXPECT_NE(view->StartView(&server, 1, 2, 0, 1, nullptr, &config), S_OK);
    EXPECT_NE(view->StartView(&server, 1, 2, 0, 1, "", &config), S_OK);
    EXPECT_NE(view->StartView(&server, 1, 0, 0, 1, "127.0.0.1", &config), S_OK);
    ScreenSink sink;
    view->SetDataSink(&sink);
    ASSERT_EQ(view->StartView(&server, 1, 2, 0, 1, "127.0.0.1", &config), S_OK);
    // The event has already arrived when StartView returns. Exactly one also means that the
    // refused starts sent none.
    EXPECT_EQ(events.load(), 1);
    ASSERT_TRUE(WaitFor([&] { return sink.count.load() >= 2; }));
    // Detached while the view is still running, so frames go on being due; the count is read only
    // afterwards.
    view->SetDataSink(nullptr);
    int seen = sink.count.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(sink.count.load(), seen) << "a detached sink gets no frame";
    view->Stop();
    view->Release();
}

}  // namespace
