/*
 * Lets tests drive the meeting window's data and operate classes without network or media.
 * TilesMeeting hands out its own member actions by type; these ignore most requests and note the
 * rest in public fields for the test to read. TilesMeetingTest ties process-wide singletons to a
 * new meeting before each test and unties them afterwards, in reverse order, since they outlive
 * the meeting. Tests feed state in through AddUser and SetScreenSharer and look for the effects in
 * meeting.video and meeting.app.
 */
#pragma once
// A meeting for the tile tests: the real user manager, a room-state action
// for the inside data container, and video- and app-share actions that
// record what the meeting window asks of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvanaUiTestSupport.h"
#include "MeetingCore/IMeetingAppShareAction.h"
#include "MeetingCore/IMeetingDataContainer.h"
#include "MeetingCore/IMeetingStateAction.h"
#include "MeetingCore/IMeetingVideoShareAction.h"
#include "MeetingDataStandIn.h"
#include "MeetingInside/MeetingAVOperateUtil.h"
#include "MeetingInside/MeetingAppShareOperateUtil.h"
#include "MeetingInside/MeetingInsideDataContainer.h"

using VeRazizud::RV_UINT32;

// Holds a single listener, so a second AddNotify replaces the first. The two calls that return a
// result report success, which lets a meeting start, and every state request is dropped without an
// answer to the listener.
class TilesStateAction : public meetingcore::IMeetingStateAction {
public:
    void AddNotify(meetingcore::IMeetingStateNotify* it) override { notify = it; }
    // Clears only the listener that asks, so a late removal by an earlier one does not cut off its
    // successor.
    void RemoveNotify(meetingcore::IMeetingStateNotify* it) override {
        if (notify == it) notify = nullptr;
    }
    void RemoveAllNotify() override { notify = nullptr; }
    bool InitMeeting() override { return true; }
    void StartMeeting() override {}
    void StartMeetingCompleted() override {}
    bool RestoreMeeting() override { return true; }
    void CloseMeeting(VeRazizud::RV_INT32, const std::string&) override {}
    void LogoutMeeting() override {}
    void ExitMeeting() override {}
    void SetRoomLayout(bool) override {}
    void SetRoomInfoState(RV_UINT32, const meetingcore::RoomInfo&) override {}
    void SetRoomUserDataState(RV_UINT32, meetingcore::RV_BYTE) override {}
    void SetRoomUserAppShareState(RV_UINT32, const meetingcore::RoomUserInfo::AppShare&) override {}
    void SetRoomUserMediaShareState(RV_UINT32, const meetingcore::RoomUserInfo::MediaShare&) override {}
    void SetRoomUserOutMuteState(RV_UINT32, meetingcore::RV_BYTE) override {}
    void SetRoomUserPrivateTalkState(RV_UINT32, const meetingcore::RoomUserInfo::PrivateTalk&) override {}
    void SetRoomUserAudioShareState(RV_UINT32, meetingcore::RV_BYTE, meetingcore::RV_BYTE) override {}
    void SetRoomUserVideoShareState(RV_UINT32, meetingcore::RV_BYTE, meetingcore::RV_BYTE) override {}
    void SetRoomUserManagerRightsState(RV_UINT32, meetingcore::RV_BYTE) override {}
    void SetRoomUserGroupMeetingState(RV_UINT32, meetingcore::RV_BYTE) override {}
    void SetRoomUserInfo(RV_UINT32, const meetingcore::RoomUserInfo::Contact&) override {}
    void SetRoomUserState(RV_UINT32, const meetingcore::RoomUserInfo&) override {}
    void SetUserAVInfo(RV_UINT32, const meetingcore::AudioChannel*, const meetingcore::VideoChannelMap*, int) override {
    }
    void QueryOperateRights(const meetingcore::OperateRightsData&) override {}
    void QueryRoomInviteCode() override {}

    meetingcore::IMeetingStateNotify* notify = nullptr;
};

// Opens views with render ids from 100 up (0 when open_answer is false).
class RecordingVideoShare : public meetingcore::IMeetingVideoShareAction {
public:
    // One open view, found by user and channel. object and callback are kept exactly as the caller
    // passed them, so a test can see where the picture data would be delivered.
    struct View {
        RV_UINT32 user;
        BYTE channel;
        void* object;
        VideoRawDataCallBack callback;
        RV_UINT32 render_id;
    };

    void AddNotify(meetingcore::IMeetingVideoShareNotify*) override {}
    void RemoveNotify(meetingcore::IMeetingVideoShareNotify*) override {}
    void RemoveAllNotify() override {}
    // Counts every attempt, refused ones included. A refusal leaves param untouched and uses up no
    // id.
    bool OpenVideoView(meetingcore::VideoViewInfo* param, WBASE_NOTIFY*, LPVOID obj, VideoRawDataCallBack cb) override {
        ++open_calls;
        if (!open_answer) return false;
        // The id goes back to the caller through param. Ids are not reused: after 100 and 101,
        // closing the first view and opening it again gives 102.
        param->render_id = next_render_id++;
        open.push_back({param->user, param->channel, obj, cb, param->render_id});
        return true;
    }
    // Records a row even for a view that is not open, so a test can notice requests that come too
    // late or carry an old render id.
    bool adjustVideoRes(RV_UINT32 user, BYTE channel, RV_UINT32 renderId, RV_UINT32 width, RV_UINT32 height) override {
        adjusted.push_back({user, channel, renderId, width, height});
        return true;
    }
    void SetVideoNotify(meetingcore::VideoViewInfo*, WBASE_NOTIFY*) override {}
    // Notes the close before looking for the view, so closing something that is not open still
    // leaves a row. The match ignores the render id, which is visible only in the noted row.
    void CloseVideoView(meetingcore::VideoViewInfo* param) override {
        closed.push_back({param->user, param->channel, param->render_id});
        for (auto it = open.begin(); it != open.end(); ++it) {
            if (it->user == param->user && it->channel == param->channel) {
                // Erasing makes the iterator invalid, so the loop has to end here. If the same
                // user and channel were opened twice, one entry stays and shows the missing close.
                open.erase(it);
                break;
            }
        }
    }
    void UpdateVideoView(meetingcore::VideoViewInfo*) override {}
    void ShowVideoView(meetingcore::VideoViewInfo*) override {}
    void SetVideoDisplayMode(meetingcore::VideoViewInfo*) override {}
    void PauseAllVideo(RV_UINT, bool) override {}
    void BroadUserVideo(RV_UINT32, BYTE, bool) override {}
    void StopBroadUserVideo(RV_UINT32, BYTE) override {}
    void QueryVideoParam(RV_UINT32, RV_UINT32) override {}
    void SendVideoParam(RV_UINT32, RV_UINT32, const meetingcore::RemoteVideoParam&) override {}
    void SetVideoParam(RV_UINT32, RV_UINT32, const meetingcore::VideoParam&, BOOL) override {}
    void SetVideoOSDParam(const meetingcore::VideoOSDParam&) override {}
    void QueryOperateBroadcastVideoPolling(bool) override {}
    void QueryVideoPollingList(meetingcore::VideoPollingParam::Type) override {}
    void OperateVideoPolling(meetingcore::VideoPollingParam::Operate, const meetingcore::VideoPollingParam&) override {}

    // Set to false by a test to see how the window copes with a view that cannot be opened.
    bool open_answer = true;
    int open_calls = 0;
    RV_UINT32 next_render_id = 100;
    std::vector<View> open;
    // closed rows hold user, channel and render id, such as {2, 0, 100}; adjusted rows hold user,
    // channel, render id, width and height.
    std::vector<std::vector<RV_UINT32>> closed, adjusted;
};

// Notes open, close and audio calls as text in one list, so a test can check their order relative
// to each other as well as their arguments.
class RecordingAppShare : public meetingcore::IMeetingAppShareAction {
public:
    void AddNotify(meetingcore::IMeetingAppShareNotify*) override {}
    void RemoveNotify(meetingcore::IMeetingAppShareNotify*) override {}
    void RemoveAllNotify() override {}
    void QueryVncControl(RV_UINT32, RV_UINT32, BYTE) override {}
    void AllowVncControl(RV_UINT32, BYTE) override {}
    // Sharing the local screen is refused every time; only the viewing side can be tested with
    // this class.
    bool OpenVncHost(const VNCHostConfig&, WBASE_NOTIFY*) override { return false; }
    void SetVncHost(const VNCHostConfig&, bool) override {}
    void CloseVncHost() override {}
    // The call is noted and the sink is kept whatever the answer, so a test can act as the sharing
    // side and push data into the sink. The sink still belongs to the caller.
    bool OpenVncView(RV_UINT32 user, BYTE, const VNCViewConfig&, WBASE_NOTIFY*, IVNCDataSink* data_sink) override {
        calls.push_back("open " + std::to_string(user));
        sink = data_sink;
        return open_answer;
    }
    void SetVncView(const VNCViewConfig&) override {}
    // Drops the sink whichever user is named, so a test must not expect to reach it after any
    // close.
    void CloseVncView(RV_UINT32 user) override {
        calls.push_back("close " + std::to_string(user));
        sink = nullptr;
    }
    // The audio byte is written as a number, not as a character: user 2 with audio 1 switched on
    // gives "audio 2 1 on".
    void RecvAppShareAudio(RV_UINT32 user, BYTE audio, bool recv) override {
        calls.push_back("audio " + std::to_string(user) + " " + std::to_string(audio) + (recv ? " on" : " off"));
    }

    bool open_answer = true;
    IVNCDataSink* sink = nullptr;
    std::vector<std::string> calls;
};

class TilesMeeting : public TestMeeting {
public:
    // No start-up action is needed, because these tests begin inside a meeting and never go
    // through the join.
    TilesMeeting() : TestMeeting(nullptr) {}
    // The actions are members, so the pointers stay valid as long as the meeting does and must not
    // be deleted by the caller. Any other type gives null; code that needs a further action has to
    // get a case here first.
    meetingcore::IAction* GetMeetingRoomAction(meetingcore::MeetingActionType type) override {
        switch (type) {
            case meetingcore::MAT_MEETING_STATE: return &state;
            case meetingcore::MAT_VIDEO_SHARE: return &video;
            case meetingcore::MAT_APP_SHARE: return &app;
            default: return nullptr;
        }
    }
    meetingcore::IMeetingDataContainer* GetMeetingDataContainer() override { return &data; }

    TilesStateAction state;
    RecordingVideoShare video;
    RecordingAppShare app;
    roomtest::MeetingDataStandIn data;
};

// Binds the inside data container and both operate helpers to a fresh
// meeting whose local user is 1; users 2..n are added by the test.
class TilesMeetingTest : public ::testing::Test {
public:
    // The local user is entered before the container is bound, so it is already there whatever
    // Init and StartMeeting look up.
    void SetUp() override {
        meetingcore::RoomUserInfo local;
        local.id = kLocalUser;
        local.username = "local";
        meeting.data.users.SetLocalUser(&local);
        ASSERT_TRUE(MeetingInsideDataContainer::GetInstance()->Init(&meeting));
        ASSERT_TRUE(MeetingInsideDataContainer::GetInstance()->StartMeeting());
    }
    // The order matters: the sharer is cleared while the container is still bound, then the
    // meeting is left, and then the container lets go of it. All this happens before the meeting
    // member is destroyed, so no singleton keeps a pointer to it.
    void TearDown() override {
        SetScreenSharer(0);
        MeetingInsideDataContainer::GetInstance()->ExitMeeting();
        MeetingInsideDataContainer::GetInstance()->Release();
        // The helpers keep their view records across a meeting; each test starts empty.
        MeetingAVOperateUtil::DestroyInstance();
        MeetingAppShareOperateUtil::DestroyInstance();
    }
    // Enters the user only in the user manager. The id must differ from kLocalUser, which is
    // already taken by SetUp.
    void AddUser(RV_UINT32 id, const std::string& name) {
        meetingcore::RoomUserInfo u;
        u.id = id;
        u.username = name;
        meeting.data.users.AddUser(u);
    }
    // Reports the change straight to the container, as the listener call would, and leaves the
    // user manager's entry alone. SetScreenSharer(3) sends user 3 with state 2, while 0 sends user
    // 0 with state 0 and so ends the sharing.
    void SetScreenSharer(RV_UINT32 id) {
        meetingcore::RoomUserInfo u;
        u.id = id;
        u.app_share.state = id ? 2 : 0;
        MeetingInsideDataContainer::GetInstance()->OnUpdateUserState(meetingcore::MUS_APP_SHARE, u);
    }

    static constexpr RV_UINT32 kLocalUser = 1;
    // GoogleTest builds a new fixture object for each test, so records, answers and render ids
    // start afresh every time.
    TilesMeeting meeting;
};
