// The render manager created through the stand-in core: render ids, frames
// handed to the raw-data callback with their size and I420 length (copied,
// or taken from a received packet's buffer), bad frames refused, and no callback running or starting once the callback
// is cleared or the render destroyed.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ComponentLibrary.h"
#include "MediaTestEnv.h"
#include "mediastandin/VideoRenderTakeInput.h"

namespace {

using namespace mediatest;

// Runs during static initialisation, so the environment is registered before the tests start.
// GoogleTest takes ownership of the object, and it must not be deleted here; the constant exists
// only to make the call happen.
const auto* const kFramework = ::testing::AddGlobalTestEnvironment(new Framework());

// Holds one manager through two of its interfaces. Every test has to give back what it took,
// because TearDown asks the library whether anything is still alive.
class RenderManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = Create<IVideoRenderManager>(CLSID_VideoRenderManager, IID_IVideoRenderManager);
        ASSERT_TRUE(manager);
        input = Query<IVideoRenderInput>(manager.Get(), IID_IVideoRenderInput);
        ASSERT_TRUE(input);
    }
    void TearDown() override {
        // Both references go before the question is asked; one that is still held, here or by a
        // test, would turn the answer into S_FALSE.
        input.Reset();
        manager.Reset();
        EXPECT_EQ(S_OK, CanUnloadNow("libVideoRenderManager.so"));
    }

    // A null recorder makes a render without a callback. The caller destroys the render, and does
    // so before its recorder goes out of scope, since the render keeps calling into it.
    RV_UINT32 NewRender(FrameRecorder* recorder) {
        RV_UINT32 id = 0;
        EXPECT_EQ(S_OK, manager->CreateRender(nullptr, nullptr, &id));
        if (recorder) {
            EXPECT_EQ(S_OK, manager->SetRawDataCallBack(id, recorder, &FrameRecorder::Callback));
        }
        return id;
    }
    // Only width and height are filled in, the other header fields stay zero. The length passed is
    // the real size of the data, so a test can make it disagree with the dimensions.
    HRESULT Deliver(RV_UINT32 id, LONG width, LONG height, const std::vector<BYTE>& data) {
        BITMAPINFOHEADER h{};
        h.biWidth = width;
        h.biHeight = height;
        return input->DeliverFrame(id, &h, data.data(), static_cast<RV_UINT32>(data.size()));
    }

    ComRef<IVideoRenderManager> manager;
    ComRef<IVideoRenderInput> input;
};

// Both renders exist at the same time, so a manager that handed out one fixed id would fail here.
TEST_F(RenderManagerTest, GivesEveryRenderItsOwnNonZeroId) {
    RV_UINT32 a = NewRender(nullptr), b = NewRender(nullptr);
    EXPECT_NE(0u, a);
    EXPECT_NE(0u, b);
    EXPECT_NE(a, b);
    EXPECT_EQ(S_OK, manager->DestroyRender(a));
    EXPECT_EQ(S_OK, manager->DestroyRender(b));
}

TEST_F(RenderManagerTest, OperationsOnAnUnknownRenderFail) {
    RECT r;
    EXPECT_EQ(E_HANDLE, manager->DestroyRender(77));
    EXPECT_EQ(E_HANDLE, manager->SetRenderPos(77, &r));
    EXPECT_EQ(E_HANDLE, manager->ShowRender(77, TRUE));
    // Clearing a callback is no exception: with an unknown id even the null callback is an error.
    EXPECT_EQ(E_HANDLE, manager->SetRawDataCallBack(77, nullptr, nullptr));
    EXPECT_EQ(E_HANDLE, manager->AttachView(77, nullptr));
    // The 4 x 2 picture has its full 12 bytes, which leaves the id as the only reason to refuse
    // it.
    EXPECT_EQ(E_HANDLE, Deliver(77, 4, 2, Picture(4, 2, 0)));
}

TEST_F(RenderManagerTest, HandsTheCallbackTheFrameWithItsSizeAndI420Length) {
    FrameRecorder recorder;
    RV_UINT32 id = NewRender(&recorder);
    // Deliberately not the picture's size: the callback must report 64 x 48 whatever position and
    // resolution the render was given.
    RECT view{0, 0, 640, 360};
    EXPECT_EQ(S_OK, manager->SetRenderPos(id, &view));
    EXPECT_EQ(S_OK, manager->SetDisplayMode(id, RENDER_MODE_RATIO));
    EXPECT_EQ(S_OK, manager->SetResolution(id, &view));
    std::vector<BYTE> picture = Picture(64, 48, 5);
    ASSERT_EQ(S_OK, Deliver(id, 64, 48, picture));
    // The callback comes on another thread, so the test has to wait before it reads the recorder.
    ASSERT_TRUE(recorder.WaitChecksum(Checksum(picture.data(), picture.size())));
    EXPECT_EQ(64, recorder.Width());
    EXPECT_EQ(48, recorder.Height());
    // 64 x 48 is 3072 brightness bytes plus half as many for colour, 4608 in all.
    EXPECT_EQ(64u * 48u * 3 / 2, recorder.Length());
    EXPECT_EQ(S_OK, manager->DestroyRender(id));
}

TEST_F(RenderManagerTest, RefusesFramesShorterThanTheirSizeOrWithoutOne) {
    FrameRecorder recorder;
    RV_UINT32 id = NewRender(&recorder);
    // 4607 bytes, exactly one too few for 64 x 48.
    std::vector<BYTE> short_frame(64 * 48 * 3 / 2 - 1);
    EXPECT_EQ(E_INVALIDARG, Deliver(id, 64, 48, short_frame));
    // A zero width would need no bytes at all, so a check of the length alone would let this
    // through; a negative height has the same problem.
    EXPECT_EQ(E_INVALIDARG, Deliver(id, 0, 48, short_frame));
    EXPECT_EQ(E_INVALIDARG, Deliver(id, 64, -48, short_frame));
    // Only the good frame after them arrives.
    std::vector<BYTE> good = Picture(8, 8, 1);
    ASSERT_EQ(S_OK, Deliver(id, 8, 8, good));
    ASSERT_TRUE(recorder.WaitChecksum(Checksum(good.data(), good.size())));
    // Frames are served in order, so a refused frame that had been queued after all would have
    // been counted before the good one arrived.
    EXPECT_EQ(1u, recorder.Count());
    EXPECT_EQ(S_OK, manager->DestroyRender(id));
}

TEST_F(RenderManagerTest, CameraFramesGoToEveryRender) {
    IVideoFrameSink* frames = nullptr;
    // QueryInterface adds a reference, which the Release below gives back at once. From then on
    // the raw pointer is valid only while the fixture holds the manager.
    ASSERT_EQ(S_OK, manager->QueryInterface(IID_IVideoFrameSink, reinterpret_cast<void**>(&frames)));
    // As a camera holds it: the face lives as long as the manager.
    manager->Release();
    FrameRecorder first, second;
    RV_UINT32 a = NewRender(&first), b = NewRender(&second);
    std::vector<BYTE> picture = Picture(32, 16, 9);
    // This interface takes no render id, so one call has to reach both renders.
    frames->OnVideoFrame(32, 16, picture.data(), static_cast<RV_UINT32>(picture.size()));
    EXPECT_TRUE(first.WaitChecksum(Checksum(picture.data(), picture.size())));
    EXPECT_TRUE(second.WaitChecksum(Checksum(picture.data(), picture.size())));
    manager->DestroyRender(a);
    manager->DestroyRender(b);
}

TEST_F(RenderManagerTest, TakesAReceivedPictureFromItsPacketBufferWithoutCopying) {
    auto take = Query<IVideoRenderTakeInput>(manager.Get(), IID_IVideoRenderTakeInput);
    ASSERT_TRUE(take);
    FrameRecorder recorder;
    RV_UINT32 id = NewRender(&recorder);
    // Not zero, so that reading from the start of the buffer instead of from the offset gives a
    // different checksum.
    const RV_UINT32 offset = 20;
    const std::vector<BYTE> picture = Picture(64, 48, 3);
    auto packet = [&](const std::vector<BYTE>& bytes, size_t extra) {
        // The bytes around the picture are 0xAB. With no extra the buffer has 20 + 4608 = 4628
        // bytes.
        mediastandin::PacketBytes b(offset + bytes.size() + extra, 0xAB);
        std::copy(bytes.begin(), bytes.end(), b.begin() + offset);
        return b;
    };
    BITMAPINFOHEADER h{};
    h.biWidth = 64;
    h.biHeight = 48;

    // Refused: the buffer stays as it was.
    mediastandin::PacketBytes short_buffer = packet(picture, 0);
    // Leaves 4607 bytes behind the offset, one fewer than the picture needs.
    short_buffer.pop_back();
    // A copy of the content, to prove that a refused call neither takes nor changes the buffer.
    const mediastandin::PacketBytes kept = short_buffer;
    EXPECT_EQ(E_INVALIDARG, take->TakeFrame(id, &h, &short_buffer, offset));
    EXPECT_EQ(kept, short_buffer);
    mediastandin::PacketBytes whole = packet(picture, 0);
    // An offset of 4629 in 4628 bytes: subtracting it from the size without a check first would
    // wrap round to a huge remainder and look like plenty of data.
    EXPECT_EQ(E_INVALIDARG, take->TakeFrame(id, &h, &whole, static_cast<RV_UINT32>(whole.size()) + 1));
    EXPECT_EQ(E_HANDLE, take->TakeFrame(77, &h, &whole, offset));
    EXPECT_EQ(E_POINTER, take->TakeFrame(id, &h, nullptr, offset));
    EXPECT_EQ(E_POINTER, take->TakeFrame(id, nullptr, &whole, offset));
    EXPECT_EQ(packet(picture, 0), whole);

    // Taken: the callback sees exactly the picture, never the bytes around it.
    const BYTE* bytes = whole.data();
    ASSERT_EQ(S_OK, take->TakeFrame(id, &h, &whole, offset));
    // Only the address is compared. Once the call succeeds the old buffer belongs to the render,
    // so it must not be read through this pointer.
    EXPECT_NE(bytes, whole.data()) << "the render keeps the buffer it took";
    ASSERT_TRUE(recorder.WaitChecksum(Checksum(picture.data(), picture.size())));
    EXPECT_EQ(64u * 48u * 3 / 2, recorder.Length());

    // A taken picture after a copied one and the other way round, with a
    // longer buffer than the picture needs.
    const std::vector<BYTE> copied = Picture(8, 8, 4);
    // Changes from 4608 bytes to 96 and back, so that an offset or length left over from the
    // previous frame would show.
    ASSERT_EQ(S_OK, Deliver(id, 8, 8, copied));
    ASSERT_TRUE(recorder.WaitChecksum(Checksum(copied.data(), copied.size())));
    const std::vector<BYTE> second = Picture(64, 48, 5);
    // Seven bytes follow the picture, 4635 in all, yet the length reported must stay at 4608.
    mediastandin::PacketBytes next = packet(second, 7);
    ASSERT_EQ(S_OK, take->TakeFrame(id, &h, &next, offset));
    ASSERT_TRUE(recorder.WaitChecksum(Checksum(second.data(), second.size())));
    EXPECT_EQ(64u * 48u * 3 / 2, recorder.Length());
    ASSERT_EQ(S_OK, Deliver(id, 8, 8, copied));
    ASSERT_TRUE(recorder.WaitChecksum(Checksum(copied.data(), copied.size())));
    EXPECT_EQ(8u * 8u * 3 / 2, recorder.Length());
    take.Reset();
    EXPECT_EQ(S_OK, manager->DestroyRender(id));
}

// A callback that notices being called after its render let it go.
struct LateCallbackProbe {
    // Runs on the thread that serves the renders; object is the probe given to SetRawDataCallBack.
    static LONG Callback(LPVOID object, BITMAPINFOHEADER*, PBYTE, RV_UINT32) {
        auto* self = static_cast<LateCallbackProbe*>(object);
        self->inside = true;
        ++self->calls;
        // Stay a little, so a detach usually meets a callback in progress.
        std::this_thread::yield();
        // Looked at after the yield, so it catches both a callback that starts after the detach
        // and one that began earlier and outlived it.
        if (self->released) ++self->late;
        self->inside = false;
        return 0;
    }
    // Atomic, as the callback writes these fields while the test thread reads them; released goes
    // the other way.
    std::atomic<bool> inside{false};
    std::atomic<bool> released{false};
    std::atomic<int> calls{0};
    std::atomic<int> late{0};
};

enum class LetGo { ClearCallback, DestroyRender };

class RenderDetachTest : public RenderManagerTest, public ::testing::WithParamInterface<LetGo> {};

TEST_P(RenderDetachTest, NoCallbackRunsOrStartsOnceItReturns) {
    // The test is after a race, so it is repeated; one round could miss the moment when detach and
    // callback overlap.
    for (int round = 0; round < 20; ++round) {
        LateCallbackProbe probe;
        RV_UINT32 id = 0;
        ASSERT_EQ(S_OK, manager->CreateRender(nullptr, nullptr, &id));
        ASSERT_EQ(S_OK, manager->SetRawDataCallBack(id, &probe, &LateCallbackProbe::Callback));
        std::atomic<bool> stop{false};
        std::vector<BYTE> picture = Picture(160, 120, static_cast<RV_UINT32>(round));
        // Results are ignored on purpose: after DestroyRender the id is unknown and deliveries are
        // expected to fail.
        std::thread producer([&] {
            while (!stop) Deliver(id, 160, 120, picture);
        });
        // Makes sure callbacks are really flowing before the detach; otherwise the test could pass
        // without any overlap.
        ASSERT_TRUE(Eventually([&] { return probe.calls >= 5; }));
        if (GetParam() == LetGo::ClearCallback) {
            ASSERT_EQ(S_OK, manager->SetRawDataCallBack(id, nullptr, nullptr));
        } else {
            ASSERT_EQ(S_OK, manager->DestroyRender(id));
        }
        // Set right after the detach returns, so whatever the callback does from here on counts as
        // late.
        probe.released = true;
        // The detach has to wait for a callback in progress, not merely prevent the next one.
        EXPECT_FALSE(probe.inside);
        // Frames keep coming for a while after the detach.
        for (int i = 0; i < 200; ++i) std::this_thread::yield();
        stop = true;
        // Joined before the fence frame is sent, so no frame of the producer can be queued behind
        // it.
        producer.join();
        // The render thread serves renders in order: once a later render got
        // its frame, every frame before it has been dealt with.
        FrameRecorder fence;
        RV_UINT32 after = NewRender(&fence);
        ASSERT_EQ(S_OK, Deliver(after, 4, 2, Picture(4, 2, 0)));
        ASSERT_TRUE(fence.WaitCount(1));
        EXPECT_EQ(0, probe.late.load()) << "round " << round;
        manager->DestroyRender(after);
        // Clearing the callback leaves the render alive, so it still has to be destroyed; in the
        // other case it is gone already.
        if (GetParam() == LetGo::ClearCallback) manager->DestroyRender(id);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, RenderDetachTest, ::testing::Values(LetGo::ClearCallback, LetGo::DestroyRender));

// Does without the fixture, because here the manager must go while its render still exists.
TEST(RenderManagerLifeTest, ReleasedWithRendersAndFramesPendingLeavesNothing) {
    {
        auto manager = Create<IVideoRenderManager>(CLSID_VideoRenderManager, IID_IVideoRenderManager);
        auto input = Query<IVideoRenderInput>(manager.Get(), IID_IVideoRenderInput);
        RV_UINT32 id = 0;
        ASSERT_EQ(S_OK, manager->CreateRender(nullptr, nullptr, &id));
        std::vector<BYTE> picture = Picture(64, 64, 2);
        BITMAPINFOHEADER h{};
        h.biWidth = 64;
        h.biHeight = 64;
        // Nothing waits between the deliveries, so frames may still be queued when the references
        // are dropped at the end of the block.
        for (int i = 0; i < 10; ++i)
            input->DeliverFrame(id, &h, picture.data(), static_cast<RV_UINT32>(picture.size()));
    }
    // Asked at once, without polling: the last release has to have finished with the queued frames
    // and the render before it returns.
    EXPECT_EQ(S_OK, CanUnloadNow("libVideoRenderManager.so"));
}

}  // namespace
