#include "room/features/LockMeetingRoom.h"

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

MeetingRoom::LockMeetingRoom::LockMeetingRoom(MeetingDataContainer* data, MeetingRoom* room)
    : commonutil::ObjContainer<MeetingDataContainer>(data), commonutil::ObjContainer<MeetingRoom>(room) {}

MeetingRoom::LockMeetingRoom::~LockMeetingRoom() = default;

void MeetingRoom::LockMeetingRoom::AddNotify(ILockMeetingRoomNotify* it) {
    m_notifys.Add(it);
}

void MeetingRoom::LockMeetingRoom::RemoveNotify(ILockMeetingRoomNotify* it) {
    m_notifys.Remove(it);
}

void MeetingRoom::LockMeetingRoom::RemoveAllNotify() {
    m_notifys.RemoveAll();
}

void MeetingRoom::LockMeetingRoom::LockRoom() {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::LockMeetingRoom::UnlockRoom() {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::LockMeetingRoom::AllowKnockUser(RV_UINT32 /*user*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::LockMeetingRoom::DisallowKnockUser(RV_UINT32 /*user*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::LockMeetingRoom::OnKnockDoor(SessionData* /*data*/) {}

}  // namespace meetingcore
