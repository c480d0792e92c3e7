#include "room/features/MeetingRecorder.h"

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

MeetingRoom::MeetingRecorder::MeetingRecorder(MeetingDataContainer* data, MeetingRoom* room)
    : commonutil::ObjContainer<MeetingDataContainer>(data), commonutil::ObjContainer<MeetingRoom>(room) {}

MeetingRoom::MeetingRecorder::~MeetingRecorder() = default;

void MeetingRoom::MeetingRecorder::AddNotify(IMeetingRecorderNotify* it) {
    m_notifys.Add(it);
}

void MeetingRoom::MeetingRecorder::RemoveNotify(IMeetingRecorderNotify* it) {
    m_notifys.Remove(it);
}

void MeetingRoom::MeetingRecorder::RemoveAllNotify() {
    m_notifys.RemoveAll();
}

int MeetingRoom::MeetingRecorder::StartRecord() {
    CVC_LOG_A("%s()\n", __func__);
    return 0;
}

void MeetingRoom::MeetingRecorder::StopRecord() {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingRecorder::PauseRestoreRecord() {
    CVC_LOG_A("%s()\n", __func__);
}

int MeetingRoom::MeetingRecorder::GetRecordState() {
    CVC_LOG_A("%s()\n", __func__);
    return 0;
}

LPCTSTR MeetingRoom::MeetingRecorder::GetRecordFilePath() {
    CVC_LOG_A("%s()\n", __func__);
    return "";
}

RV_UINT32 MeetingRoom::MeetingRecorder::GetRecordSeconds() {
    CVC_LOG_A("%s()\n", __func__);
    return 0;
}

void MeetingRoom::MeetingRecorder::SelectPlayDataSource(bool /*bSelect*/) {
    CVC_LOG_A("%s()\n", __func__);
}

}  // namespace meetingcore
