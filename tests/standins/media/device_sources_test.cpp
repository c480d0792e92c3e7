// The media processor sending what the device stand-ins produce, both
// created through the stand-in core: the camera's moving pictures and the
// microphone's sound blocks reach the other processor's render and data sink.
#include <gtest/gtest.h>

#include <memory>

#include "ComponentLibrary.h"
#include "MediaTestEnv.h"
#include "mediarelay/MediaRelay.h"

namespace {

using namespace mediatest;

// Drives each device from capture to delivery: the device is added as a source to peer a, crosses
// the fixture's relay and is received by peer b, where a recorder or a counter takes it. Delivery
// happens outside the test's own control flow, so the tests wait for counts instead of checking at
// once. Devices and peers live in an inner block, so they are gone before TearDown asks the
// libraries whether any object is left. This initialiser registers the Framework environment
// before the tests run, and the test framework then owns it.
const auto* const kFramework = ::testing::AddGlobalTestEnvironment(new Framework());

// Counts the blocks a data sink is given and keeps the last one's length.
class BlockCounter final : public IMediaDataSink {
public:
    // The fields are written under the lock and the waiter is woken afterwards, so Wait cannot
    // miss a block between its check and its sleep.
    RV_INT32 OnMediaData(BYTE, BYTE, BYTE*, RV_UINT32 length, RV_UINT32 user, RV_UINT) override {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_count;
        m_length = length;
        m_user = user;
        m_changed.notify_all();
        return 0;
    }
    bool Wait(size_t count) {
        std::unique_lock<std::mutex> lock(m_lock);
        // At least, not exactly: more blocks may arrive before the waiter wakes.
        return WaitUntil(lock, m_changed, [&] { return m_count >= count; });
    }
    RV_UINT32 Length() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_length;
    }
    RV_UINT32 User() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_user;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    size_t m_count = 0;
    RV_UINT32 m_length = 0, m_user = 0;
};

class DeviceSourcesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(relay.Start(0)); }
    void TearDown() override {
        // The relay goes first; S_OK below then means that none of the four libraries has a live
        // object.
        relay.Stop();
        EXPECT_EQ(S_OK, CanUnloadNow("libMultiAVMP.so"));
        EXPECT_EQ(S_OK, CanUnloadNow("libVideoRenderManager.so"));
        EXPECT_EQ(S_OK, CanUnloadNow("libVideoDevice.so"));
        EXPECT_EQ(S_OK, CanUnloadNow("libAudioDevice.so"));
    }

    mediarelay::MediaRelay relay;
};

TEST_F(DeviceSourcesTest, CameraPicturesReachTheOtherProcessorsRender) {
    // Declared outside the block so that it outlives the peer that calls it back.
    FrameRecorder recorder;
    {
        auto camera = Create<IVideoDevice>(CLSID_VideoDevice, IID_IVideoDevice);
        ASSERT_TRUE(camera);
        VideoCapDeviceInfo info[4];
        ASSERT_GT(camera->GetCapDeviceInfo(info, 4), 0);
        Video_Param param;
        // The device is chosen by the ID it reported, not by its position in the list.
        param.CapParam.nCapDevIndex = info[0].nDeviceID;
        param.CapParam.nWidth = 320;
        param.CapParam.nHeight = 240;
        param.CapParam.nFrameRate = 30;
        ASSERT_EQ(S_OK, camera->SetVideoParam(&param));

        MediaPeer a(1), b(2);
        ASSERT_TRUE(a.Login(relay.Port(), kRoom));
        ASSERT_TRUE(b.Login(relay.Port(), kRoom));
        ASSERT_EQ(S_OK, a.avmp->AddSource2(MEDIA_TYPE_VIDEO, 0, camera.Get(), CHANNELTYPE_UNRELIABLE));
        RV_UINT32 id = 0;
        ASSERT_EQ(S_OK, b.render->CreateRender(nullptr, nullptr, &id));
        ASSERT_EQ(S_OK, b.render->SetRawDataCallBack(id, &recorder, &FrameRecorder::Callback));
        ASSERT_EQ(S_OK, b.avmp->StartRecvMedia2(1, MEDIA_TYPE_VIDEO, 0, id, CHANNELTYPE_UNRELIABLE));
        // Waiting at the sender, then the receiver, then the render shows at which stage a stalled
        // stream stopped.
        ASSERT_TRUE(Eventually([&] { return a.Stats().media_queued >= 3; }));
        ASSERT_TRUE(Eventually([&] { return b.Stats().media_received >= 3; }));
        ASSERT_TRUE(Eventually([&] { return recorder.Width() == 320; }));
        EXPECT_EQ(240, recorder.Height());
        // One and a half bytes per pixel: 320 x 240 gives 115200.
        EXPECT_EQ(320u * 240u * 3 / 2, recorder.Length());
        a.avmp->RemoveAllSource();
        // The callback is taken away while the recorder and the render both still exist.
        b.render->SetRawDataCallBack(id, nullptr, nullptr);
    }
}

TEST_F(DeviceSourcesTest, MicrophoneBlocksReachTheOtherProcessorsDataSink) {
    BlockCounter sink;
    {
        auto microphone = Create<IAudioDevice>(CLSID_AudioDevice, IID_IAudioDevice);
        ASSERT_TRUE(microphone);
        ASSERT_GT(microphone->GetCapDeviceCount(), 0);
        ASSERT_EQ(S_OK, microphone->StartCapture(0));

        MediaPeer a(1), b(2);
        ASSERT_TRUE(a.Login(relay.Port(), kRoom));
        ASSERT_TRUE(b.Login(relay.Port(), kRoom));
        ASSERT_EQ(S_OK, a.avmp->AddSource2(MEDIA_TYPE_AUDIO, 0, microphone.Get(), CHANNELTYPE_UNRELIABLE));
        // Set before reception starts, so the sink is in place for the first block.
        ASSERT_EQ(S_OK, b.avmp->SetDataSink(1, 0, MEDIA_TYPE_AUDIO, 0, &sink));
        ASSERT_EQ(S_OK, b.avmp->StartRecvMedia2(1, MEDIA_TYPE_AUDIO, 0, 0, CHANNELTYPE_UNRELIABLE));
        EXPECT_TRUE(sink.Wait(5));
        EXPECT_GT(sink.Length(), 0u);
        // The sink is told the sender's user number, 1, and not that of the receiver.
        EXPECT_EQ(1u, sink.User());
        b.avmp->SetDataSink(1, 0, MEDIA_TYPE_AUDIO, 0, nullptr);
        a.avmp->RemoveAllSource();
        microphone->StopCapture();
        microphone->Stop();
    }
}

}  // namespace
