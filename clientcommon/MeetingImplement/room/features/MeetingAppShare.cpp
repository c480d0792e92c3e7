/*
 * Runs a screen share on two levels: the app-share component does the hosting or viewing on this
 * machine, and a user's app_share state tells the room about it. Opening a host checks the right
 * to share, starts the component and then announces the state; opening a view starts the component
 * and then turns on the shared sound through the AV component. State changes reported by the room
 * come in at the OnUser... handlers and go to the listeners or to sound reception. Remote-control
 * requests take a separate path, through the meeting server and without the component.
 */
#include "room/features/MeetingAppShare.h"

#include "MeetingCore/IAVShareComponent.h"
#include "MeetingCore/IAppShareComponent.h"
#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/MeetingRoomShared.h"
#include "room/MeetingUserManager.h"
#include "room/RolePermissionEngine.h"
#include "runtime/MeetingDataContainer.h"

namespace meetingcore {

MeetingRoom::MeetingAppShare::MeetingAppShare(MeetingDataContainer* data, MeetingRoom* room)
    : commonutil::ObjContainer<MeetingDataContainer>(data), commonutil::ObjContainer<MeetingRoom>(room) {}

MeetingRoom::MeetingAppShare::~MeetingAppShare() = default;

void MeetingRoom::MeetingAppShare::AddNotify(IMeetingAppShareNotify* it) { m_notifys.Add(it); }

void MeetingRoom::MeetingAppShare::RemoveNotify(IMeetingAppShareNotify* it) { m_notifys.Remove(it); }

void MeetingRoom::MeetingAppShare::RemoveAllNotify() { m_notifys.RemoveAll(); }

// Gives 0 when the container or its user manager is absent.
RV_UINT32 MeetingRoom::MeetingAppShare::LocalUserID() {
    MeetingDataContainer* data = Data();
    return data && data->user_manager ? data->user_manager->GetLocalUserID() : 0;
}

// Peer messages always leave with the local user as their sender.
void MeetingRoom::MeetingAppShare::QueryVncControl(RV_UINT32 /*src_user*/, RV_UINT32 dst_user, BYTE bState) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) {
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::VNCControlState, LocalUserID(), dst_user,
                          static_cast<RV_BYTE>(bState));
    }
}

// Sends the same message as QueryVncControl, built from the same arguments, so within the message
// bState is what can tell an answer from a request.
void MeetingRoom::MeetingAppShare::AllowVncControl(RV_UINT32 dst_user, BYTE bState) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) {
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::VNCControlState, LocalUserID(), dst_user,
                          static_cast<RV_BYTE>(bState));
    }
}

bool MeetingRoom::MeetingAppShare::OpenVncHost(const VNCHostConfig& config, WBASE_NOTIFY* notify) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    IAppShareComponent* share = data ? data->GetAppShareComponent() : nullptr;
    if (!share) return false;
    RolePermissionEngine* engine = data->role_permission_engine;
    // User 0 means the local user. The cast selects the overload that takes an id: a bare 0 would
    // convert equally well to the RoomUserInfo pointer that this check also accepts. A missing
    // engine counts as a refusal.
    if (!engine || !engine->CheckUserPermission(CREATE_APPSHARE, static_cast<RV_UINT32>(0))) {
        CVC_LOG_A("MeetingAppShare::OpenVncHost refused: the local user may not share the screen.\n");
        return false;
    }
    if (!share->StartVncHost(config, notify)) return false;
    // Announced after the component has started, so a failed start leaves no sharing state in the
    // room.
    StartVncState(config.bShareSound ? APP_SHARE_AUDIO_ID : 0);
    return true;
}

void MeetingRoom::MeetingAppShare::SetVncHost(const VNCHostConfig& config, bool updateSound) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (IAppShareComponent* share = data ? data->GetAppShareComponent() : nullptr) share->SetVncHost(config);
    // Does not depend on the component. With updateSound false the new config is applied locally
    // and the room is told nothing.
    if (updateSound) UpdateVncState(config.bShareSound ? APP_SHARE_AUDIO_ID : 0);
}

void MeetingRoom::MeetingAppShare::CloseVncHost() {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (IAppShareComponent* share = data ? data->GetAppShareComponent() : nullptr) share->StopVncHost();
}

bool MeetingRoom::MeetingAppShare::OpenVncView(RV_UINT32 user, BYTE sound, const VNCViewConfig& config,
                                               WBASE_NOTIFY* notify, IVNCDataSink* pDataSink) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    IAppShareComponent* share = data ? data->GetAppShareComponent() : nullptr;
    if (!share || !share->StartVncView(user, config, notify, pDataSink)) return false;
    // Sound is requested once the view runs, so a failed view leaves no reception behind. A sound
    // of 0 is allowed; RecvAppShareAudio replaces it with the default channel.
    RecvAppShareAudio(user, sound, true);
    return true;
}

void MeetingRoom::MeetingAppShare::SetVncView(const VNCViewConfig& config) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (IAppShareComponent* share = data ? data->GetAppShareComponent() : nullptr) share->SetVncView(config);
}

void MeetingRoom::MeetingAppShare::CloseVncView(RV_UINT32 user) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    IAppShareComponent* share = data ? data->GetAppShareComponent() : nullptr;
    // Past this test data is non-null as well, because share was obtained through it.
    if (!share) return;
    share->StopVncView();
    RecvAppShareAudio(user, 0, false);
    // Nobody else ends a virtual shared screen's share: its viewer does.
    MeetingUserManager* users = data->user_manager;
    const RoomUserInfo* virtual_user = users ? users->GetVirtualUserObj(user) : nullptr;
    if (virtual_user && virtual_user->terminal == VIRTUAL_SHARESCREEN) StopVncState(user);
}

void MeetingRoom::MeetingAppShare::RecvAppShareAudio(RV_UINT32 src_user, BYTE audio, bool recv) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    IAVShareComponent* av = data ? data->GetAVShareComponent() : nullptr;
    if (!av) return;
    const RoomUserInfo* user = data->user_manager ? data->user_manager->GetUserObj(src_user) : nullptr;
    // State 2 starts reception and 0 ends it. For example, OpenVncView for user 7 with sound 0
    // ends in RecvAudio(7, user, 2, APP_SHARE_AUDIO_ID), and CloseVncView(7) in the same call with
    // state 0. A user without a record is passed on as null.
    av->RecvAudio(src_user, user, recv ? 2 : 0, audio != 0 ? audio : APP_SHARE_AUDIO_ID);
}

void MeetingRoom::MeetingAppShare::OnQueryVncControl(RV_UINT32 src_user, RV_UINT32 dst_user,
                                                     const SessionMsgPtr& payload) {
    // The payload holds just the state byte; both user ids come from the dispatch.
    TieSessionData<RV_BYTE>(payload, [&](RV_BYTE& state) {
        Broadcast(m_notifys, [&](IMeetingAppShareNotify* n) { n->OnQueryVncControl(src_user, dst_user, state); });
    });
}

void MeetingRoom::MeetingAppShare::OnUserVncState(RV_UINT32 user, const RoomUserInfo::AppShare& state) {
    // Any value other than DONE is reported as a stop, not just 0.
    if (state.state == DONE) {
        Broadcast(m_notifys, [&](IMeetingAppShareNotify* n) { n->OnStartVnc(user, state); });
    } else {
        Broadcast(m_notifys, [&](IMeetingAppShareNotify* n) { n->OnStopVnc(user); });
    }
}

void MeetingRoom::MeetingAppShare::OnUserVncAudioState(RV_UINT32 user, RV_BYTE channel) {
    // The channel doubles as the switch: 0 ends reception on the default channel, and another
    // value starts it on that channel.
    RecvAppShareAudio(user, channel, channel != 0);
}

void MeetingRoom::MeetingAppShare::StartVncState(RV_BYTE audio) {
    CVC_LOG_A("%s()\n", __func__);
    RoomUserInfo info;
    info.id = LocalUserID();
    info.app_share.state = DONE;
    info.app_share.audio_channel = audio;
    // Apart from the id and app_share the record holds defaults, so the mask must name nothing but
    // the share; a wider one would present those defaults as real user state.
    if (MeetingRoom* room = Room()) room->SetRoomUserState(MUS_APP_SHARE, info);
}

void MeetingRoom::MeetingAppShare::UpdateVncState(RV_BYTE audio) {
    CVC_LOG_A("%s()\n", __func__);
    RoomUserInfo info;
    info.id = LocalUserID();
    // app_share.state is left at its default here, which is why this goes out as
    // MUS_APP_SHARE_CONFIG. Under MUS_APP_SHARE that default would be sent as the sharing state.
    info.app_share.audio_channel = audio;
    if (MeetingRoom* room = Room()) room->SetRoomUserState(MUS_APP_SHARE_CONFIG, info);
}

void MeetingRoom::MeetingAppShare::StopVncState(RV_UINT32 user) {
    CVC_LOG_A("%s()\n", __func__);
    RoomUserInfo info;
    // CloseVncView passes the id of a virtual shared screen, so the record can describe a user
    // other than the local one.
    info.id = user != 0 ? user : LocalUserID();
    info.app_share.state = 0;
    info.app_share.audio_channel = 0;
    if (MeetingRoom* room = Room()) room->SetRoomUserState(MUS_APP_SHARE, info);
}

}  // namespace meetingcore
