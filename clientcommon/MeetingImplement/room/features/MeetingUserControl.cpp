/*
 * Sends user control requests (departments, offline users, kicking, chair rights) to the meeting
 * server and turns its answers into listener calls. Requests return at once with no result;
 * answers arrive later through the On... methods. A granted chair request also changes the local
 * user's record and is announced to the room's own listeners.
 */
#include "room/features/MeetingUserControl.h"

#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/MeetingRoomShared.h"
#include "room/MeetingUserManager.h"
#include "runtime/MeetingDataContainer.h"
#include "wbaselib/WLock.h"

namespace meetingcore {

MeetingRoom::MeetingUserControl::MeetingUserControl(MeetingDataContainer* data, MeetingRoom* room)
    : commonutil::ObjContainer<MeetingDataContainer>(data), commonutil::ObjContainer<MeetingRoom>(room) {}

MeetingRoom::MeetingUserControl::~MeetingUserControl() = default;

void MeetingRoom::MeetingUserControl::AddNotify(IMeetingUserControlNotify* it) { m_notifys.Add(it); }

void MeetingRoom::MeetingUserControl::RemoveNotify(IMeetingUserControlNotify* it) { m_notifys.Remove(it); }

void MeetingRoom::MeetingUserControl::RemoveAllNotify() { m_notifys.RemoveAll(); }

void MeetingRoom::MeetingUserControl::QueryDeptInfo() {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::QueryDeptInfo);
}

void MeetingRoom::MeetingUserControl::QueryOfflineUser() {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::QueryOfflineUser);
}

void MeetingRoom::MeetingUserControl::KickUser(RV_UINT32 dwKickedUserID) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::KickUser, dwKickedUserID);
}

void MeetingRoom::MeetingUserControl::RequestChairRights(BYTE bChairRights, const RV_STRING& pwd) {
    // The chair password goes into the command only, never into a log line.
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) {
        // The answer to this request comes back through OnRequestChairRight, which alone updates
        // the local user; nothing is changed in advance here.
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::RequestChairRights,
                          static_cast<RV_BYTE>(bChairRights), pwd);
    }
}

void MeetingRoom::MeetingUserControl::OnKicked(SessionData* data) {
    // The message holds two user ids in this order; listeners are given the first one, the user
    // who did the kicking.
    TieSessionData<RV_UINT32, RV_UINT32>(data->msg, [this](RV_UINT32& kick_by, RV_UINT32& /*user*/) {
        Broadcast(m_notifys, [&](IMeetingUserControlNotify* n) { n->OnKicked(kick_by); });
    });
}

void MeetingRoom::MeetingUserControl::OnRequestChairRight(SessionData* data) {
    TieSessionData<RV_INT32, RV_BYTE>(data->msg, [this](RV_INT32& result, RV_BYTE& rights) {
        // Listeners hear of every outcome, refusals included, and they hear it before the local
        // record is changed.
        Broadcast(m_notifys, [&](IMeetingUserControlNotify* n) { n->OnRequestChairRight(result, rights); });
        // Zero means granted. With result 0 and rights 1 the local manager state becomes 1; with
        // any other result the stored state stays as it was.
        if (result != 0) return;
        MeetingDataContainer* container = Data();
        MeetingUserManager* users = container ? container->user_manager : nullptr;
        // Id 0 asks the user manager for the local user.
        RoomUserInfo* local = users ? users->GetUserObj(0) : nullptr;
        MeetingRoom* room = Room();
        if (!local || !room) return;
        {
            // The lock covers the write alone and is released at the end of this block, so the
            // listeners below run without it held.
            WBASELIB::WAutoLock hold(&users->GetLock());
            local->state.manager = rights;
        }
        // Goes to the room's m_notifys, not this feature's list of the same name, because state
        // listeners register with the room.
        Broadcast(room->m_notifys, [&](IMeetingStateNotify* n) { n->OnUpdateUserState(MUS_MANAGER_RIGHTS, *local); });
    });
}

void MeetingRoom::MeetingUserControl::OnQueryDeptInfo(SessionData* data) {
    TieSessionData<DeptNodeList, RV_INT32>(data->msg, [this](DeptNodeList& depts, RV_INT32& end) {
        // Any nonzero end marks the last batch, so a listener can gather several department lists
        // until is_last is true.
        const RV_BOOL is_last = end != 0;
        Broadcast(m_notifys, [&](IMeetingUserControlNotify* n) { n->OnDeptInfo(depts, is_last); });
    });
}

}  // namespace meetingcore
