/*
 * Sends roll call messages to other members through the meeting server and reports theirs to the
 * listeners. A roll call is started for a list of users under a GUID, acknowledged by a single
 * user, and stopped with the same kind of list. The GUID is what ties these messages together,
 * since no record of running roll calls is kept here; matching acknowledgements to a start is left
 * to the listeners.
 */
#include "room/features/MeetingRollCall.h"

#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/MeetingRoomShared.h"
#include "room/MeetingUserManager.h"
#include "runtime/MeetingDataContainer.h"

namespace meetingcore {

MeetingRoom::MeetingRollCall::MeetingRollCall(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::MeetingRollCall::~MeetingRollCall() = default;

void MeetingRoom::MeetingRollCall::AddNotify(IMeetingRollCallNotify* it) { m_notifys.Add(it); }

void MeetingRoom::MeetingRollCall::RemoveNotify(IMeetingRollCallNotify* it) { m_notifys.Remove(it); }

void MeetingRoom::MeetingRollCall::RemoveAllNotify() { m_notifys.RemoveAll(); }

// Gives 0 when the container or the user manager is absent; a message sent then names 0 as its
// sender.
RV_UINT32 MeetingRoom::MeetingRollCall::LocalUserID() const {
    MeetingDataContainer* data = Data();
    return data && data->user_manager ? data->user_manager->GetLocalUserID() : 0;
}

// Peer messages always name the local user as their sender.
void MeetingRoom::MeetingRollCall::StartQuickRollCall(RV_UINT32 /*src_user*/, const UintList& dst_user,
                                                      const GUID& guid, RV_UINT32 duration) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    // The writer refuses an empty list: nothing is sent then.
    if (data) {
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::StartQuickRollCall, LocalUserID(), dst_user,
                          guid, duration);
    }
}

// Goes to one user, not a list: dst_user should be the one who started the roll call, as reported
// in src_user by OnStartQuickRollCall, and guid the one received with it.
void MeetingRoom::MeetingRollCall::QuickRollCallAck(RV_UINT32 /*src_user*/, RV_UINT32 dst_user, const GUID& guid) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) {
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::QuickRollCallAck, LocalUserID(), dst_user,
                          guid);
    }
}

void MeetingRoom::MeetingRollCall::StopQuickRollCall(RV_UINT32 /*src_user*/, const UintList& dst_user,
                                                     const GUID& guid) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) {
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::StopQuickRollCall, LocalUserID(), dst_user,
                          guid);
    }
}

void MeetingRoom::MeetingRollCall::OnStartQuickRollCall(RV_UINT32 src_user, const SessionMsgPtr& payload) {
    // The GUID is read before the duration, in the order StartQuickRollCall passes them. The
    // lambdas hold src_user by reference, so they may run only while this handler is still active.
    TieSessionData<GUID, RV_UINT32>(payload, [&](GUID& guid, RV_UINT32& duration) {
        Broadcast(m_notifys, [&](IMeetingRollCallNotify* n) { n->OnStartQuickRollCall(src_user, guid, duration); });
    });
}

void MeetingRoom::MeetingRollCall::OnStopQuickRollCall(RV_UINT32 src_user, const SessionMsgPtr& payload) {
    TieSessionData<GUID>(payload, [&](GUID& guid) {
        Broadcast(m_notifys, [&](IMeetingRollCallNotify* n) { n->OnStopQuickRollCall(src_user, guid); });
    });
}

void MeetingRoom::MeetingRollCall::OnQuickRollCallAck(RV_UINT32 src_user, RV_UINT32 dst_user,
                                                      const SessionMsgPtr& payload) {
    // Unlike the start and stop notices, this one also hands dst_user to the listeners, so they
    // can see to whom the acknowledgement was addressed.
    TieSessionData<GUID>(payload, [&](GUID& guid) {
        Broadcast(m_notifys, [&](IMeetingRollCallNotify* n) { n->OnQuickRollCallAck(src_user, dst_user, guid); });
    });
}

}  // namespace meetingcore
