#include "room/features/MeetingRollCall.h"

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

MeetingRoom::MeetingRollCall::MeetingRollCall(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::MeetingRollCall::~MeetingRollCall() = default;

void MeetingRoom::MeetingRollCall::AddNotify(IMeetingRollCallNotify* it) {
    m_notifys.Add(it);
}

void MeetingRoom::MeetingRollCall::RemoveNotify(IMeetingRollCallNotify* it) {
    m_notifys.Remove(it);
}

void MeetingRoom::MeetingRollCall::RemoveAllNotify() {
    m_notifys.RemoveAll();
}

void MeetingRoom::MeetingRollCall::StartQuickRollCall(RV_UINT32 /*src_user*/, const UintList& /*dst_user*/,
                                                      const GUID& /*guid*/, RV_UINT32 /*duration*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingRollCall::QuickRollCallAck(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/,
                                                    const GUID& /*guid*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingRollCall::StopQuickRollCall(RV_UINT32 /*src_user*/, const UintList& /*dst_user*/,
                                                     const GUID& /*guid*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingRollCall::OnStartQuickRollCall(RV_UINT32 /*src_user*/, const SessionMsgPtr& /*payload*/) {}

void MeetingRoom::MeetingRollCall::OnStopQuickRollCall(RV_UINT32 /*src_user*/, const SessionMsgPtr& /*payload*/) {}

void MeetingRoom::MeetingRollCall::OnQuickRollCallAck(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/,
                                                      const SessionMsgPtr& /*payload*/) {}

}  // namespace meetingcore
