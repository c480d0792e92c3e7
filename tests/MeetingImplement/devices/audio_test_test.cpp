// The audio test over the audio device stand-in: a WAV file of the captured
// tone, playback with delay detection reported as 1012 on the GUI thread,
// and stops while audio flows.
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "CommonUtil/CSoundFile.h"
#include "DeviceTestEnv.h"
#include "devices/AudioTestImpl.h"

using namespace meetingcore;
using devicetest::AppFixture;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

// A file that cannot be opened gives an empty vector, which the size checks of the callers then
// catch.
std::vector<char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// on_gui starts true and drops for good at the first callback off the GUI thread.
struct Results : IAudioTestNotify {
    void OnPlayingResult(PlayingResult result) override {
        results.push_back(result);
        on_gui = on_gui && appenv::OnGuiThread();
    }
    std::vector<PlayingResult> results;
    bool on_gui = true;
};

// Runs the event loop for the given time instead of sleeping, so queued callbacks are still
// delivered meanwhile.
void Wait(int ms) {
    bool done = false;
    QTimer::singleShot(ms, [&] { done = true; });
    ASSERT_TRUE(appenv::RunUntil([&] { return done; }));
}

class AudioTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        test = components->GetAudioTestInterface();
        ASSERT_NE(test, nullptr);
        path = Run().DataDirectory() + "/tone.wav";
    }
    // Records about half a second of the microphone into path.
    void Record() {
        // The device must be set before recording starts; without one the start is refused.
        test->SetAudioDevice(hub->GetAudioDevice());
        ASSERT_TRUE(test->StartRecordingFile(0, path.c_str()));
        EXPECT_TRUE(test->IsRecording());
        Wait(500);
        test->StopRecordingFile();
        EXPECT_FALSE(test->IsRecording());
    }

    IAudioTest* test = nullptr;
    std::string path;
};

TEST_F(AudioTest, RecordsTheToneAsAWavFile) {
    Record();
    std::vector<char> file = ReadFile(path);
    // The header is copied out next, so the file must be larger than it.
    ASSERT_GT(file.size(), sizeof(commonutil::WaveHeader));
    commonutil::WaveHeader h;
    std::memcpy(&h, file.data(), sizeof(h));
    EXPECT_EQ(std::string(h.riff, 4), "RIFF");
    EXPECT_EQ(std::string(h.wavTag, 4), "WAVE");
    EXPECT_EQ(std::string(h.data, 4), "data");
    EXPECT_EQ(h.formatTag, 1);
    EXPECT_EQ(h.channel, 1);
    EXPECT_EQ(h.sampleRate, 16000u);
    EXPECT_EQ(h.bitPerSample, 16);
    EXPECT_EQ(h.dataSize, file.size() - sizeof(h));
    // A RIFF length leaves out the first 8 bytes, so the 44-byte header adds 36 to the data size.
    EXPECT_EQ(h.fileLength, h.dataSize + 36);
    // 10 ms at 16000 Hz is 160 samples of two bytes, which makes 320 bytes.
    EXPECT_EQ(h.dataSize % 320, 0u) << "whole 10 ms blocks";
    // Ten blocks are 100 ms, far below the 500 ms waited, which leaves room for a slow start of
    // the capture.
    EXPECT_GE(h.dataSize, 320u * 10);

    // A 440 Hz tone crosses zero about 880 times a second.
    const int16_t* samples = reinterpret_cast<const int16_t*>(file.data() + sizeof(h));
    size_t n = h.dataSize / 2;
    size_t crossings = 0;
    double energy = 0;
    for (size_t i = 1; i < n; ++i) {
        // Adds one when the sign differs from the previous sample; zero counts as positive.
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
        energy += static_cast<double>(samples[i]) * samples[i];
    }
    // 8000 samples would be 0.5 seconds and hold about 440 crossings, which gives the rate of 880.
    double seconds = n / 16000.0;
    EXPECT_NEAR(crossings / seconds, 880.0, 30.0);
    // The root mean square level rules out near silence that happens to cross zero often enough.
    EXPECT_GT(std::sqrt(energy / n), 1000.0);
}

TEST_F(AudioTest, RecordingNeedsADeviceAndAPathThatOpens) {
    EXPECT_FALSE(test->StartRecordingFile(0, path.c_str())) << "no device yet";
    EXPECT_FALSE(test->IsRecording());
    test->SetAudioDevice(hub->GetAudioDevice());
    test->SetAudioDevice(nullptr);  // keeps the device
    EXPECT_FALSE(test->StartRecordingFile(0, "/nonexistent-dir/x.wav"));
    EXPECT_FALSE(test->IsRecording());
    std::string longPath(1100, 'a');
    EXPECT_FALSE(test->StartRecordingFile(0, longPath.c_str()));
    EXPECT_FALSE(test->StartRecordingFile(0, nullptr));
    // Succeeds after all the refusals: the null device did not replace the real one, and no failed
    // start blocks the next.
    EXPECT_TRUE(test->StartRecordingFile(0, path.c_str()));
    test->StopRecordingFile();
}

TEST_F(AudioTest, PlaybackResultsArriveOnTheGuiThread) {
    Record();
    Results results;
    test->SetNotify(&results);
    ASSERT_TRUE(test->StartPlayingFile(path.c_str(), 0, 0));
    EXPECT_TRUE(test->IsPlaying());
    // Two results are due, success of the delay detection first and the end of the file second.
    ASSERT_TRUE(appenv::RunUntil([&] { return results.results.size() >= 2; }));
    EXPECT_EQ(results.results[0], PLAYING_RESULT_SUCC);
    EXPECT_EQ(results.results[1], PLAYING_RESULT_FINISH);
    EXPECT_TRUE(results.on_gui);
    EXPECT_TRUE(test->IsPlaying()) << "until it is stopped";
    test->StopPlayingFile();
    EXPECT_FALSE(test->IsPlaying());

    std::string notWav = Run().DataDirectory() + "/not.wav";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // playback is tried.
    std::ofstream(notWav) << "plain text";
    EXPECT_FALSE(test->StartPlayingFile(notWav.c_str(), 0, 0));
    EXPECT_FALSE(test->IsPlaying());
    // The audio test outlives this function, so its pointer to the local results must be cleared
    // first.
    test->SetNotify(nullptr);
}

// The device measures the loudspeaker's echo in the microphone.
struct DelayReport : IAudioDeviceCallback {
    virtual ~DelayReport() = default;
    RV_INT32 HandleDelayDetectCallBack(DELAY_DETECT_STATE state, RV_INT32 delay) override {
        std::lock_guard<std::mutex> guard(lock);
        reports.emplace_back(state, delay);
        return 0;
    }
    size_t Count() {
        std::lock_guard<std::mutex> guard(lock);
        return reports.size();
    }
    std::mutex lock;
    std::vector<std::pair<DELAY_DETECT_STATE, RV_INT32>> reports;
};

TEST_F(AudioTest, DeviceReportsTheEchoDelayItMeasured) {
    Record();
    auto* device = static_cast<IAudioDevice*>(hub->GetAudioDevice());
    DelayReport report;
    ASSERT_EQ(device->PlayFileWithDelayDetect(path.c_str(), static_cast<RV_UINT32>(path.size()), &report), S_OK);
    ASSERT_TRUE(appenv::RunUntil([&] { return report.Count() >= 2; }));
    // Stopped before the reports are read directly, without the lock.
    device->StopPlayFile();
    EXPECT_EQ(report.reports[0].first, DELAY_DETECT_SUCC);
    EXPECT_EQ(report.reports[0].second, 40) << "four 10 ms blocks from loudspeaker to microphone";
    EXPECT_EQ(report.reports[1].first, DELAY_DETECT_FILE_END);

    // Without capture there is no echo to measure.
    device->StopCapture();
    DelayReport deaf;
    ASSERT_EQ(device->PlayFileWithDelayDetect(path.c_str(), static_cast<RV_UINT32>(path.size()), &deaf), S_OK);
    ASSERT_TRUE(appenv::RunUntil([&] { return deaf.Count() >= 2; }));
    device->StopPlayFile();
    EXPECT_EQ(deaf.reports[0].first, DELAY_DETECT_FAIL);
}

// Fault: freeing the audio test during a recording and a playback left the
// component calling the freed sink and callback.
TEST_F(AudioTest, FreedWhileAudioFlowsLeavesTheComponentAlone) {
    // Provides the file that the playbacks in the loop read.
    Record();
    for (int round = 0; round < 20; ++round) {
        auto* own = new AudioTestImpl();
        ASSERT_TRUE(own->Init(components->GetAppMsgDispatcher()));
        own->SetAudioDevice(hub->GetAudioDevice());
        std::string file = Run().DataDirectory() + "/round.wav";
        ASSERT_TRUE(own->StartRecordingFile(0, file.c_str()));
        ASSERT_TRUE(own->StartPlayingFile(path.c_str(), 0, 0));
        // Waits 0, 5, 10 or 15 ms in turn, five rounds each, so the deletion falls at different
        // points of the audio flow.
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 4 * 5));
        // Deleted with both recording and playback still running and no stop called, so the
        // destructor has to detach from the device itself.
        delete own;
    }
    // Capture and playback keep running for the application; nothing calls the freed tests.
    Wait(100);
    // A stop while data flows is safe on a test that stays, too.
    ASSERT_TRUE(test->StartRecordingFile(0, path.c_str()));
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    test->StopRecordingFile();
    std::vector<char> file = ReadFile(path);
    // A file with just the header is accepted, since 15 ms may be too short for a block to arrive.
    ASSERT_GE(file.size(), sizeof(commonutil::WaveHeader));
    commonutil::WaveHeader h;
    std::memcpy(&h, file.data(), sizeof(h));
    EXPECT_EQ(h.dataSize, file.size() - sizeof(h)) << "the header covers what was written";
}

}  // namespace
