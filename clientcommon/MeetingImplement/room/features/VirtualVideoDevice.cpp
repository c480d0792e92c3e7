/*
 * Lets one user switch another user's video device by index. SetVirtualVideoDev sends the request
 * with the local user as sender; OnSetVirtualVideoDev takes one that arrives, checks the sender's
 * right with the role permission engine and only then raises it on the observers. The switch
 * itself is not done here but left to those observers.
 */
#include "room/features/VirtualVideoDevice.h"

#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/MeetingRoomShared.h"
#include "room/MeetingUserManager.h"
#include "room/RolePermissionEngine.h"
#include "runtime/MeetingDataContainer.h"

namespace meetingcore {

MeetingRoom::VirtualVideoDevice::VirtualVideoDevice(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::VirtualVideoDevice::~VirtualVideoDevice() = default;

void MeetingRoom::VirtualVideoDevice::AddNotify(IVirtualVideoDeviceNotify* it) { m_notifys.Add(it); }

void MeetingRoom::VirtualVideoDevice::RemoveNotify(IVirtualVideoDeviceNotify* it) { m_notifys.Remove(it); }

void MeetingRoom::VirtualVideoDevice::RemoveAllNotify() { m_notifys.RemoveAll(); }

// The src_user argument is ignored; dst_user is the user whose device is to change and nVDevIndex
// the device asked for.
void MeetingRoom::VirtualVideoDevice::SetVirtualVideoDev(RV_UINT32 /*src_user*/, RV_UINT32 dst_user,
                                                         RV_INT32 nVDevIndex) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (!data) return;
    // A peer message always names the local user as its sender.
    const RV_UINT32 local = data->user_manager ? data->user_manager->GetLocalUserID() : 0;
    // With no user manager the sender id handed over is 0, a value OnSetVirtualVideoDev refuses on
    // the receiving side.
    room_detail::Send(data->meeting_server, &MeetingServerProtocol::SetVirtualVideoDev, local, dst_user, nVDevIndex);
}

void MeetingRoom::VirtualVideoDevice::OnSetVirtualVideoDev(RV_UINT32 src_user, RV_UINT32 /*dst_user*/,
                                                           const SessionMsgPtr& payload) {
    // Switching this client's video device needs the sender's right.
    MeetingDataContainer* data = Data();
    RolePermissionEngine* engine = data ? data->role_permission_engine : nullptr;
    // Anything that prevents the check counts as a refusal: no container, no engine or a sender of
    // 0 drops the request. The null test must stay first, since the engine is called last in the
    // same condition.
    if (!engine || src_user == 0 || !engine->CheckUserPermission(CONFIG_OTHERS_VIDEO, src_user)) {
        CVC_LOG_A("VirtualVideoDevice::OnSetVirtualVideoDev from %u: no right to set the video, dropped.\n", src_user);
        return;
    }
    // Unpacking waits until the right is confirmed, so a refused request never reaches an
    // observer. The id reported is the same one the right was checked for.
    TieSessionData<RV_INT32>(payload, [&](RV_INT32& index) {
        Broadcast(m_notifys, [&](IVirtualVideoDeviceNotify* n) { n->OnSetVirtualVideoDev(src_user, index); });
    });
}

}  // namespace meetingcore
