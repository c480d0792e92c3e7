/*
 * Passes camera control requests and camera parameters between the local user and other members of
 * the meeting. Outgoing calls go through the meeting server with the local user's ID as sender,
 * whatever src_user the caller gave. Incoming messages are unpacked and broadcast to the
 * listeners, which do the actual camera work. The two requests that would change this client's
 * camera, OnControlCamera and OnSetCameraParam, first have to pass SenderMayConfigure; queries and
 * parameter lists go to the listeners directly.
 */
#include "room/features/MeetingPTZCameraControl.h"

#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/MeetingRoomShared.h"
#include "room/MeetingUserManager.h"
#include "room/RolePermissionEngine.h"
#include "runtime/MeetingDataContainer.h"

namespace meetingcore {

MeetingRoom::MeetingPTZCameraControl::MeetingPTZCameraControl(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::MeetingPTZCameraControl::~MeetingPTZCameraControl() = default;

void MeetingRoom::MeetingPTZCameraControl::AddNotify(IMeetingPTZCameraControlNotify* it) { m_notifys.Add(it); }

void MeetingRoom::MeetingPTZCameraControl::RemoveNotify(IMeetingPTZCameraControlNotify* it) { m_notifys.Remove(it); }

void MeetingRoom::MeetingPTZCameraControl::RemoveAllNotify() { m_notifys.RemoveAll(); }

// Returns 0 when the container or the user manager is absent. The send methods do not test for
// that, so a message sent in that state carries 0 as its sender.
RV_UINT32 MeetingRoom::MeetingPTZCameraControl::LocalUserID() const {
    MeetingDataContainer* data = Data();
    return data && data->user_manager ? data->user_manager->GetLocalUserID() : 0;
}

// Answers no unless everything needed for a yes is there: a container, an engine, a non-zero
// sender and the granted right. A missing engine therefore blocks remote control instead of
// allowing it. The parameter what is used just for the log line, to tell which handler dropped the
// request.
bool MeetingRoom::MeetingPTZCameraControl::SenderMayConfigure(const char* what, RV_UINT32 src_user) const {
    MeetingDataContainer* data = Data();
    RolePermissionEngine* engine = data ? data->role_permission_engine : nullptr;
    // Zero is ruled out before the engine is asked, because the engine takes user 0 as the local
    // user; a message with sender 0 would otherwise be judged by the local user's own rights.
    if (engine && src_user != 0 && engine->CheckUserPermission(CONFIG_OTHERS_PTZ_CAMERA, src_user)) return true;
    CVC_LOG_A("MeetingPTZCameraControl::%s from %u: no right to control the camera, dropped.\n", what, src_user);
    return false;
}

// Peer messages always name the local user as their sender.
void MeetingRoom::MeetingPTZCameraControl::ControlCamera(RV_UINT32 /*src_user*/, RV_UINT32 dst_user, BYTE bCtrol,
                                                         BYTE bMediaID) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) {
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::QueryControlCamera, LocalUserID(), dst_user,
                          static_cast<RV_BYTE>(bCtrol), static_cast<RV_BYTE>(bMediaID));
    }
}

void MeetingRoom::MeetingPTZCameraControl::QueryCameraParam(RV_UINT32 /*src_user*/, RV_UINT32 dst_user) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data)
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::QueryPTZCameraParam, LocalUserID(), dst_user);
}

void MeetingRoom::MeetingPTZCameraControl::SendCameraParam(RV_UINT32 /*src_user*/, RV_UINT32 dst_user,
                                                           const RemotePTZCameraParamList& lsParam) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) {
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::SendPTZCameraParam, LocalUserID(), dst_user,
                          lsParam);
    }
}

void MeetingRoom::MeetingPTZCameraControl::SetCameraParam(RV_UINT32 /*src_user*/, RV_UINT32 dst_user,
                                                          const RemotePTZCameraParam& param) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) {
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::SetPTZCameraParam, LocalUserID(), dst_user,
                          param);
    }
}

void MeetingRoom::MeetingPTZCameraControl::OnControlCamera(RV_UINT32 src_user, RV_UINT32 /*dst_user*/,
                                                           const SessionMsgPtr& payload) {
    // The check comes before unpacking, so a refused request never reaches a listener.
    if (!SenderMayConfigure("OnControlCamera", src_user)) return;
    // Two RV_BYTE values are read, command first and then media ID, matching the types and order
    // that ControlCamera passes to its send. Change both ends together.
    TieSessionData<RV_BYTE, RV_BYTE>(payload, [&](RV_BYTE& command, RV_BYTE& media_id) {
        Broadcast(m_notifys,
                  [&](IMeetingPTZCameraControlNotify* n) { n->OnControlCamera(src_user, command, media_id); });
    });
}

// A query has no payload: the sender's ID is all the listeners get, and it tells them whom to
// answer through SendCameraParam.
void MeetingRoom::MeetingPTZCameraControl::OnQueryCameraParam(RV_UINT32 src_user, RV_UINT32 /*dst_user*/) {
    Broadcast(m_notifys, [&](IMeetingPTZCameraControlNotify* n) { n->OnQueryCameraParam(src_user); });
}

void MeetingRoom::MeetingPTZCameraControl::OnSendCameraParam(RV_UINT32 src_user, RV_UINT32 /*dst_user*/,
                                                             const SessionMsgPtr& payload) {
    TieSessionData<RemotePTZCameraParamList>(payload, [&](RemotePTZCameraParamList& params) {
        Broadcast(m_notifys, [&](IMeetingPTZCameraControlNotify* n) { n->OnSendCameraParam(src_user, params); });
    });
}

void MeetingRoom::MeetingPTZCameraControl::OnSetCameraParam(RV_UINT32 src_user, RV_UINT32 /*dst_user*/,
                                                            const SessionMsgPtr& payload) {
    if (!SenderMayConfigure("OnSetCameraParam", src_user)) return;
    // Reads a single parameter set, whereas OnSendCameraParam reads a whole list; the two payload
    // types are not interchangeable.
    TieSessionData<RemotePTZCameraParam>(payload, [&](RemotePTZCameraParam& param) {
        Broadcast(m_notifys, [&](IMeetingPTZCameraControlNotify* n) { n->OnSetCameraParam(src_user, param); });
    });
}

}  // namespace meetingcore
