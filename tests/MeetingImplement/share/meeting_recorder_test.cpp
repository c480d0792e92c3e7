// Local recording over the screen-recorder and audio-group stand-ins and the
// application's audio device stand-in; the recorder stand-in's file is read
// back (header, then one tagged block per sound write).
#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ShareTestEnv.h"
#include "avcore/IAudioDevice.h"
#include "share/MeetingRecorder.h"
#include "share/StandardMeetingRecorder.h"

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

using meetingcore::MeetingRecorder;
using meetingcore::RecordParam;
using meetingcore::StandardMeetingRecorder;

// std::tm counts years from 1900 and months from 0, so March 2027 is stored as 127 and 2.
std::tm Clock(int year, int month, int day, int hour, int minute, int second) {
    std::tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// A file that can't be opened gives an empty vector, which AudioBlocks rejects, so a waiting loop
// may call this before the file exists.
std::vector<char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sizes of the sound blocks of a recorder stand-in file; false when the file is not one.
bool AudioBlocks(const std::vector<char>& file, std::vector<RV_UINT32>* sizes) {
    const size_t header = 8 + sizeof(ScreenRecordParam2);
    // The mark contains zero bytes, so it is compared as eight raw bytes; a string comparison
    // would end at the first zero.
    if (file.size() < header || std::memcmp(file.data(), "CVREC\0\0\1", 8) != 0) return false;
    // Each block is a four-byte tag, a four-byte length and the sound itself, so 320 bytes of
    // sound take 328 in the file. A block cut short gives false, though the sizes read before it
    // are already in the vector; callers that retry clear it first.
    for (size_t at = header; at < file.size();) {
        if (file.size() - at < 8 || std::memcmp(file.data() + at, "AUD0", 4) != 0) return false;
        RV_UINT32 length = 0;
        std::memcpy(&length, file.data() + at + 4, 4);
        // Comparing against what is left, instead of adding length to the position, keeps a huge
        // length from wrapping around.
        if (file.size() - at - 8 < length) return false;
        sizes->push_back(length);
        at += 8 + length;
    }
    return true;
}

// What the recorder stand-in counts: calls made on its components after their release.
int LateCalls() {
    // RTLD_NOLOAD yields a handle only when the library is already in the process, so asking never
    // loads it. The handle still counts as a reference, which dlclose gives back.
    void* library = dlopen("libScreenRecorder.so", RTLD_NOW | RTLD_NOLOAD);
    if (!library) return 0;  // never loaded: nothing was called
    auto late = reinterpret_cast<int (*)()>(dlsym(library, "ScreenRecorderStandinLateCalls"));
    // A library without the counter gives -1, which sets it apart from a true count of zero.
    const int n = late ? late() : -1;
    dlclose(library);
    return n;
}

// Counts deliveries and ignores their content. The counter is atomic because the device may
// deliver on another thread while the test waits.
class CountingSink : public IAudioDataSink {
public:
    virtual ~CountingSink() = default;
    RV_INT32 OnAudioData(BYTE*, RV_UINT32, RV_UINT) override {
        ++blocks;
        return 0;
    }
    std::atomic<int> blocks{0};
};

TEST(RecordFileName, FromTheClockWithTheTypesExtension) {
    struct Case {
        const char* folder;
        RecordParam::RecordType type;
        const char* name;
    } cases[] = {
        {"/rec", RecordParam::RECORDTYPE_WMA, "/rec/2027-3-4-5-6-7.wma"},
        {"/rec", RecordParam::RECORDTYPE_MP4, "/rec/2027-3-4-5-6-7.mp4"},
        {"/rec", RecordParam::RECORDTYPE_WMV, "/rec/2027-3-4-5-6-7.wmv"},
        {"/rec", RecordParam::RECORDTYPE_PRIVATEASF, "/rec/2027-3-4-5-6-7"},
        {"/rec\\", RecordParam::RECORDTYPE_WMA, "/rec/2027-3-4-5-6-7.wma"},      // one backslash goes
        {"/rec\\\\", RecordParam::RECORDTYPE_WMA, "/rec\\/2027-3-4-5-6-7.wma"},  // only one
    };
    for (const Case& c : cases) {
        RecordParam param;
        param.record_path = c.folder;
        param.record_type = c.type;
        EXPECT_EQ(meetingcore::MakeRecordFileName(param, Clock(2027, 3, 4, 5, 6, 7)), c.name) << c.folder;
    }
    RecordParam param;
    param.record_path = "/rec";
    param.record_type = RecordParam::RECORDTYPE_MP4;
    EXPECT_EQ(meetingcore::MakeRecordFileName(param, Clock(2026, 12, 31, 23, 59, 58)), "/rec/2026-12-31-23-59-58.mp4");
    // A folder too long for a file name gives an empty name rather than a path cut off somewhere
    // in the middle.
    param.record_path = std::string(300, 'x');
    EXPECT_EQ(meetingcore::MakeRecordFileName(param, Clock(2026, 1, 1, 0, 0, 0)), "");
}

// Fault: a second recording within the same second overwrote the first file.
TEST(RecordFileName, ExistingNameGetsASuffix) {
    // mkdtemp writes the unique name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/corvana-rec-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    RecordParam param;
    param.record_path = folder;
    param.record_type = RecordParam::RECORDTYPE_WMA;
    const std::string first = meetingcore::MakeRecordFileName(param, Clock(2027, 1, 2, 3, 4, 5));
    // Asking for a name creates nothing, so the test makes the file itself. The temporary stream
    // closes at the end of the statement, and the second call then finds the name taken on disk.
    std::ofstream(first).put('x');
    const std::string second = meetingcore::MakeRecordFileName(param, Clock(2027, 1, 2, 3, 4, 5));
    EXPECT_EQ(second, std::string(folder) + "/2027-1-2-3-4-5(1).wma");
    std::remove(first.c_str());
    rmdir(folder);
}

// Fault: an out-of-range quality was cast into the enumeration unchecked and
// loaded as a value that is not a RecordQuality (undefined behaviour).
TEST(RecordQuality, TableAndOutOfRangeRows) {
    struct Case {
        int quality, frame_rate, bit_rate;
    } cases[] = {{1, 6, 500000}, {2, 10, 1000000}, {3, 15, 1500000}, {0, 6, 500000}, {7, 6, 500000}, {-3, 6, 500000}};
    for (const Case& c : cases) {
        const meetingcore::RecordQualityRow row = meetingcore::RecordQualityOf(c.quality);
        EXPECT_EQ(row.frame_rate, c.frame_rate) << c.quality;
        EXPECT_EQ(row.bit_rate, c.bit_rate) << c.quality;
        RecordParam param;
        param.record_type = RecordParam::RECORDTYPE_MP4;
        // The same number now goes through the enumeration, which has to land between LOW and HIGH
        // and lead to the same rates as the direct lookup.
        param.record_quality = StandardMeetingRecorder::RecordQualityFrom(c.quality);
        EXPECT_GE(param.record_quality, RecordParam::RECORDQUALITY_LOW) << c.quality;
        EXPECT_LE(param.record_quality, RecordParam::RECORDQUALITY_HIGH) << c.quality;
        ScreenRecordParam2 record;
        // A null sound format means no sound; the video of an MP4 is enough for the call to
        // succeed.
        ASSERT_TRUE(StandardMeetingRecorder::MakeScreenRecordParam(param, nullptr, &record));
        EXPECT_EQ(record.nVideoFrameRate, c.frame_rate) << c.quality;
        EXPECT_EQ(record.nVideoBitrate, c.bit_rate) << c.quality;
        EXPECT_EQ(record.nSize, 72);
        EXPECT_EQ(record.bMP4, 1);
    }
}

TEST(RecordParamOfScreenRecorder, SoundOnlyAndCaptureRectangle) {
    WAVEFORMATEX format = {};
    format.nSamplesPerSec = 48000;
    format.nChannels = 2;
    format.wBitsPerSample = 16;
    RecordParam param;
    param.record_type = RecordParam::RECORDTYPE_WMA;
    ScreenRecordParam2 record;
    ASSERT_TRUE(StandardMeetingRecorder::MakeScreenRecordParam(param, &format, &record));
    // The WMA type alone switches video off, and the sound values come from the device format
    // passed in.
    EXPECT_EQ(record.bHasVideo, 0);
    EXPECT_EQ(record.bHasAudio, 1);
    EXPECT_EQ(record.nAudioSampleRate, 48000);
    EXPECT_EQ(record.nAudioChannels, 2);
    EXPECT_EQ(record.nAudioBitrate, 32000);
    // A sound-only type without a sound format leaves nothing to record, so the call returns
    // false.
    EXPECT_FALSE(StandardMeetingRecorder::MakeScreenRecordParam(param, nullptr, &record));  // neither

    param.record_type = RecordParam::RECORDTYPE_WMV;
    param.record_rect = RecordParam::RECORDRECT_SPECIAL;
    param.record_left = 10;
    param.record_top = 20;
    param.record_width = 640;
    param.record_height = 360;
    ASSERT_TRUE(StandardMeetingRecorder::MakeScreenRecordParam(param, nullptr, &record));
    EXPECT_EQ(record.bMP4, 0);
    EXPECT_EQ(record.nCapLeft, 10);
    EXPECT_EQ(record.nCapHeight, 360);
    // The 640 x 360 rectangle is still in param, but the full-screen setting ignores it and leaves
    // the capture width at 0.
    param.record_rect = RecordParam::RECORDRECT_FULL;
    ASSERT_TRUE(StandardMeetingRecorder::MakeScreenRecordParam(param, nullptr, &record));
    EXPECT_EQ(record.nCapWidth, 0);
}

// Gives each test a temporary folder of its own and a sound-only recording setup in the meeting
// configuration, where the recorder picks it up.
class RecorderTest : public avsharetest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        device = av->GetAudioDevice();
        ASSERT_NE(device, nullptr);
        ASSERT_NE(mkdtemp(folder), nullptr);
        RecordParam param;
        param.record_type = RecordParam::RECORDTYPE_WMA;
        param.record_quality = RecordParam::RECORDQUALITY_HIGH;
        // Neither of these two folders exists yet, so a recording succeeds only if the recorder
        // creates the whole path.
        param.record_path = std::string(folder) + "/nested/deeper";
        data->GetMeetingConfig()->WriteRecordParam(param);
        avsharetest::RoomSetup setup;
        avsharetest::WriteRoom(data, setup);
    }
    void TearDown() override {
        // The device was obtained from the audio-video component, so play and capture stop before
        // the base fixture is torn down.
        device->StopPlay();
        device->StopCapture();
        AppFixture::TearDown();
        std::string command = std::string("rm -rf '") + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // Borrowed from the component and not released here.
    IAudioDevice* device = nullptr;
    char folder[32] = "/tmp/corvana-rec-XXXXXX";
};

// The device's sinks leave before the mixer and the recorder are released;
// the stand-in counts any call that reaches them later.
TEST_F(RecorderTest, RecordsDeviceSoundAndRemovesTheSinksFirst) {
    // The count covers the whole process and may include earlier tests, so only its change during
    // this test matters.
    const int late_before = LateCalls();
    ASSERT_EQ(device->StartPlay(0), S_OK);
    ASSERT_EQ(device->StartCapture(0), S_OK);
    MeetingRecorder recorder;
    recorder.SetParam(data, nullptr, device);
    // StartRecord returns 1 when the recording runs and 0 when it could not start.
    ASSERT_EQ(recorder.StartRecord(), 1);
    EXPECT_EQ(recorder.GetRecordState(), RecordParam::RECORDSTATE_RECORDING);
    const std::string path = recorder.GetRecordFilePath();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(path.rfind(std::string(folder) + "/nested/deeper/", 0), 0u) << path;
    std::vector<RV_UINT32> blocks;
    appenv::RunUntil([&] {
        // The file is read while it is still being written. A half-written block fails the parse
        // and the loop tries again, so sizes from the previous try have to go first.
        blocks.clear();
        return AudioBlocks(ReadFile(path), &blocks) && blocks.size() >= 5;
    });
    recorder.StopRecord();
    EXPECT_EQ(recorder.GetRecordState(), RecordParam::RECORDSTATE_NONE);
    EXPECT_EQ(recorder.GetRecordFilePath(), path);  // stays readable
    blocks.clear();
    ASSERT_TRUE(AudioBlocks(ReadFile(path), &blocks));
    EXPECT_GE(blocks.size(), 5u);
    // The device keeps delivering to other sinks; none reaches the released components.
    CountingSink counter;
    ASSERT_EQ(device->AddPlayDataSink(&counter, 99), S_OK);
    // Five more playback blocks give a sink left registered the chance to be called and so to
    // raise the late count.
    appenv::RunUntil([&] { return counter.blocks.load() >= 5; });
    device->RemovePlayDataSink(&counter);
    EXPECT_EQ(LateCalls(), late_before);
}

TEST_F(RecorderTest, PauseRestoreAndTwoFiles) {
    MeetingRecorder recorder;
    // Called even before SetParam, so a recorder without any data has to accept it and stay idle.
    recorder.PauseRecord();  // nothing runs
    EXPECT_EQ(recorder.GetRecordState(), RecordParam::RECORDSTATE_NONE);
    recorder.SetParam(data, nullptr, device);
    ASSERT_EQ(recorder.StartRecord(), 1);
    const std::string first = recorder.GetRecordFilePath();
    recorder.RestoreRecord();  // not paused: nothing
    EXPECT_EQ(recorder.GetRecordState(), RecordParam::RECORDSTATE_RECORDING);
    recorder.PauseRecord();
    EXPECT_EQ(recorder.GetRecordState(), RecordParam::RECORDSTATE_PAUSE);
    recorder.RestoreRecord();
    EXPECT_EQ(recorder.GetRecordState(), RecordParam::RECORDSTATE_RECORDING);
    // A second start while recording begins a new file. If both starts fall within one second, the
    // number suffix keeps the names apart.
    ASSERT_EQ(recorder.StartRecord(), 1);
    const std::string second = recorder.GetRecordFilePath();
    EXPECT_NE(first, second);
    recorder.StopRecord();
    struct stat st;
    EXPECT_EQ(stat(first.c_str(), &st), 0);
    EXPECT_EQ(stat(second.c_str(), &st), 0);
}

// Fault: the fixed 2,048-byte mixing buffer dropped every larger playback block (48 kHz stereo is 7,680 bytes per 40
// ms).
TEST_F(RecorderTest, BlocksOverTheFirstBufferAreRecordedWhole) {
    // A copy is changed and written back, so the stored configuration changes only through
    // WriteRecordParam.
    RecordParam param = *data->GetMeetingConfig()->ReadRecordParam();
    param.record_path = folder;  // the back end makes no folder
    data->GetMeetingConfig()->WriteRecordParam(param);
    meetingcore::MeetingRecordStreamManager streams;
    StandardMeetingRecorder backend;
    ASSERT_TRUE(backend.Init(&streams, data, device));
    ASSERT_TRUE(backend.StartRecord());
    // At 48 kHz, 40 ms is 1920 samples for each of two channels, and at two bytes a sample that
    // makes 7680 bytes.
    std::vector<BYTE> block(7680, 0x11);
    // The test hands the sound over directly, tagged as playback. The device was never started
    // here, so exactly these two blocks are expected in the file.
    backend.OnAudioData(block.data(), static_cast<RV_UINT32>(block.size()), meetingcore::kRecordPlayUserData);
    // A small block after a large one must be written with its own 320 bytes, not with the size
    // the buffer has grown to.
    std::vector<BYTE> small(320, 0x22);
    backend.OnAudioData(small.data(), static_cast<RV_UINT32>(small.size()), meetingcore::kRecordPlayUserData);
    const std::string path = backend.GetRecordFilePath();
    backend.StopRecord();
    std::vector<RV_UINT32> blocks;
    ASSERT_TRUE(AudioBlocks(ReadFile(path), &blocks));
    EXPECT_EQ(blocks, (std::vector<RV_UINT32>{7680, 320}));
}

TEST_F(RecorderTest, NoAudioDeviceAndNoVideoFails) {
    MeetingRecorder recorder;
    recorder.SetParam(data, nullptr, nullptr);
    EXPECT_EQ(recorder.StartRecord(), 0);  // a sound-only type without a device
    EXPECT_EQ(recorder.GetRecordState(), RecordParam::RECORDSTATE_NONE);
}

TEST_F(RecorderTest, ComponentTogglesAndStopsItsRecording) {
    av->PauseRestoreRecord();  // nothing runs
    EXPECT_EQ(av->GetRecordState(), RecordParam::RECORDSTATE_NONE);
    ASSERT_EQ(av->StartRecord(), 1);
    // One call serves both directions: it pauses a running recording and resumes a paused one.
    av->PauseRestoreRecord();
    EXPECT_EQ(av->GetRecordState(), RecordParam::RECORDSTATE_PAUSE);
    av->PauseRestoreRecord();
    EXPECT_EQ(av->GetRecordState(), RecordParam::RECORDSTATE_RECORDING);
    const std::string path = av->GetRecordFilePath();
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    // The component's release stops the recording before its audio device goes.
    const int late_before = LateCalls();
    av->Release();
    EXPECT_EQ(av->GetRecordState(), RecordParam::RECORDSTATE_NONE);
    EXPECT_EQ(LateCalls(), late_before);
}

}  // namespace
