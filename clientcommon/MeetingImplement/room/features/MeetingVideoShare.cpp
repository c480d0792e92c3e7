#include "room/features/MeetingVideoShare.h"

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

MeetingRoom::MeetingVideoShare::MeetingVideoShare(MeetingDataContainer* data, MeetingRoom* room)
    : commonutil::ObjContainer<MeetingDataContainer>(data), commonutil::ObjContainer<MeetingRoom>(room) {}

MeetingRoom::MeetingVideoShare::~MeetingVideoShare() = default;

void MeetingRoom::MeetingVideoShare::AddNotify(IMeetingVideoShareNotify* it) {
    m_notifys.Add(it);
}

void MeetingRoom::MeetingVideoShare::RemoveNotify(IMeetingVideoShareNotify* it) {
    m_notifys.Remove(it);
}

void MeetingRoom::MeetingVideoShare::RemoveAllNotify() {
    m_notifys.RemoveAll();
}

bool MeetingRoom::MeetingVideoShare::OpenVideoView(VideoViewInfo* /*param*/, WBASE_NOTIFY* /*notify*/, LPVOID /*lpObj*/,
                                                   VideoRawDataCallBack /*callback*/) {
    CVC_LOG_A("%s()\n", __func__);
    return false;
}

bool MeetingRoom::MeetingVideoShare::adjustVideoRes(RV_UINT32 /*user*/, BYTE /*channel*/, RV_UINT32 /*renderId*/,
                                                    RV_UINT32 /*width*/, RV_UINT32 /*height*/) {
    CVC_LOG_A("%s()\n", __func__);
    return false;
}

void MeetingRoom::MeetingVideoShare::SetVideoNotify(VideoViewInfo* /*param*/, WBASE_NOTIFY* /*notify*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingVideoShare::CloseVideoView(VideoViewInfo* /*param*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingVideoShare::UpdateVideoView(VideoViewInfo* /*param*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingVideoShare::ShowVideoView(VideoViewInfo* /*param*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingVideoShare::SetVideoDisplayMode(VideoViewInfo* /*param*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingVideoShare::PauseAllVideo(RV_UINT /*group*/, bool /*pause*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingVideoShare::BroadUserVideo(RV_UINT32 /*user*/, BYTE /*channel*/, bool /*award*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingVideoShare::StopBroadUserVideo(RV_UINT32 /*user*/, BYTE /*channel*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingVideoShare::QueryVideoParam(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingVideoShare::SendVideoParam(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/,
                                                    const RemoteVideoParam& /*param*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingVideoShare::SetVideoParam(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/,
                                                   const VideoParam& /*param*/, BOOL /*bEnableQos*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingVideoShare::SetVideoOSDParam(const VideoOSDParam& /*param*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingVideoShare::QueryOperateBroadcastVideoPolling(bool /*query*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingVideoShare::QueryVideoPollingList(VideoPollingParam::Type /*type*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingVideoShare::OperateVideoPolling(VideoPollingParam::Operate /*op*/,
                                                         const VideoPollingParam& /*param*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingVideoShare::OnQueryLocalVPList(const VideoPollingParamList& /*ls*/) {}

void MeetingRoom::MeetingVideoShare::OnUpdateLocalVPState(const VideoPollingState& /*state*/) {}

void MeetingRoom::MeetingVideoShare::OnVideoDeviceChange(const VDContainerVector& /*add*/,
                                                         const VDContainerVector& /*remove*/) {}

void MeetingRoom::MeetingVideoShare::OnDefaultVideoDeviceChange(RV_UINT32 /*id*/) {}

void MeetingRoom::MeetingVideoShare::OnSetVideoOSDParam(SessionData* /*data*/) {}

void MeetingRoom::MeetingVideoShare::OnVideoPollingState(SessionData* /*data*/) {}

void MeetingRoom::MeetingVideoShare::OnSetVideoParam(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/,
                                                     const SessionMsgPtr& /*payload*/) {}

void MeetingRoom::MeetingVideoShare::OnSendVideoParam(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/,
                                                      const SessionMsgPtr& /*payload*/) {}

void MeetingRoom::MeetingVideoShare::OnQueryUserVideoParam(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/) {}

void MeetingRoom::MeetingVideoShare::OnVideoPollingRightsState(RV_INT32 /*result*/, const OperateRightsData& /*data*/) {
}

void MeetingRoom::MeetingVideoShare::OnQueryVideoPollingList(const SessionMsgPtr& /*payload*/) {}

void MeetingRoom::MeetingVideoShare::OnUserVideoState(RV_UINT32 /*user*/, const VideoChannelMap& /*changed*/) {}

void MeetingRoom::MeetingVideoShare::NotifyUIStopUserVideo(const RoomUserInfo& /*user*/, RV_BYTE /*channel*/) {}

void MeetingRoom::MeetingVideoShare::RemoveRemoteSettingUsers(RV_UINT32 /*user*/) {}

}  // namespace meetingcore
