#include "room/features/MeetingMediaShare.h"

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

MeetingRoom::MeetingMediaShare::MeetingMediaShare(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::MeetingMediaShare::~MeetingMediaShare() = default;

void MeetingRoom::MeetingMediaShare::AddNotify(IMeetingMediaShareNotify* it) {
    m_notifys.Add(it);
}

void MeetingRoom::MeetingMediaShare::RemoveNotify(IMeetingMediaShareNotify* it) {
    m_notifys.Remove(it);
}

void MeetingRoom::MeetingMediaShare::RemoveAllNotify() {
    m_notifys.RemoveAll();
}

void MeetingRoom::MeetingMediaShare::StartMediaShare(const TCHAR* /*file*/, WMEDIAINFO* /*pMediaShareInfo*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingMediaShare::MediaShareControl(WMEDIAINFO* /*pMediaInfo*/, WMEDIACONTROLTYPE /*controlType*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingMediaShare::StopMediaShare() {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingMediaShare::OpenMediaShareView(VideoViewInfo* /*param*/, BYTE /*audio*/,
                                                        WBASE_NOTIFY* /*notify*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingMediaShare::PauseMediaShareView(VideoViewInfo* /*param*/, BYTE /*audio*/, BOOL /*pause*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingMediaShare::CloseMediaShareView(VideoViewInfo* /*param*/, BYTE /*audio*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingMediaShare::ApplyMediaShareParam(MediaShareParam* /*param*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingMediaShare::OnAudioPlayVolumeChange() {}

void MeetingRoom::MeetingMediaShare::OnMediaShareState(RV_UINT32 /*user*/, const RoomUserInfo::MediaShare& /*state*/) {}

}  // namespace meetingcore
