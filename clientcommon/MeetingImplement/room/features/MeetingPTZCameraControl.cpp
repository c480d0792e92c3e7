#include "room/features/MeetingPTZCameraControl.h"

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

MeetingRoom::MeetingPTZCameraControl::MeetingPTZCameraControl(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::MeetingPTZCameraControl::~MeetingPTZCameraControl() = default;

void MeetingRoom::MeetingPTZCameraControl::AddNotify(IMeetingPTZCameraControlNotify* it) {
    m_notifys.Add(it);
}

void MeetingRoom::MeetingPTZCameraControl::RemoveNotify(IMeetingPTZCameraControlNotify* it) {
    m_notifys.Remove(it);
}

void MeetingRoom::MeetingPTZCameraControl::RemoveAllNotify() {
    m_notifys.RemoveAll();
}

void MeetingRoom::MeetingPTZCameraControl::ControlCamera(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/,
                                                         BYTE /*bCtrol*/, BYTE /*bMediaID*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingPTZCameraControl::QueryCameraParam(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingPTZCameraControl::SendCameraParam(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/,
                                                           const RemotePTZCameraParamList& /*lsParam*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingPTZCameraControl::SetCameraParam(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/,
                                                          const RemotePTZCameraParam& /*param*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingPTZCameraControl::OnControlCamera(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/,
                                                           const SessionMsgPtr& /*payload*/) {}

void MeetingRoom::MeetingPTZCameraControl::OnQueryCameraParam(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/) {}

void MeetingRoom::MeetingPTZCameraControl::OnSendCameraParam(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/,
                                                             const SessionMsgPtr& /*payload*/) {}

void MeetingRoom::MeetingPTZCameraControl::OnSetCameraParam(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/,
                                                            const SessionMsgPtr& /*payload*/) {}

}  // namespace meetingcore
