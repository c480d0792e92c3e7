/*
 * Runs one meeting room: it creates and deletes the feature objects, routes the server link's
 * events and sends the room's commands. InitMeeting builds the features and takes the link,
 * StartMeeting announces the client once the role table is there, LogoutMeeting ends the session,
 * and ExitMeeting deletes the features. A link has one handler at a time, and a group room may
 * take over the main room's. Two flags per room and a list of live rooms record who holds which
 * link, so that it can be handed back.
 */
#include "room/MeetingRoom.h"

#include <algorithm>
#include <vector>

#include "MeetingCore/IAVShareComponent.h"
#include "frameworksdk/CVCLogUtil.h"
#include "protocol/ServerMsgProcessor.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/MainMeeting.h"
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
#include "room/features/MeetingMediaShare.h"
#include "room/features/MeetingMessage.h"
#include "room/features/MeetingPTZCameraControl.h"
#include "room/features/MeetingRecorder.h"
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
#include "runtime/MeetingPartFactories.h"
#include "share/AVShareComponent.h"
#include "wbaselib/WLock.h"

namespace meetingcore {

namespace {

// Every live room, so that a room taking a link can tell a group room that
// held it, and a group room can hand the main room's link back to its room.
// Meeting thread only.
std::vector<MeetingRoom*>& LiveRooms() {
    // Holds plain pointers and owns nothing: the constructor adds a room and the destructor
    // removes it.
    static std::vector<MeetingRoom*> rooms;
    return rooms;
}

}  // namespace

// Registers how the runtime creates a room and how it reads a room's features. A null parts
// pointer makes this a no-op.
void InstallMeetingRoomPart(MeetingPartFactories* parts) {
    if (!parts) return;
    InstallPart(&parts->meeting_room, [](MeetingDataContainer* data) { return new MeetingRoom(data); });
    parts->meeting_room.features = [](MeetingRoom* room, MeetingRoomFeatures* features) {
        room->GetFeatures(features);
    };
}

// Matches by container identity; the room constructed first wins if several share one. Null means
// no live room uses the container.
MeetingRoom* FindRoomOf(MeetingDataContainer* data) {
    for (MeetingRoom* room : LiveRooms()) {
        if (room->GetObj() == data) return room;
    }
    return nullptr;
}

// The mirror gets the same container as the room. It is created for a main room too, where it
// stays idle as long as main_meeting_data is null.
MeetingRoom::MeetingRoom(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data), m_main_meeting(new MainMeeting(data)) {
    LiveRooms().push_back(this);
}

// Both links are let go before the features are deleted, because the installed handlers capture
// this room. It leaves the live list last, so the release steps still run with a complete list.
MeetingRoom::~MeetingRoom() {
    ReleaseMainMeetingLink();
    // The link may outlive the room: no event of it may reach the freed room.
    ReleaseOwnLink();
    ReleaseData();
    auto& rooms = LiveRooms();
    rooms.erase(std::remove(rooms.begin(), rooms.end(), this), rooms.end());
}

void MeetingRoom::AddNotify(IMeetingStateNotify* it) { m_notifys.Add(it); }

void MeetingRoom::RemoveNotify(IMeetingStateNotify* it) { m_notifys.Remove(it); }

void MeetingRoom::RemoveAllNotify() { m_notifys.RemoveAll(); }

// Hands out plain pointers to objects the room keeps. They are null before InitMeeting and become
// invalid when ReleaseData runs, so callers must not keep them past ExitMeeting or a new
// InitMeeting.
void MeetingRoom::GetFeatures(MeetingRoomFeatures* features) const {
    if (!features) return;
    features->role_permission = m_meeting_role_permission.get();
    features->meeting_control = m_meeting_control.get();
    features->user_control = m_user_control.get();
    features->lock_room = m_lock_meeting.get();
    features->room_char = m_room_char.get();
    features->water_mark = m_water_mark.get();
    features->roll_call = m_roll_call.get();
    features->message = m_meeting_msg.get();
    features->file = m_meeting_file.get();
    features->media_share = m_media_share.get();
    features->app_share = m_app_share.get();
    features->vote_share = m_vote_share.get();
    features->audio_share = m_audio_share.get();
    features->video_share = m_video_share.get();
    features->ptz_camera_control = m_yt_camera_control.get();
    features->virtual_video_device = m_virtual_video_dev.get();
    features->av_mix_config = m_av_mix_config.get();
    features->terminal_invite = m_terminal_invite.get();
    features->group_meeting = m_group_meeting.get();
    features->meeting_recorder = m_meeting_recorder.get();
}

// Can be called again: the previous features are deleted first and a full new set is built.
// Pointers from an earlier GetFeatures are then invalid.
bool MeetingRoom::InitMeeting() {
    ReleaseData();
    MeetingDataContainer* data = Data();
    m_meeting_role_permission.reset(new MeetingRolePermission(data, this));
    m_meeting_control.reset(new MeetingControl(data));
    m_user_control.reset(new MeetingUserControl(data, this));
    m_lock_meeting.reset(new LockMeetingRoom(data, this));
    m_room_char.reset(new MeetingRoomChar(data));
    m_water_mark.reset(new MeetingWaterMark(data));
    m_roll_call.reset(new MeetingRollCall(data));
    m_meeting_msg.reset(new MeetingMessage(data));
    m_meeting_file.reset(new MeetingFile(data));
    m_media_share.reset(new MeetingMediaShare(data));
    m_app_share.reset(new MeetingAppShare(data, this));
    m_vote_share.reset(new MeetingVoteShare(data));
    m_audio_share.reset(new MeetingAudioShare(data, this));
    m_video_share.reset(new MeetingVideoShare(data, this));
    m_yt_camera_control.reset(new MeetingPTZCameraControl(data));
    m_virtual_video_dev.reset(new VirtualVideoDevice(data));
    m_av_mix_config.reset(new MeetingAVMixConfig(data));
    m_terminal_invite.reset(new TerminalInvite(data));
    m_group_meeting.reset(new GroupMeeting(data));
    m_meeting_recorder.reset(new MeetingRecorder(data, this));
    // Comes after the features are built, so the first event from the link already finds them.
    InstallSessionHandler();
    // Needs the audio, video and media features to exist, since their addresses are what gets
    // registered.
    SetAVShareNotifys(true);
    return true;
}

// Deletes all features and leaves null pointers, so calling it again, as ExitMeeting followed by
// the destructor does, has no further effect.
void MeetingRoom::ReleaseData() {
    // The AV share component must never call into a deleted feature.
    if (m_audio_share || m_video_share || m_media_share) SetAVShareNotifys(false);
    m_meeting_role_permission.reset();
    m_meeting_control.reset();
    m_user_control.reset();
    m_lock_meeting.reset();
    m_room_char.reset();
    m_water_mark.reset();
    m_roll_call.reset();
    m_meeting_msg.reset();
    m_meeting_file.reset();
    m_media_share.reset();
    m_app_share.reset();
    m_vote_share.reset();
    m_audio_share.reset();
    m_video_share.reset();
    m_yt_camera_control.reset();
    m_virtual_video_dev.reset();
    m_av_mix_config.reset();
    m_terminal_invite.reset();
    m_group_meeting.reset();
    m_meeting_recorder.reset();
}

// Makes this room the receiver of its own link's events, replacing whichever handler was there.
// InitMeeting, RestoreMeeting and a group room handing the link back all come through here.
void MeetingRoom::InstallSessionHandler() {
    MeetingDataContainer* data = Data();
    if (!data || !data->meeting_server) return;
    data->meeting_server->SetSessionEventHandler([this](int type, SessionData* d) { OnSessionEvent(type, d); });
    // Tells ReleaseOwnLink that there is a handler to remove; without a server the flag is not
    // set.
    m_holds_own_link = true;
    // A group room that had taken this link over no longer holds it.
    for (MeetingRoom* room : LiveRooms()) {
        if (room == this || !room->m_holds_main_link) continue;
        MeetingDataContainer* other = room->Data();
        // Otherwise the group room would later release a link it had lost. Say group room B took
        // the link of main room A and A then calls RestoreMeeting: B's flag drops here, and B's
        // logout leaves A's handler alone.
        if (other && other->main_meeting_data == data) room->m_holds_main_link = false;
    }
}

// Gives the main room's link back, or clears its handler when no working room is there to take it.
void MeetingRoom::ReleaseMainMeetingLink() {
    if (!m_holds_main_link) return;
    // Cleared first, so the destructor finds nothing to do after LogoutMeeting has already
    // released the link.
    m_holds_main_link = false;
    MeetingDataContainer* data = Data();
    MeetingDataContainer* main = data ? data->main_meeting_data : nullptr;
    if (!main || !main->meeting_server) return;
    MeetingRoom* main_room = FindRoomOf(main);
    // The role-permission feature stands for the whole set: a main room that has not been
    // initialised, or has exited, must not receive events.
    if (main_room && main_room->m_meeting_role_permission) {
        CVC_LOG_A("MeetingRoom::ReleaseMainMeetingLink main meeting:%p back to its room.\n", static_cast<void*>(main));
        main_room->InstallSessionHandler();
    } else {
        CVC_LOG_A("MeetingRoom::ReleaseMainMeetingLink main meeting:%p handler cleared.\n", static_cast<void*>(main));
        // An empty handler, so the link no longer calls into this group room.
        main->meeting_server->SetSessionEventHandler(SessionEventHandler());
    }
}

// Takes this room's handler off its own link before the room is freed.
void MeetingRoom::ReleaseOwnLink() {
    if (!m_holds_own_link) return;
    m_holds_own_link = false;
    MeetingDataContainer* data = Data();
    if (!data || !data->meeting_server) return;
    for (MeetingRoom* room : LiveRooms()) {
        if (room == this || !room->m_holds_main_link) continue;
        MeetingDataContainer* other = room->Data();
        // A group room holds this link now, so the installed handler is that room's and must stay.
        // This room's own flag is not lowered at takeover, hence the check.
        if (other && other->main_meeting_data == data) return;
    }
    data->meeting_server->SetSessionEventHandler(SessionEventHandler());
}

// Registers the audio, video and media features with the AV share component, or removes all four
// registrations when set is false. A missing feature is registered as null.
void MeetingRoom::SetAVShareNotifys(bool set) {
    MeetingDataContainer* data = Data();
    AVShareComponent* av = data ? data->av_share : nullptr;
    if (!av) return;
    // The condition reads as (set && feature), so set false gives null even while the feature
    // exists.
    av->SetAudioDeviceNotify(set && m_audio_share ? static_cast<IAudioDeviceChangeNotify*>(m_audio_share.get())
                                                  : nullptr);
    av->SetVideoDeviceNotify(set && m_video_share ? static_cast<IVideoDeviceChangeNotify*>(m_video_share.get())
                                                  : nullptr);
    // The video feature serves two interfaces; each cast selects the base pointer that its setter
    // expects.
    av->SetDefaultVideoDeviceNotify(
        set && m_video_share ? static_cast<IDefaultVideoDeviceChangeNotify*>(m_video_share.get()) : nullptr);
    av->SetAudioPlayVolumeChangeNotify(
        set && m_media_share ? static_cast<IAudioPlayVolumeChangeNotify*>(m_media_share.get()) : nullptr);
}

// Announces the client to the server with the media its role permits. It may return early and be
// called again later, so m_uiCompleted records that the call was made while m_started is set only
// when the start went through.
void MeetingRoom::StartMeeting() {
    m_uiCompleted = true;
    MeetingDataContainer* data = Data();
    RolePermissionEngine* engine = data ? data->role_permission_engine : nullptr;
    // Without the role table the rights of the announcement are unknown:
    // the role-permission feature starts again once it arrives.
    if (!engine || !engine->IsRolePermissionEngineCompleted()) return;
    CVC_LOG_A("%s()\n", __func__);
    room_detail::Send(data->meeting_server, &MeetingServerProtocol::InitCompleta);

    MeetingUserManager* users = data->user_manager;
    // Id 0 asks the user manager for the local user.
    if (RoomUserInfo* local = users ? users->GetUserObj(0) : nullptr) {
        RoomUserInfo copy;
        {
            // Covers both the edit and the copy; the command is then sent from the copy with the
            // lock released.
            WBASELIB::WAutoLock hold(&users->GetLock());
            if (!engine->CheckUserPermission(AUDIO_CAN_BE_BROADCASTED, local)) local->audio_channel.is_have_audio = 0;
            if (!engine->CheckUserPermission(VIDEO_CAN_BE_BROADCASTED, local)) local->video_channels.clear();
            copy = *local;
        }
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::UpdateUserAVInfo, copy.id,
                          copy.audio_channel.is_have_audio ? &copy.audio_channel : nullptr, &copy.video_channels,
                          static_cast<RV_INT32>(copy.default_video_dev));
    }
    // The application component of this client offers no AV environment
    // component, so there is no monitor to start.
    if (IAVShareComponent* av = data->GetAVShareComponent()) av->SetPlaySoftMute(false);
    QueryRoomInviteCode();
    // Set before the broadcast, so an observer that calls back finds the room already started.
    m_started = true;
    Broadcast(m_notifys, [](IMeetingStateNotify* n) { n->OnStartCompleted(true); });
}

// Refreshes the local user's whiteboard rights and, in a group room, takes over the main room's
// link.
void MeetingRoom::StartMeetingCompleted() {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    MeetingUserManager* users = data ? data->user_manager : nullptr;
    const RoomUserInfo* local = users ? users->GetUserObj(0) : nullptr;
    // Without a local user the main room's link is not taken either.
    if (!local) return;
    UpdateSelfWhiteBoardRights(local);
    CVC_LOG_A("MeetingRoom::StartMeetingCompleted meeting:%p.\n", static_cast<void*>(data));
    MeetingDataContainer* main = data->main_meeting_data;
    if (main && main->meeting_server) {
        // From here on the main room's events reach this room's mirror instead of the main room
        // itself.
        main->meeting_server->SetSessionEventHandler(
            [this](int type, SessionData* d) { OnMainMeetingSessionEvent(type, d); });
        // Remembered so that logout or destruction returns the link.
        m_holds_main_link = true;
        CVC_LOG_A("MeetingRoom::StartMeetingCompleted main meeting:%p.\n", static_cast<void*>(main));
    }
}

// Takes the link back after a group room has held it. Features and observers are left as they are.
bool MeetingRoom::RestoreMeeting() {
    CVC_LOG_A("%s()\n", __func__);
    InstallSessionHandler();
    return true;
}

// Only sends the request with its reason; nothing local is torn down here.
void MeetingRoom::CloseMeeting(RV_INT32 nReason, const RV_STRING& desc) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::CloseRoom, nReason, desc);
}

// Ends the session while keeping the feature objects, which ExitMeeting deletes. Notifications are
// cut first, the logout command is sent next, and the servers are told to close last, because the
// command needs the link.
void MeetingRoom::LogoutMeeting() {
    CVC_LOG_A("%s()\n", __func__);
    m_uiCompleted = false;
    m_started = false;
    MeetingDataContainer* data = Data();
    if (!data) return;
    if (IAVShareComponent* av = data->GetAVShareComponent()) av->LogoutMultiAVMP();
    // Device and volume changes no longer reach the features while the room is leaving.
    SetAVShareNotifys(false);
    // Each feature is tested because logout may come before InitMeeting or after ExitMeeting.
    if (m_meeting_role_permission) m_meeting_role_permission->RemoveAllNotify();
    if (m_meeting_control) m_meeting_control->RemoveAllNotify();
    if (m_user_control) m_user_control->RemoveAllNotify();
    if (m_lock_meeting) m_lock_meeting->RemoveAllNotify();
    if (m_room_char) m_room_char->RemoveAllNotify();
    if (m_water_mark) m_water_mark->RemoveAllNotify();
    if (m_roll_call) m_roll_call->RemoveAllNotify();
    if (m_meeting_msg) m_meeting_msg->RemoveAllNotify();
    if (m_meeting_file) m_meeting_file->RemoveAllNotify();
    if (m_media_share) m_media_share->RemoveAllNotify();
    if (m_app_share) m_app_share->RemoveAllNotify();
    if (m_vote_share) m_vote_share->RemoveAllNotify();
    if (m_audio_share) m_audio_share->RemoveAllNotify();
    if (m_video_share) m_video_share->RemoveAllNotify();
    if (m_yt_camera_control) m_yt_camera_control->RemoveAllNotify();
    if (m_virtual_video_dev) m_virtual_video_dev->RemoveAllNotify();
    if (m_av_mix_config) m_av_mix_config->RemoveAllNotify();
    if (m_terminal_invite) m_terminal_invite->RemoveAllNotify();
    if (m_group_meeting) m_group_meeting->RemoveAllNotify();
    if (m_meeting_recorder) m_meeting_recorder->RemoveAllNotify();
    // The room's own observers go too, so they have to register again for a later start.
    RemoveAllNotify();
    if (data->role_permission_engine) data->role_permission_engine->Release();
    if (data->meeting_config) {
        // Stays at its defaults when no room is stored; the logout is sent all the same.
        RoomInfo room;
        if (const RoomInfo* stored = data->meeting_config->ReadRoomInfo()) room = *stored;
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::Logout, static_cast<RV_INT32>(room.user_id),
                          static_cast<RV_INT32>(room.id), room.room_server_node_id);
    }
    // A group room leaves the main room's link to the main room.
    ReleaseMainMeetingLink();
    // Closed only after the logout command and the return of the main room's link.
    if (data->front_server) data->front_server->Closed();
    if (data->meeting_server) data->meeting_server->Closed();
}

// Lets the AV component leave the meeting before the features it reports to are deleted.
void MeetingRoom::ExitMeeting() {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data && data->av_share) data->av_share->ExitMeeting();
    ReleaseData();
}

// Sends the stored layout with the local user, the full-screen flag and the layout version
// replaced. The stored layout itself is not changed.
void MeetingRoom::SetRoomLayout(bool valid_fullscreen) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (!data) return;
    MeetingLayoutInfo layout;
    if (data->meeting_config) {
        if (const MeetingLayoutInfo* stored = data->meeting_config->ReadMeetingLayoutInfo()) layout = *stored;
    }
    // Falls back to 0 when there is no user manager.
    layout.user = data->user_manager ? data->user_manager->GetLocalUserID() : 0;
    layout.valid_full_mode = valid_fullscreen;
    layout.version = MeetingLayoutInfo::V3;
    room_detail::Send(data->meeting_server, &MeetingServerProtocol::SendRoomWndState, layout);
}

// Updates the stored room first and then sends the change, so the local configuration does not
// wait for the server. A flag of 0 selects nothing and ends the call.
void MeetingRoom::SetRoomInfoState(RV_UINT32 flag, const RoomInfo& info) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (flag == 0 || !data) return;
    if (data->meeting_config) {
        RoomInfo merged;
        if (const RoomInfo* stored = data->meeting_config->ReadRoomInfo()) merged = *stored;
        // Takes over from info just the fields the flag selects; the rest of the stored room is
        // kept.
        room_detail::MergeRoomState(flag, info, &merged);
        data->meeting_config->WriteRoomInfo(merged);
    }
    // Sends the caller's info, not the merged room, because the flag says which of its fields
    // count.
    room_detail::Send(data->meeting_server, &MeetingServerProtocol::SetMeetingState, flag, info);
}

// Common end of the user-state setters. The mask must name the fields filled in info. Only the
// command is sent; the stored user record is not touched here.
void MeetingRoom::SendUserState(RV_UINT32 mask, const RoomUserInfo& info) {
    MeetingDataContainer* data = Data();
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::SetUserState, mask, info);
}

// The state travels as the presenter state: for user 12 and DONE the record holds id 12 and
// presenter DONE, sent under MUS_PRESENTER.
void MeetingRoom::SetRoomUserDataState(RV_UINT32 user, RV_BYTE state) {
    CVC_LOG_A("%s()\n", __func__);
    RoomUserInfo info;
    info.id = user;
    info.state.presenter = state;
    SendUserState(MUS_PRESENTER, info);
}

void MeetingRoom::SetRoomUserAppShareState(RV_UINT32 user, const RoomUserInfo::AppShare& state) {
    CVC_LOG_A("%s()\n", __func__);
    RoomUserInfo info;
    info.id = user;
    info.app_share = state;
    SendUserState(MUS_APP_SHARE, info);
}

void MeetingRoom::SetRoomUserMediaShareState(RV_UINT32 user, const RoomUserInfo::MediaShare& state) {
    CVC_LOG_A("%s()\n", __func__);
    RoomUserInfo info;
    info.id = user;
    info.media_share = state;
    SendUserState(MUS_MEDIA_SHARE, info);
}

void MeetingRoom::SetRoomUserOutMuteState(RV_UINT32 user, RV_BYTE state) {
    CVC_LOG_A("%s()\n", __func__);
    RoomUserInfo info;
    info.id = user;
    info.state.out_mute = state;
    SendUserState(MUS_OUT_MUTE, info);
}

void MeetingRoom::SetRoomUserPrivateTalkState(RV_UINT32 user, const RoomUserInfo::PrivateTalk& state) {
    CVC_LOG_A("%s()\n", __func__);
    RoomUserInfo info;
    info.id = user;
    info.private_talk = state;
    SendUserState(MUS_PRIVATE_TALK, info);
}

// Fills only the channel's id and state; its other fields go out at their defaults.
void MeetingRoom::SetRoomUserAudioShareState(RV_UINT32 user, RV_BYTE id, RV_BYTE state) {
    CVC_LOG_A("%s()\n", __func__);
    RoomUserInfo info;
    info.id = user;
    info.audio_channel.id = id;
    info.audio_channel.state = state;
    SendUserState(MUS_AUDIO_SHARE, info);
}

void MeetingRoom::SetRoomUserVideoShareState(RV_UINT32 user, RV_BYTE id, RV_BYTE state) {
    CVC_LOG_A("%s()\n", __func__);
    RoomUserInfo info;
    info.id = user;
    VideoChannel channel;
    channel.id = id;
    channel.state = state;
    // The map key and the channel's own id must agree. For id 2 the map holds a single entry, 2,
    // and the user's other channels are not mentioned.
    info.video_channels[id] = channel;
    SendUserState(MUS_VIDEO_SHARE, info);
}

void MeetingRoom::SetRoomUserManagerRightsState(RV_UINT32 user, RV_BYTE state) {
    CVC_LOG_A("%s()\n", __func__);
    RoomUserInfo info;
    info.id = user;
    info.state.manager = state;
    SendUserState(MUS_MANAGER_RIGHTS, info);
}

void MeetingRoom::SetRoomUserGroupMeetingState(RV_UINT32 user, RV_BYTE state) {
    CVC_LOG_A("%s()\n", __func__);
    RoomUserInfo info;
    info.id = user;
    info.state.group_meeting = state;
    SendUserState(MUS_GROUP_MEETING, info);
}

void MeetingRoom::SetRoomUserInfo(RV_UINT32 user, const RoomUserInfo::Contact& contact) {
    CVC_LOG_A("%s()\n", __func__);
    RoomUserInfo info;
    info.id = user;
    info.contact = contact;
    SendUserState(MUS_CONTACT_INFO, info);
}

// General form for several states at once: the caller sets info.id and every field its flag names.
void MeetingRoom::SetRoomUserState(RV_UINT32 flag, const RoomUserInfo& info) {
    CVC_LOG_A("%s()\n", __func__);
    RoomUserInfo copy(info);
    SendUserState(flag, copy);
}

// Sends a user's devices as given, without the role checks that StartMeeting makes. A null audio
// pointer means no audio, as it does there.
void MeetingRoom::SetUserAVInfo(RV_UINT32 user, const AudioChannel* audio, const VideoChannelMap* video, int defVideo) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) {
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::UpdateUserAVInfo, user, audio, video,
                          static_cast<RV_INT32>(defVideo));
    }
}

void MeetingRoom::QueryOperateRights(const OperateRightsData& data) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* container = Data();
    if (container) room_detail::Send(container->meeting_server, &MeetingServerProtocol::OperateRights, data);
}

// StartMeeting calls this on every completed start, so the code is requested anew each time.
void MeetingRoom::QueryRoomInviteCode() {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::GetMeetingInviteCode);
}

}  // namespace meetingcore
