/*
 * Carries messages from one user to others inside a common transfer command: source, destination,
 * and a "msg" element whose id selects the content. Writers call AddTransFrame first and then add
 * their fields to the element it returns, so addressing is done in one place. Incoming commands go
 * through OnTransDataMsg, which checks the frame, looks the id up in a constant table and calls
 * the matching reader on "msg". The result wraps the id, both users and the reader's payload.
 * Readers from the audio/video and other families are in the table too, reached through
 * MeetingServerProtocol.
 */
#include "protocol/commands/MeetingTransferProtocol.h"

#include <tinyxml.h>

#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/CommandFields.h"
#include "protocol/commands/CommandIds.h"
#include "protocol/commands/MeetingServerProtocol.h"

namespace meetingcore {

using namespace cmdfield;

namespace {

// The contract for table entries: take the "msg" element and return a payload, or null to have the
// whole message refused. A reader for a message without content must therefore still return a
// non-null payload.
typedef SessionMsgPtr (*SubReader)(TiXmlElement* msg);

struct SubReaderEntry {
    RV_UINT16 id;
    SubReader reader;
};

// Sub-messages with a reader; any other sub-id but 6738 has an empty sub-payload.
const SubReaderEntry kSubReaders[] = {
    {cmdid::SUB_VNC_CONTROL_STATE, &MeetingServerProtocol::OnVNCControlState},
    {cmdid::SUB_CONTROL_CAMERA, &MeetingServerProtocol::OnQueryControlCamera},
    {cmdid::SUB_SET_VIDEO_PARAM, &MeetingServerProtocol::OnSetVideoParam},
    {cmdid::SUB_FILE_STATUS, &MeetingServerProtocol::OnTransDataFileStatus},
    {cmdid::SUB_SET_VIRTUAL_VIDEO_DEV, &MeetingServerProtocol::OnSetVirtualVideoDev},
    {cmdid::SUB_SEND_PTZ_CAMERA_PARAM, &MeetingServerProtocol::OnSendPTZCameraParam},
    {cmdid::SUB_SET_PTZ_CAMERA_PARAM, &MeetingServerProtocol::OnSetPTZCameraParam},
    {cmdid::SUB_SEND_AUDIO_PARAM, &MeetingServerProtocol::OnSendAudioParam},
    {cmdid::SUB_SEND_VIDEO_PARAM, &MeetingServerProtocol::OnSendVideoParam},
    {cmdid::SUB_START_QUICK_ROLL_CALL, &MeetingServerProtocol::OnStartQuickRollCall},
    {cmdid::SUB_STOP_QUICK_ROLL_CALL, &MeetingServerProtocol::OnStopQuickRollCall},
    {cmdid::SUB_QUICK_ROLL_CALL_ACK, &MeetingServerProtocol::OnQuickRollCallAck},
    {cmdid::SUB_SET_AUDIO_PARAM, &MeetingServerProtocol::OnSetAudioParam},
    {cmdid::SUB_START_VOTE, &MeetingServerProtocol::OnStartVote},
    {cmdid::SUB_STOP_VOTE, &MeetingServerProtocol::OnStopVote},
    {cmdid::SUB_CLOSE_VOTE, &MeetingServerProtocol::OnCloseVote},
    {cmdid::SUB_BROAD_VOTE_RESULT, &MeetingServerProtocol::OnBroadVoteResult},
    {cmdid::SUB_SEND_VOTE_RESULT, &MeetingServerProtocol::OnSendVoteResult},
};

SubReader FindSubReader(RV_UINT32 id) {
    for (const SubReaderEntry& entry : kSubReaders) {
        // The 16-bit table id is widened for the comparison, so an incoming id of 65536 plus a
        // table id matches nothing instead of being cut down to that entry.
        if (entry.id == id) return entry.reader;
    }
    // Null means no reader is registered, which OnTransDataMsg treats differently from a reader
    // that fails.
    return nullptr;
}

// The seven fields of a pan-tilt-zoom camera, "Name" included.
void AddPTZFields(TiXmlElement* e, const RemotePTZCameraParam& param) {
    // Works on whichever element it is given: a ParamItem group when a list is sent, or "msg"
    // itself when one camera is set.
    AddText(e, "Name", param.name);
    AddInt(e, "MediaID", param.media_id);
    AddInt(e, "DevIndex", param.param.dev_index);
    AddInt(e, "Type", param.param.camera_type);
    AddInt(e, "Port", param.param.control_port);
    AddInt(e, "BaudRate", param.param.baud_rate);
    AddInt(e, "AddrCode", param.param.addr_code);
}

// The name from the attribute "Name" of e, the six numbers from its fields.
RemotePTZCameraParam ReadPTZ(TiXmlElement* e) {
    // Has no way to report failure: a number that is missing becomes 0, so callers receive a
    // record even from an empty element.
    RemotePTZCameraParam param;
    ReadAttrText(e, "Name", &param.name);
    ReadInt(e, "MediaID", &param.media_id, 0);
    ReadInt(e, "DevIndex", &param.param.dev_index, 0);
    ReadInt(e, "Type", &param.param.camera_type, 0);
    ReadInt(e, "Port", &param.param.control_port, 0);
    ReadInt(e, "BaudRate", &param.param.baud_rate, 0);
    ReadInt(e, "AddrCode", &param.param.addr_code, 0);
    return param;
}

}  // namespace

TiXmlElement* MeetingTransferProtocol::AddTransFrame(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user,
                                                     RV_UINT16 sub_id) {
    // Null tells the caller that the command could not be started. Each writer must test for it
    // before adding fields.
    if (!SetCommand(cmd, cmdid::MS_TRANS_DATA)) return nullptr;
    AddInt(cmd, "SrcUserID", src_user);
    AddInt(cmd, "DstUserID", dst_user);
    // The returned element belongs to the tree under cmd; callers fill it but do not delete it.
    return AddSubMsg(cmd, sub_id);
}

TiXmlElement* MeetingTransferProtocol::AddTransFrame(TiXmlElement* cmd, RV_UINT32 src_user, const UintList& dst_users,
                                                     RV_UINT16 sub_id) {
    if (!SetCommand(cmd, cmdid::MS_TRANS_DATA)) return nullptr;
    AddInt(cmd, "SrcUserID", src_user);
    // Replaces the single DstUserID with a group holding one UserID for each destination. An empty
    // list still produces the group. OnTransDataMsg insists on DstUserID, so it does not accept
    // this form.
    TiXmlElement* list = AddGroup(cmd, "DstUserList");
    for (RV_UINT32 user : dst_users) AddInt(list, "UserID", user);
    return AddSubMsg(cmd, sub_id);
}

SessionMsgPtr MeetingTransferProtocol::OnTransDataMsg(TiXmlElement* cmd) {
    RV_UINT32 src_user = 0;
    RV_UINT32 dst_user = 0;
    // Both users are required, and the fallback value is not delivered because a failed read ends
    // the call here.
    if (!ReadInt(cmd, "SrcUserID", &src_user, 0xFFFFFFFFu) || !ReadInt(cmd, "DstUserID", &dst_user, 0xFFFFFFFFu)) {
        return SessionMsgPtr();
    }
    TiXmlElement* msg = cmd->FirstChildElement("msg");
    RV_UINT32 sub_id = 0;
    if (!msg || !ReadAttrInt(msg, "id", &sub_id, 0)) return SessionMsgPtr();
    // Logged before the refusal and the reader lookup, so messages dropped below still leave a
    // trace with their id and users.
    CVC_LOG_A("MeetingServerProtocol::OnTransDataMsg MsgID:%d,dwSrcUserID:%d,dwDstUserID:%d.\n",
              static_cast<int>(sub_id), static_cast<int>(src_user), static_cast<int>(dst_user));
    // This id is refused outright. Without the test it would find no reader and be delivered with
    // an empty payload.
    if (sub_id == cmdid::SUB_REFUSED_6738) return SessionMsgPtr();
    SessionMsgPtr sub_payload;
    // An id without a reader, such as the camera parameter query, is delivered with a null
    // sub-payload, since the id and users say enough. Consumers must test that pointer.
    if (SubReader reader = FindSubReader(sub_id)) {
        sub_payload = reader(msg);
        // A known id with unreadable content is refused as a whole, so it cannot be mistaken for
        // an id that has no reader.
        if (!sub_payload) return SessionMsgPtr();
    }
    return MakeSessionMsg<RV_UINT32, RV_UINT32, RV_UINT32, SessionMsgPtr>(sub_id, src_user, dst_user,
                                                                          std::move(sub_payload));
}

bool MeetingTransferProtocol::VNCControlState(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user,
                                              RV_BYTE state) {
    TiXmlElement* msg = AddTransFrame(cmd, src_user, dst_user, cmdid::SUB_VNC_CONTROL_STATE);
    if (!msg) return false;
    AddInt(msg, "state", state);
    return true;
}

SessionMsgPtr MeetingTransferProtocol::OnVNCControlState(TiXmlElement* msg) {
    RV_INT32 state = 0;
    if (!ReadInt(msg, "state", &state, 0)) return SessionMsgPtr();
    // The field is read as a full integer and then narrowed to its low byte, so 257 would arrive
    // as 1.
    return MakeSessionMsg<RV_BYTE>(static_cast<RV_BYTE>(state));
}

bool MeetingTransferProtocol::QueryControlCamera(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user,
                                                 RV_BYTE command, RV_BYTE media_id) {
    TiXmlElement* msg = AddTransFrame(cmd, src_user, dst_user, cmdid::SUB_CONTROL_CAMERA);
    if (!msg) return false;
    AddInt(msg, "cmd", command);
    AddInt(msg, "ID", media_id);
    return true;
}

SessionMsgPtr MeetingTransferProtocol::OnQueryControlCamera(TiXmlElement* msg) {
    RV_BYTE command = 0;
    RV_BYTE media_id = 0;
    // The command is required, but a missing ID is accepted and becomes media id 0.
    if (!ReadInt(msg, "cmd", &command, 0)) return SessionMsgPtr();
    ReadInt(msg, "ID", &media_id, 0);
    return MakeSessionMsg<RV_BYTE, RV_BYTE>(command, media_id);
}

bool MeetingTransferProtocol::SetVirtualVideoDev(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user,
                                                 RV_INT32 device) {
    TiXmlElement* msg = AddTransFrame(cmd, src_user, dst_user, cmdid::SUB_SET_VIRTUAL_VIDEO_DEV);
    if (!msg) return false;
    AddInt(msg, "VVDev", device);
    return true;
}

SessionMsgPtr MeetingTransferProtocol::OnSetVirtualVideoDev(TiXmlElement* msg) {
    RV_INT32 device = 0;
    if (!ReadInt(msg, "VVDev", &device, 0)) return SessionMsgPtr();
    return MakeSessionMsg<RV_INT32>(device);
}

bool MeetingTransferProtocol::QueryPTZCameraParam(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user) {
    // The frame is the complete query; the id alone tells the receiver what is asked, so no fields
    // are added.
    return AddTransFrame(cmd, src_user, dst_user, cmdid::SUB_QUERY_PTZ_CAMERA_PARAM) != nullptr;
}

bool MeetingTransferProtocol::SendPTZCameraParam(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user,
                                                 const RemotePTZCameraParamList& params) {
    TiXmlElement* msg = AddTransFrame(cmd, src_user, dst_user, cmdid::SUB_SEND_PTZ_CAMERA_PARAM);
    if (!msg) return false;
    // Each camera gets its own ParamItem, which keeps equally named fields of different cameras
    // apart. An empty list still sends a valid frame with no items.
    for (const RemotePTZCameraParam& param : params) AddPTZFields(AddGroup(msg, "ParamItem"), param);
    return true;
}

SessionMsgPtr MeetingTransferProtocol::OnSendPTZCameraParam(TiXmlElement* msg) {
    if (!msg) return SessionMsgPtr();
    RemotePTZCameraParamList params;
    // No ParamItem gives an empty list in a non-null payload, so OnTransDataMsg delivers it
    // instead of refusing the message.
    for (TiXmlElement* e = msg->FirstChildElement("ParamItem"); e; e = e->NextSiblingElement("ParamItem")) {
        params.push_back(ReadPTZ(e));
    }
    return MakeSessionMsg<RemotePTZCameraParamList>(std::move(params));
}

bool MeetingTransferProtocol::SetPTZCameraParam(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user,
                                                const RemotePTZCameraParam& param) {
    TiXmlElement* msg = AddTransFrame(cmd, src_user, dst_user, cmdid::SUB_SET_PTZ_CAMERA_PARAM);
    if (!msg) return false;
    // The fields go directly under "msg" without a ParamItem, and OnSetPTZCameraParam passes "msg"
    // straight to ReadPTZ to match.
    AddPTZFields(msg, param);
    return true;
}

SessionMsgPtr MeetingTransferProtocol::OnSetPTZCameraParam(TiXmlElement* msg) {
    // Null is the only input refused; a "msg" without camera fields still gives a record.
    if (!msg) return SessionMsgPtr();
    return MakeSessionMsg<RemotePTZCameraParam>(ReadPTZ(msg));
}

bool MeetingTransferProtocol::QueryWaterMarkAbility(TiXmlElement* cmd, RV_UINT32 src_user) {
    // The destination is fixed at 0, and the unsigned literal selects the single-user
    // AddTransFrame.
    return AddTransFrame(cmd, src_user, 0u, cmdid::SUB_QUERY_WATER_MARK_ABILITY) != nullptr;
}

bool MeetingTransferProtocol::WaterMarkAbilityAck(TiXmlElement* cmd, RV_UINT32 answering_user, RV_UINT32 asking_user) {
    // The roles turn round for the answer: the user who was asked becomes the source and the asker
    // the destination.
    TiXmlElement* msg = AddTransFrame(cmd, answering_user, asking_user, cmdid::SUB_WATER_MARK_ABILITY_ACK);
    if (!msg) return false;
    // Repeats the source user inside "msg". This id has no entry in kSubReaders, so on receipt
    // OnTransDataMsg reports the answering user through the source field of the frame.
    AddInt(msg, "UserID", answering_user);
    return true;
}

}  // namespace meetingcore
