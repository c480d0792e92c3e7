#pragma once
// XML codec of chat messages, their font and their proxy users.
#include <memory>

#include "MeetingCore/CollaborationRecords.h"

class TiXmlElement;

namespace meetingcore {

// Sender, receiver, colour, text, the "Font" child when the message has a
// font, then the proxy users. Nothing for null.
void SetChatMsg(TiXmlElement* e, const ChatMsgInfo& msg);
// Nothing when the source's type or id is 0.
void SetChatProxyUser(TiXmlElement* e, const ChatProxyUser& src, const ChatProxyUser& dst);

// The font of the first child "Font" of e (attributes on the element); null
// when it is missing or its "Name" is empty. The face name keeps at most 31
// bytes.
std::shared_ptr<const LOGFONT> GetChatFont(TiXmlElement* e);
// The proxy users, read only when "SrcLiveUserName" is present and not
// empty; otherwise src and dst stay as they are. Returns whether they were
// read.
bool GetChatProxyUser(TiXmlElement* e, ChatProxyUser* src, ChatProxyUser* dst);

}  // namespace meetingcore
