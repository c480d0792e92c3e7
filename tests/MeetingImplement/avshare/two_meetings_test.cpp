// Two meetings of one process as two clients of one room, logged in to a
// media relay on 127.0.0.1: A's camera pictures reach B's raw-frame callback
// unchanged, A's tone reaches B's playback source, and once B has left A
// sends nothing more to it.
#include <gtest/gtest.h>

#include "AVShareTestEnv.h"
#include "FrameRecorder.h"
#include "mediarelay/MediaRelay.h"
#include "mediastandin/MediaStandinStats.h"

namespace {

using namespace avsharetest;

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

MediaStandinStats StatsOf(AVShareComponent* av) {
    MediaStandinStats stats;
    IMediaStandinStats* s = nullptr;
    if (av->GetMultiAVMP()) av->GetMultiAVMP()->QueryInterface(IID_IMediaStandinStats, reinterpret_cast<void**>(&s));
    if (s) {
        s->GetStats(&stats);
        s->Release();
    }
    return stats;
}

class TwoMeetingsTest : public TwoClientsFixture {
protected:
    void TearDown() override {
        if (tapped) tapped->RemoveFrameSink(&tap);
        if (tapped) tapped->RemoveFrameSink(&idle);
        if (view_b.render_id && av_b) av_b->DestroyVideoView(&view_b, true);
        if (view_a.render_id) av->DestroyVideoView(&view_a, false);
        TwoClientsFixture::TearDown();
    }

    // Taps A's first camera through a local view of it.
    BYTE TapCameraA() {
        std::vector<int> cameras;
        av->GetLocalVideoDevice(cameras);
        EXPECT_FALSE(cameras.empty());
        if (cameras.empty()) return 0;
        view_a.channel = static_cast<BYTE>(cameras.front());
        view_a.area = RECT{0, 0, 320, 240};
        EXPECT_TRUE(av->CreateLocalVideoView(&view_a, nullptr, nullptr, nullptr));
        tapped = view_a.device;
        EXPECT_NE(tapped, nullptr);
        if (tapped) tapped->AddFrameSink(&tap);
        return view_a.channel;
    }
    void ReceiveCameraOnB(BYTE channel) {
        view_b.user = kUserA;
        view_b.channel = channel;
        view_b.area = RECT{0, 0, 320, 240};
        ASSERT_TRUE(av_b->CreateRemoteVideoView(&view_b, nullptr, &received, OnRawFrame));
        av_b->RecvVideo(&view_b, 2);
    }
    // A frame B received that A's camera produced, same size and bytes.
    bool SawCameraFrame() {
        for (const FrameMark& m : received.Marks()) {
            if (tap.marks.Contains(m)) return true;
        }
        return false;
    }

    meetingcore::VideoViewInfo view_a, view_b;
    IVideoDevice* tapped = nullptr;
    CameraTap tap;
    IdleTap idle;
    FrameMarks received;
};

TEST_F(TwoMeetingsTest, CameraPicturesReachTheOtherClientsRawFrameCallback) {
    BYTE channel = TapCameraA();
    ASSERT_NE(tapped, nullptr);
    ReceiveCameraOnB(channel);
    EXPECT_TRUE(appenv::RunUntil([&] { return SawCameraFrame(); }))
        << "camera frames " << tap.marks.Count() << ", received " << received.Count();
    const FrameMark sent = tap.marks.Marks().back();
    EXPECT_GT(sent.width, 0u);
    EXPECT_GT(sent.height, 0u);
}

// Fault: with the camera off (no local view, nobody receiving it) the camera
// still took a picture at every frame time.
TEST_F(TwoMeetingsTest, CameraNobodyShowsOrReceivesTakesAndSendsNoPicture) {
    // Reach A's camera through a local view, then close the view.
    BYTE channel = TapCameraA();
    ASSERT_NE(tapped, nullptr);
    tapped->RemoveFrameSink(&tap);
    av->DestroyVideoView(&view_a, false);
    ASSERT_EQ(tapped->AddFrameSink(&idle), S_OK);
    const RV_UINT64 queued = StatsOf(av).media_queued;
    const int pictures = idle.pictures.load();
    const int asked = idle.asked.load();
    ASSERT_TRUE(appenv::RunUntil([&] { return idle.asked.load() >= asked + 3; }));
    // A picture taken just before the view closed may still arrive; none after it.
    const int closed = idle.pictures.load();
    const int later = idle.asked.load();
    ASSERT_TRUE(appenv::RunUntil([&] { return idle.asked.load() >= later + 3; }));
    EXPECT_EQ(idle.pictures.load(), closed) << "no picture taken, " << pictures << " before";
    EXPECT_EQ(StatsOf(av).media_queued, queued) << "nothing sent to the relay";

    // Once B receives the camera, pictures are taken and reach B.
    ReceiveCameraOnB(channel);
    EXPECT_TRUE(appenv::RunUntil([&] { return idle.pictures.load() > closed && received.Count() > 0; }))
        << "camera pictures " << idle.pictures.load() << ", received " << received.Count();
    EXPECT_GT(StatsOf(av).media_queued, queued);
}

TEST_F(TwoMeetingsTest, ToneReachesTheOtherClientsPlaybackSource) {
    RV_UINT32 source = av_b->RecvAudio(kUserA, data_b->GetUserManager()->GetUser(kUserA), 2, 0);
    ASSERT_NE(source, 0u);
    IAudioDevice* device = av_b->GetAudioDevice();
    RV_INT32 energy = 0, max = 0, min = 0;
    EXPECT_TRUE(appenv::RunUntil([&] {
        return device->GetSourceEnergy(static_cast<RV_INT32>(source), &energy, &max, &min) == S_OK && energy > 0;
    })) << "energy "
        << energy;
    EXPECT_GT(StatsOf(av_b).media_received, 0u);
    av_b->RecvAudio(kUserA, data_b->GetUserManager()->GetUser(kUserA), 0, 0);
}

TEST_F(TwoMeetingsTest, LeavingClientIsSentNothingMore) {
    BYTE channel = TapCameraA();
    ReceiveCameraOnB(channel);
    av_b->RecvAudio(kUserA, data_b->GetUserManager()->GetUser(kUserA), 2, 0);
    ASSERT_TRUE(appenv::RunUntil([&] { return StatsOf(av).streams_demanded == 2; }))
        << "A's demanded streams " << StatsOf(av).streams_demanded;

    av_b->DestroyVideoView(&view_b, true);
    av_b->ExitMeeting();
    EXPECT_EQ(av_b->GetMultiAVMP(), nullptr);
    EXPECT_TRUE(appenv::RunUntil([&] { return StatsOf(av).streams_demanded == 0; }))
        << "A's demanded streams " << StatsOf(av).streams_demanded;
    EXPECT_EQ(StatsOf(av).logged_in, 1u) << "A stays in the room";
}

TEST_F(TwoMeetingsTest, BackgroundGroupPausesAndResumesReception) {
    BYTE channel = TapCameraA();
    view_b.group = 5;
    ReceiveCameraOnB(channel);
    auto demanded = [&](RV_UINT32 n) { return appenv::RunUntil([&] { return StatsOf(av).streams_demanded == n; }); };
    ASSERT_TRUE(demanded(1));

    av_b->SetBackground(5, true);
    EXPECT_TRUE(demanded(0)) << "a group in the background receives nothing";
    av_b->SetBackground(5, true);
    av_b->SetBackground(5, false);
    EXPECT_TRUE(demanded(1)) << "brought back, it receives again";

    // A view paused by the user stays hidden, yet its reception comes back
    // with its group.
    av_b->PauseVideo(&view_b, true, true);
    EXPECT_TRUE(demanded(0));
    av_b->SetBackground(5, true);
    av_b->SetBackground(5, false);
    EXPECT_TRUE(demanded(1));

    // Started while its group is in the background, a reception pauses at once.
    av_b->SetBackground(5, true);
    ASSERT_TRUE(demanded(0));
    av_b->RecvVideo(&view_b, 0);
    av_b->RecvVideo(&view_b, 2);
    EXPECT_TRUE(demanded(0));
    av_b->SetBackground(5, false);
    EXPECT_TRUE(demanded(1));
}

}  // namespace
