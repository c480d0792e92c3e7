/*
 * Lets one user query, report and change the audio and video settings of another. Writers wrap
 * their data in a transfer frame with source and destination user, then add fields to the inner
 * message that AddTransFrame returns; readers start from that inner message. A query has no fields
 * of its own, a report lists devices along with the current settings, and a change carries only
 * the settings. The codecs handle the settings themselves, while device lists and video limits are
 * handled here.
 */
#include "protocol/commands/MeetingRemoteAVProtocol.h"

#include <tinyxml.h>

#include "protocol/codec/AVParamCodec.h"
#include "protocol/commands/CommandFields.h"
#include "protocol/commands/CommandIds.h"
#include "protocol/commands/MeetingTransferProtocol.h"

namespace meetingcore {

using namespace cmdfield;

namespace {

// Every non-empty "val" of the children name of e, in order.
void ReadNames(TiXmlElement* e, const char* name, RVStringList* out) {
    // Names are appended to what out already holds. A child with no "val" or an empty one is
    // skipped, so the list can be shorter than the number of elements.
    for (TiXmlElement* child = e->FirstChildElement(name); child; child = child->NextSiblingElement(name)) {
        const char* value = child->Attribute("val");
        if (value && *value) out->push_back(value);
    }
}

}  // namespace

// The frame with its sub-command is the whole request, so success means only that the frame could
// be built.
bool MeetingRemoteAVProtocol::QueryUserAudioParam(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user) {
    return MeetingTransferProtocol::AddTransFrame(cmd, src_user, dst_user, cmdid::SUB_QUERY_AUDIO_PARAM) != nullptr;
}

bool MeetingRemoteAVProtocol::SendAudioParam(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user,
                                             const RemoteAudioParam& param) {
    TiXmlElement* msg = MeetingTransferProtocol::AddTransFrame(cmd, src_user, dst_user, cmdid::SUB_SEND_AUDIO_PARAM);
    if (!msg) return false;
    // Devices are written as repeated elements beside the settings, without a group. Their order
    // is kept, and the reader separates playback from capture by element name alone.
    for (const RV_STRING& name : param.play_device_list) AddText(msg, "PlayDevice", name);
    for (const RV_STRING& name : param.cap_device_list) AddText(msg, "CapDevice", name);
    // The namespace has to be spelled out: inside this class the plain name finds the member
    // SetAudioParam, which hides the codec function of the same name. The same holds for
    // SetVideoParam below.
    meetingcore::SetAudioParam(msg, param.param);
    return true;
}

// Only the message element is required; a report without devices still gives a payload with empty
// lists.
SessionMsgPtr MeetingRemoteAVProtocol::OnSendAudioParam(TiXmlElement* msg) {
    if (!msg) return SessionMsgPtr();
    RemoteAudioParam param;
    ReadNames(msg, "PlayDevice", &param.play_device_list);
    ReadNames(msg, "CapDevice", &param.cap_device_list);
    GetAudioParam(msg, &param.param);
    return MakeSessionMsg<RemoteAudioParam>(std::move(param));
}

bool MeetingRemoteAVProtocol::SetAudioParam(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user,
                                            const AudioParam& param) {
    TiXmlElement* msg = MeetingTransferProtocol::AddTransFrame(cmd, src_user, dst_user, cmdid::SUB_SET_AUDIO_PARAM);
    if (!msg) return false;
    meetingcore::SetAudioParam(msg, param);
    return true;
}

// Yields the bare AudioParam, not the RemoteAudioParam of a report, so the two payloads cannot be
// unpacked alike.
SessionMsgPtr MeetingRemoteAVProtocol::OnSetAudioParam(TiXmlElement* msg) {
    if (!msg) return SessionMsgPtr();
    AudioParam param;
    GetAudioParam(msg, &param);
    return MakeSessionMsg<AudioParam>(std::move(param));
}

bool MeetingRemoteAVProtocol::QueryVideoParam(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user) {
    return MeetingTransferProtocol::AddTransFrame(cmd, src_user, dst_user, cmdid::SUB_QUERY_VIDEO_PARAM) != nullptr;
}

bool MeetingRemoteAVProtocol::SendVideoParam(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user,
                                             const RemoteVideoParam& param) {
    TiXmlElement* msg = MeetingTransferProtocol::AddTransFrame(cmd, src_user, dst_user, cmdid::SUB_SEND_VIDEO_PARAM);
    if (!msg) return false;
    AddInt(msg, "MaxVideoWidth", param.max_video_width);
    AddInt(msg, "MaxVideoHeight", param.max_video_height);
    // The spelling "MaxQulity" is the name on the wire and is used by the reader as well; changing
    // it on one side would make the value read as 0.
    AddInt(msg, "MaxQulity", param.max_quality);
    AddInt(msg, "MaxBitRate", param.max_bit_rate);
    AddInt(msg, "MaxFrameRate", param.max_frame_rate);
    AddInt(msg, "IndexCur", param.current_index);
    AddInt(msg, "EnableQos", param.is_enable_qos);
    for (const RemoteVideoParamItem& item : param.param_list) {
        // Each capture device gets its own group, with its inputs one level deeper, so that input
        // names and settings stay tied to their device.
        TiXmlElement* group = AddGroup(msg, "paramitem");
        AddText(group, "CapDevice", item.cap_device_name);
        TiXmlElement* inputs = AddGroup(group, "VideoInputList");
        for (const RV_STRING& input : item.input_list) AddText(inputs, "Input", input);
        meetingcore::SetVideoParam(group, item.param);
    }
    return true;
}

SessionMsgPtr MeetingRemoteAVProtocol::OnSendVideoParam(TiXmlElement* msg) {
    if (!msg) return SessionMsgPtr();
    RemoteVideoParam param;
    ReadInt(msg, "MaxVideoWidth", &param.max_video_width, 0);
    ReadInt(msg, "MaxVideoHeight", &param.max_video_height, 0);
    ReadInt(msg, "MaxQulity", &param.max_quality, 0);
    ReadInt(msg, "MaxBitRate", &param.max_bit_rate, 0);
    ReadInt(msg, "MaxFrameRate", &param.max_frame_rate, 0);
    ReadInt(msg, "IndexCur", &param.current_index, 0);
    ReadInt(msg, "EnableQos", &param.is_enable_qos, 0);
    for (TiXmlElement* e = msg->FirstChildElement("paramitem"); e; e = e->NextSiblingElement("paramitem")) {
        RemoteVideoParamItem item;
        // An item without a device name is dropped and later ones move up: if the second of three
        // has no name, the third ends at index 1 of param_list.
        if (!ReadNonEmpty(e, "CapDevice", &item.cap_device_name)) continue;
        // A device without "VideoInputList" is kept, with no inputs.
        if (TiXmlElement* inputs = e->FirstChildElement("VideoInputList")) ReadNames(inputs, "Input", &item.input_list);
        GetVideoParam(e, &item.param);
        param.param_list.push_back(std::move(item));
    }
    return MakeSessionMsg<RemoteVideoParam>(std::move(param));
}

// The QoS switch travels beside the video settings because it is not part of VideoParam; the
// reader joins both again in RemoteConfigVideoParam.
bool MeetingRemoteAVProtocol::SetVideoParam(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user,
                                            const VideoParam& param, RV_INT32 qos) {
    TiXmlElement* msg = MeetingTransferProtocol::AddTransFrame(cmd, src_user, dst_user, cmdid::SUB_SET_VIDEO_PARAM);
    if (!msg) return false;
    AddInt(msg, "EnableQos", qos);
    meetingcore::SetVideoParam(msg, param);
    return true;
}

SessionMsgPtr MeetingRemoteAVProtocol::OnSetVideoParam(TiXmlElement* msg) {
    if (!msg) return SessionMsgPtr();
    RemoteConfigVideoParam param;
    GetVideoParam(msg, &param.video);
    // A change without "EnableQos" counts as switched on, while a report without it reads as 0.
    ReadInt(msg, "EnableQos", &param.is_qos, 1);
    return MakeSessionMsg<RemoteConfigVideoParam>(std::move(param));
}

}  // namespace meetingcore
