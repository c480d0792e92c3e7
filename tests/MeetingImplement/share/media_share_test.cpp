// Media-file share: the grabber stand-in playing sample files of its raw
// container (written here), alone through the stand-in core and as the send
// source of media id 240 of a meeting logged in to a media relay on 127.0.0.1.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "IComponentFactory.h"
#include "MediaFile.h"
#include "ShareTestEnv.h"
#include "avcore/IAudioDevice.h"
#include "avcore/IMediaGraber.h"
#include "avcore/IVideoDevice.h"
#include "mediarelay/MediaRelay.h"
#include "mediastandin/MediaStandinStats.h"

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

// A sample file: frames of width x height filled with luma 16 + index,
// each followed by one sound chunk when sample_rate is set.
std::string WriteSample(const std::string& name, RV_UINT32 width, RV_UINT32 height, RV_UINT32 sample_rate, int frames) {
    // The process id in the name keeps test runs going on at the same time from overwriting each
    // other's samples.
    return avsharetest::WriteMediaFile("/tmp/corvana-media-" + std::to_string(getpid()) + "-" + name, width, height,
                                       sample_rate, 1, frames);
}

// Widens byte by byte, which is right for ASCII paths such as the ones built here but would garble
// multi-byte characters.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Counts a frame only when its first luma byte equals 16 plus the count so far, so the total
// proves order as well as number. If the second frame were lost, the third would carry 18 while 17
// is expected, and the count would stay at 1. A 64 x 48 frame holds 4608 bytes: full luma plus two
// quarter-size colour planes.
class FrameCounter : public IVideoFrameSink, public IAudioDataSink {
public:
    virtual ~FrameCounter() = default;
    void OnVideoFrame(RV_UINT32 width, RV_UINT32 height, const BYTE* data, RV_UINT32 length) override {
        if (width == 64 && height == 48 && length == 64 * 48 * 3 / 2 && data[0] == 16 + frames.load()) ++frames;
    }
    RV_INT32 OnAudioData(BYTE*, RV_UINT32 length, RV_UINT) override {
        // One frame lasts 1/25 s, which is 640 samples at 16 kHz, or 1280 bytes at two bytes a
        // sample.
        if (length == 1280) ++blocks;  // 16 kHz mono at 25 frames per second
        return 0;
    }
    // Atomic, so the test can read the counts while another thread delivers.
    std::atomic<int> frames{0}, blocks{0};
};

class MediaShareTest : public avsharetest::AppFixture {
protected:
    // GoogleTest runs TearDown after a failed assertion too, so the sample files are removed
    // either way.
    void TearDown() override {
        for (const std::string& p : files) std::remove(p.c_str());
        AppFixture::TearDown();
    }
    // The pointer starts as null and stays so when the factory can't create the component, which
    // callers check. On success the caller holds a reference and has to release it.
    IMediaGraber* NewGraber() {
        IComponentFactory* factory =
            meetingcore::CVApplication::GetInstance()->GetAppComponent()->GetComponentFactory();
        IMediaGraber* graber = nullptr;
        factory->CreateComponent(CLSID_MediaGraber, IID_IMediaGraber, nullptr, reinterpret_cast<void**>(&graber));
        return graber;
    }
    std::string Sample(const std::string& name, RV_UINT32 w, RV_UINT32 h, RV_UINT32 rate, int frames) {
        files.push_back(WriteSample(name, w, h, rate, frames));
        return files.back();
    }
    std::vector<std::string> files;
};

TEST_F(MediaShareTest, GraberPlaysTheFileToItsSinksInOrder) {
    const std::string path = Sample("av.cvm", 64, 48, 16000, 6);
    IMediaGraber* graber = NewGraber();
    ASSERT_NE(graber, nullptr);
    IVideoDevice* video = nullptr;
    IAudioDevice* audio = nullptr;
    ASSERT_EQ(graber->QueryInterface(IID_IVideoDevice, reinterpret_cast<void**>(&video)), S_OK);
    ASSERT_EQ(graber->QueryInterface(IID_IAudioDevice, reinterpret_cast<void**>(&audio)), S_OK);
    FrameCounter counter;
    // The sinks are attached before Open because no later call starts the playback; attached
    // afterwards, they could miss the first frames and the order check would never recover.
    video->AddFrameSink(&counter);
    audio->AddCapDataSink(&counter, 0);
    WMEDIAINFO info;
    ASSERT_EQ(graber->Open(Wide(path).c_str(), &info), S_OK);
    EXPECT_EQ(info.bHasVideo, 1);
    EXPECT_EQ(info.bHasAudio, 1);
    EXPECT_EQ(info.wfxAudio.nSamplesPerSec, 16000u);
    EXPECT_DOUBLE_EQ(info.dbTotalTime, 6.0 / 25);
    // Control returns 0 on success. Media_Stop marks the end of the file, so the counts below are
    // final.
    appenv::RunUntil([&] {
        WMEDIAINFO state;
        return graber->Control(&state, MEDIA_GET_STATUS) == 0 && state.MediaStaus == Media_Stop;
    });
    video->RemoveFrameSink(&counter);
    audio->RemoveCapDataSink(&counter);
    EXPECT_EQ(counter.frames.load(), 6);  // every frame, in order
    EXPECT_EQ(counter.blocks.load(), 6);
    graber->Close();
    // The two device interfaces came from QueryInterface and hold references of their own, so each
    // is released besides the grabber itself.
    video->Release();
    audio->Release();
    graber->Release();
}

TEST_F(MediaShareTest, GraberRefusesFilesOutsideItsContainer) {
    const std::string good = Sample("good.cvm", 64, 48, 0, 2);
    const std::string bad = Sample("bad.cvm", 64, 48, 0, 2);
    {
        // Cut inside the last frame.
        FILE* f = std::fopen(bad.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        // This leaves 136 bytes, far fewer than the 4608 that one 64 x 48 frame needs.
        ASSERT_EQ(ftruncate(fileno(f), 8 + 20 + 8 + 100), 0);
        std::fclose(f);
    }
    IMediaGraber* graber = NewGraber();
    ASSERT_NE(graber, nullptr);
    WMEDIAINFO info;
    EXPECT_LT(graber->Open(Wide(bad).c_str(), &info), 0);
    EXPECT_LT(graber->Open(L"/nonexistent/file.cvm", &info), 0);
    // The same grabber is used again, so a refused file must not leave it unable to open a good
    // one.
    EXPECT_EQ(graber->Open(Wide(good).c_str(), &info), S_OK);
    EXPECT_EQ(info.bHasAudio, 0);
    graber->Release();
}

TEST_F(MediaShareTest, WithoutSessionTheShareFails) {
    WMEDIAINFO info;
    EXPECT_FALSE(av->StartMediaShare(Sample("x.cvm", 64, 48, 0, 1).c_str(), &info));
    EXPECT_FALSE(av->MediaShareControl(&info, MEDIA_GET_STATUS));
    av->StopMediaShare();  // no grabber: nothing
}

class MediaShareSessionTest : public MediaShareTest {
protected:
    void SetUp() override {
        // Port 0 lets the system choose a free port, which Port() then tells the room setup. The
        // relay has to be listening before the login below.
        ASSERT_TRUE(relay.Start(0));
        MediaShareTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the login would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        avsharetest::RoomSetup setup;
        setup.relay_port = relay.Port();
        avsharetest::WriteRoom(data, setup);
        ASSERT_TRUE(av->LoginMultiAVMP(nullptr, &observer));
        // The login result comes as an observer call through the event loop, not as the return
        // value of LoginMultiAVMP.
        appenv::RunUntil([&] { return !observer.calls.empty(); });
        ASSERT_EQ(observer.calls, std::vector<std::string>{"ligined 0"});
    }
    void TearDown() override {
        // The base teardown comes first, so the meeting side is taken down while its relay is
        // still running.
        MediaShareTest::TearDown();
        relay.Stop();
    }
    // Adds queued and unwanted media, so what the source delivers is counted whether or not the
    // session passes it on. Returns 0 when the session doesn't offer the statistics interface.
    RV_UINT64 SourceMedia() {
        MediaStandinStats stats;
        IMediaStandinStats* s = nullptr;
        av->GetMultiAVMP()->QueryInterface(IID_IMediaStandinStats, reinterpret_cast<void**>(&s));
        if (!s) return 0;
        s->GetStats(&stats);
        s->Release();
        return stats.media_queued + stats.media_unwanted;
    }
    mediarelay::MediaRelay relay;
    avsharetest::LoginObserver observer;
};

TEST_F(MediaShareSessionTest, SharedFileFeedsTheSessionAndRecordsItsKinds) {
    // The counter belongs to the session and may not be zero, so the test measures growth from
    // here. The file's 20 frames, each with a sound chunk, leave ample room for the ten awaited.
    const RV_UINT64 before = SourceMedia();
    WMEDIAINFO info;
    ASSERT_TRUE(av->StartMediaShare(Sample("share.cvm", 64, 48, 16000, 20).c_str(), &info));
    EXPECT_EQ(info.bHasVideo, 1);
    const meetingcore::MediaShareParam* param = data->GetMeetingConfig()->ReadMediaShareParam();
    EXPECT_EQ(param->is_have_video_on_last, 1);
    EXPECT_EQ(param->is_have_audio_on_last, 1);
    appenv::RunUntil([&] { return SourceMedia() >= before + 10; });
    EXPECT_GE(SourceMedia(), before + 10);
    WMEDIAINFO control;
    control.MediaStaus = Media_Pause;
    EXPECT_TRUE(av->MediaShareControl(&control, MEDIA_SET_STATUS));

    // An audio-only file next: only its sound is shared.
    ASSERT_TRUE(av->StartMediaShare(Sample("sound.cvm", 0, 0, 16000, 4).c_str(), &info));
    EXPECT_EQ(info.bHasVideo, 0);
    param = data->GetMeetingConfig()->ReadMediaShareParam();
    EXPECT_EQ(param->is_have_video_on_last, 0);
    EXPECT_EQ(param->is_have_audio_on_last, 1);
    av->StopMediaShare();
    av->StopMediaShare();  // twice: the sources are removed again, harmlessly
}

}  // namespace
