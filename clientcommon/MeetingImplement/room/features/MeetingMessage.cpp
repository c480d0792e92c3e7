#include "room/features/MeetingMessage.h"

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

MeetingRoom::MeetingMessage::MeetingMessage(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::MeetingMessage::~MeetingMessage() = default;

void MeetingRoom::MeetingMessage::AddNotify(IMeetingMessageNotify* it) {
    m_notifys.Add(it);
}

void MeetingRoom::MeetingMessage::RemoveNotify(IMeetingMessageNotify* it) {
    m_notifys.Remove(it);
}

void MeetingRoom::MeetingMessage::RemoveAllNotify() {
    m_notifys.RemoveAll();
}

void MeetingRoom::MeetingMessage::CheckChatMsg(const ChatMsgInfo& /*msg*/, RV_BOOL /*bCheck*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingMessage::SendChatMsg(const ChatMsgInfo& /*msg*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingMessage::OnChatMsg(SessionData* /*data*/) {}

void MeetingRoom::MeetingMessage::OnSysMsg(SessionData* /*data*/) {}

void MeetingRoom::MeetingMessage::OnChatCheckeResult(SessionData* /*data*/) {}

}  // namespace meetingcore
