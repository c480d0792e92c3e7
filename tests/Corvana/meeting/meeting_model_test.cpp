// The meeting screen model's notifications: which engine events reach the
// presenter's callbacks, and with what.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MeetingInside/MeetingRoom/MeetingRoomModel.h"

namespace {

using VeRazizud::RV_UINT32;

// Exercises the meeting model by calling its engine-event methods directly, with no room engine
// behind them. The fixture installs one recording callback per notification, and each appends a
// short text to a shared list. A test fires events and then takes the list, which also empties it,
// so each comparison covers just the events since the previous one. The callbacks must run inside
// the event call, because nothing waits for them. The last test uses a bare model to show that
// missing callbacks and a missing meeting are tolerated.
class MeetingModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        model.SetOnUpdateRoomInfo([this] { calls.push_back("roominfo"); });
        model.SetOnUpdateLayout([this](bool split) { calls.push_back(split ? "layout 1" : "layout 0"); });
        model.SetOnUserAppShare(
            [this](RV_UINT32 u, bool on) { calls.push_back("share " + std::to_string(u) + (on ? " on" : " off")); });
        model.SetOnUserVideoState([this](RV_UINT32 u, BYTE c, bool on) {
            calls.push_back("video " + std::to_string(u) + "/" + std::to_string(c) + (on ? " on" : " off"));
        });
        model.SetOnUserAudioState(
            [this](RV_UINT32 u, bool on) { calls.push_back("audio " + std::to_string(u) + (on ? " on" : " off")); });
        model.SetOnUserKicked([this](RV_UINT32 by) { calls.push_back("kicked " + std::to_string(by)); });
        model.SetOnCloseMeeting([this] { calls.push_back("closed"); });
        model.SetOnExceptionClose([this] { calls.push_back("lost"); });
        model.SetOnStartCompleted([this](bool ok) { calls.push_back(ok ? "started" : "not started"); });
    }
    // Swapping with an empty vector hands over the recorded texts and clears the member in one
    // step, so one check never sees the events of the check before it.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }

    MeetingRoomModel model;
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST_F(MeetingModelTest, RoomInfoReachesTheViewOnlyWithTheInviteCodeBit) {
    meetingcore::RoomInfo info;
    // 0x7f sets seven low bits but not the invite code bit, so nothing is recorded. The second
    // call adds an unrelated bit to show that the flag is tested as a bit, not by equality.
    model.OnUpdateRoomInfo(0x7f, info);
    EXPECT_EQ(Take(), Calls());
    model.OnUpdateRoomInfo(meetingcore::MS_ROOMINVITECODE | 1, info);
    EXPECT_EQ(Take(), Calls({"roominfo"}));
}

TEST_F(MeetingModelTest, LayoutIsSplitOnlyForTheFirstScreensVideoModeWithBlocks) {
    meetingcore::MeetingLayoutInfo layout;
    // With no screen state there is no layout to report, so the callback stays silent instead of
    // reporting "not split".
    model.OnUpdateRoomLayout(layout);
    EXPECT_EQ(Take(), Calls());

    meetingcore::RoomWndState video;
    video.layout_mode = meetingcore::LAYOUT_MODE_VIDEO;
    layout.wnd_state[3] = video;
    model.OnUpdateRoomLayout(layout);
    EXPECT_EQ(Take(), Calls({"layout 0"}));

    video.split_area.data_block_list.push_back(meetingcore::RoomWndState::DataBlock());
    // The map holds its own copy of the state, so it has to be assigned again after the block is
    // added.
    layout.wnd_state[3] = video;
    model.OnUpdateRoomLayout(layout);
    EXPECT_EQ(Take(), Calls({"layout 1"}));

    // The lowest screen decides.
    meetingcore::RoomWndState data = video;
    // This state is copied from the split one and still has its block, so the "layout 0" below
    // comes from the data mode on screen 1, although screen 3 would still count as split.
    data.layout_mode = meetingcore::LAYOUT_MODE_DATA;
    layout.wnd_state[1] = data;
    model.OnUpdateRoomLayout(layout);
    EXPECT_EQ(Take(), Calls({"layout 0"}));
}

TEST_F(MeetingModelTest, RepeatedScreenShareStateIsAnnouncedOnce) {
    meetingcore::RoomUserInfo::AppShare share;
    share.state = 2;
    model.OnStartVnc(7, share);
    model.OnStartVnc(7, share);
    EXPECT_EQ(Take(), Calls({"share 7 on"}));
    // Repeats are judged by more than the state value: state 2 with a new audio channel is
    // announced again as "on".
    share.audio_channel = 253;
    model.OnStartVnc(7, share);
    EXPECT_EQ(Take(), Calls({"share 7 on"}));
    model.OnStopVnc(7);
    share.audio_channel = 0;
    model.OnStartVnc(7, share);
    EXPECT_EQ(Take(), Calls({"share 7 off", "share 7 on"}));
}

TEST_F(MeetingModelTest, EngineEventsMapToTheirCallbacks) {
    model.OnBroadUserVideo(5, 1);
    model.OnStopBroadUserVideo(5, 1);
    model.OnBroadUserAudio(6);
    model.OnStopBroadUserAudio(6);
    model.OnKicked(9);
    model.OnMeetingClosed();
    // Both kinds of session loss end in the same callback, hence "lost" twice, while a closed
    // meeting has a callback of its own.
    model.OnSessionClosed();
    model.OnMultiAVMPSessionClosed();
    model.OnStartCompleted(false);
    EXPECT_EQ(Take(), Calls({"video 5/1 on", "video 5/1 off", "audio 6 on", "audio 6 off", "kicked 9", "closed", "lost",
                             "lost", "not started"}));
}

TEST(MeetingModel, EmptyCallbacksAndNoMeetingAreSkipped) {
    MeetingRoomModel model;
    EXPECT_FALSE(model.PreStart());
    meetingcore::RoomUserInfo::AppShare share;
    // State 2 is the value that yields "on" in the fixture's share test, so this call gets as far
    // as the unset callback. The invite code bit further down serves the same purpose for the room
    // info.
    share.state = 2;
    model.OnStartVnc(1, share);
    model.OnStopVnc(1);
    model.OnKicked(1);
    model.OnMeetingClosed();
    model.OnUpdateRoomInfo(meetingcore::MS_ROOMINVITECODE, meetingcore::RoomInfo());
    model.OnBroadUserVideo(1, 0);
    model.OnStartCompleted(true);
    // Without actions nothing is sent or asked.
    model.BroadcastAudio(true);
    model.BroadcastVideo(true);
    model.StartCompleted();
    model.Logout();
    model.CloseMeeting();
    model.Release();
}

}  // namespace
