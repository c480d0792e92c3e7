// The front and inside data containers and the share-block records.
#include <gtest/gtest.h>

#include <new>

#include "Common/AppAVConfigHelper.h"
#include "CorvanaUiTestSupport.h"
#include "MeetingCore/IMeetingStateAction.h"

#include "MeetingFront/MeetingFrontDataContainer.h"
#include "MeetingInside/MSBlockData.h"
#include "MeetingInside/MeetingInsideDataContainer.h"

namespace {

using meetingcore::RoomUserInfo;

// The status table is only as long as it needs to be: one entry after Init, two once entry 1 is
// set. Asking for a status that has not been set answers false.
TEST(FrontContainerTest, InitSetsNeverEnteredAndStatusTableGrows) {
    MeetingFrontDataContainer front;
    EXPECT_FALSE(front.CheckStatus(MeetingFrontDataContainer::IS_NEVER_ENTER_ROOM));
    EXPECT_TRUE(front.Init(nullptr));
    EXPECT_TRUE(front.CheckStatus(MeetingFrontDataContainer::IS_NEVER_ENTER_ROOM));
    EXPECT_EQ(front.StatusCount(), 1u);
    const auto one = static_cast<MeetingFrontDataContainer::StatusData>(1);
    EXPECT_FALSE(front.CheckStatus(one));
    front.SetStatus(one, true);
    EXPECT_EQ(front.StatusCount(), 2u);
    EXPECT_TRUE(front.CheckStatus(one));
    EXPECT_EQ(front.GetStartupParam().room_info, 0u);
}

// Factors are numbered from 1, so id 0 names none of them. With no factor registered nothing is
// pending, and the update returns true, also when it is repeated.
TEST(StartFactorTest, NoFactorStartsAtOnceAndOnlyOnce) {
    MeetingInsideDataContainer inside;
    EXPECT_EQ(inside.GetStartMeetingFactor(0), 0);
    EXPECT_TRUE(inside.UpdateStartMeetingFactor(0, true, 1));
    EXPECT_TRUE(inside.UpdateStartMeetingFactor(0, true, 1));
}

TEST(StartFactorTest, OneFailingFactorReportsOnceAllAnswered) {
    MeetingInsideDataContainer inside;
    int failures = 0;
    inside.SetFactorResultCallback([&](bool ok) { failures += ok ? 0 : 1; });
    const int a = inside.AddStartMeetingFactor();
    const int b = inside.AddStartMeetingFactor();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    // -1 marks a factor that has not answered yet; after the update it reads back the code it was
    // given, here 5.
    EXPECT_EQ(inside.GetStartMeetingFactor(a), -1);
    EXPECT_FALSE(inside.UpdateStartMeetingFactor(a, false, 5));
    // The failure of a is held back while b is still pending.
    EXPECT_EQ(failures, 0);
    // b succeeds and completes the set, but the earlier failure decides: the update returns false
    // and the callback gets its single false.
    EXPECT_FALSE(inside.UpdateStartMeetingFactor(b, true, 0));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(inside.GetStartMeetingFactor(a), 5);
    EXPECT_EQ(inside.GetStartMeetingFactor(0), 1);
    // Once a factor has failed, asking directly for the start is refused too.
    EXPECT_FALSE(inside.StartMeeting());
}

TEST(StartFactorTest, UnknownFactorChangesNothing) {
    MeetingInsideDataContainer inside;
    const int a = inside.AddStartMeetingFactor();
    // 9 was never handed out. The update is refused, and the id reads 0 and not the -1 of a
    // pending factor. Factor a is not disturbed, so its own success still completes the set.
    EXPECT_FALSE(inside.UpdateStartMeetingFactor(9, true, 0));
    EXPECT_EQ(inside.GetStartMeetingFactor(9), 0);
    EXPECT_TRUE(inside.UpdateStartMeetingFactor(a, true, 0));
    inside.ExitMeeting();
    // ExitMeeting drops the factors and restarts the numbering, so the next id is 1 again. An id
    // kept from before the exit may then name a different factor.
    EXPECT_EQ(inside.AddStartMeetingFactor(), 1);
}

// Fills in just the id, the audio state and the presenter state; the other fields stay as
// RoomUserInfo constructs them.
RoomUserInfo User(unsigned id, meetingcore::RV_BYTE audio, meetingcore::RV_BYTE presenter = 0) {
    RoomUserInfo u;
    u.id = id;
    u.audio_channel.state = audio;
    u.state.presenter = presenter;
    return u;
}

TEST(UserListTest, AudioWaitingThenDoneMovesFromRequestingToSpeaking) {
    MeetingInsideDataContainer inside;
    inside.OnUserEnter({User(5, 0), User(6, 0)});
    // The mask names the part of the record that changed. WAITING puts user 5 into the requesting
    // list, and DONE below takes it out and into the speaking list, so it is in one list at a
    // time.
    inside.OnUpdateUserState(meetingcore::MUS_AUDIO_SHARE, User(5, meetingcore::WAITING));
    EXPECT_EQ(inside.GetRequestingUsers(), MeetingInsideDataContainer::UserIdList({5}));
    EXPECT_TRUE(inside.GetSpeakingUsers().empty());
    inside.OnUpdateUserState(meetingcore::MUS_AUDIO_SHARE, User(5, meetingcore::DONE));
    EXPECT_TRUE(inside.GetRequestingUsers().empty());
    EXPECT_EQ(inside.GetSpeakingUsers(), MeetingInsideDataContainer::UserIdList({5}));
    // The local user (id 0 without a user manager) sorts first.
    inside.OnUpdateUserState(meetingcore::MUS_AUDIO_SHARE, User(0, meetingcore::DONE));
    EXPECT_EQ(inside.GetSpeakingUsers(), MeetingInsideDataContainer::UserIdList({0, 5}));
    inside.OnUserLeave(5);
    EXPECT_EQ(inside.GetSpeakingUsers(), MeetingInsideDataContainer::UserIdList({0}));
    // User 6 is the one left. User 5 has gone, and the audio update for user 0 put that id into
    // the speaking list without adding it to the users.
    EXPECT_EQ(inside.GetAllUsers().size(), 1u);
}

TEST(UserListTest, PresenterAndScreenShareFollowTheMask) {
    MeetingInsideDataContainer inside;
    // Users 8 and 9 never entered, yet their updates are taken over. An answer of 0 from either
    // getter means nobody holds the role.
    inside.OnUpdateUserState(meetingcore::MUS_PRESENTER, User(8, 0, meetingcore::DONE));
    EXPECT_EQ(inside.GetPresenter(), 8u);
    inside.OnUpdateUserState(meetingcore::MUS_PRESENTER, User(8, 0, meetingcore::NONE));
    EXPECT_EQ(inside.GetPresenter(), 0u);
    RoomUserInfo sharer = User(9, 0);
    sharer.app_share.state = 2;
    // The sharer follows the state in the record: 2 makes user 9 the sharer, and 0 clears it
    // again.
    inside.OnUpdateUserState(meetingcore::MUS_APP_SHARE, sharer);
    EXPECT_EQ(inside.GetAppShareUser(), 9u);
    sharer.app_share.state = 0;
    inside.OnUpdateUserState(meetingcore::MUS_APP_SHARE, sharer);
    EXPECT_EQ(inside.GetAppShareUser(), 0u);
}

TEST(UserListTest, DuplicateEnterIsRefusedBelowTheRefreshCount) {
    MeetingInsideDataContainer inside;
    // Both records come in one batch, so the check for a known id has to see users added earlier
    // in the same call.
    inside.OnUserEnter({User(1, 0), User(1, 0)});
    EXPECT_EQ(inside.GetAllUsers().size(), 1u);
}

TEST(InsideContainerTest, InitWithoutMeetingOrRoomActionFails) {
    MeetingInsideDataContainer inside;
    // After a failed Init the container must still answer questions: it counts as closed, has no
    // window state, and finds no users or permissions.
    EXPECT_FALSE(inside.Init(nullptr));
    EXPECT_TRUE(inside.IsMeetingClosed());
    EXPECT_EQ(inside.GetWndState(0), nullptr);
    RoomUserInfo out;
    EXPECT_FALSE(inside.GetUser(1, &out));
    EXPECT_FALSE(inside.CheckUserPermission(meetingcore::AUDIO, &out));
}

TEST(BlockRecordTest, DefaultsHoldOverGarbageMemory) {
    alignas(MSBlockData::DataInfo) unsigned char raw[sizeof(MSBlockData::DataInfo)];
    // With each byte preset to 0xAB, a member the constructor leaves out would show as garbage.
    // Ordinary stack memory might happen to be zero and hide it.
    std::fill(std::begin(raw), std::end(raw), 0xAB);
    auto* info = new (raw) MSBlockData::DataInfo();
    EXPECT_FALSE(info->absPosition);
    EXPECT_TRUE(info->isShared);
    EXPECT_EQ(info->type, MSBlockData::UNKNOW);
    EXPECT_EQ(info->parent, MSBlockData::TABBAR_CONTROL);
    EXPECT_EQ(info->pos, 0xFFFFFFFFu);
    EXPECT_EQ(info->user, 0u);
    EXPECT_EQ(info->detail.appShare.processID, 0u);
    EXPECT_EQ(info->detail.appShare.shareWnd, nullptr);
    // A default record is invalid, so one that was never filled in is not taken for content.
    EXPECT_TRUE(IsInvalidBlockDataInfo(*info));
    // The record lives in the array above, so its destructor is called by hand and there is
    // nothing to delete.
    info->~DataInfo();
}

TEST(BlockRecordTest, ValidityByType) {
    // What makes a record valid depends on its type. A whiteboard or polled video needs a non-zero
    // id and can do without a user, while a media or application share needs a user.
    // DATASHARE_TABBAR is invalid even with a user.
    struct Row {
        MSBlockData::Type type;
        unsigned user;
        unsigned char id;
        bool invalid;
    };
    const Row rows[] = {
        {MSBlockData::WHITEBOARD, 0, 0, true},    {MSBlockData::WHITEBOARD, 0, 3, false},
        {MSBlockData::MEDIASHARE, 0, 0, true},    {MSBlockData::MEDIASHARE, 4, 0, false},
        {MSBlockData::APPSHARE, 0, 0, true},      {MSBlockData::APPSHARE, 4, 0, false},
        {MSBlockData::VIDEOSHARE, 4, 0, false},   {MSBlockData::VIDEOPOLLING, 0, 0, true},
        {MSBlockData::VIDEOPOLLING, 0, 2, false}, {MSBlockData::DATASHARE_TABBAR, 4, 1, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        MSBlockData::DataInfo info;
        info.type = r.type;
        info.user = r.user;
        // The id goes into the member that belongs to the row's type. Other types do not use the
        // column, so the 1 in the DATASHARE_TABBAR row is not stored.
        if (r.type == MSBlockData::WHITEBOARD) info.detail.whiteBoard.id = r.id;
        if (r.type == MSBlockData::VIDEOPOLLING) info.detail.videoPolling.id = r.id;
        EXPECT_EQ(IsInvalidBlockDataInfo(info), r.invalid);
    }
    // A local media share is the exception to the user rule: it is valid with user 0.
    MSBlockData::DataInfo local;
    local.type = MSBlockData::MEDIASHARE;
    local.detail.mediaShare.isLocal = true;
    EXPECT_FALSE(IsInvalidBlockDataInfo(local));
    EXPECT_TRUE(IsInvalidBlockData(nullptr));
}

TEST(BlockRecordTest, EqualityAndReset) {
    MSBlockData::DataInfo a, b;
    a.type = b.type = MSBlockData::APPSHARE;
    a.user = b.user = 5;
    a.detail.appShare.type = 1;
    // Types 1 and 2 of an application share count as equal, but 1 and 0 do not, so the comparison
    // is looser than comparing the field itself.
    b.detail.appShare.type = 2;
    EXPECT_TRUE(EqualBlockDataInfo(a, b));
    b.detail.appShare.type = 0;
    EXPECT_FALSE(EqualBlockDataInfo(a, b));

    MSBlockData::DataInfo m;
    m.type = MSBlockData::MEDIASHARE;
    m.user = 3;
    m.detail.mediaShare = {1, 1, true, true};
    // Resetting clears the user and the local mark, while isPlay is true afterwards.
    ResetBlockDataInfo(&m);
    EXPECT_EQ(m.user, 0u);
    EXPECT_FALSE(m.detail.mediaShare.isLocal);
    EXPECT_TRUE(m.detail.mediaShare.isPlay);

    MSBlockData::DataInfo from;
    from.type = MSBlockData::MEDIASHARE;
    from.user = 7;
    from.source = "movie.mp4";
    from.detail.mediaShare = {1, 0, false, true};
    // The form with a second record takes over the source and the media settings, but not the
    // user: m.user is 0 and not 7.
    ResetBlockDataInfo(&m, from);
    EXPECT_EQ(m.source, "movie.mp4");
    EXPECT_EQ(m.detail.mediaShare.audio, 1);
    EXPECT_EQ(m.user, 0u);
}

// The room's state action, counting what the container asks of it.
class CountingStateAction : public meetingcore::IMeetingStateAction {
public:
    // Holds one listener, which is enough to show who registered and whether it was removed again.
    void AddNotify(meetingcore::IMeetingStateNotify* it) override { notify = it; }
    void RemoveNotify(meetingcore::IMeetingStateNotify* it) override {
        if (notify == it) notify = nullptr;
    }
    void RemoveAllNotify() override { notify = nullptr; }
    bool InitMeeting() override { return true; }
    // The one request that is counted. The tests need it to tell a repeated success from a
    // repeated start.
    void StartMeeting() override { ++starts; }
    void StartMeetingCompleted() override {}
    bool RestoreMeeting() override { return true; }
    void CloseMeeting(VeRazizud::RV_INT32, const std::string&) override {}
    void LogoutMeeting() override {}
    void ExitMeeting() override {}
    void SetRoomLayout(bool) override {}
    void SetRoomInfoState(VeRazizud::RV_UINT32, const meetingcore::RoomInfo&) override {}
    void SetRoomUserDataState(VeRazizud::RV_UINT32, meetingcore::RV_BYTE) override {}
    void SetRoomUserAppShareState(VeRazizud::RV_UINT32, const RoomUserInfo::AppShare&) override {}
    void SetRoomUserMediaShareState(VeRazizud::RV_UINT32, const RoomUserInfo::MediaShare&) override {}
    void SetRoomUserOutMuteState(VeRazizud::RV_UINT32, meetingcore::RV_BYTE) override {}
    void SetRoomUserPrivateTalkState(VeRazizud::RV_UINT32, const RoomUserInfo::PrivateTalk&) override {}
    void SetRoomUserAudioShareState(VeRazizud::RV_UINT32, meetingcore::RV_BYTE, meetingcore::RV_BYTE) override {}
    void SetRoomUserVideoShareState(VeRazizud::RV_UINT32, meetingcore::RV_BYTE, meetingcore::RV_BYTE) override {}
    void SetRoomUserManagerRightsState(VeRazizud::RV_UINT32, meetingcore::RV_BYTE) override {}
    void SetRoomUserGroupMeetingState(VeRazizud::RV_UINT32, meetingcore::RV_BYTE) override {}
    void SetRoomUserInfo(VeRazizud::RV_UINT32, const RoomUserInfo::Contact&) override {}
    void SetRoomUserState(VeRazizud::RV_UINT32, const RoomUserInfo&) override {}
    void SetUserAVInfo(VeRazizud::RV_UINT32, const meetingcore::AudioChannel*, const meetingcore::VideoChannelMap*,
                       int) override {}
    void QueryOperateRights(const meetingcore::OperateRightsData&) override {}
    void QueryRoomInviteCode() override {}

    // Public so that a test can play the room: calls through this pointer reach the container as
    // room events.
    meetingcore::IMeetingStateNotify* notify = nullptr;
    int starts = 0;
};

// A meeting whose room offers the state action and null for other action types. The action is a
// member, so pointers to it hold for as long as the meeting does.
class RoomMeeting : public TestMeeting {
public:
    RoomMeeting() : TestMeeting(nullptr) {}
    meetingcore::IAction* GetMeetingRoomAction(meetingcore::MeetingActionType type) override {
        return type == meetingcore::MAT_MEETING_STATE ? &state : nullptr;
    }
    CountingStateAction state;
};

TEST(InsideContainerTest, InitFollowsTheRoomAndStartsItOnceWhenFactorsSucceed) {
    // Declared before the container and so destroyed after it, because the container keeps
    // pointers into the meeting.
    RoomMeeting meeting;
    MeetingInsideDataContainer inside;
    ASSERT_TRUE(inside.Init(&meeting));
    // Init registers the container itself, and from here on the room's events arrive through this
    // listener.
    EXPECT_EQ(meeting.state.notify, &inside);
    EXPECT_FALSE(inside.IsMeetingClosed());
    const LayoutInfo* screen = inside.GetMeetingScreenLayoutInfo(0);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->enable);
    EXPECT_EQ(screen->layout, ML_DATA);
    EXPECT_FALSE(inside.IsEnableMultiScreen());
    EXPECT_EQ(inside.GetMeetingWndState().layoutInfo.version, meetingcore::MeetingLayoutInfo::V3);
    // No one has entered yet; the single user is the local one, added by Init.
    EXPECT_EQ(inside.GetAllUsers().size(), 1u);

    EXPECT_TRUE(inside.UpdateStartMeetingFactor(0, true, 1));
    // The second update reports true again but must not reach the room, so starts stays at 1.
    EXPECT_TRUE(inside.UpdateStartMeetingFactor(0, true, 1));
    EXPECT_EQ(meeting.state.starts, 1);

    meeting.state.notify->OnMeetingClosed();
    EXPECT_TRUE(inside.IsMeetingClosed());
    meetingcore::MeetingLayoutInfo old_layout;
    // Init set the layout version to V3. An update that carries V1 turns isNewRoomWndState off.
    old_layout.version = meetingcore::MeetingLayoutInfo::V1;
    meeting.state.notify->OnUpdateRoomLayout(old_layout);
    EXPECT_FALSE(inside.GetMeetingWndState().isNewRoomWndState);

    inside.ExitMeeting();
    // ExitMeeting unregisters the container, so a room that lives longer keeps no pointer to it.
    EXPECT_EQ(meeting.state.notify, nullptr);
    // A second entry appends the local user again and keeps screen 0's layout.
    ASSERT_TRUE(inside.Init(&meeting));
    EXPECT_EQ(inside.GetAllUsers().size(), 2u);
    inside.ExitMeeting();
}

TEST(InsideContainerTest, FailedFactorNeverStartsTheRoom) {
    RoomMeeting meeting;
    MeetingInsideDataContainer inside;
    ASSERT_TRUE(inside.Init(&meeting));
    const int id = inside.AddStartMeetingFactor();
    EXPECT_FALSE(inside.UpdateStartMeetingFactor(id, false, 3));
    // A later success under id 0 does not outweigh the failed factor, and the room is never asked
    // to start.
    EXPECT_FALSE(inside.UpdateStartMeetingFactor(0, true, 0));
    EXPECT_EQ(meeting.state.starts, 0);
    inside.ExitMeeting();
}

// names holds what the device callback reports by index; index and name are the expected results.
struct DeviceCase {
    const char* what;
    std::vector<std::wstring> names;
    int index;
    const char* name;
};

// The name has to match default as a whole and in lower case, and the highest matching index wins:
// with matches at 0 and 2 the answer is 2. Without a match the index is 0, the same as for a match
// on the first device, so only the empty name tells the two apart.
TEST(AudioDeviceChoiceTest, TheLastDeviceNamedDefaultWins) {
    const DeviceCase cases[] = {
        {"none", {L"Mic A", L"Mic B"}, 0, ""},
        {"one", {L"Mic A", L"default", L"Mic B"}, 1, "default"},
        {"several", {L"default", L"Mic", L"default"}, 2, "default"},
        {"prefix only", {L"default mic", L"Default"}, 0, ""},
        {"unreadable skipped", {L"", L"default"}, 1, "default"},
        {"empty list", {}, 0, ""},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Neither -5 nor x is an expected result, so the checks also show that both outputs are
        // written, even for an empty list.
        int index = -5;
        std::string name = "x";
        // An entry that is skipped still counts in the numbering, as in the row labelled
        // unreadable skipped, where the match is at index 1.
        AppAVConfigHelper::FindDefaultDevice(
            static_cast<int>(c.names.size()),
            [&](int i, wchar_t* out, unsigned size) { wcsncpy(out, c.names[i].c_str(), size); }, false, &index, &name);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(name, c.name);
    }
}

TEST(AudioDeviceChoiceTest, AnUnterminatedNameStaysInsideItsBuffer) {
    int index = -1;
    std::string name;
    // The callback fills all the places it is offered and leaves no terminator. The search must
    // stop at the end of the buffer and report no match.
    AppAVConfigHelper::FindDefaultDevice(
        1, [](int, wchar_t* out, unsigned size) { std::fill(out, out + size, L'x'); }, false, &index, &name);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(name, "");
}

}  // namespace
