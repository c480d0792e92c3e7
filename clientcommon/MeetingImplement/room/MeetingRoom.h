#pragma once
// The room of one meeting (the main room or a group room): it owns the 20
// feature actions, takes the meeting-server link's events (and, in a group
// room, the main room's link from StartMeetingCompleted on), dispatches each
// received command to exactly one handler, keeps the participants in step
// and reports room-wide changes to its IMeetingStateNotify observers.
//
// Threads: everything runs on the meeting dispatcher's thread (the Qt GUI
// thread); the room takes no lock of its own. In-place edits of records the
// user manager holds are made under that manager's lock, and no observer is
// called while holding it.
#include <list>
#include <memory>

#include "CommonUtil/ExcutorContainer.h"
#include "CommonUtil/ObjContainer.h"
#include "MeetingCore/IMeetingStateAction.h"
#include "protocol/SessionData.h"

namespace meetingcore {

class MeetingDataContainer;
struct MeetingPartFactories;
struct MeetingRoomFeatures;

// Fills the meeting_room hook: the room, its IAction face and its features.
void InstallMeetingRoomPart(MeetingPartFactories* parts);

class MeetingRoom : public IMeetingStateAction, public commonutil::ObjContainer<MeetingDataContainer> {
public:
    class MeetingRolePermission;
    class MeetingControl;
    class MeetingUserControl;
    class LockMeetingRoom;
    class MeetingRoomChar;
    class MeetingWaterMark;
    class MeetingRollCall;
    class MeetingMessage;
    class MeetingFile;
    class MeetingMediaShare;
    class MeetingAppShare;
    class MeetingVoteShare;
    class MeetingAudioShare;
    class MeetingVideoShare;
    class MeetingPTZCameraControl;
    class VirtualVideoDevice;
    class MeetingAVMixConfig;
    class TerminalInvite;
    class GroupMeeting;
    class MeetingRecorder;
    class MainMeeting;

    // data: the meeting's container (not owned; must outlive the room).
    // No feature exists and no link is taken until InitMeeting.
    explicit MeetingRoom(MeetingDataContainer* data);
    // ReleaseData; gives back a main-room link it still holds.
    ~MeetingRoom() override;
    MeetingRoom(const MeetingRoom&) = delete;
    MeetingRoom& operator=(const MeetingRoom&) = delete;

    // ---- IMeetingStateAction ----
    void AddNotify(IMeetingStateNotify* it) override;
    void RemoveNotify(IMeetingStateNotify* it) override;
    void RemoveAllNotify() override;
    bool InitMeeting() override;
    void StartMeeting() override;
    void StartMeetingCompleted() override;
    bool RestoreMeeting() override;
    void CloseMeeting(RV_INT32 nReason, const RV_STRING& desc) override;
    void LogoutMeeting() override;
    void ExitMeeting() override;
    void SetRoomLayout(bool valid_fullscreen) override;
    void SetRoomInfoState(RV_UINT32 flag, const RoomInfo& info) override;
    void SetRoomUserDataState(RV_UINT32 user, RV_BYTE state) override;
    void SetRoomUserAppShareState(RV_UINT32 user, const RoomUserInfo::AppShare& state) override;
    void SetRoomUserMediaShareState(RV_UINT32 user, const RoomUserInfo::MediaShare& state) override;
    void SetRoomUserOutMuteState(RV_UINT32 user, RV_BYTE state) override;
    void SetRoomUserPrivateTalkState(RV_UINT32 user, const RoomUserInfo::PrivateTalk& state) override;
    void SetRoomUserAudioShareState(RV_UINT32 user, RV_BYTE id, RV_BYTE state) override;
    void SetRoomUserVideoShareState(RV_UINT32 user, RV_BYTE id, RV_BYTE state) override;
    void SetRoomUserManagerRightsState(RV_UINT32 user, RV_BYTE state) override;
    void SetRoomUserGroupMeetingState(RV_UINT32 user, RV_BYTE state) override;
    void SetRoomUserInfo(RV_UINT32 user, const RoomUserInfo::Contact& contact) override;
    void SetRoomUserState(RV_UINT32 flag, const RoomUserInfo& info) override;
    void SetUserAVInfo(RV_UINT32 user, const AudioChannel* audio, const VideoChannelMap* video, int defVideo) override;
    void QueryOperateRights(const OperateRightsData& data) override;
    void QueryRoomInviteCode() override;

    // The feature objects as IAction pointers (null before InitMeeting).
    void GetFeatures(MeetingRoomFeatures* features) const;
    // The main-room mirror (exists for the whole life of the room).
    MainMeeting* GetMainMeeting() const { return m_main_meeting.get(); }
    // The holder of the layout-broadcast right, 0 for nobody.
    RV_UINT32 GetBroadcastLayoutRightsUser() const { return m_broadcast_layout_rights_user; }

    // ---- link events (meeting thread) ----
    // Handler of the room's own meeting-server link.
    void OnSessionEvent(int type, SessionData* data);
    // Handler of the main room's link while the client sits in a group room.
    void OnMainMeetingSessionEvent(int type, SessionData* data);
    void OnMeetingServerMessage(SessionData* data);
    void OnMainMeetingServerMessage(SessionData* data);

    // Calls fn on every effective observer of list, in order, after the
    // removed entries are erased; nothing when the list is disabled.
    template <class T, class Fn>
    static void Broadcast(commonutil::ExcutorContainer<T, bool>& list, Fn&& fn) {
        if (!list.IsEnable()) return;
        list.ClearNotEffective();
        for (auto& obj : list.GetContainer()) {
            if (obj.effective && obj.excutor) fn(obj.excutor);
        }
    }

private:
    MeetingDataContainer* Data() const { return GetObj(); }
    void ReleaseData();
    void InstallSessionHandler();
    // Gives the main room's link up if this room still holds it.
    void ReleaseMainMeetingLink();
    // Clears this room's handler from its own link unless a group room runs on it.
    void ReleaseOwnLink();
    void SetAVShareNotifys(bool set);
    void SendUserState(RV_UINT32 mask, const RoomUserInfo& info);

    // room handlers
    void OnCloseMeeting(SessionData* data);
    void OnLayout(SessionData* data);
    void OnRoomInfoState(SessionData* data);
    void OnMeetingRoomData(SessionData* data);
    void OnOperateRights(SessionData* data);
    void OnRoomConfig(SessionData* data);
    void OnRoomInviteCode(const SessionMsgPtr& payload);
    void OnTransferMsg(SessionData* data);
    // Whether a peer message may be acted on (logs and false when not).
    bool AcceptTransferMsg(RV_UINT32 sub_id, RV_UINT32 src_user, RV_UINT32 dst_user);

    // participants
    void OnUserEnter(SessionData* data);
    void OnUserOutLine(SessionData* data);
    void OnUserLeave(SessionData* data);
    void OnUserState(SessionData* data);
    void OnUserAVInfo(SessionData* data);
    void UpdateUser(std::list<const RoomUserInfo*>* notifys, std::list<RoomUserInfo>* users, bool notify);
    void UpdateSelfWhiteBoardRights(const RoomUserInfo* user);
    // rights: whiteboard right bits; mode 0 sets the whole word, 2 adds, 1 removes.
    void SetWhiteBoardRights(RV_UINT32 rights, int mode);

    commonutil::ExcutorContainer<IMeetingStateNotify, bool> m_notifys;
    bool m_uiCompleted = false;
    // The start ran to its end (6517 sent) since the last logout: a role table
    // sent again later does not start the room twice.
    bool m_started = false;
    RV_UINT32 m_broadcast_layout_rights_user = 0;
    // The main room's link whose handler this group room installed, while it holds it.
    bool m_holds_main_link = false;
    // Whether this room installed its handler on its own link.
    bool m_holds_own_link = false;

    std::unique_ptr<MeetingRolePermission> m_meeting_role_permission;
    std::unique_ptr<MeetingControl> m_meeting_control;
    std::unique_ptr<MeetingUserControl> m_user_control;
    std::unique_ptr<LockMeetingRoom> m_lock_meeting;
    std::unique_ptr<MeetingRoomChar> m_room_char;
    std::unique_ptr<MeetingWaterMark> m_water_mark;
    std::unique_ptr<MeetingRollCall> m_roll_call;
    std::unique_ptr<MeetingMessage> m_meeting_msg;
    std::unique_ptr<MeetingFile> m_meeting_file;
    std::unique_ptr<MeetingMediaShare> m_media_share;
    std::unique_ptr<MeetingAppShare> m_app_share;
    std::unique_ptr<MeetingVoteShare> m_vote_share;
    std::unique_ptr<MeetingAudioShare> m_audio_share;
    std::unique_ptr<MeetingVideoShare> m_video_share;
    std::unique_ptr<MeetingRecorder> m_meeting_recorder;
    std::unique_ptr<MeetingPTZCameraControl> m_yt_camera_control;
    std::unique_ptr<VirtualVideoDevice> m_virtual_video_dev;
    std::unique_ptr<MeetingAVMixConfig> m_av_mix_config;
    std::unique_ptr<TerminalInvite> m_terminal_invite;
    std::unique_ptr<GroupMeeting> m_group_meeting;
    std::unique_ptr<MainMeeting> m_main_meeting;
};

}  // namespace meetingcore
