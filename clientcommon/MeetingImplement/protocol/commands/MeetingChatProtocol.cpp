/*
 * Builds and reads the meeting's chat messages, the verdicts on held messages, file offers and
 * file reception states. Chat, verdicts and offers are top-level commands whose fields hang
 * directly on the command element or in named groups. The file state instead travels inside a
 * transfer frame from MeetingTransferProtocol, so its writer takes the command element while its
 * reader expects the inner message element. The functions share no state; each reader returns its
 * own typed payload.
 */
#include "protocol/commands/MeetingChatProtocol.h"

#include <tinyxml.h>

#include <ctime>

#include "protocol/codec/ChatCodec.h"
#include "protocol/commands/CommandFields.h"
#include "protocol/commands/CommandIds.h"
#include "protocol/commands/MeetingTransferProtocol.h"

namespace meetingcore {

using namespace cmdfield;

bool MeetingChatProtocol::SendChatMsg(TiXmlElement* cmd, const ChatMsgInfo& msg) {
    if (!SetCommand(cmd, cmdid::MS_SEND_CHAT_MSG)) return false;
    SetChatMsg(cmd, msg);
    return true;
}

// Sender, receiver and text must be present, or no message is delivered. The remaining fields fall
// back to defaults, with 0xFFFFFFFF standing for a missing serial number.
SessionMsgPtr MeetingChatProtocol::OnSendChatMsg(TiXmlElement* cmd) {
    ChatMsgInfo msg;
    if (!ReadInt(cmd, "SrcUserID", &msg.src_user_id, 0) || !ReadInt(cmd, "DstUserID", &msg.dst_user_id, 0) ||
        !ReadText(cmd, "Text", &msg.msg)) {
        return SessionMsgPtr();
    }
    ReadInt(cmd, "SerialNumber", &msg.msg_number, 0xFFFFFFFFu);
    ReadInt(cmd, "NeedCheck", &msg.is_need_check, 0);
    ReadInt(cmd, "Color", &msg.color, 0);
    msg.font = GetChatFont(cmd);
    // Both real users start as type 0 with the plain ids, and GetChatProxyUser is then given the
    // same records. The order matters: assigning these defaults after that call would overwrite
    // whatever it stored.
    msg.src_real_user.type = 0;
    msg.src_real_user.id = msg.src_user_id;
    msg.dst_real_user.type = 0;
    msg.dst_real_user.id = msg.dst_user_id;
    // The time is this machine's clock at the moment of reading, not a value taken from the
    // message.
    msg.msg_time = std::time(nullptr);
    GetChatProxyUser(cmd, &msg.src_real_user, &msg.dst_real_user);
    return MakeSessionMsg<ChatMsgInfo>(std::move(msg));
}

// The whole message is sent back with the verdict, after its serial number and result, rather than
// the serial number alone.
bool MeetingChatProtocol::CheckChatMsg(TiXmlElement* cmd, const ChatMsgInfo& msg, RV_INT32 result) {
    if (!SetCommand(cmd, cmdid::MS_CHECK_CHAT_MSG)) return false;
    AddInt(cmd, "SerialNumber", msg.msg_number);
    AddInt(cmd, "CheckResult", result);
    SetChatMsg(cmd, msg);
    return true;
}

SessionMsgPtr MeetingChatProtocol::OnCheckChatMsg(TiXmlElement* cmd) {
    RV_UINT32 serial = 0;
    if (!ReadInt(cmd, "SerialNumber", &serial, 0)) return SessionMsgPtr();
    RV_UINT32 checker = 0;
    RV_INT32 result = 0;
    // A verdict without a checker reports 0xFFFFFFFF, and one without a result reports -1, so a
    // missing result is not mistaken for 0.
    ReadInt(cmd, "CheckUserID", &checker, 0xFFFFFFFFu);
    ReadInt(cmd, "CheckResult", &result, -1);
    return MakeSessionMsg<RV_UINT32, RV_UINT32, RV_INT32>(serial, checker, result);
}

bool MeetingChatProtocol::SendFile(TiXmlElement* cmd, const UintList& dst_users, const GUID& file,
                                   const RV_STRING& name, RV_UINT32 size, const ServerParam& server) {
    if (!SetCommand(cmd, cmdid::MS_SEND_FILE)) return false;
    // One "UserID" is added per receiver. An empty list still produces the "DstUser" group and
    // returns true, so the caller has to decide whether there is anyone to offer the file to.
    TiXmlElement* dst = AddGroup(cmd, "DstUser");
    for (RV_UINT32 user : dst_users) AddInt(dst, "UserID", user);
    TiXmlElement* info = AddGroup(cmd, "FileInfo");
    AddGuid(info, "Guid", file);
    AddText(info, "Name", name);
    AddInt(info, "Size", size);
    AddInt(info, "CheckCode", server.code);
    AddInt(info, "SrvAppID", server.app_id);
    AddText(info, "SrvAddrLink", server.link);
    return true;
}

SessionMsgPtr MeetingChatProtocol::OnSendFile(TiXmlElement* cmd) {
    TiXmlElement* info = cmd ? cmd->FirstChildElement("FileInfo") : nullptr;
    if (!info) return SessionMsgPtr();
    RV_UINT32 src_user = 0;
    ReadInt(cmd, "SrcUserID", &src_user, 0);
    std::string name;
    RV_UINT32 size = 0;
    // The id starts as GUID_NULL, so an offer without "Guid" does not carry an indeterminate
    // value. Only the group itself is required; its fields are optional.
    GUID file = GUID_NULL;
    ServerParam server;
    ReadText(info, "Name", &name);
    ReadInt(info, "Size", &size, 0);
    ReadGuid(info, "Guid", &file);
    ReadInt(info, "CheckCode", &server.code, 0);
    ReadInt(info, "SrvAppID", &server.app_id, 0);
    ReadText(info, "SrvAddrLink", &server.link);
    return MakeSessionMsg<RV_UINT32, GUID, RV_STRING, RV_UINT32, ServerParam>(src_user, file, std::move(name), size,
                                                                              std::move(server));
}

bool MeetingChatProtocol::TransDataFileStatus(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user,
                                              const GUID& file, RV_BYTE status) {
    // The fields must go into the element that AddTransFrame returns, not into cmd, because the
    // receiver reads them from the inner message. A null return means no frame was made.
    TiXmlElement* msg = MeetingTransferProtocol::AddTransFrame(cmd, src_user, dst_user, cmdid::SUB_FILE_STATUS);
    if (!msg) return false;
    AddGuid(msg, "Guid", file);
    AddInt(msg, "RecvState", status);
    return true;
}

SessionMsgPtr MeetingChatProtocol::OnTransDataFileStatus(TiXmlElement* msg) {
    if (!msg) return SessionMsgPtr();
    GUID file = GUID_NULL;
    // Neither field is required: a message without them still yields a payload, with the null id
    // and state 0.
    RV_BYTE status = 0;
    ReadGuid(msg, "Guid", &file);
    ReadInt(msg, "RecvState", &status, 0);
    return MakeSessionMsg<GUID, RV_BYTE>(file, status);
}

}  // namespace meetingcore
