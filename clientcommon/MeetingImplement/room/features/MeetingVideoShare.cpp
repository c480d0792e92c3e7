/*
 * Manages video views, camera announcements, video polling and remote camera settings for a room.
 * Views are shared per user and channel: the first open creates a render, later opens join it, and
 * the last close destroys it. Camera changes are announced through the room, mirrored in the local
 * user's channel list under the user manager's lock, and then reported to listeners. Users who
 * asked for the local camera parameters are remembered and sent fresh ones after each device
 * change. Local polling stays in this client, while broadcast polling goes through the meeting
 * server.
 */
#include "room/features/MeetingVideoShare.h"

#include <algorithm>
#include <vector>

#include "MeetingCore/IAVShareComponent.h"
#include "avcore/IVideoRenderManager.h"
#include "devices/VideoChannelUtil.h"
#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/MeetingRoomShared.h"
#include "room/MeetingUserManager.h"
#include "room/RolePermissionEngine.h"
#include "runtime/MeetingConfig.h"
#include "runtime/MeetingDataContainer.h"
#include "share/AVShareComponent.h"
#include "share/MeetingLocalVideoPolling.h"
#include "wbaselib/WLock.h"

namespace meetingcore {

namespace {

constexpr RV_UINT32 VIDEO_POLLING_RIGHTS = OperateRightsData::BROADCAST_VIDEO_POLLING;

// Narrows the view pointer to an int to fit %d. It serves log lines only and cannot be turned back
// into a pointer on 64-bit builds.
int ViewHandle(const VideoViewInfo* param) { return static_cast<int>(reinterpret_cast<RV_UINT>(param->view)); }

// The local cameras' parameters as a remote user sees them; false without
// the meeting's share component.
bool BuildRemoteVideoParam(MeetingDataContainer* data, RemoteVideoParam* param) {
    if (!data || !data->av_share) return false;
    data->av_share->BuildRemoteVideoParam(param);
    return true;
}

}  // namespace

MeetingRoom::MeetingVideoShare::MeetingVideoShare(MeetingDataContainer* data, MeetingRoom* room)
    : commonutil::ObjContainer<MeetingDataContainer>(data), commonutil::ObjContainer<MeetingRoom>(room) {
    // The polling object is handed this instance to report to, so the destructor has to call
    // StopWorking before the instance goes away.
    if (data && data->local_video_polling) data->local_video_polling->StartWorking(this);
}

MeetingRoom::MeetingVideoShare::~MeetingVideoShare() {
    m_remoteSettingUsers.Clear();
    MeetingDataContainer* data = Data();
    if (data && data->local_video_polling) data->local_video_polling->StopWorking();
}

void MeetingRoom::MeetingVideoShare::AddNotify(IMeetingVideoShareNotify* it) { m_notifys.Add(it); }

void MeetingRoom::MeetingVideoShare::RemoveNotify(IMeetingVideoShareNotify* it) { m_notifys.Remove(it); }

void MeetingRoom::MeetingVideoShare::RemoveAllNotify() { m_notifys.RemoveAll(); }

// Returns 0 when there is no user manager, so callers that compare ids then treat every nonzero
// user as remote.
RV_UINT32 MeetingRoom::MeetingVideoShare::LocalUserID() {
    MeetingDataContainer* data = Data();
    return data && data->user_manager ? data->user_manager->GetLocalUserID() : 0;
}

void MeetingRoom::MeetingVideoShare::LogView(const char* what, const VideoViewInfo* param) {
    if (!param) return;
    CVC_LOG_A("MeetingVideoShare::%s:[param %p],[%d,%d],%d.\n", what, static_cast<const void*>(param),
              static_cast<int>(param->user), static_cast<int>(param->channel), ViewHandle(param));
}

// Finds the opener that receives the raw pictures: the earliest one that gave both an object and a
// callback. An opener with just one of the two is passed over, and null means nobody wants
// pictures.
const MeetingRoom::MeetingVideoShare::ViewHolder* MeetingRoom::MeetingVideoShare::PictureHolder(const OpenView& open) {
    for (const ViewHolder& holder : open.holders) {
        if (holder.object && holder.callback) return &holder;
    }
    return nullptr;
}

// Aims the shared render's raw data callback at the current PictureHolder, or clears it with two
// nulls when none is left. Call it whenever a change to the holders may have changed that choice.
void MeetingRoom::MeetingVideoShare::PointPictures(const OpenView& open) {
    if (!open.view.render || open.view.render_id == 0) return;
    const ViewHolder* target = PictureHolder(open);
    open.view.render->SetRawDataCallBack(open.view.render_id, target ? target->object : nullptr,
                                         target ? target->callback : nullptr);
}

// Opens a view for the param's user and channel, or joins the one already open. On success param
// carries the render data that CloseVideoView needs later, and each successful open should be
// paired with one close using the same record.
bool MeetingRoom::MeetingVideoShare::OpenVideoView(VideoViewInfo* param, WBASE_NOTIFY* notify, LPVOID lpObj,
                                                   VideoRawDataCallBack callback) {
    CVC_LOG_A("%s()\n", __func__);
    LogView("OpenVideoView", param);
    MeetingDataContainer* data = Data();
    IAVShareComponent* av = data ? data->GetAVShareComponent() : nullptr;
    if (!param || !av) return false;
    const ViewKey key(param->user, param->channel);
    auto open = m_open_views.find(key);
    if (open != m_open_views.end()) {
        // A second renderer would keep calling the second caller's object
        // after the first view is closed: hand out the view that exists, and
        // keep it until its last opener closes it.
        OpenView& shared = open->second;
        // Has to be read before the push, since afterwards the new opener could itself be the one
        // found.
        const bool had_target = PictureHolder(shared) != nullptr;
        shared.holders.push_back(ViewHolder{param, lpObj, callback});
        // A render feeds one target. If A opened without a callback and B joins with one, B gets
        // the pictures; if C then joins with a callback, B keeps them.
        if (!had_target) PointPictures(shared);
        CVC_LOG_A("MeetingVideoShare::OpenVideoView [%d,%d] already open, render id:%d, openers:%d.\n",
                  static_cast<int>(param->user), static_cast<int>(param->channel),
                  static_cast<int>(shared.view.render_id), static_cast<int>(shared.holders.size()));
        // The joining record gets the same render id as the first one, which is how its own close
        // is later matched to this view.
        param->render_id = shared.view.render_id;
        param->render = shared.view.render;
        param->device = shared.view.device;
        param->local = shared.view.local;
        return true;
    }
    // The local user's view is fed by the camera directly, so it needs no RecvVideo; a remote view
    // has to ask for reception.
    if (param->user == LocalUserID()) {
        if (!av->CreateLocalVideoView(param, notify, lpObj, callback)) return false;
    } else {
        if (!av->CreateRemoteVideoView(param, notify, lpObj, callback)) return false;
        // Reception starts at 2 here and is set to 0 when the last opener closes.
        av->RecvVideo(param, 2);
        // A view opened hidden is paused at once; ShowVideoView lifts the pause when it is shown.
        if (!param->show) av->PauseVideo(param, true, true);
    }
    // Recorded only after creation succeeded, so a failed open leaves no entry behind and the next
    // attempt tries to create again.
    OpenView& created = m_open_views[key];
    // Copied after the create call so that the entry holds the render id and render; joins hand
    // these out and closes compare against them.
    created.view = *param;
    created.holders = {ViewHolder{param, lpObj, callback}};
    return true;
}

// Picks the local or remote call by comparing user with the local id, and turns the component's
// integer answer into a bool, nonzero being success.
bool MeetingRoom::MeetingVideoShare::adjustVideoRes(RV_UINT32 user, BYTE channel, RV_UINT32 renderId, RV_UINT32 width,
                                                    RV_UINT32 height) {
    MeetingDataContainer* data = Data();
    IAVShareComponent* av = data ? data->GetAVShareComponent() : nullptr;
    if (!av) return false;
    if (user == LocalUserID()) return av->adjustLocalVideoRes(user, channel, renderId, width, height) != 0;
    return av->adjustRemoteVideoRes(user, channel, renderId, width, height) != 0;
}

void MeetingRoom::MeetingVideoShare::SetVideoNotify(VideoViewInfo* param, WBASE_NOTIFY* notify) {
    CVC_LOG_A("%s()\n", __func__);
    LogView("SetVideoNotify", param);
    MeetingDataContainer* data = Data();
    if (param && data && data->GetAVShareComponent()) data->GetAVShareComponent()->SetRenderNotify(param, notify);
}

// Releases one opener's share of a view. While others remain, the render and its reception go on
// and only this record is reset; the last opener takes the full teardown.
void MeetingRoom::MeetingVideoShare::CloseVideoView(VideoViewInfo* param) {
    CVC_LOG_A("%s()\n", __func__);
    LogView("CloseVideoView", param);
    MeetingDataContainer* data = Data();
    IAVShareComponent* av = data ? data->GetAVShareComponent() : nullptr;
    if (!param || !av) return;
    auto open = m_open_views.find(ViewKey(param->user, param->channel));
    // A record of a view closed already must not touch a newer view of the
    // pair (its reception) nor a render that reuses its id.
    if (open == m_open_views.end() || param->render_id == 0 || open->second.view.render_id != param->render_id) {
        CVC_LOG_A("MeetingVideoShare::CloseVideoView [%d,%d] render id:%d is not an open view, ignored.\n",
                  static_cast<int>(param->user), static_cast<int>(param->channel), static_cast<int>(param->render_id));
        return;
    }
    OpenView& shared = open->second;
    if (shared.holders.size() > 1) {
        // Openers are told apart by the address of their record, so a copy of the VideoViewInfo
        // will not match while the view is shared.
        auto holder = std::find_if(shared.holders.begin(), shared.holders.end(),
                                   [param](const ViewHolder& h) { return h.record == param; });
        if (holder == shared.holders.end()) {
            // Which opener leaves is not known: its pictures must not go on
            // to an object that may be gone, nor may the view go.
            CVC_LOG_A("MeetingVideoShare::CloseVideoView [%d,%d] record %p opened no share of the view, ignored.\n",
                      static_cast<int>(param->user), static_cast<int>(param->channel), static_cast<const void*>(param));
            return;
        }
        // Compares element addresses, so it must come before the erase, which shifts the later
        // holders down.
        const bool was_target = PictureHolder(shared) == &*holder;
        shared.holders.erase(holder);
        // With A and B both taking pictures, closing A moves the callback to B, while closing B
        // first leaves A's callback untouched.
        if (was_target) PointPictures(shared);
        CVC_LOG_A("MeetingVideoShare::CloseVideoView [%d,%d] render id:%d kept for %d openers.\n",
                  static_cast<int>(param->user), static_cast<int>(param->channel), static_cast<int>(param->render_id),
                  static_cast<int>(shared.holders.size()));
        // Clearing the id makes a second close of this record end at the check above instead of
        // taking away another opener's share.
        param->render_id = 0;
        param->render = nullptr;
        param->device = nullptr;
        return;
    }
    // Ends the life of the entry that shared refers to, so everything below works from param
    // alone.
    m_open_views.erase(open);
    const bool is_self = param->user == LocalUserID();
    // The last argument is the pause flag: false lifts a pause left by a hidden view before
    // reception stops and the view is destroyed.
    av->PauseVideo(param, !is_self, false);
    if (!is_self) av->RecvVideo(param, 0);
    av->DestroyVideoView(param, !is_self);
}

void MeetingRoom::MeetingVideoShare::UpdateVideoView(VideoViewInfo* param) {
    CVC_LOG_A("%s()\n", __func__);
    if (param) {
        CVC_LOG_A("MeetingVideoShare::UpdateVideoView:[param %p],[%d,%d],%d,%d.\n", static_cast<const void*>(param),
                  static_cast<int>(param->user), static_cast<int>(param->channel), ViewHandle(param),
                  static_cast<int>(param->show));
    }
    MeetingDataContainer* data = Data();
    if (param && data && data->GetAVShareComponent()) data->GetAVShareComponent()->ShowVideoView(param);
}

void MeetingRoom::MeetingVideoShare::ShowVideoView(VideoViewInfo* param) {
    CVC_LOG_A("%s()\n", __func__);
    if (!param) return;
    CVC_LOG_A("MeetingVideoShare::ShowVideoView:[param %p],[%d,%d],%d,%d.\n", static_cast<const void*>(param),
              static_cast<int>(param->user), static_cast<int>(param->channel), ViewHandle(param),
              static_cast<int>(param->show));
    MeetingDataContainer* data = Data();
    IAVShareComponent* av = data ? data->GetAVShareComponent() : nullptr;
    if (!av) return;
    // The component first learns the new show state; the pause then follows it, so show 0 pauses
    // the video and show 1 resumes it.
    UpdateVideoView(param);
    av->PauseVideo(param, param->user != LocalUserID(), !param->show);
}

void MeetingRoom::MeetingVideoShare::SetVideoDisplayMode(VideoViewInfo* param) {
    CVC_LOG_A("%s()\n", __func__);
    if (param) {
        CVC_LOG_A("MeetingVideoShare::SetVideoDisplayMode:[param %p],[%d,%d],%d,%d,%d.\n",
                  static_cast<const void*>(param), static_cast<int>(param->user), static_cast<int>(param->channel),
                  ViewHandle(param), static_cast<int>(param->show), static_cast<int>(param->mode));
    }
    MeetingDataContainer* data = Data();
    if (param && data && data->GetAVShareComponent()) data->GetAVShareComponent()->SetVideoDisplayMode(param);
}

void MeetingRoom::MeetingVideoShare::PauseAllVideo(RV_UINT group, bool pause) {
    MeetingDataContainer* data = Data();
    if (data && data->GetAVShareComponent()) data->GetAVShareComponent()->SetBackground(group, pause);
}

// Sets the channel's share state through the room: 2 when awarded, 1 otherwise. OnUserVideoState
// reports state 2 as a broadcast, and StopBroadUserVideo goes back to 0.
void MeetingRoom::MeetingVideoShare::BroadUserVideo(RV_UINT32 user, BYTE channel, bool award) {
    CVC_LOG_A("%s()\n", __func__);
    if (MeetingRoom* room = Room()) room->SetRoomUserVideoShareState(user, channel, award ? 2 : 1);
}

void MeetingRoom::MeetingVideoShare::StopBroadUserVideo(RV_UINT32 user, BYTE channel) {
    CVC_LOG_A("%s()\n", __func__);
    if (MeetingRoom* room = Room()) room->SetRoomUserVideoShareState(user, channel, 0);
}

// Peer messages always leave with the local user as their sender.
void MeetingRoom::MeetingVideoShare::QueryVideoParam(RV_UINT32 /*src_user*/, RV_UINT32 dst_user) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::QueryVideoParam, LocalUserID(), dst_user);
}

void MeetingRoom::MeetingVideoShare::SendVideoParam(RV_UINT32 /*src_user*/, RV_UINT32 dst_user,
                                                    const RemoteVideoParam& param) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) {
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::SendVideoParam, LocalUserID(), dst_user, param);
    }
}

void MeetingRoom::MeetingVideoShare::SetVideoParam(RV_UINT32 /*src_user*/, RV_UINT32 dst_user, const VideoParam& param,
                                                   BOOL bEnableQos) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) {
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::SetVideoParam, LocalUserID(), dst_user, param,
                          static_cast<RV_INT32>(bEnableQos));
    }
}

void MeetingRoom::MeetingVideoShare::SetVideoOSDParam(const VideoOSDParam& param) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    // The setting goes to the meeting config; this method sends no command to the server.
    if (data && data->meeting_config) data->meeting_config->WriteVideoOSDParam(param);
}

// Asks for the broadcast polling right when query is true and gives it back when false. The
// request names the local user and travels through the room's general rights call.
void MeetingRoom::MeetingVideoShare::QueryOperateBroadcastVideoPolling(bool query) {
    CVC_LOG_A("%s()\n", __func__);
    OperateRightsData rights;
    rights.operate = query ? OperateRightsData::QUERY_RIGHTS : OperateRightsData::FREE_RIGHTS;
    rights.rights = VIDEO_POLLING_RIGHTS;
    rights.user = LocalUserID();
    rights.rights_index = 0;
    if (MeetingRoom* room = Room()) room->QueryOperateRights(rights);
}

void MeetingRoom::MeetingVideoShare::QueryVideoPollingList(VideoPollingParam::Type type) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (!data) return;
    if (type == VideoPollingParam::VP_LOCAL) {
        // The local polling is this client's alone: the server never hears of it.
        if (data->local_video_polling) data->local_video_polling->QueryVPList();
        return;
    }
    room_detail::Send(data->meeting_server, &MeetingServerProtocol::QueryVideoPolling);
}

void MeetingRoom::MeetingVideoShare::OperateVideoPolling(VideoPollingParam::Operate op,
                                                         const VideoPollingParam& param) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (!data) return;
    // The type inside param decides the route, as in QueryVideoPollingList: local polling is
    // driven here, anything else is sent to the server.
    if (param.type == VideoPollingParam::VP_LOCAL) {
        if (data->local_video_polling) data->local_video_polling->OperateVP(op, param);
        return;
    }
    room_detail::Send(data->meeting_server, &MeetingServerProtocol::SetVideoPollingParam, op, param);
}

// The local list is delivered in one piece, hence the fixed true for the end flag; a server list
// may come in several parts.
void MeetingRoom::MeetingVideoShare::OnQueryLocalVPList(const VideoPollingParamList& ls) {
    Broadcast(m_notifys,
              [&](IMeetingVideoShareNotify* n) { n->OnQueryVideoPollingList(VideoPollingParam::VP_LOCAL, ls, true); });
}

void MeetingRoom::MeetingVideoShare::OnUpdateLocalVPState(const VideoPollingState& state) {
    Broadcast(m_notifys,
              [&](IMeetingVideoShareNotify* n) { n->OnVideoPollingState(VideoPollingParam::VP_LOCAL, state); });
}

// Returns the local user if that user's role allows its video to be broadcast, else null. The
// camera handlers use it as their gate, so without the permission no channel is announced or
// removed.
RoomUserInfo* MeetingRoom::MeetingVideoShare::BroadcastingLocalUser() {
    MeetingDataContainer* data = Data();
    MeetingUserManager* users = data ? data->user_manager : nullptr;
    RoomUserInfo* local = users ? users->GetUserObj(0) : nullptr;
    RolePermissionEngine* engine = data ? data->role_permission_engine : nullptr;
    if (!local || !engine || !engine->CheckUserPermission(VIDEO_CAN_BE_BROADCASTED, local)) return nullptr;
    return local;
}

// Needs both switches: enable_multi_video has no effect while enable_video is off, and a config
// that cannot be read counts as single video.
bool MeetingRoom::MeetingVideoShare::IsMultiVideoRoom() {
    MeetingDataContainer* data = Data();
    const RoomConfig* config = data && data->meeting_config ? data->meeting_config->ReadRoomConfig() : nullptr;
    return config && config->enable_video && config->enable_multi_video;
}

// Announces the removal of one channel through the room. It needs the channel to be still present
// in the given user, so callers pass a copy taken before the erase; an absent channel is skipped
// silently.
void MeetingRoom::MeetingVideoShare::NotifyUserAVInfo(const RoomUserInfo& user, RV_BYTE channel) {
    auto found = user.video_channels.find(channel);
    if (found == user.video_channels.end()) return;
    VideoChannelMap removed;
    removed[channel] = found->second;
    // The entry keeps the channel's other data and changes only the operation, which tells the
    // room to take it out.
    removed[channel].operation = DO_REMOVE;
    if (MeetingRoom* room = Room()) room->SetUserAVInfo(user.id, nullptr, &removed, -1);
}

// Announces a local camera as a new channel and then adds it to the local user's list. If the
// component does not know the device id, neither step happens.
void MeetingRoom::MeetingVideoShare::AddVideoChannel(RV_BYTE channel, bool is_default) {
    MeetingDataContainer* data = Data();
    IAVShareComponent* av = data ? data->GetAVShareComponent() : nullptr;
    MeetingUserManager* users = data ? data->user_manager : nullptr;
    RoomUserInfo* local = users ? users->GetUserObj(0) : nullptr;
    if (!av || !local) return;
    RV_INT32 index = 0;
    RV_STRING identifier;
    RV_STRING name;
    if (!av->GetVideoDeviceInfoByID(channel, index, identifier, name)) return;
    VideoChannel added;
    added.id = channel;
    added.is_have_video = 1;
    added.is_recv_video = 0;
    added.state = 0;
    added.operation = DO_ADD;
    added.identifier = identifier;
    added.name = name;
    VideoChannelMap announced;
    announced[channel] = added;
    const RV_UINT32 id = local->id;
    // The announcement carries a default camera either way: adding channel 3 as default names 3,
    // otherwise the current default_video_dev is repeated.
    const int default_video = is_default ? channel : static_cast<int>(local->default_video_dev);
    if (MeetingRoom* room = Room()) room->SetUserAVInfo(id, nullptr, &announced, default_video);
    // Fetched again because the room call may have changed the user table, and the earlier pointer
    // should not be relied on after it.
    local = users->GetUserObj(0);
    if (!local) return;
    WBASELIB::WAutoLock hold(&users->GetLock());
    VideoChannelUtil(local, false).AddChannel(added);
}

// Withdraws each unplugged camera that had a channel: announce the removal, tell the UI what
// stopped, then erase the channel. Cameras that never had a channel are passed over.
void MeetingRoom::MeetingVideoShare::OnVideoDeviceRemove(const VDContainerVector& remove) {
    MeetingDataContainer* data = Data();
    if (!data || !data->user_manager || remove.empty() || !data->GetAVShareComponent()) return;
    if (!BroadcastingLocalUser()) return;
    MeetingUserManager* users = data->user_manager;
    for (const LocalVideoInfo::Container& camera : remove) {
        const RV_BYTE id = static_cast<RV_BYTE>(camera.id);
        RoomUserInfo* local = users->GetUserObj(0);
        if (!local) return;
        if (local->video_channels.find(id) == local->video_channels.end()) continue;
        // Both calls below look the channel up in this copy, so they still see its old state even
        // if the room call alters the live record.
        const RoomUserInfo copy = *local;
        NotifyUserAVInfo(copy, id);
        NotifyUIStopUserVideo(copy, id);
        local = users->GetUserObj(0);
        if (!local) return;
        WBASELIB::WAutoLock hold(&users->GetLock());
        local->video_channels.erase(id);
    }
}

// Goes through the cameras now present instead of a list of added ones, so a camera that was
// passed over earlier can also take a free slot.
void MeetingRoom::MeetingVideoShare::OnVideoDeviceAdd() {
    MeetingDataContainer* data = Data();
    IAVShareComponent* av = data ? data->GetAVShareComponent() : nullptr;
    if (!data || !data->user_manager || !av || !BroadcastingLocalUser()) return;
    const bool multi = IsMultiVideoRoom();
    std::vector<int> ids;
    av->GetLocalVideoDevice(ids);
    for (int id : ids) {
        // Looked up on each pass, because AddVideoChannel in the previous pass may have changed
        // the record and its channel count.
        const RoomUserInfo* local = data->user_manager->GetUserObj(0);
        if (!local) return;
        // A single-video room has room for one channel. With cameras 0 and 1 and an empty list, 0
        // is added and the loop ends when it reaches 1.
        if (!multi && local->video_channels.size() == 1) break;
        if (local->video_channels.count(static_cast<RV_UINT32>(static_cast<RV_BYTE>(id)))) continue;
        // In a multi-video room only a camera added to an empty list becomes the default: of 0 and
        // 1, camera 0 does and 1 does not. In a single-video room the one added is the default.
        const bool is_default = !multi || local->video_channels.empty();
        AddVideoChannel(static_cast<RV_BYTE>(id), is_default);
        if (is_default) av->SetDefaultVideoDevice(id);
    }
}

// Sends the current camera parameters to every user kept by OnQueryUserVideoParam, so that a
// remote settings page follows device changes. The parameters are built once and shared by all
// sends.
void MeetingRoom::MeetingVideoShare::SendParamToRemoteSettingUsers() {
    MeetingDataContainer* data = Data();
    IAVShareComponent* av = data ? data->GetAVShareComponent() : nullptr;
    RemoteVideoParam param;
    if (!av || m_remoteSettingUsers.Empty() || !BuildRemoteVideoParam(data, &param)) return;
    const RV_UINT32 local = LocalUserID();
    // A copy of the set, so the loop does not depend on the container staying unchanged while
    // messages are sent.
    const std::set<RV_UINT32> askers = m_remoteSettingUsers.Users();
    for (RV_UINT32 user : askers) SendVideoParam(local, user, param);
}

void MeetingRoom::MeetingVideoShare::OnVideoDeviceChange(const VDContainerVector& add,
                                                         const VDContainerVector& remove) {
    // Removal goes first: in a single-video room it frees the one slot, and a remaining camera can
    // then fill it. Listeners and remote askers follow once the channel list is up to date.
    OnVideoDeviceRemove(remove);
    OnVideoDeviceAdd();
    Broadcast(m_notifys, [&](IMeetingVideoShareNotify* n) { n->OnVideoDeviceChange(add, remove); });
    SendParamToRemoteSettingUsers();
}

// Makes camera id the default. A multi-video room just announces it, while a single-video room
// swaps its one channel for the new camera; both then store the default and pass the record to the
// user manager.
void MeetingRoom::MeetingVideoShare::OnDefaultVideoDeviceChange(RV_UINT32 id) {
    MeetingDataContainer* data = Data();
    MeetingUserManager* users = data ? data->user_manager : nullptr;
    if (!users || !BroadcastingLocalUser()) return;
    const RV_UINT32 local_id = users->GetLocalUserID();
    if (IsMultiVideoRoom()) {
        if (MeetingRoom* room = Room()) room->SetUserAVInfo(local_id, nullptr, nullptr, static_cast<int>(id));
    } else {
        RoomUserInfo* local = users->GetUserObj(0);
        // With no channel there is nothing to swap, and the method ends before default_video_dev
        // is touched.
        if (!local || local->video_channels.empty()) return;
        const RoomUserInfo copy = *local;
        // The channel to retire. If 0 is in use and id is 1, channel 0 is announced as removed,
        // its broadcast stopped and its entry erased, and then channel 1 is added.
        const RV_BYTE old = VideoChannelUtil(copy).GetFirstChannelID();
        NotifyUserAVInfo(copy, old);
        NotifyUIStopUserVideo(copy, old);
        // Resets the share state of the old channel, so that its broadcast does not outlive the
        // channel.
        StopBroadUserVideo(local_id, old);
        local = users->GetUserObj(0);
        if (!local) return;
        {
            WBASELIB::WAutoLock hold(&users->GetLock());
            local->video_channels.erase(old);
        }
        AddVideoChannel(static_cast<RV_BYTE>(id), true);
    }
    RoomUserInfo* local = users->GetUserObj(0);
    if (!local) return;
    RoomUserInfo copy;
    {
        WBASELIB::WAutoLock hold(&users->GetLock());
        local->default_video_dev = id;
        // Copied under the same lock as the write, so ModifyUser gets a consistent record and is
        // called after the lock is released.
        copy = *local;
    }
    users->ModifyUser(local_id, copy);
}

void MeetingRoom::MeetingVideoShare::OnSetVideoOSDParam(SessionData* /*data*/) {}

void MeetingRoom::MeetingVideoShare::OnVideoPollingState(SessionData* data) {
    if (!data) return;
    TieSessionData<VideoPollingState>(data->msg, [this](VideoPollingState& state) {
        Broadcast(m_notifys,
                  [&](IMeetingVideoShareNotify* n) { n->OnVideoPollingState(VideoPollingParam::VP_BROADCAST, state); });
    });
}

void MeetingRoom::MeetingVideoShare::OnSetVideoParam(RV_UINT32 src_user, RV_UINT32 dst_user,
                                                     const SessionMsgPtr& payload) {
    TieSessionData<RemoteConfigVideoParam>(payload, [&](RemoteConfigVideoParam& param) {
        Broadcast(m_notifys, [&](IMeetingVideoShareNotify* n) { n->OnSetVideoParam(src_user, param); });
    });
    // Once a user has set this client's parameters, that user is dropped from the askers and gets
    // no more updates on device changes.
    if (dst_user == LocalUserID()) RemoveRemoteSettingUsers(src_user);
}

void MeetingRoom::MeetingVideoShare::OnSendVideoParam(RV_UINT32 src_user, RV_UINT32 /*dst_user*/,
                                                      const SessionMsgPtr& payload) {
    TieSessionData<RemoteVideoParam>(payload, [&](RemoteVideoParam& param) {
        Broadcast(m_notifys, [&](IMeetingVideoShareNotify* n) { n->OnSendVideoParam(src_user, param); });
    });
}

// Answers a user who asks for the local camera parameters and then keeps that user for later
// updates. A user turned down by MayAsk gets no reply from here and is not kept.
void MeetingRoom::MeetingVideoShare::OnQueryUserVideoParam(RV_UINT32 src_user, RV_UINT32 dst_user) {
    MeetingDataContainer* data = Data();
    IAVShareComponent* av = data ? data->GetAVShareComponent() : nullptr;
    if (!av) return;
    if (!RemoteSettingUsers::MayAsk(data, "MeetingVideoShare::OnQueryUserVideoParam", src_user, dst_user,
                                    CONFIG_OTHERS_VIDEO))
        return;
    const RV_UINT32 local = LocalUserID();
    RemoteVideoParam param;
    if (!BuildRemoteVideoParam(data, &param)) return;
    SendVideoParam(local, src_user, param);
    // Reached only after a reply was built, so every user in the list has been sent the parameters
    // at least once by this route.
    m_remoteSettingUsers.Keep("MeetingVideoShare::OnQueryUserVideoParam", src_user);
}

void MeetingRoom::MeetingVideoShare::OnVideoPollingRightsState(RV_INT32 result, const OperateRightsData& data) {
    Broadcast(m_notifys, [&](IMeetingVideoShareNotify* n) { n->OnVideoPollingRights(result, data); });
}

void MeetingRoom::MeetingVideoShare::OnQueryVideoPollingList(const SessionMsgPtr& payload) {
    // The end flag comes before the list in the message, and the template types must keep that
    // order.
    TieSessionData<RV_INT32, VideoPollingParamList>(payload, [this](RV_INT32& is_end, VideoPollingParamList& list) {
        Broadcast(m_notifys, [&](IMeetingVideoShareNotify* n) {
            n->OnQueryVideoPollingList(VideoPollingParam::VP_BROADCAST, list, is_end != 0);
        });
    });
}

void MeetingRoom::MeetingVideoShare::OnUserVideoState(RV_UINT32 user, const VideoChannelMap& changed) {
    for (const auto& item : changed) {
        const RV_BYTE channel = static_cast<RV_BYTE>(item.first);
        // State 2 alone counts as broadcasting; 0 and 1 both reach listeners as a stop. One
        // message may change several channels, and each is reported separately.
        if (item.second.state == 2) {
            Broadcast(m_notifys, [&](IMeetingVideoShareNotify* n) { n->OnBroadUserVideo(user, channel); });
        } else {
            Broadcast(m_notifys, [&](IMeetingVideoShareNotify* n) { n->OnStopBroadUserVideo(user, channel); });
        }
    }
}

// Tells listeners which kind of video ended when a channel goes away. A channel that was neither
// shared nor received ends without a call.
void MeetingRoom::MeetingVideoShare::NotifyUIStopUserVideo(const RoomUserInfo& user, RV_BYTE channel) {
    VideoChannel found;
    if (!VideoChannelUtil(user).GetChannel(&found, channel)) return;
    const RV_UINT32 id = user.id;
    // A nonzero share state takes precedence: a channel that is both shared and received is
    // reported once, as a stopped broadcast.
    if (found.state != 0) {
        Broadcast(m_notifys, [&](IMeetingVideoShareNotify* n) { n->OnStopBroadUserVideo(id, channel); });
    } else if (found.is_recv_video) {
        Broadcast(m_notifys, [&](IMeetingVideoShareNotify* n) { n->OnStopReceiveUserVideo(id, channel); });
    }
}

void MeetingRoom::MeetingVideoShare::RemoveRemoteSettingUsers(RV_UINT32 user) { m_remoteSettingUsers.Remove(user); }

}  // namespace meetingcore
