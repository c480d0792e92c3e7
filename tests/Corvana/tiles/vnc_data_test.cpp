// The screen-share view: padding frames to multiples of 8, the viewer's
// opening and closing through the app-share helper, frames from the viewer's
// thread reaching the tile.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <thread>

#include "GuiTestEnvironment.h"
#include "MeetingInside/MeetingRoom/Video/VideoFrameProvider.h"
#include "MeetingInside/MeetingRoom/Video/VideoInfo.h"
#include "MeetingInside/MeetingRoom/Vnc/VncData.h"
#include "TilesTestSupport.h"

namespace {

::testing::Environment* const gui = ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment);

// Y bytes count up from 0 by pixel (mod 251), U bytes are 1, V bytes 2.
std::vector<BYTE> Source(RV_UINT32 w, RV_UINT32 h) {
    const size_t luma = static_cast<size_t>(w) * h, chroma = luma / 4;
    std::vector<BYTE> f(luma + 2 * chroma);
    for (size_t i = 0; i < luma; ++i) f[i] = static_cast<BYTE>(i % 251);
    std::fill(f.begin() + luma, f.begin() + luma + chroma, 1);
    std::fill(f.begin() + luma + chroma, f.end(), 2);
    return f;
}

struct RepackCase {
    RV_UINT32 w, h;
    RV_UINT32 W, H;  // padded sizes
    RV_UINT32 left, top;
};

TEST(VncRepackTest, FramesArePaddedToMultiplesOf8WithThePictureInside) {
    const RepackCase cases[] = {
        {1920, 1080, 1920, 1080, 0, 0},
        {1366, 768, 1368, 768, 2, 0},
        {1020, 762, 1024, 768, 2, 4},
        {33, 17, 40, 24, 4, 4},
        // Padding 1: the picture stays inside the padded plane.
        {1023, 767, 1024, 768, 0, 0},
        {7, 9, 8, 16, 0, 4},
        {2, 2, 8, 8, 4, 4},
    };
    for (const RepackCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::vector<BYTE> src = Source(c.w, c.h);
        RV_UINT32 W = 0, H = 0;
        const QByteArray out = VncData::repack(c.w, c.h, static_cast<RV_UINT32>(src.size()), src.data(), &W, &H);
        EXPECT_EQ(W, c.W);
        EXPECT_EQ(H, c.H);
        ASSERT_EQ(static_cast<size_t>(out.size()), static_cast<size_t>(c.W) * c.H * 3 / 2);
        const auto* y = reinterpret_cast<const BYTE*>(out.constData());
        for (RV_UINT32 r = 0; r < c.h; r += std::max(1u, c.h / 7)) {
            EXPECT_EQ(0, memcmp(y + (static_cast<size_t>(c.top) + r) * c.W + c.left,
                                src.data() + static_cast<size_t>(r) * c.w, c.w))
                << "luma row " << r;
        }
        if (c.W == c.w && c.H == c.h) continue;
        // Border grey, chroma rows from the chroma offsets.
        if (c.left || c.top) {
            EXPECT_EQ(y[0], 73);
        }
        const BYTE* u = y + static_cast<size_t>(c.W) * c.H;
        const BYTE* v = u + static_cast<size_t>(c.W) * c.H / 4;
        const size_t at = static_cast<size_t>(c.top / 2) * (c.W / 2) + c.left / 2;
        EXPECT_EQ(u[at], 1);
        EXPECT_EQ(v[at], 2);
        if (at > 0) {
            EXPECT_EQ(u[0], 132);
            EXPECT_EQ(v[0], 125);
        }
    }
}

TEST(VncRepackTest, ShortOversizedAndEmptyFramesAreDropped) {
    const std::vector<BYTE> src = Source(64, 48);
    RV_UINT32 W = 1, H = 1;
    // Fault: a frame shorter than width x height x 3/2 was read past its end.
    EXPECT_TRUE(VncData::repack(64, 48, static_cast<RV_UINT32>(src.size()) - 1, src.data(), &W, &H).isEmpty());
    EXPECT_EQ(W, 0u);
    EXPECT_TRUE(VncData::repack(62, 48, 62 * 48, src.data(), &W, &H).isEmpty());
    // Fault: the size was taken as given, so a huge header asked for gigabytes.
    EXPECT_TRUE(VncData::repack(100000, 100000, static_cast<RV_UINT32>(src.size()), src.data(), &W, &H).isEmpty());
    EXPECT_TRUE(VncData::repack(0, 48, static_cast<RV_UINT32>(src.size()), src.data(), &W, &H).isEmpty());
    EXPECT_TRUE(VncData::repack(64, 48, static_cast<RV_UINT32>(src.size()), nullptr, &W, &H).isEmpty());
    // Bytes beyond the frame are not passed on.
    std::vector<BYTE> longer = src;
    longer.resize(src.size() + 100);
    EXPECT_EQ(VncData::repack(64, 48, static_cast<RV_UINT32>(longer.size()), longer.data(), &W, &H).size(),
              64 * 48 * 3 / 2);
}

class VncDataTest : public TilesMeetingTest {
public:
    void SetUp() override {
        TilesMeetingTest::SetUp();
        AddUser(7, "seven");
    }
    VncData vnc;
};

TEST_F(VncDataTest, StartOpensOnceStopClosesAndSwitchesTheSoundOff) {
    vnc.start(7, 0);
    vnc.start(7, 0);
    EXPECT_EQ(meeting.app.calls, (std::vector<std::string>{"open 7"}));
    EXPECT_EQ(vnc.userId(), 7);
    EXPECT_EQ(vnc.nickName(), "seven");
    EXPECT_EQ(meeting.app.sink, static_cast<IVNCDataSink*>(&vnc));
    vnc.stop();
    vnc.stop();
    EXPECT_EQ(meeting.app.calls, (std::vector<std::string>{"open 7", "audio 7 253 off", "close 7"}));
    EXPECT_EQ(vnc.userId(), 0);
    EXPECT_EQ(vnc.nickName(), "");
    meeting.app.calls.clear();
    vnc.start(7, 1);
    EXPECT_EQ(meeting.app.calls, (std::vector<std::string>{"open 7", "audio 7 253 on"}));
    vnc.stop();
}

TEST_F(VncDataTest, FailedOpenStaysIdle) {
    meeting.app.open_answer = false;
    vnc.start(7, 1);
    EXPECT_EQ(vnc.userId(), 0);
    vnc.stop();
    EXPECT_EQ(meeting.app.calls, (std::vector<std::string>{"open 7"}));
}

// Fault: a sharer the room did not know left the viewer open for good (stop saw no user).
TEST_F(VncDataTest, UnknownSharerIsClosedByStop) {
    vnc.start(70, 0);
    EXPECT_EQ(vnc.userId(), 70);
    vnc.stop();
    EXPECT_EQ(meeting.app.calls.back(), "close 70");
}

TEST_F(VncDataTest, ViewerThreadFramesReachTheTilePaddedAndCoalesced) {
    vnc.start(7, 0);
    VideoFrameProvider* p = vnc.vncVideoInfo()->videoFrameProvider();
    QSignalSpy refresh(p, &VideoFrameProvider::signalRefresh);
    IVNCDataSink* sink = meeting.app.sink;
    std::thread viewer([sink] {
        for (int n = 0; n < 20; ++n) {
            std::vector<BYTE> f = Source(1366, 768);
            f[0] = static_cast<BYTE>(n);
            EXPECT_EQ(sink->OnVideoData(1366, 768, static_cast<RV_UINT32>(f.size()), f.data()), S_OK);
        }
    });
    viewer.join();
    Drain();
    EXPECT_EQ(refresh.count(), 1);
    EXPECT_EQ(p->resWidth(), 1368u);
    EXPECT_EQ(p->resHeight(), 768u);
    ASSERT_EQ(p->frameData().size(), 1575936);
    EXPECT_EQ(static_cast<BYTE>(p->frameData()[2]), 19);  // newest frame, row 0 at column 2
    EXPECT_EQ(vnc.OnEncodedVideoData(nullptr, 0), S_OK);
    EXPECT_EQ(vnc.OnCursorData(nullptr, 0), S_OK);
    vnc.stop();
    EXPECT_EQ(p->resWidth(), 0u);
    EXPECT_TRUE(p->frameData().isEmpty());
}

TEST_F(VncDataTest, FrameOnItsWayWhenTheShareStopsDoesNotComeBack) {
    vnc.start(7, 0);
    std::vector<BYTE> f = Source(64, 48);
    vnc.OnVideoData(64, 48, static_cast<RV_UINT32>(f.size()), f.data());
    vnc.stop();
    Drain();
    EXPECT_EQ(vnc.vncVideoInfo()->videoFrameProvider()->resWidth(), 0u);
}

class AVOperateTest : public TilesMeetingTest {};

TEST_F(AVOperateTest, OpensAndClosesPairsAndCountsThem) {
    MeetingAVOperateUtil* av = MeetingAVOperateUtil::GetInstance();
    int tile = 0;
    EXPECT_EQ(av->OperateVideo(0, 5, 0, true, &tile, nullptr), 100u);
    EXPECT_EQ(av->OperateVideo(0, 5, 1, true, &tile, nullptr), 101u);
    EXPECT_EQ(av->getVideoCount(), 2);
    EXPECT_EQ(av->OperateVideo(0, 5, 0, false, nullptr, nullptr), 0u);
    EXPECT_EQ(av->getVideoCount(), 1);
    ASSERT_EQ(meeting.video.closed.size(), 1u);
    EXPECT_EQ(meeting.video.closed[0], (std::vector<RV_UINT32>{5, 0, 100}));
    av->CloseVideo(9, 0);
    EXPECT_EQ(meeting.video.closed.size(), 1u);
    EXPECT_EQ(av->getVideoCount(), 1);
    // The local user's view is marked local.
    EXPECT_EQ(av->OperateVideo(0, kLocalUser, 0, true, &tile, nullptr), 102u);
}

// Fault: a second open of an open pair opened a second view that no close ever reached.
// Fault: the first close then closed the view the second opener still held.
TEST_F(AVOperateTest, EachOpenOfAPairIsClosedByItsOwnOpenersClose) {
    MeetingAVOperateUtil* av = MeetingAVOperateUtil::GetInstance();
    int tile = 0, other = 0;
    EXPECT_EQ(av->OpenVideo(0, 5, 0, &tile, nullptr), 100u);
    EXPECT_NE(av->OpenVideo(0, 5, 0, &other, nullptr), 0u) << "the room is asked again; it shares its view";
    EXPECT_EQ(meeting.video.open_calls, 2);
    EXPECT_EQ(av->getVideoCount(), 1) << "one view per pair";
    // Two openers with their own objects: a close that names none is not guessed.
    av->CloseVideo(5, 0);
    EXPECT_TRUE(meeting.video.closed.empty());
    EXPECT_EQ(meeting.video.open.size(), 2u);
    av->CloseVideo(5, 0, &tile);
    ASSERT_EQ(meeting.video.closed.size(), 1u);
    EXPECT_EQ(meeting.video.closed[0], (std::vector<RV_UINT32>{5, 0, 100})) << "the first opener's record";
    EXPECT_EQ(av->getVideoCount(), 1) << "the second opener still holds the pair";
    av->CloseVideo(5, 0);
    EXPECT_EQ(meeting.video.closed.size(), 2u) << "the only opener left";
    EXPECT_TRUE(meeting.video.open.empty());
    EXPECT_EQ(av->getVideoCount(), 0);

    // Openers that gave the same object close one after the other.
    av->OpenVideo(0, 6, 0, &tile, nullptr);
    av->OpenVideo(0, 6, 0, &tile, nullptr);
    av->CloseVideo(6, 0);
    EXPECT_EQ(meeting.video.closed.size(), 3u);
    EXPECT_EQ(av->getVideoCount(), 1);
    av->CloseVideo(6, 0);
    EXPECT_EQ(meeting.video.closed.size(), 4u);
    EXPECT_EQ(av->getVideoCount(), 0);
    // A pair never opened: nothing.
    av->CloseVideo(6, 0);
    EXPECT_EQ(meeting.video.closed.size(), 4u);
}

TEST_F(AVOperateTest, FailedOpenLeavesNoEntryAndReleaseStopsEverything) {
    MeetingAVOperateUtil* av = MeetingAVOperateUtil::GetInstance();
    meeting.video.open_answer = false;
    EXPECT_EQ(av->OpenVideo(0, 5, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(av->getVideoCount(), 0);
    EXPECT_TRUE(av->adjustVideoResalution(5, 0, 100, 320, 180));
    av->Release();
    EXPECT_FALSE(av->adjustVideoResalution(5, 0, 100, 320, 180));
    meeting.video.open_answer = true;
    EXPECT_EQ(av->OpenVideo(0, 5, 0, nullptr, nullptr), 0u);
    EXPECT_FALSE(av->Init(nullptr));
}

}  // namespace
