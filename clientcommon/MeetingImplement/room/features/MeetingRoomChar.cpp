#include "room/features/MeetingRoomChar.h"

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

MeetingRoom::MeetingRoomChar::MeetingRoomChar(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::MeetingRoomChar::~MeetingRoomChar() = default;

void MeetingRoom::MeetingRoomChar::AddNotify(IMeetingRoonCharNotify* it) {
    m_notifys.Add(it);
}

void MeetingRoom::MeetingRoomChar::RemoveNotify(IMeetingRoonCharNotify* it) {
    m_notifys.Remove(it);
}

void MeetingRoom::MeetingRoomChar::RemoveAllNotify() {
    m_notifys.RemoveAll();
}

void MeetingRoom::MeetingRoomChar::SetMeetingChar(const RoomChar& /*roomchar*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingRoomChar::CloseMeetingChar() {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingRoomChar::OnSetMeetingChar(SessionData* /*data*/) {}

void MeetingRoom::MeetingRoomChar::OnCloseMeetingChar(SessionData* /*data*/) {}

}  // namespace meetingcore
