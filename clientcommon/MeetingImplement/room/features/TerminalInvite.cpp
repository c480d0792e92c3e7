#include "room/features/TerminalInvite.h"

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

MeetingRoom::TerminalInvite::TerminalInvite(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::TerminalInvite::~TerminalInvite() = default;

void MeetingRoom::TerminalInvite::AddNotify(ITerminalInviteNotify* it) {
    m_notifys.Add(it);
}

void MeetingRoom::TerminalInvite::RemoveNotify(ITerminalInviteNotify* it) {
    m_notifys.Remove(it);
}

void MeetingRoom::TerminalInvite::RemoveAllNotify() {
    m_notifys.RemoveAll();
}

void MeetingRoom::TerminalInvite::CallInvitation(CallType /*type*/, const CallUserInfoList& /*call_list*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::TerminalInvite::Hangup(CallType /*type*/, const CallUserInfoList& /*call_list*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::TerminalInvite::QueryCallList(RV_INT32 /*user*/, RV_INT32 /*room*/, CallType /*type*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::TerminalInvite::OnCallInvitation(SessionData* /*data*/) {}

void MeetingRoom::TerminalInvite::OnHangup(SessionData* /*data*/) {}

void MeetingRoom::TerminalInvite::OnCallState(SessionData* /*data*/) {}

}  // namespace meetingcore
