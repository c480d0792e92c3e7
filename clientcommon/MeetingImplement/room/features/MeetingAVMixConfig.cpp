#include "room/features/MeetingAVMixConfig.h"

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

MeetingRoom::MeetingAVMixConfig::MeetingAVMixConfig(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::MeetingAVMixConfig::~MeetingAVMixConfig() = default;

void MeetingRoom::MeetingAVMixConfig::AddNotify(IMeetingAVMixConfigNotify* it) {
    m_notifys.Add(it);
}

void MeetingRoom::MeetingAVMixConfig::RemoveNotify(IMeetingAVMixConfigNotify* it) {
    m_notifys.Remove(it);
}

void MeetingRoom::MeetingAVMixConfig::RemoveAllNotify() {
    m_notifys.RemoveAll();
}

void MeetingRoom::MeetingAVMixConfig::QueryAVMixParam() {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingAVMixConfig::SetAVMixParam(RV_BOOL /*enableDefault*/, const AudioMixParam& /*audio*/,
                                                    const VideoMixParam& /*video*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingAVMixConfig::OnQueryAVMixParam(SessionData* /*data*/) {}

}  // namespace meetingcore
