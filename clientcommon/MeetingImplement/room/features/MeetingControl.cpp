#include "room/features/MeetingControl.h"

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

MeetingRoom::MeetingControl::MeetingControl(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::MeetingControl::~MeetingControl() = default;

void MeetingRoom::MeetingControl::AddNotify(IMeetingControlNotify* it) {
    m_notifys.Add(it);
}

void MeetingRoom::MeetingControl::RemoveNotify(IMeetingControlNotify* it) {
    m_notifys.Remove(it);
}

void MeetingRoom::MeetingControl::RemoveAllNotify() {
    m_notifys.RemoveAll();
}

void MeetingRoom::MeetingControl::MeetingSilent() {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingControl::OnMeetingSilent(SessionData* /*data*/) {}

}  // namespace meetingcore
