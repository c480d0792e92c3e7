#include "room/features/MeetingWaterMark.h"

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

MeetingRoom::MeetingWaterMark::MeetingWaterMark(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::MeetingWaterMark::~MeetingWaterMark() = default;

void MeetingRoom::MeetingWaterMark::AddNotify(IMeetingWaterMarkNotify* it) {
    m_notifys.Add(it);
}

void MeetingRoom::MeetingWaterMark::RemoveNotify(IMeetingWaterMarkNotify* it) {
    m_notifys.Remove(it);
}

void MeetingRoom::MeetingWaterMark::RemoveAllNotify() {
    m_notifys.RemoveAll();
}

void MeetingRoom::MeetingWaterMark::QueryWaterMarkAbility(RV_UINT32 /*dwUserID*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingWaterMark::WaterMarkAbilityAck(RV_UINT32 /*dwSrcID*/, RV_UINT32 /*dwUserID*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingWaterMark::SetWaterMark(RV_BOOL /*is_enable*/, RV_INT32 /*time*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingWaterMark::OnSetWaterMark(const SessionMsgPtr& /*payload*/) {}

void MeetingRoom::MeetingWaterMark::OnQueryWaterMarkAbility(RV_UINT32 /*src_user*/) {}

void MeetingRoom::MeetingWaterMark::OnWaterMarkAbilityAck(RV_UINT32 /*src_user*/) {}

}  // namespace meetingcore
