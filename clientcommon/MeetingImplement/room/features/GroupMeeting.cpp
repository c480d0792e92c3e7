#include "room/features/GroupMeeting.h"

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

MeetingRoom::GroupMeeting::GroupMeeting(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::GroupMeeting::~GroupMeeting() = default;

void MeetingRoom::GroupMeeting::AddNotify(IGroupMeetingNotify* it) {
    m_notifys.Add(it);
}

void MeetingRoom::GroupMeeting::RemoveNotify(IGroupMeetingNotify* it) {
    m_notifys.Remove(it);
}

void MeetingRoom::GroupMeeting::RemoveAllNotify() {
    m_notifys.RemoveAll();
}

void MeetingRoom::GroupMeeting::CreateGroupRoom(const GroupRoomList& /*lsRoom*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::GroupMeeting::EnterGroupRoom(RV_UINT32 /*room*/, const GroupRoomUserMap& /*mapUser*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::GroupMeeting::EnterMainRoom(const UintList& /*lsUserID*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::GroupMeeting::CloseGroupRoom(const UintList& /*lsRooomID*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::GroupMeeting::OnCreateGroupRoom(SessionData* /*data*/) {}

void MeetingRoom::GroupMeeting::OnEnterGroupRoom(SessionData* /*data*/) {}

void MeetingRoom::GroupMeeting::OnCloseGroupRoom(SessionData* /*data*/) {}

void MeetingRoom::GroupMeeting::OnEnterMainRoom(SessionData* /*data*/) {}

}  // namespace meetingcore
