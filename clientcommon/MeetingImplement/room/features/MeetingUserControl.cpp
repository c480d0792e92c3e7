#include "room/features/MeetingUserControl.h"

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

MeetingRoom::MeetingUserControl::MeetingUserControl(MeetingDataContainer* data, MeetingRoom* room)
    : commonutil::ObjContainer<MeetingDataContainer>(data), commonutil::ObjContainer<MeetingRoom>(room) {}

MeetingRoom::MeetingUserControl::~MeetingUserControl() = default;

void MeetingRoom::MeetingUserControl::AddNotify(IMeetingUserControlNotify* it) {
    m_notifys.Add(it);
}

void MeetingRoom::MeetingUserControl::RemoveNotify(IMeetingUserControlNotify* it) {
    m_notifys.Remove(it);
}

void MeetingRoom::MeetingUserControl::RemoveAllNotify() {
    m_notifys.RemoveAll();
}

void MeetingRoom::MeetingUserControl::QueryDeptInfo() {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingUserControl::QueryOfflineUser() {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingUserControl::KickUser(RV_UINT32 /*dwKickedUserID*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingUserControl::RequestChairRights(BYTE /*bChairRights*/, const RV_STRING& /*pwd*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingUserControl::OnKicked(SessionData* /*data*/) {}

void MeetingRoom::MeetingUserControl::OnRequestChairRight(SessionData* /*data*/) {}

void MeetingRoom::MeetingUserControl::OnQueryDeptInfo(SessionData* /*data*/) {}

}  // namespace meetingcore
