#include "room/features/MeetingAppShare.h"

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

MeetingRoom::MeetingAppShare::MeetingAppShare(MeetingDataContainer* data, MeetingRoom* room)
    : commonutil::ObjContainer<MeetingDataContainer>(data), commonutil::ObjContainer<MeetingRoom>(room) {}

MeetingRoom::MeetingAppShare::~MeetingAppShare() = default;

void MeetingRoom::MeetingAppShare::AddNotify(IMeetingAppShareNotify* it) {
    m_notifys.Add(it);
}

void MeetingRoom::MeetingAppShare::RemoveNotify(IMeetingAppShareNotify* it) {
    m_notifys.Remove(it);
}

void MeetingRoom::MeetingAppShare::RemoveAllNotify() {
    m_notifys.RemoveAll();
}

void MeetingRoom::MeetingAppShare::QueryVncControl(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/, BYTE /*bState*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingAppShare::AllowVncControl(RV_UINT32 /*dst_user*/, BYTE /*bState*/) {
    CVC_LOG_A("%s()\n", __func__);
}

bool MeetingRoom::MeetingAppShare::OpenVncHost(const VNCHostConfig& /*config*/, WBASE_NOTIFY* /*notify*/) {
    CVC_LOG_A("%s()\n", __func__);
    return false;
}

void MeetingRoom::MeetingAppShare::SetVncHost(const VNCHostConfig& /*config*/, bool /*updateSound*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingAppShare::CloseVncHost() {
    CVC_LOG_A("%s()\n", __func__);
}

bool MeetingRoom::MeetingAppShare::OpenVncView(RV_UINT32 /*user*/, BYTE /*sound*/, const VNCViewConfig& /*config*/,
                                               WBASE_NOTIFY* /*notify*/, IVNCDataSink* /*pDataSink*/) {
    CVC_LOG_A("%s()\n", __func__);
    return false;
}

void MeetingRoom::MeetingAppShare::SetVncView(const VNCViewConfig& /*config*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingAppShare::CloseVncView(RV_UINT32 /*user*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingAppShare::RecvAppShareAudio(RV_UINT32 /*src_user*/, BYTE /*audio*/, bool /*recv*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingAppShare::OnQueryVncControl(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/,
                                                     const SessionMsgPtr& /*payload*/) {}

void MeetingRoom::MeetingAppShare::OnUserVncState(RV_UINT32 /*user*/, const RoomUserInfo::AppShare& /*state*/) {}

void MeetingRoom::MeetingAppShare::OnUserVncAudioState(RV_UINT32 /*user*/, RV_BYTE /*channel*/) {}

}  // namespace meetingcore
