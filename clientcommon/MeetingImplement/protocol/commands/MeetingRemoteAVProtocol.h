/*
 * Declares static writers that take a command element with source and destination users, and
 * readers that return a payload pointer. The four readers are entries in the table behind
 * MeetingTransferProtocol::OnTransDataMsg, which looks up the id of the "msg" child and hands that
 * child over. The two query writers have no reader here.
 */
#pragma once
// Meeting server: reading and changing another user's audio and video
// settings (6700 sub-messages 6718/6719, 6735, 6737/6720, 6705).
#include "MeetingCore/AVParamRecords.h"
#include "protocol/SessionData.h"

class TiXmlElement;

namespace meetingcore {

typedef SessionMsgSingleData<RemoteAudioParam> RemoteAudioParamData;     // 6719
typedef SessionMsgSingleData<AudioParam> SetAudioParamData;              // 6735
typedef SessionMsgSingleData<RemoteVideoParam> RemoteVideoParamData;     // 6720
typedef SessionMsgSingleData<RemoteConfigVideoParam> SetVideoParamData;  // 6705

class MeetingRemoteAVProtocol {
public:
    static bool QueryUserAudioParam(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user);
    static bool SendAudioParam(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user,
                               const RemoteAudioParam& param);
    // The argument is the inner "msg" element, not the whole command. A null result makes
    // OnTransDataMsg drop the entire message, users included.
    static SessionMsgPtr OnSendAudioParam(TiXmlElement* msg);
    static bool SetAudioParam(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user, const AudioParam& param);
    static SessionMsgPtr OnSetAudioParam(TiXmlElement* msg);
    static bool QueryVideoParam(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user);
    static bool SendVideoParam(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user,
                               const RemoteVideoParam& param);
    static SessionMsgPtr OnSendVideoParam(TiXmlElement* msg);
    // qos is passed beside the VideoParam, while the reading side delivers one
    // RemoteConfigVideoParam.
    static bool SetVideoParam(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user, const VideoParam& param,
                              RV_INT32 qos);
    static SessionMsgPtr OnSetVideoParam(TiXmlElement* msg);
};

}  // namespace meetingcore
