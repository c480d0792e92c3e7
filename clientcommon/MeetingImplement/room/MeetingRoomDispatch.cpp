// The room's link events, its two command tables, the room-wide handlers and
// the routing of peer messages (6700) by their sub-message id.
#include "MeetingCore/IFileShareComponent.h"
#include "frameworksdk/CVCLogUtil.h"
#include "protocol/ServerMsgProcessor.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/MainMeeting.h"
#include "room/MeetingRoom.h"
#include "room/MeetingRoomShared.h"
#include "room/MeetingUserManager.h"
#include "room/RolePermissionEngine.h"
#include "room/features/GroupMeeting.h"
#include "room/features/LockMeetingRoom.h"
#include "room/features/MeetingAVMixConfig.h"
#include "room/features/MeetingAppShare.h"
#include "room/features/MeetingAudioShare.h"
#include "room/features/MeetingControl.h"
#include "room/features/MeetingFile.h"
#include "room/features/MeetingMessage.h"
#include "room/features/MeetingPTZCameraControl.h"
#include "room/features/MeetingRolePermission.h"
#include "room/features/MeetingRollCall.h"
#include "room/features/MeetingRoomChar.h"
#include "room/features/MeetingUserControl.h"
#include "room/features/MeetingVideoShare.h"
#include "room/features/MeetingVoteShare.h"
#include "room/features/MeetingWaterMark.h"
#include "room/features/TerminalInvite.h"
#include "room/features/VirtualVideoDevice.h"
#include "runtime/MeetingConfig.h"
#include "runtime/MeetingDataContainer.h"
#include "tamblin/SessionDefine.h"

namespace meetingcore {

namespace {

// Room data type carried in command 6619. OnMeetingRoomData acts on this value alone and lets
// other types pass without effect.
constexpr RV_UINT32 ROOM_DATA_WATER_MARK = 6750;
// A single bit of the whiteboard rights word, so OnOperateRights hands it over with mode 2 (add)
// or 1 (remove) and not with mode 0, which would stand for the whole word.
constexpr RV_UINT32 LAYOUT_BROADCAST_WB_RIGHT = 0x10;

// The permission a peer needs to send a request that changes this client;
// -1 for sub-messages that only inform.
int RequiredPeerPermission(RV_UINT32 sub_id) {
    // Sub-message 6701 is missing here on purpose: its need depends on the sender's share state,
    // which this function doesn't know, so AcceptTransferMsg decides it. A new sub-message that
    // changes something on this client needs a case here, since the default lets each participant
    // in the room send it. For example 6705 yields CONFIG_OTHERS_VIDEO, while 6720 yields -1.
    switch (sub_id) {
        case 6702:  // camera movement
        case 6710:  // PTZ camera settings
            return CONFIG_OTHERS_PTZ_CAMERA;
        case 6705:  // video parameters
        case 6707:  // virtual video device
            return CONFIG_OTHERS_VIDEO;
        case 6735:  // audio parameters
            return CONFIG_OTHERS_AUDIO;
        default: return -1;
    }
}

}  // namespace

// Sorts link events by type after matching the event's session id with the id the link holds now.
// Events of another session are at most logged, so a late event of an earlier connection can't
// close or feed the current one.
void MeetingRoom::OnSessionEvent(int type, SessionData* data) {
    if (!data) return;
    MeetingDataContainer* container = Data();
    ServerMsgProcessor* link = container ? container->meeting_server : nullptr;
    // Session id 0 counts as no session. Without that test an event carrying session 0 would match
    // a link that has no session yet.
    const bool own = link && link->GetSessionID() != 0 && data->session == link->GetSessionID();
    if (type == SESSION_EVENT_CLOSED) {
        CVC_LOG_A("MeetingRoom::OnSessionEvent SESSION_EVENT_CLOSED [%p], session:[%d].\n", static_cast<void*>(this),
                  static_cast<int>(data->session));
        // With the link on session 12, a close event for session 9 ends here: it is logged, but
        // neither the link nor the observers hear of it.
        if (!own) return;
        CVC_LOG_A("MeetingRoom::OnSessionEvent Close Meeting Session.\n");
        // The link is told first, so observers reacting to OnSessionClosed run after Closed() has
        // returned.
        link->Closed();
        Broadcast(m_notifys, [](IMeetingStateNotify* n) { n->OnSessionClosed(); });
        return;
    }
    if (type == SESSION_EVENT_DATA) {
        if (own) OnMeetingServerMessage(data);
        return;
    }
    CVC_LOG_A("MeetingRoom::OnSessionEvent session: %d type: %d.\n", static_cast<int>(data->session), type);
}

// Same session matching as OnSessionEvent, but against the link of the main room's container.
// Without main_meeting_data the event is dropped. The close of this link is not reported to the
// room's observers, because the group room's own link may still be running.
void MeetingRoom::OnMainMeetingSessionEvent(int type, SessionData* data) {
    MeetingDataContainer* container = Data();
    MeetingDataContainer* main = container ? container->main_meeting_data : nullptr;
    if (!data || !main) return;
    ServerMsgProcessor* link = main->meeting_server;
    const bool own = link && link->GetSessionID() != 0 && data->session == link->GetSessionID();
    if (type == SESSION_EVENT_CLOSED) {
        CVC_LOG_A("MeetingRoom::OnMainMeetingSessionEvent SESSION_EVENT_CLOSED [%p], session:[%d].\n",
                  static_cast<void*>(this), static_cast<int>(data->session));
        if (!own) return;
        CVC_LOG_A("MeetingRoom::OnSessionEvent Close Meeting Session.\n");
        // From here on the room no longer counts as holder of the main link, so a later release
        // has nothing to give back. It is cleared before Closed(), so code run from that call
        // already sees the new state.
        m_holds_main_link = false;
        link->Closed();
        return;
    }
    if (type == SESSION_EVENT_DATA) {
        if (own) OnMainMeetingServerMessage(data);
        return;
    }
    CVC_LOG_A("MeetingRoom::OnMainMeetingSessionEvent session: %d type: %d.\n", static_cast<int>(data->session), type);
}

// Command table of the room's own link. Each command reaches one handler, which runs before this
// function returns. A command whose feature object is null is dropped, not queued, and unknown
// commands are ignored.
void MeetingRoom::OnMeetingServerMessage(SessionData* data) {
    if (!data) return;
    CVC_LOG_A("MeetingRoom::OnMeetingServerMessage [%p], session:%d, cmd:%d.\n", static_cast<void*>(this),
              static_cast<int>(data->session), static_cast<int>(data->command));
    // Feature handlers run only while the features exist (InitMeeting to ReleaseData).
    // clang-format off
    switch (data->command) {
    // Participant commands go to the room's own methods, so unlike the feature cases they have no
    // null test here and must cope with a missing container themselves.
    case 6602: OnUserEnter(data); break;
    case 6603: OnUserOutLine(data); break;
    case 6604: if (m_lock_meeting) m_lock_meeting->OnKnockDoor(data); break;
    case 6605: OnUserLeave(data); break;
    case 6606: if (m_user_control) m_user_control->OnKicked(data); break;
    case 6607: OnCloseMeeting(data); break;
    case 6608: OnUserAVInfo(data); break;
    case 6609: OnUserState(data); break;
    case 6610: OnRoomInfoState(data); break;
    case 6611: if (m_user_control) m_user_control->OnRequestChairRight(data); break;
    case 6612: if (m_meeting_msg) m_meeting_msg->OnChatMsg(data); break;
    case 6613: OnLayout(data); break;
    case 6614: if (m_meeting_control) m_meeting_control->OnMeetingSilent(data); break;
    case 6615: if (m_room_char) m_room_char->OnSetMeetingChar(data); break;
    case 6616: if (m_meeting_file) m_meeting_file->OnSendFileNotify(data); break;
    case 6618: if (m_meeting_msg) m_meeting_msg->OnSysMsg(data); break;
    case 6619: OnMeetingRoomData(data); break;
    case 6620: if (m_av_mix_config) m_av_mix_config->OnQueryAVMixParam(data); break;
    case 6622: if (m_video_share) m_video_share->OnSetVideoOSDParam(data); break;
    case 6623: if (m_group_meeting) m_group_meeting->OnCreateGroupRoom(data); break;
    case 6624: if (m_group_meeting) m_group_meeting->OnEnterGroupRoom(data); break;
    case 6625: if (m_group_meeting) m_group_meeting->OnCloseGroupRoom(data); break;
    case 6626: if (m_group_meeting) m_group_meeting->OnEnterMainRoom(data); break;
    case 6628: if (m_user_control) m_user_control->OnQueryDeptInfo(data); break;
    case 6629: if (m_meeting_msg) m_meeting_msg->OnChatCheckeResult(data); break;
    case 6630: OnOperateRights(data); break;
    case 6631: if (m_meeting_role_permission) m_meeting_role_permission->OnRolePermissionData(data); break;
    case 6632: if (m_meeting_role_permission) m_meeting_role_permission->OnUpdateRolePermission(data); break;
    case 6633: if (m_video_share) m_video_share->OnVideoPollingState(data); break;
    case 6634: OnRoomConfig(data); break;
    case 6635: if (m_meeting_role_permission) m_meeting_role_permission->OnUpdateUserPermission(data); break;
    case 6650: if (m_room_char) m_room_char->OnCloseMeetingChar(data); break;
    // 6700 is only an envelope: the real request is the sub-message id inside it, which
    // OnTransferMsg routes once AcceptTransferMsg has let it through.
    case 6700: OnTransferMsg(data); break;
    // Command numbers and the sub-message ids of 6700 are separate ranges that overlap. 6742 as a
    // command is a terminal call invitation, while 6742 as a sub-message in OnTransferMsg is a
    // vote result.
    case 6742: if (m_terminal_invite) m_terminal_invite->OnCallInvitation(data); break;
    case 6744: if (m_terminal_invite) m_terminal_invite->OnHangup(data); break;
    case 6745: if (m_terminal_invite) m_terminal_invite->OnCallState(data); break;
    default: break;
    }
    // clang-format on
}

// Much smaller table than the one for the own link, and its handlers all belong to the mirror
// object. Commands without a case are dropped; 6700 is one of them, so peer messages sent in the
// main room don't act on this client through this link.
void MeetingRoom::OnMainMeetingServerMessage(SessionData* data) {
    if (!data) return;
    CVC_LOG_A("MeetingRoom::OnMainMeetingServerMessage [%p], session:%d, cmd:%d.\n", static_cast<void*>(this),
              static_cast<int>(data->session), static_cast<int>(data->command));
    MainMeeting* mirror = m_main_meeting.get();
    if (!mirror) return;
    // clang-format off
    switch (data->command) {
    case 6602: mirror->OnMainMeetingUserEnter(data); break;
    case 6604: mirror->OnMainMeetingKnockDoor(data); break;
    case 6605: mirror->OnMainMeetingUserLeave(data); break;
    case 6606: mirror->OnMainMeetingUserKicked(data); break;
    case 6607: mirror->OnMainMeetingClosed(data); break;
    case 6609: mirror->OnMainMeetingUpdateUserState(data); break;
    case 6612: mirror->OnMainMeetingChatMsg(data); break;
    case 6618: mirror->OnMainMeetingSysMsg(data); break;
    default: break;
    }
    // clang-format on
}

// The two fields of the message are unpacked but not passed on, as OnMeetingClosed takes no
// arguments. Nothing is torn down here; the room only tells its observers.
void MeetingRoom::OnCloseMeeting(SessionData* data) {
    TieSessionData<RV_INT32, RV_STRING>(data->msg, [this](RV_INT32&, RV_STRING&) {
        Broadcast(m_notifys, [](IMeetingStateNotify* n) { n->OnMeetingClosed(); });
    });
}

void MeetingRoom::OnLayout(SessionData* data) {
    TieSessionData<MeetingLayoutInfo>(data->msg, [this](MeetingLayoutInfo& layout) {
        // A layout without window states is ignored as a whole: the stored layout stays and no
        // observer is called.
        if (layout.wnd_state.empty()) return;
        MeetingDataContainer* container = Data();
        // Stored before the broadcast, so an observer that reads the configuration back finds the
        // layout it is being told about.
        if (container && container->meeting_config) container->meeting_config->WriteMeetingLayoutInfo(layout);
        Broadcast(m_notifys, [&](IMeetingStateNotify* n) { n->OnUpdateRoomLayout(layout); });
    });
}

// Merges the message into a copy of the stored room record and writes that copy back in one step.
// Observers receive the merged record together with the flags of the message, not the raw info.
void MeetingRoom::OnRoomInfoState(SessionData* data) {
    TieSessionData<RV_UINT32, RoomInfo>(data->msg, [this](RV_UINT32& flags, RoomInfo& info) {
        MeetingDataContainer* container = Data();
        // Stays a default-constructed record when nothing is stored yet, so the first state
        // message has a base to merge into.
        RoomInfo merged;
        if (container && container->meeting_config) {
            if (const RoomInfo* stored = container->meeting_config->ReadRoomInfo()) merged = *stored;
        }
        room_detail::MergeRoomState(flags, info, &merged);
        if (container && container->meeting_config) container->meeting_config->WriteRoomInfo(merged);
        Broadcast(m_notifys, [&](IMeetingStateNotify* n) { n->OnUpdateRoomInfo(flags, merged); });
    });
}

void MeetingRoom::OnMeetingRoomData(SessionData* data) {
    TieSessionData<RV_UINT32, SessionMsgPtr>(data->msg, [this](RV_UINT32& type, SessionMsgPtr& payload) {
        if (type == ROOM_DATA_WATER_MARK && m_water_mark) m_water_mark->OnSetWaterMark(payload);
    });
}

// Follows who holds the layout-broadcast right and whether that concerns the local user. Only a
// successful query answer names a new holder. Example with local user 7 as holder: a successful
// query naming user 9 sets the holder to 9, and because the holder before was 7 the whiteboard bit
// is passed on with mode 1.
void MeetingRoom::OnOperateRights(SessionData* data) {
    TieSessionData<RV_INT32, OperateRightsData>(data->msg, [this](RV_INT32& result, OperateRightsData& rights) {
        CVC_LOG_A("OnOperateRights:%d;op:%d,ri:%d,u:%d.rightsindex:%u\n", result, static_cast<int>(rights.operate),
                  static_cast<int>(rights.rights), static_cast<int>(rights.user), rights.rights_index);
        // Only the layout-broadcast right has a holder here: a grant of any
        // other right (video polling) never makes its user the layout holder.
        if (rights.rights == OperateRightsData::BROADCAST_LAYOUT) {
            MeetingDataContainer* container = Data();
            // 0 stands for an unknown local user. The holder is also 0 when nobody has the right,
            // hence the later test local != 0: without it, nobody holding the right would look
            // like the local user holding it.
            const RV_UINT32 local =
                container && container->user_manager ? container->user_manager->GetLocalUserID() : 0;
            const RV_UINT32 before = m_broadcast_layout_rights_user;
            // A result of 0 counts as success. A good answer to a try or lock request doesn't set
            // the holder; that waits for a query answer.
            const bool query_ok = result == 0 && rights.operate == OperateRightsData::QUERY_RIGHTS;
            if (query_ok) {
                // The answer may carry user 0, which leaves the right without a holder.
                m_broadcast_layout_rights_user = rights.user;
            } else if (rights.operate == OperateRightsData::FREE_RIGHTS &&
                       m_broadcast_layout_rights_user == rights.user) {
                m_broadcast_layout_rights_user = 0;
            }
            // Answers to these three operations leave both the holder and the whiteboard bit as
            // they are, whatever their result.
            const bool lock_op = rights.operate == OperateRightsData::TRY_RIGHTS ||
                                 rights.operate == OperateRightsData::LOCK_RIGHTS ||
                                 rights.operate == OperateRightsData::UNLOCK_RIGHTS;
            // Whether the local user is concerned is decided on the holder
            // before the change too, so that releasing the right takes the
            // whiteboard bit away.
            if (!lock_op && local != 0 && (m_broadcast_layout_rights_user == local || before == local)) {
                // True only when this very message confirms the local user as holder, so a holder
                // value left from an earlier message is not enough to add the bit.
                const bool granted = query_ok && m_broadcast_layout_rights_user == local;
                // Covers a failed query while the local user is still noted as holder: with local
                // 7, holder 7 and a nonzero result, the holder becomes 0 and the bit goes out with
                // mode 1.
                if (!granted && m_broadcast_layout_rights_user == local) m_broadcast_layout_rights_user = 0;
                SetWhiteBoardRights(LAYOUT_BROADCAST_WB_RIGHT, granted ? 2 : 1);
            }
        }
        // Sent for each right and each result, failures included, and after the holder was
        // updated, so an observer calling GetBroadcastLayoutRightsUser reads the new value.
        Broadcast(m_notifys, [&](IMeetingStateNotify* n) { n->OnOperateRights(result, rights); });
        // The polling right is not tracked in the room. The video share feature gets the result
        // unfiltered and has to tell success from failure itself.
        if (rights.rights == OperateRightsData::BROADCAST_VIDEO_POLLING && m_video_share) {
            m_video_share->OnVideoPollingRightsState(result, rights);
        }
    });
}

// One message may carry several settings, so each entry is handled on its own and keys not listed
// here are skipped.
void MeetingRoom::OnRoomConfig(SessionData* data) {
    TieSessionData<SessionMsgPtrMap>(data->msg, [this](SessionMsgPtrMap& config) {
        for (auto& item : config) {
            if (item.first == RCS_INVITECODE) {
                OnRoomInviteCode(item.second);
            } else if (item.first == RCS_VIDEOPOLLING && m_video_share) {
                m_video_share->OnQueryVideoPollingList(item.second);
            }
        }
    });
}

// Also stores the codes inside the room record, so they reach observers by the same
// OnUpdateRoomInfo call as other room changes.
void MeetingRoom::OnRoomInviteCode(const SessionMsgPtr& payload) {
    TieSessionData<RVStringMap>(payload, [this](RVStringMap& codes) {
        CVC_LOG_A("OnGetMeetingInviteCode :%d.\n", static_cast<int>(codes.size()));
        // An empty answer keeps the codes already stored and causes no notification.
        if (codes.empty()) return;
        MeetingDataContainer* container = Data();
        // The whole record is copied first because WriteRoomInfo takes a complete RoomInfo;
        // writing one with just the codes would put default values in the other fields.
        RoomInfo room;
        if (container && container->meeting_config) {
            if (const RoomInfo* stored = container->meeting_config->ReadRoomInfo()) room = *stored;
        }
        // Replaces the set, without merging: codes that are missing from the new answer are gone.
        room.invite_codes = codes;
        if (container && container->meeting_config) container->meeting_config->WriteRoomInfo(room);
        // The flag tells observers that only the invite codes changed, although they get the full
        // record.
        Broadcast(m_notifys, [&](IMeetingStateNotify* n) { n->OnUpdateRoomInfo(MS_ROOMINVITECODE, room); });
    });
}

// Gate for each peer message, run before any feature sees it. The checks go from cheap to
// specific: addressee, forged sender, presence in the room, then permission. When the user
// manager, or an engine that is needed, is missing, the answer is no.
bool MeetingRoom::AcceptTransferMsg(RV_UINT32 sub_id, RV_UINT32 src_user, RV_UINT32 dst_user) {
    MeetingDataContainer* container = Data();
    MeetingUserManager* users = container ? container->user_manager : nullptr;
    if (!users) return false;
    const RV_UINT32 local = users->GetLocalUserID();
    // 0 addresses everybody in the room.
    if (dst_user != 0 && dst_user != local) {
        CVC_LOG_A("MeetingRoom::OnTransferMsg sub:%u from %u to %u: not for this client, dropped.\n", sub_id, src_user,
                  dst_user);
        return false;
    }
    // The server names the sending session's user: a message naming this
    // client as its sender was made by somebody else in its name.
    if (src_user != 0 && src_user == local) {
        CVC_LOG_A("MeetingRoom::OnTransferMsg sub:%u from %u: names this client as sender, dropped.\n", sub_id,
                  src_user);
        return false;
    }
    // A sender id of 0 gets past the test above but ends here as a null sender, so a peer message
    // always needs a participant the user manager knows.
    const RoomUserInfo* sender = src_user != 0 ? users->GetUserObj(src_user) : nullptr;
    if (!sender) {
        CVC_LOG_A("MeetingRoom::OnTransferMsg sub:%u from %u: sender not in the room, dropped.\n", sub_id, src_user);
        return false;
    }
    int permission = RequiredPeerPermission(sub_id);
    // A control request of a shared screen needs the right to ask for it;
    // the sharer's answer does not.
    if (sub_id == 6701 && sender->app_share.state != DONE) permission = APPLY_APPSHARE_CONTROL;
    // Messages that only inform need no more than a sender who is present, so they pass even
    // without a permission engine.
    if (permission < 0) return true;
    RolePermissionEngine* engine = container->role_permission_engine;
    // The permission is looked up for the sender, not for the local user: what counts is whether
    // the peer may change this client.
    if (!engine || !engine->CheckUserPermission(static_cast<RolePermission>(permission), src_user)) {
        CVC_LOG_A("MeetingRoom::OnTransferMsg sub:%u from %u: sender lacks permission %d, dropped.\n", sub_id, src_user,
                  permission);
        return false;
    }
    return true;
}

// Unpacks the envelope into sub-message id, sender, addressee and a payload that stays packed
// until the chosen handler reads it. Nothing may be routed before AcceptTransferMsg, since the
// handlers below are called without a further check here.
void MeetingRoom::OnTransferMsg(SessionData* data) {
    TieSessionData<RV_UINT32, RV_UINT32, RV_UINT32, SessionMsgPtr>(
        data->msg, [this](RV_UINT32& sub_id, RV_UINT32& src, RV_UINT32& dst, SessionMsgPtr& payload) {
            if (!AcceptTransferMsg(sub_id, src, dst)) return;
            // clang-format off
            switch (sub_id) {
            case 6701: if (m_app_share) m_app_share->OnQueryVncControl(src, dst, payload); break;
            case 6702: if (m_yt_camera_control) m_yt_camera_control->OnControlCamera(src, dst, payload); break;
            case 6705: if (m_video_share) m_video_share->OnSetVideoParam(src, dst, payload); break;
            case 6706: if (m_meeting_file) m_meeting_file->OnTransDataFileStatus(src, dst, payload); break;
            case 6707: if (m_virtual_video_dev) m_virtual_video_dev->OnSetVirtualVideoDev(src, dst, payload); break;
            // Queries such as this one, 6718 and 6737 are answered from the two user ids alone; a
            // payload sent along is not handed over.
            case 6708: if (m_yt_camera_control) m_yt_camera_control->OnQueryCameraParam(src, dst); break;
            case 6709: if (m_yt_camera_control) m_yt_camera_control->OnSendCameraParam(src, dst, payload); break;
            case 6710: if (m_yt_camera_control) m_yt_camera_control->OnSetCameraParam(src, dst, payload); break;
            case 6718: if (m_audio_share) m_audio_share->OnQueryUserAudioParam(src, dst); break;
            // Handlers called without dst can't tell a message to everybody from one addressed to
            // this client alone.
            case 6719: if (m_audio_share) m_audio_share->OnSendAudioParam(src, payload); break;
            case 6720: if (m_video_share) m_video_share->OnSendVideoParam(src, dst, payload); break;
            case 6721: if (m_roll_call) m_roll_call->OnStartQuickRollCall(src, payload); break;
            case 6722: if (m_roll_call) m_roll_call->OnStopQuickRollCall(src, payload); break;
            case 6723: if (m_roll_call) m_roll_call->OnQuickRollCallAck(src, dst, payload); break;
            case 6735: if (m_audio_share) m_audio_share->OnSetAudioParam(src, dst, payload); break;
            case 6737: if (m_video_share) m_video_share->OnQueryUserVideoParam(src, dst); break;
            case 6739: if (m_vote_share) m_vote_share->OnStartVote(src, payload); break;
            case 6740: if (m_vote_share) m_vote_share->OnStopVote(src, payload); break;
            case 6741: if (m_vote_share) m_vote_share->OnCloseVote(src, payload); break;
            // Not the terminal invitation of the same number, which arrives as a command of its
            // own and not inside 6700.
            case 6742: if (m_vote_share) m_vote_share->OnBroadVoteResult(src, payload); break;
            case 6743: if (m_vote_share) m_vote_share->OnSendVoteResult(src, payload); break;
            case 6748: if (m_water_mark) m_water_mark->OnQueryWaterMarkAbility(src); break;
            case 6749: if (m_water_mark) m_water_mark->OnWaterMarkAbilityAck(src); break;
            default: break;
            }
            // clang-format on
        });
}

void MeetingRoom::SetWhiteBoardRights(RV_UINT32 rights, int mode) {
    MeetingDataContainer* container = Data();
    IFileShareComponent* file_share = container ? container->GetFileShareComponent() : nullptr;
    // Without a file share component or its whiteboard the call ends with no log line. Otherwise
    // the word is logged in decimal, so granting the layout right reads rights:16 mode:2.
    if (!file_share || !file_share->GetMultiWB()) return;
    // The outside whiteboard offers no user-rights operation to this client;
    // the word it would be given is logged.
    CVC_LOG_A("MeetingRoom::SetWhiteBoardRights rights:%u mode:%d.\n", rights, mode);
}

}  // namespace meetingcore
