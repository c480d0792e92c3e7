#pragma once
// Chat and system messages.
#include "MeetingCore/CollaborationRecords.h"
#include "MeetingCore/IAction.h"
#include "MeetingCore/INotify.h"

namespace meetingcore {

class IMeetingMessageNotify : public INotify {
public:
    virtual void OnSysMsg(RV_INT32 /*type*/, const RV_STRING& /*msg*/) {}
    virtual void OnChatMsg(const ChatMsgInfo& /*msg*/) {}
    // The check result of a message, identified by its serial number.
    virtual void OnChatCheckeResult(RV_UINT32 /*msg_number*/, RV_UINT32 /*user*/, BOOL /*result*/) {}
};

class IMeetingMessageAction : public IAction {
public:
    // A null observer is ignored; one already listed is made effective again.
    virtual void AddNotify(IMeetingMessageNotify* it) = 0;
    // Marks it removed; it is erased before the next notification.
    virtual void RemoveNotify(IMeetingMessageNotify* it) = 0;
    virtual void RemoveAllNotify() = 0;
    // Passes or rejects a message that awaits a check.
    virtual void CheckChatMsg(const ChatMsgInfo& msg, RV_BOOL bCheck) = 0;
    virtual void SendChatMsg(const ChatMsgInfo& msg) = 0;
};

}  // namespace meetingcore
