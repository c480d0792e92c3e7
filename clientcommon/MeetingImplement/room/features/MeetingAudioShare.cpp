#include "room/features/MeetingAudioShare.h"

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

MeetingRoom::MeetingAudioShare::MeetingAudioShare(MeetingDataContainer* data, MeetingRoom* room)
    : commonutil::ObjContainer<MeetingDataContainer>(data), commonutil::ObjContainer<MeetingRoom>(room) {}

MeetingRoom::MeetingAudioShare::~MeetingAudioShare() = default;

void MeetingRoom::MeetingAudioShare::AddNotify(IMeetingAudioShareNotify* it) {
    m_notifys.Add(it);
}

void MeetingRoom::MeetingAudioShare::RemoveNotify(IMeetingAudioShareNotify* it) {
    m_notifys.Remove(it);
}

void MeetingRoom::MeetingAudioShare::RemoveAllNotify() {
    m_notifys.RemoveAll();
}

void MeetingRoom::MeetingAudioShare::BroadUserAudio(RV_UINT32 /*user*/, bool /*award*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingAudioShare::StopBroadUserAudio(RV_UINT32 /*user*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingAudioShare::QueryUserAudioParam(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingAudioShare::SendAudioParam(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/,
                                                    const RemoteAudioParam& /*param*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingAudioShare::SetAudioParam(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/,
                                                   const AudioParam& /*param*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingAudioShare::OnAudioDeviceChange(const RVStringVector& /*add_capture*/,
                                                         const RVStringVector& /*remove_capture*/,
                                                         const RVStringVector& /*add_play*/,
                                                         const RVStringVector& /*remove_play*/) {}

void MeetingRoom::MeetingAudioShare::OnQueryUserAudioParam(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/) {}

void MeetingRoom::MeetingAudioShare::OnSendAudioParam(RV_UINT32 /*src_user*/, const SessionMsgPtr& /*payload*/) {}

void MeetingRoom::MeetingAudioShare::OnSetAudioParam(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/,
                                                     const SessionMsgPtr& /*payload*/) {}

void MeetingRoom::MeetingAudioShare::OnUserAudioState(const RoomUserInfo* /*user*/, RV_BYTE /*state*/) {}

void MeetingRoom::MeetingAudioShare::RemoveRemoteSettingUsers(RV_UINT32 /*user*/) {}

}  // namespace meetingcore
