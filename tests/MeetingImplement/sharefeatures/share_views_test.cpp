// Two clients in the demo room: video views of a remote channel and of a
// local camera with the raw-frame callback the tiles use, a second open of
// the same channel, the shared screen's state, view and sound on channel
// 253, and the media-share states and volume rule as the other client hears them.
#include <gtest/gtest.h>

#include <atomic>

#include "MeetingCore/ILocalAVDevice.h"
#include "QtLoop.h"
#include "ShareRoomEnv.h"
#include "runtime/AppComponent.h"

using namespace sharefeaturetest;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

// A tile's frame counter; the callback runs on the video component's thread.
struct Tile {
    std::atomic<int> frames{0};
    static LONG OnFrame(LPVOID object, BITMAPINFOHEADER*, PBYTE, RV_UINT32) {
        static_cast<Tile*>(object)->frames++;
        return 0;
    }
};

VideoViewInfo View(RV_UINT32 user, RV_BYTE channel) {
    VideoViewInfo info;
    info.user = user;
    info.channel = channel;
    info.local = false;
    info.show = true;
    return info;
}

class ShareViews : public ShareRoomTest {
protected:
    void SetUp() override { ASSERT_TRUE(StartRoom(true)); }
    // The playback source m holds for user's audio channel, 0 for none.
    RV_UINT32 Source(const Member& m, RV_UINT32 user, RV_BYTE channel) const {
        const RoomUserInfo* record = m.data->user_manager->GetUser(user);
        if (!record) return 0;
        auto it = record->audio_channel.source.find(channel);
        return it == record->audio_channel.source.end() ? 0 : it->second;
    }
};

// Fault: a second open of the same channel made a second renderer that kept
// calling the second tile after the first view was closed.
// Fault: the first close then destroyed the view the second opener still
// held, and the second opener's close later stopped the reception of a newer
// view of the channel.
TEST_F(ShareViews, ASecondOpenOfTheSameChannelSharesTheViewUntilItsLastClose) {
    Tile first, again, other;
    VideoViewInfo view1 = View(b.id, 0);
    VideoViewInfo view2 = View(b.id, 0);
    ASSERT_TRUE(a.video->OpenVideoView(&view1, nullptr, &first, &Tile::OnFrame));
    EXPECT_NE(0u, view1.render_id);
    ASSERT_TRUE(appenv::RunUntil([&] { return first.frames > 0; })) << "the remote channel's pictures arrive";
    ASSERT_TRUE(a.video->OpenVideoView(&view2, nullptr, &again, &Tile::OnFrame));
    EXPECT_EQ(view1.render_id, view2.render_id);
    EXPECT_EQ(view1.render, view2.render);
    const RV_UINT32 shared_render = view1.render_id;
    ASSERT_TRUE(appenv::RunUntil([&] { return first.frames > 3; }));
    EXPECT_EQ(0, again.frames.load()) << "one renderer: its pictures go to the first opener";

    // The first opener leaves: its tile hears nothing more, the view lives
    // on for the second opener, which gets the pictures now.
    a.video->CloseVideoView(&view1);
    EXPECT_EQ(0u, view1.render_id);
    const int closed_at = first.frames;
    ASSERT_TRUE(appenv::RunUntil([&] { return again.frames > 3; })) << "the view still receives";
    EXPECT_EQ(closed_at, first.frames.load()) << "no picture after the close";
    // A record that was closed already changes nothing.
    VideoViewInfo stale = view2;
    stale.render_id = shared_render + 1000;
    a.video->CloseVideoView(&stale);
    const int before_more = again.frames;
    ASSERT_TRUE(appenv::RunUntil([&] { return again.frames > before_more + 3; }));

    // The last opener leaves: the view goes. The channel then opens anew;
    // when the new view's pictures flow, nothing calls the old tiles.
    a.video->CloseVideoView(&view2);
    EXPECT_EQ(0u, view2.render_id);
    const int again_closed_at = again.frames;
    VideoViewInfo view3 = View(b.id, 0);
    ASSERT_TRUE(a.video->OpenVideoView(&view3, nullptr, &other, &Tile::OnFrame));
    ASSERT_NE(shared_render, view3.render_id) << "a new view";
    ASSERT_TRUE(appenv::RunUntil([&] { return other.frames > 3; }));
    EXPECT_EQ(closed_at, first.frames.load());
    EXPECT_EQ(again_closed_at, again.frames.load());

    // The first record closed once more (a stale holder) leaves the newer
    // view and its reception alone.
    view1.render_id = shared_render;
    view1.render = view3.render;
    a.video->CloseVideoView(&view1);
    const int other_before = other.frames;
    ASSERT_TRUE(appenv::RunUntil([&] { return other.frames > other_before + 3; })) << "the newer view still receives";
    a.video->CloseVideoView(&view3);
}

TEST_F(ShareViews, LocalCameraViewsNeitherReceiveNorPause) {
    std::vector<int> cameras;
    static_cast<IAVShareComponent*>(a.AV())->GetLocalVideoDevice(cameras);
    ASSERT_FALSE(cameras.empty());
    Tile tile;
    VideoViewInfo view = View(a.id, static_cast<RV_BYTE>(cameras.front()));
    view.show = false;
    const size_t marks = Count(a, 6700);
    ASSERT_TRUE(a.video->OpenVideoView(&view, nullptr, &tile, &Tile::OnFrame));
    EXPECT_TRUE(view.local);
    ASSERT_TRUE(appenv::RunUntil([&] { return tile.frames > 0; })) << "the camera's pictures arrive unpaused";
    EXPECT_TRUE(a.video->adjustVideoRes(a.id, view.channel, view.render_id, 320, 180));
    a.video->CloseVideoView(&view);
    EXPECT_EQ(0u, view.render_id);
    ASSERT_TRUE(Settle(a));
    EXPECT_EQ(marks, Count(a, 6700));
}

TEST_F(ShareViews, ScreenShareStateViewAndSound) {
    // Hosting needs the right, and this platform's component offers no host.
    VNCHostConfig host;
    host.bShareSound = 1;
    EXPECT_FALSE(a.app->OpenVncHost(host, nullptr));
    Award(a, a.id, CREATE_APPSHARE);
    EXPECT_FALSE(a.app->OpenVncHost(host, nullptr));

    // b shares with sound: a hears of it and views it with the sound on 253.
    RoomUserInfo::AppShare sharing;
    sharing.state = DONE;
    sharing.audio_channel = APP_SHARE_AUDIO_ID;
    b.room->SetRoomUserAppShareState(b.id, sharing);
    const std::string started = "start " + std::to_string(b.id) + " 253";
    ASSERT_TRUE(appenv::RunUntil([&] {
        for (const auto& l : a.app_log.lines) {
            if (l == started) return true;
        }
        return false;
    })) << a.app_log.Joined();
    VNCViewConfig config;
    ASSERT_TRUE(a.app->OpenVncView(b.id, 0, config, nullptr, nullptr));
    EXPECT_NE(0u, Source(a, b.id, APP_SHARE_AUDIO_ID)) << "a zero sound channel means 253";
    a.app->CloseVncView(b.id);
    EXPECT_EQ(0u, Source(a, b.id, APP_SHARE_AUDIO_ID));
    ASSERT_TRUE(Settle(a));
    EXPECT_EQ(0u, Count(a, 6509)) << "closing an ordinary user's view announces nothing";

    // The host's sound setting alone reaches the viewers, who start receiving it.
    b.app->SetVncHost(host, false);
    b.app->SetVncHost(host, true);
    ASSERT_TRUE(appenv::RunUntil([&] { return Source(a, b.id, APP_SHARE_AUDIO_ID) != 0; }));
    ASSERT_TRUE(Settle(b));
    const auto states = Sent(b, 6509);
    ASSERT_EQ(2u, states.size()) << "the sharing state and one sound setting";
    EXPECT_EQ("", Val(states[1], "VNCState"));
    EXPECT_EQ("253", Val(states[1], "VNCAudioID"));
    b.app->QueryVncControl(0, a.id, 1);
    const std::string asked = "control " + std::to_string(b.id) + " " + std::to_string(a.id) + " 1";
    ASSERT_TRUE(appenv::RunUntil([&] { return !a.app_log.lines.empty() && a.app_log.lines.back() == asked; }));

    // The view of a virtual shared screen is the only thing that ends its share.
    RoomUserInfo screen;
    screen.id = 5000;
    screen.terminal = VIRTUAL_SHARESCREEN;
    a.data->user_manager->AddVirtualUser(screen);
    a.app->CloseVncView(5000);
    ASSERT_TRUE(Settle(a));
    const auto stopped = Sent(a, 6509);
    ASSERT_EQ(1u, stopped.size());
    EXPECT_EQ("5000", Val(stopped[0], "UserID"));
    EXPECT_EQ("0", Val(stopped[0], "VNCState"));
    EXPECT_EQ("0", Val(stopped[0], "VNCAudioID"));
}

TEST_F(ShareViews, MediaShareStatesAndTheVolumeRule) {
    WMEDIAINFO info;
    info.bHasAudio = 1;
    info.bHasVideo = 0;
    // Starting needs the right; the file does not exist, so the component refuses (and clears
    // what the description says the file has).
    a.media->StartMediaShare("/tmp/clip.mp4", &info);
    Award(a, a.id, CREATE_MEDIASHARE);
    a.media->StartMediaShare("/tmp/clip.mp4", &info);
    ASSERT_TRUE(Settle(a));
    EXPECT_EQ(0u, Count(a, 6509)) << "a refused start announces nothing";
    info.bHasAudio = 1;

    info.MediaStaus = Media_Pause;
    a.media->MediaShareControl(&info, MEDIA_SET_STATUS);
    info.MediaStaus = Media_Play;
    a.media->MediaShareControl(&info, MEDIA_SET_STATUS);
    a.media->StopMediaShare();
    const std::string user = std::to_string(a.id);
    const std::vector<std::string> heard{"pause " + user, "pause " + user, "stop " + user};
    ASSERT_TRUE(appenv::RunUntil([&] { return b.media_log.lines.size() >= 3; }));
    EXPECT_EQ(heard, b.media_log.lines) << "the pause first, its restore reported as a pause";
    const auto states = Sent(a, 6509);
    ASSERT_EQ(3u, states.size());
    const char* expected[][3] = {{"1", "240", "0"}, {"2", "240", "0"}, {"0", "0", "0"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i][0], Val(states[i], "MediaShareState")) << i;
        EXPECT_EQ(expected[i][1], Val(states[i], "AudioShareID")) << i;
        EXPECT_EQ(expected[i][2], Val(states[i], "VideoShareID")) << i;
    }

    ILocalAVDevice* device = CVApplication::GetInstance()->GetAppComponent()->GetLocalAVDevice();
    ASSERT_NE(nullptr, device);
    AudioParam param = *a.data->meeting_config->ReadAudioParam();
    param.play_volume = 50;
    a.data->meeting_config->WriteAudioParam(param);
    info.lPlayVolume = 0;
    a.media->MediaShareControl(&info, MEDIA_SET_PLAYVOLUME);
    EXPECT_EQ(-5000, info.lPlayVolume);
    device->SetEnablePlayDevice(false);
    info.lPlayVolume = 0;
    a.media->MediaShareControl(&info, MEDIA_SET_PLAYVOLUME);
    EXPECT_EQ(-10000, info.lPlayVolume) << "playback off silences the media";
    device->SetEnablePlayDevice(true);
    EXPECT_EQ("volume", a.media_log.lines.empty() ? "" : a.media_log.lines.back());
}

}  // namespace
