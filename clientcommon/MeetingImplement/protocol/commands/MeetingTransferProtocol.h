#pragma once
// Meeting server: the transfer 6700 between users and the remote device
// control sub-messages (6701, 6702, 6707, 6708-6710, 6748/6749).
//
// Frame as written: "SrcUserID", then "DstUserID" or a group "DstUserList"
// of "UserID" fields, then a "msg" element whose attribute "id" is the
// sub-message id. Readers of sub-messages are given the "msg" element.
#include "MeetingCore/AVParamRecords.h"
#include "protocol/SessionData.h"

class TiXmlElement;

namespace meetingcore {

// 6700: sub-id, source user, destination user, sub-payload (empty for sub-messages without a reader).
typedef SessionMsgMultiData<RV_UINT32, RV_UINT32, RV_UINT32, SessionMsgPtr> TransDataNotice;
typedef SessionMsgSingleData<RV_BYTE> VNCControlStateData;                      // 6701
typedef SessionMsgMultiData<RV_BYTE, RV_BYTE> ControlCameraData;                // 6702: command, media id
typedef SessionMsgSingleData<RV_INT32> VirtualVideoDevData;                     // 6707
typedef SessionMsgSingleData<RemotePTZCameraParamList> PTZCameraParamListData;  // 6709
typedef SessionMsgSingleData<RemotePTZCameraParam> PTZCameraParamData;          // 6710

class MeetingTransferProtocol {
public:
    // The frame's id and addressing; the returned "msg" element takes the
    // sub-message's fields (null for a null cmd).
    static TiXmlElement* AddTransFrame(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user, RV_UINT16 sub_id);
    static TiXmlElement* AddTransFrame(TiXmlElement* cmd, RV_UINT32 src_user, const UintList& dst_users,
                                       RV_UINT16 sub_id);

    // 6700 received: "SrcUserID", "DstUserID" and the "msg" id required; a
    // sub-reader that refuses, and sub-id 6738, refuse the whole command.
    static SessionMsgPtr OnTransDataMsg(TiXmlElement* cmd);

    static bool VNCControlState(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user, RV_BYTE state);
    static SessionMsgPtr OnVNCControlState(TiXmlElement* msg);
    static bool QueryControlCamera(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user, RV_BYTE command,
                                   RV_BYTE media_id);
    static SessionMsgPtr OnQueryControlCamera(TiXmlElement* msg);
    static bool SetVirtualVideoDev(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user, RV_INT32 device);
    static SessionMsgPtr OnSetVirtualVideoDev(TiXmlElement* msg);
    static bool QueryPTZCameraParam(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user);
    // Writes "Name" as a field; the reader takes the attribute "Name" of each
    // "ParamItem" (servers rewrite it), so a written name does not read back.
    static bool SendPTZCameraParam(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user,
                                   const RemotePTZCameraParamList& params);
    static SessionMsgPtr OnSendPTZCameraParam(TiXmlElement* msg);
    static bool SetPTZCameraParam(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user,
                                  const RemotePTZCameraParam& param);
    static SessionMsgPtr OnSetPTZCameraParam(TiXmlElement* msg);
    // 6748 to everybody ("DstUserID" 0).
    static bool QueryWaterMarkAbility(TiXmlElement* cmd, RV_UINT32 src_user);
    // 6749
    static bool WaterMarkAbilityAck(TiXmlElement* cmd, RV_UINT32 answering_user, RV_UINT32 asking_user);
};

}  // namespace meetingcore
