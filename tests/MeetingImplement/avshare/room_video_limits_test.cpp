// The room's video limits reach the media processor through the share
// component, for a camera and for a shared media file: two meetings of one
// process as two clients of one room, logged in to a media relay on
// 127.0.0.1, A in a room that allows 320 x 180 at 5 frames a second. The
// processor holds the limits for each source, and the file's 640 x 360
// pictures at 25 a second reach B scaled to 320 x 180 with the pictures
// above the rate dropped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AVShareTestEnv.h"
#include "FrameRecorder.h"
#include "MediaFile.h"
#include "avcore/IMediaGraber.h"
#include "mediarelay/MediaRelay.h"
#include "mediastandin/MediaStandinStats.h"
#include "mediastandin/TestPattern.h"

namespace {

using namespace avsharetest;

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

constexpr RV_UINT32 kRoomWidth = 320, kRoomHeight = 180, kRoomRate = 5, kRoomBitrate = 512;

// A media file of the grabber's raw container: frames of width x height at
// 25 a second, no sound.
std::string WriteVideoFile(RV_UINT32 width, RV_UINT32 height, int frames) {
    return WriteMediaFile("/tmp/corvana-limits-" + std::to_string(getpid()) + ".cvm", width, height, 0, 0, frames);
}

class RoomVideoLimitsTest : public TwoClientsFixture {
protected:
    void SetUp() override {
        TwoClientsFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(observer_a.calls, std::vector<std::string>{"ligined 0"});
        ASSERT_EQ(observer_b.calls, std::vector<std::string>{"ligined 0"});
    }
    // A's room allows less than the camera and the file give.
    void BeforeLogin() override {
        meetingcore::RoomConfig room = *data->GetMeetingConfig()->ReadRoomConfig();
        room.video_width = kRoomWidth;
        room.video_height = kRoomHeight;
        room.video_framerate = kRoomRate;
        room.video_bitrate = kRoomBitrate;
        data->GetMeetingConfig()->WriteRoomConfig(room);
    }
    void TearDown() override {
        if (stats) stats->Release();
        stats = nullptr;
        if (view_b.render_id && av_b) av_b->DestroyVideoView(&view_b, true);
        if (av) av->StopMediaShare();
        TwoClientsFixture::TearDown();
        if (!file.empty()) std::remove(file.c_str());
    }

    IMediaStandinStats* StatsOfA() {
        if (!stats && av->GetMultiAVMP()) {
            av->GetMultiAVMP()->QueryInterface(IID_IMediaStandinStats, reinterpret_cast<void**>(&stats));
        }
        return stats;
    }
    MediaStandinStats CountsOfA() {
        MediaStandinStats s;
        if (StatsOfA()) StatsOfA()->GetStats(&s);
        return s;
    }
    // Asserts that the processor holds the room's limits for video source id.
    void ExpectRoomLimits(BYTE id) {
        ASSERT_NE(StatsOfA(), nullptr);
        VideoMaxParam held;
        EXPECT_EQ(S_OK, StatsOfA()->GetVideoSourceMaxParam(id, &held)) << "source " << int(id);
        EXPECT_EQ(static_cast<RV_INT32>(kRoomWidth), held.nMaxWidth) << "source " << int(id);
        EXPECT_EQ(static_cast<RV_INT32>(kRoomHeight), held.nMaxHeight) << "source " << int(id);
        EXPECT_EQ(static_cast<RV_INT32>(kRoomRate), held.nMaxFrameRate) << "source " << int(id);
        EXPECT_EQ(static_cast<RV_INT32>(kRoomBitrate * 1000), held.nMaxBitrate) << "source " << int(id);
    }

    meetingcore::VideoViewInfo view_b;
    FrameMarks received;
    IMediaStandinStats* stats = nullptr;  // one reference, taken on first use
    std::string file;
};

TEST_F(RoomVideoLimitsTest, ACamerasSourceHoldsTheRoomsLimits) {
    std::vector<int> cameras;
    av->GetLocalVideoDevice(cameras);
    ASSERT_FALSE(cameras.empty());
    for (int id : cameras) ExpectRoomLimits(static_cast<BYTE>(id));
}

TEST_F(RoomVideoLimitsTest, ASharedFileGoesOutAtTheRoomsSizeAndRate) {
    file = WriteVideoFile(640, 360, 250);
    ASSERT_FALSE(file.empty());
    WMEDIAINFO info;
    ASSERT_TRUE(av->StartMediaShare(file.c_str(), &info));
    ASSERT_EQ(info.bHasVideo, 1);
    ExpectRoomLimits(SHARE_MEDIAID);

    view_b.user = kUserA;
    view_b.channel = SHARE_MEDIAID;
    view_b.area = RECT{0, 0, 320, 240};
    ASSERT_TRUE(av_b->CreateRemoteVideoView(&view_b, nullptr, &received, OnRawFrame));
    av_b->RecvVideo(&view_b, 2);
    // Until the relay tells it the channel's sender, the receiver may show the
    // sender's label picture; every other picture is the file's.
    auto file_pictures = [&] {
        std::vector<FrameMark> file_marks;
        for (const FrameMark& m : received.Marks()) {
            if (m.width != mediastandin::kPatternWidth || m.height != mediastandin::kPatternHeight) {
                file_marks.push_back(m);
            }
        }
        return file_marks;
    };
    // The file plays 25 pictures a second; the room allows 5.
    EXPECT_TRUE(appenv::RunUntil([&] { return file_pictures().size() >= 3 && CountsOfA().video_over_rate >= 3; }))
        << "received " << received.Count() << ", dropped above the rate " << CountsOfA().video_over_rate;
    for (const FrameMark& m : file_pictures()) {
        EXPECT_EQ(kRoomWidth, m.width);
        EXPECT_EQ(kRoomHeight, m.height);
    }
    EXPECT_GE(CountsOfA().video_scaled, 3u);
}

}  // namespace
