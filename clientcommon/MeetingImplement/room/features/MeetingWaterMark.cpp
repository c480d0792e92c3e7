/*
 * Exchanges watermark messages with the other side of a meeting: a query for the ability, its
 * acknowledgement, and the setting with its time. Outgoing calls go through room_detail::Send when
 * a data container exists, and incoming ones are raised on the observers in m_notifys. A query is
 * not answered from here; the acknowledgement leaves only when someone calls WaterMarkAbilityAck.
 */
#include "room/features/MeetingWaterMark.h"

#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/MeetingRoomShared.h"
#include "room/MeetingUserManager.h"
#include "runtime/MeetingDataContainer.h"

namespace meetingcore {

MeetingRoom::MeetingWaterMark::MeetingWaterMark(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::MeetingWaterMark::~MeetingWaterMark() = default;

void MeetingRoom::MeetingWaterMark::AddNotify(IMeetingWaterMarkNotify* it) { m_notifys.Add(it); }

void MeetingRoom::MeetingWaterMark::RemoveNotify(IMeetingWaterMarkNotify* it) { m_notifys.Remove(it); }

void MeetingRoom::MeetingWaterMark::RemoveAllNotify() { m_notifys.RemoveAll(); }

// Falls back to 0 when there is no container or no user manager.
RV_UINT32 MeetingRoom::MeetingWaterMark::LocalUserID() const {
    MeetingDataContainer* data = Data();
    return data && data->user_manager ? data->user_manager->GetLocalUserID() : 0;
}

void MeetingRoom::MeetingWaterMark::QueryWaterMarkAbility(RV_UINT32 /*dwUserID*/) {
    CVC_LOG_A("%s()\n", __func__);
    // A peer message always names the local user as its sender.
    MeetingDataContainer* data = Data();
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::QueryWaterMarkAbility, LocalUserID());
}

// The first argument is ignored in favour of the local user's id; dwUserID is the user the
// acknowledgement is addressed to.
void MeetingRoom::MeetingWaterMark::WaterMarkAbilityAck(RV_UINT32 /*dwSrcID*/, RV_UINT32 dwUserID) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) {
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::WaterMarkAbilityAck, LocalUserID(), dwUserID);
    }
}

void MeetingRoom::MeetingWaterMark::SetWaterMark(RV_BOOL is_enable, RV_INT32 time) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) {
        // Unlike the two ability messages, the setting carries no user id. The switch is narrowed
        // to 1 or 0 and sent as RV_INT32, the type OnSetWaterMark reads back first.
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::SetWaterMark, RV_INT32(is_enable ? 1 : 0),
                          time);
    }
}

// Observers receive the switch and the time as plain integers, in payload order, and are not told
// who changed the setting.
void MeetingRoom::MeetingWaterMark::OnSetWaterMark(const SessionMsgPtr& payload) {
    TieSessionData<RV_INT32, RV_INT32>(payload, [this](RV_INT32& state, RV_INT32& timer) {
        Broadcast(m_notifys, [&](IMeetingWaterMarkNotify* n) { n->OnSetWaterMark(state, timer); });
    });
}

// The query has no payload to unpack; the sender's id is all an observer gets, and it is the id to
// pass as dwUserID when acknowledging.
void MeetingRoom::MeetingWaterMark::OnQueryWaterMarkAbility(RV_UINT32 src_user) {
    Broadcast(m_notifys, [&](IMeetingWaterMarkNotify* n) { n->OnQueryWaterMarkAbility(src_user); });
}

void MeetingRoom::MeetingWaterMark::OnWaterMarkAbilityAck(RV_UINT32 src_user) {
    Broadcast(m_notifys, [&](IMeetingWaterMarkNotify* n) { n->OnWaterMarkAbilityAck(src_user); });
}

}  // namespace meetingcore
