// The room's limits of a video source in the media processor created through
// the stand-in core, sending through a relay on 127.0.0.1 to a second one: a
// picture larger than the size limit arrives scaled down to fit, aspect
// kept; pictures faster than the frame-rate limit are dropped; limits are
// held per media id, also when given before the source is added; bad
// limits are refused and leave the held ones in force.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "ComponentLibrary.h"
#include "MediaTestEnv.h"
#include "mediarelay/MediaRelay.h"

namespace {

using namespace mediatest;

const auto* const kFramework = ::testing::AddGlobalTestEnvironment(new Framework());

// Keeps the last picture a render's callback was given.
class LastPicture {
public:
    static LONG Callback(LPVOID object, BITMAPINFOHEADER* header, PBYTE data, RV_UINT32 length) {
        auto* self = static_cast<LastPicture*>(object);
        std::lock_guard<std::mutex> guard(self->m_lock);
        self->m_width = static_cast<RV_UINT32>(header->biWidth);
        self->m_height = static_cast<RV_UINT32>(header->biHeight);
        self->m_bytes.assign(data, data + length);
        ++self->m_count;
        self->m_changed.notify_all();
        return 0;
    }
    // Waits for a picture of this size and returns its bytes.
    std::vector<BYTE> WaitSize(RV_UINT32 width, RV_UINT32 height) {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!WaitUntil(lock, m_changed, [&] { return m_width == width && m_height == height; })) return {};
        return m_bytes;
    }
    RV_UINT64 Count() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_count;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    RV_UINT32 m_width = 0, m_height = 0;
    std::vector<BYTE> m_bytes;
    RV_UINT64 m_count = 0;
};

VideoMaxParam Limits(RV_INT32 width, RV_INT32 height, RV_INT32 fps) {
    VideoMaxParam p;
    p.nMaxWidth = width;
    p.nMaxHeight = height;
    p.nMaxFrameRate = fps;
    p.nMaxBitrate = 2048000;
    return p;
}

// A picture whose every pixel tells where it came from.
std::vector<BYTE> Gradient(RV_UINT32 w, RV_UINT32 h) {
    std::vector<BYTE> p(w * h * 3 / 2);
    for (RV_UINT32 y = 0; y < h; ++y)
        for (RV_UINT32 x = 0; x < w; ++x) p[y * w + x] = static_cast<BYTE>((x * 255 / w) ^ ((y * 7) & 0xF0));
    BYTE* u = p.data() + w * h;
    BYTE* v = u + w * h / 4;
    for (RV_UINT32 y = 0; y < h / 2; ++y)
        for (RV_UINT32 x = 0; x < w / 2; ++x) {
            u[y * (w / 2) + x] = static_cast<BYTE>(x * 2 * 255 / w);
            v[y * (w / 2) + x] = static_cast<BYTE>(y * 2 * 255 / h);
        }
    return p;
}

// Nearest-pixel picking, plane by plane.
std::vector<BYTE> Scaled(const std::vector<BYTE>& src, RV_UINT32 sw, RV_UINT32 sh, RV_UINT32 dw, RV_UINT32 dh) {
    std::vector<BYTE> out(dw * dh * 3 / 2);
    auto plane = [&](size_t from, RV_UINT32 pw, RV_UINT32 ph, size_t to, RV_UINT32 qw, RV_UINT32 qh) {
        for (RV_UINT32 y = 0; y < qh; ++y)
            for (RV_UINT32 x = 0; x < qw; ++x) out[to + y * qw + x] = src[from + (y * ph / qh) * pw + x * pw / qw];
    };
    plane(0, sw, sh, 0, dw, dh);
    plane(sw * sh, sw / 2, sh / 2, dw * dh, dw / 2, dh / 2);
    plane(sw * sh + sw * sh / 4, sw / 2, sh / 2, dw * dh + dw * dh / 4, dw / 2, dh / 2);
    return out;
}

class VideoLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(relay.Start(0));
        a = std::make_unique<MediaPeer>(1);
        b = std::make_unique<MediaPeer>(2);
        ASSERT_TRUE(a->avmp && b->avmp);
        ASSERT_TRUE(a->Login(relay.Port(), kRoom));
        ASSERT_TRUE(b->Login(relay.Port(), kRoom));
    }
    void TearDown() override {
        b.reset();
        a.reset();
        relay.Stop();
        EXPECT_EQ(S_OK, CanUnloadNow("libMultiAVMP.so"));
        EXPECT_EQ(S_OK, CanUnloadNow("libVideoRenderManager.so"));
    }
    // B shows A's camera 0.
    void Receive() {
        RV_UINT32 id = 0;
        ASSERT_EQ(S_OK, b->render->CreateRender(nullptr, nullptr, &id));
        ASSERT_EQ(S_OK, b->render->SetRawDataCallBack(id, &picture, &LastPicture::Callback));
        ASSERT_EQ(S_OK, b->avmp->StartRecvMedia2(1, MEDIA_TYPE_VIDEO, 0, id, CHANNELTYPE_UNRELIABLE));
        ASSERT_TRUE(Eventually([&] { return a->Stats().streams_demanded == 1; }));
    }
    VideoMaxParam Held(BYTE id, HRESULT* result) {
        IMediaStandinStats* stats = a->stats.Get();
        VideoMaxParam p = Limits(-1, -1, -1);
        *result = stats->GetVideoSourceMaxParam(id, &p);
        return p;
    }

    mediarelay::MediaRelay relay;
    // Outlives B's render, which calls it until B goes in TearDown.
    LastPicture picture;
    std::unique_ptr<MediaPeer> a, b;
};

struct SizeCase {
    RV_INT32 max_width, max_height;
    RV_UINT32 width, height;            // what the camera gives
    RV_UINT32 sent_width, sent_height;  // what arrives
};

TEST_F(VideoLimitsTest, APictureAboveTheSizeLimitArrivesScaledToFitWithItsAspect) {
    const SizeCase cases[] = {
        {320, 240, 640, 360, 320, 180},    // width decides
        {320, 240, 640, 480, 320, 240},    // both at once
        {640, 180, 640, 360, 320, 180},    // height decides
        {0, 200, 640, 360, 354, 200},      // height only: 355.5 goes down to even 354
        {100, 0, 640, 360, 100, 56},       // width only
        {1920, 1080, 640, 360, 640, 360},  // fits: unchanged
        {4, 4, 640, 360, 4, 2},            // tiny limit: even sides, at least 2
    };
    ASSERT_EQ(S_OK, a->avmp->AddSource2(MEDIA_TYPE_VIDEO, 0, &a->camera, CHANNELTYPE_UNRELIABLE));
    Receive();
    RV_UINT64 scaled = 0;
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.max_width) + " x " + std::to_string(c.max_height) + " limit, " +
                     std::to_string(c.width) + " x " + std::to_string(c.height) + " picture");
        VideoMaxParam max = Limits(c.max_width, c.max_height, 0);
        ASSERT_EQ(S_OK, a->avmp->SetVideoSourceMaxParam(0, &max));
        const std::vector<BYTE> sent = Gradient(c.width, c.height);
        // A different size first, so each case waits for its own picture.
        const std::vector<BYTE> other = Gradient(2, 2);
        VideoMaxParam none = Limits(0, 0, 0);
        ASSERT_EQ(S_OK, a->avmp->SetVideoSourceMaxParam(0, &none));
        a->camera.Push(2, 2, other);
        ASSERT_FALSE(picture.WaitSize(2, 2).empty());
        ASSERT_EQ(S_OK, a->avmp->SetVideoSourceMaxParam(0, &max));
        a->camera.Push(c.width, c.height, sent);
        const std::vector<BYTE> got = picture.WaitSize(c.sent_width, c.sent_height);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(Scaled(sent, c.width, c.height, c.sent_width, c.sent_height), got);
        if (c.sent_width != c.width) ++scaled;
    }
    EXPECT_EQ(scaled, a->Stats().video_scaled);
}

TEST_F(VideoLimitsTest, PicturesAboveTheFrameRateLimitAreDropped) {
    ASSERT_EQ(S_OK, a->avmp->AddSource2(MEDIA_TYPE_VIDEO, 0, &a->camera, CHANNELTYPE_UNRELIABLE));
    Receive();
    constexpr RV_INT32 kFps = 5;
    VideoMaxParam max = Limits(0, 0, kFps);
    ASSERT_EQ(S_OK, a->avmp->SetVideoSourceMaxParam(0, &max));
    const std::vector<BYTE> frame = Gradient(64, 48);
    constexpr int kPushed = 40;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPushed; ++i) a->camera.Push(64, 48, frame);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Each push is judged before it returns; at most one picture per interval
    // (and one early by a quarter of it) over the time the pushes took.
    const MediaStandinStats s = a->Stats();
    EXPECT_EQ(static_cast<RV_UINT64>(kPushed), s.media_queued + s.video_over_rate);
    EXPECT_GE(s.media_queued, 1u) << "the first picture always goes";
    EXPECT_LE(static_cast<double>(s.media_queued), 2 + elapsed * kFps) << "over " << elapsed << " s";
    ASSERT_TRUE(Eventually([&] { return picture.Count() >= 1; }));

    // No rate limit: every picture goes.
    VideoMaxParam none = Limits(0, 0, 0);
    ASSERT_EQ(S_OK, a->avmp->SetVideoSourceMaxParam(0, &none));
    const RV_UINT64 queued = a->Stats().media_queued;
    for (int i = 0; i < 5; ++i) a->camera.Push(64, 48, frame);
    EXPECT_EQ(queued + 5, a->Stats().media_queued);
}

TEST_F(VideoLimitsTest, LimitsAreHeldPerMediaIdAlsoBeforeTheSourceIsAdded) {
    HRESULT result = E_FAIL;
    VideoMaxParam held = Held(0, &result);
    EXPECT_EQ(S_FALSE, result);
    EXPECT_EQ(0, held.nMaxWidth);
    EXPECT_EQ(0, held.nMaxFrameRate);

    // Given first, as a media-file share does, then the source comes.
    VideoMaxParam max = Limits(160, 120, 15);
    ASSERT_EQ(S_OK, a->avmp->SetVideoSourceMaxParam(0, &max));
    VideoMaxParam other = Limits(1280, 720, 30);
    ASSERT_EQ(S_OK, a->avmp->SetVideoSourceMaxParam(1, &other));
    ASSERT_EQ(S_OK, a->avmp->AddSource2(MEDIA_TYPE_VIDEO, 0, &a->camera, CHANNELTYPE_UNRELIABLE));
    Receive();
    a->camera.Push(320, 240, Gradient(320, 240));
    EXPECT_FALSE(picture.WaitSize(160, 120).empty());

    held = Held(0, &result);
    EXPECT_EQ(S_OK, result);
    EXPECT_EQ(160, held.nMaxWidth);
    EXPECT_EQ(120, held.nMaxHeight);
    EXPECT_EQ(15, held.nMaxFrameRate);
    EXPECT_EQ(2048000, held.nMaxBitrate);
    held = Held(1, &result);
    EXPECT_EQ(S_OK, result);
    EXPECT_EQ(1280, held.nMaxWidth);

    // Removing and adding the source again keeps the limits.
    ASSERT_EQ(S_OK, a->avmp->RemoveSource(MEDIA_TYPE_VIDEO, 0));
    ASSERT_EQ(S_OK, a->avmp->AddSource2(MEDIA_TYPE_VIDEO, 0, &a->camera, CHANNELTYPE_UNRELIABLE));
    held = Held(0, &result);
    EXPECT_EQ(S_OK, result);
    EXPECT_EQ(160, held.nMaxWidth);
}

TEST_F(VideoLimitsTest, BadLimitsAreRefusedAndTheHeldOnesStay) {
    VideoMaxParam max = Limits(320, 240, 10);
    ASSERT_EQ(S_OK, a->avmp->SetVideoSourceMaxParam(0, &max));
    EXPECT_EQ(E_POINTER, a->avmp->SetVideoSourceMaxParam(0, nullptr));
    for (VideoMaxParam bad : {Limits(-1, 240, 10), Limits(320, -2, 10), Limits(320, 240, -30)}) {
        EXPECT_EQ(E_INVALIDARG, a->avmp->SetVideoSourceMaxParam(0, &bad));
    }
    VideoMaxParam negative_rate = Limits(320, 240, 10);
    negative_rate.nMaxBitrate = -1;
    EXPECT_EQ(E_INVALIDARG, a->avmp->SetVideoSourceMaxParam(0, &negative_rate));
    HRESULT result = E_FAIL;
    VideoMaxParam held = Held(0, &result);
    EXPECT_EQ(S_OK, result);
    EXPECT_EQ(320, held.nMaxWidth);
    EXPECT_EQ(240, held.nMaxHeight);
    EXPECT_EQ(10, held.nMaxFrameRate);
    EXPECT_EQ(E_POINTER, a->stats->GetVideoSourceMaxParam(0, nullptr));
}

}  // namespace
