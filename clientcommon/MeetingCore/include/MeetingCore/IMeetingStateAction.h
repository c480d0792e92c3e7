#pragma once
// The room itself: its start and end, its layout, and room and user state.
#include "MeetingCore/IAction.h"
#include "MeetingCore/INotify.h"
#include "MeetingCore/LayoutRecords.h"
#include "MeetingCore/RoomRecords.h"
#include "MeetingCore/UserRecords.h"

namespace meetingcore {

class IMeetingStateNotify : public INotify {
public:
    virtual void OnStartCompleted(bool /*success*/) {}
    // flag: the MeetingState mask of the changed parts.
    virtual void OnUpdateRoomInfo(RV_UINT32 /*flag*/, const RoomInfo& /*info*/) {}
    virtual void OnUpdateRoomLayout(const MeetingLayoutInfo& /*layout*/) {}
    virtual void OnUserEnter(const RoomUserInfoList& /*user*/) {}
    virtual void OnUserLeave(RV_UINT32 /*user*/) {}
    // flag: the MeetingUserState mask of the changed parts.
    virtual void OnUpdateUserState(RV_UINT32 /*flag*/, const RoomUserInfo& /*user*/) {}
    virtual void OnOperateRights(RV_INT32 /*result*/, const OperateRightsData& /*data*/) {}
    virtual void OnMeetingClosed() {}
    // The connection to the room server is lost.
    virtual void OnSessionClosed() {}
};

class IMeetingStateAction : public IAction {
public:
    // A null observer is ignored; one already listed is made effective again.
    virtual void AddNotify(IMeetingStateNotify* it) = 0;
    // Marks it removed; it is erased before the next notification.
    virtual void RemoveNotify(IMeetingStateNotify* it) = 0;
    virtual void RemoveAllNotify() = 0;
    // Creates the room's feature objects and prepares the room.
    virtual bool InitMeeting() = 0;
    // Announces the client and its audio/video channels to the room.
    virtual void StartMeeting() = 0;
    // The user interface has finished opening the meeting.
    virtual void StartMeetingCompleted() = 0;
    // Installs the room's handler for the meeting-server link again.
    virtual bool RestoreMeeting() = 0;
    // Closes the room for everybody.
    virtual void CloseMeeting(RV_INT32 nReason, const RV_STRING& desc) = 0;
    virtual void LogoutMeeting() = 0;
    // Ends the meeting on this client without a request.
    virtual void ExitMeeting() = 0;
    virtual void SetRoomLayout(bool valid_fullscreen) = 0;
    // Changes the room state parts named by the MeetingState mask flag.
    virtual void SetRoomInfoState(RV_UINT32 flag, const RoomInfo& info) = 0;
    virtual void SetRoomUserDataState(RV_UINT32 user, RV_BYTE state) = 0;
    virtual void SetRoomUserAppShareState(RV_UINT32 user, const RoomUserInfo::AppShare& state) = 0;
    virtual void SetRoomUserMediaShareState(RV_UINT32 user, const RoomUserInfo::MediaShare& state) = 0;
    virtual void SetRoomUserOutMuteState(RV_UINT32 user, RV_BYTE state) = 0;
    virtual void SetRoomUserPrivateTalkState(RV_UINT32 user, const RoomUserInfo::PrivateTalk& state) = 0;
    virtual void SetRoomUserAudioShareState(RV_UINT32 user, RV_BYTE id, RV_BYTE state) = 0;
    virtual void SetRoomUserVideoShareState(RV_UINT32 user, RV_BYTE id, RV_BYTE state) = 0;
    virtual void SetRoomUserManagerRightsState(RV_UINT32 user, RV_BYTE state) = 0;
    virtual void SetRoomUserGroupMeetingState(RV_UINT32 user, RV_BYTE state) = 0;
    virtual void SetRoomUserInfo(RV_UINT32 user, const RoomUserInfo::Contact& contact) = 0;
    // Changes the parts named by the MeetingUserState mask flag.
    virtual void SetRoomUserState(RV_UINT32 flag, const RoomUserInfo& info) = 0;
    // A null audio, a null or empty video and a negative defVideo leave that part out.
    virtual void SetUserAVInfo(RV_UINT32 user, const AudioChannel* audio, const VideoChannelMap* video,
                               int defVideo) = 0;
    virtual void QueryOperateRights(const OperateRightsData& data) = 0;
    virtual void QueryRoomInviteCode() = 0;
};

}  // namespace meetingcore
