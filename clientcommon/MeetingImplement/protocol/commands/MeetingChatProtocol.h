#pragma once
// Meeting server: chat (6512/6612), the chair's check of held messages
// (6529/6629), file offers (6516/6616) and a receiver's file status (6700
// sub-message 6706).
#include "MeetingCore/CollaborationRecords.h"
#include "MeetingCore/LoginRecords.h"
#include "protocol/SessionData.h"

class TiXmlElement;

namespace meetingcore {

typedef SessionMsgSingleData<ChatMsgInfo> ChatMsgNotice;                        // 6612
typedef SessionMsgMultiData<RV_UINT32, RV_UINT32, RV_INT32> ChatCheckedNotice;  // 6629: serial, checker, result
typedef SessionMsgMultiData<RV_UINT32, GUID, RV_STRING, RV_UINT32, ServerParam> FileOfferNotice;  // 6616
typedef SessionMsgMultiData<GUID, RV_BYTE> FileStatusData;                                        // 6706: file, status

class MeetingChatProtocol {
public:
    // 6512
    static bool SendChatMsg(TiXmlElement* cmd, const ChatMsgInfo& msg);
    // 6612: "SrcUserID", "DstUserID" and "Text" (may be empty) required.
    static SessionMsgPtr OnSendChatMsg(TiXmlElement* cmd);
    // 6529
    static bool CheckChatMsg(TiXmlElement* cmd, const ChatMsgInfo& msg, RV_INT32 result);
    static SessionMsgPtr OnCheckChatMsg(TiXmlElement* cmd);
    // 6516: the file server's check code travels as a field value.
    static bool SendFile(TiXmlElement* cmd, const UintList& dst_users, const GUID& file, const RV_STRING& name,
                         RV_UINT32 size, const ServerParam& server);
    // 6616: the group "FileInfo" required.
    static SessionMsgPtr OnSendFile(TiXmlElement* cmd);
    // 6700 / 6706
    static bool TransDataFileStatus(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user, const GUID& file,
                                    RV_BYTE status);
    static SessionMsgPtr OnTransDataFileStatus(TiXmlElement* msg);
};

}  // namespace meetingcore
