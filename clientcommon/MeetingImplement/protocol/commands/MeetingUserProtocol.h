#pragma once
// Meeting server: participants entering (6602), offline (6503/6603),
// leaving (6605), removed (6506/6606), user states (6509/6609) and a user's
// audio and video devices (6508/6608).
#include <map>

#include "MeetingCore/UserRecords.h"
#include "protocol/SessionData.h"
#include "protocol/codec/RolePermissionCodec.h"

class TiXmlElement;

namespace meetingcore {

typedef std::map<RV_UINT32, UserPermissionList> UserPermissionMap;

// 6602: users, virtual users, permission overrides by user id.
typedef SessionMsgMultiData<RoomUserInfoList, RoomUserInfoList, UserPermissionMap> UserEnterNotice;
typedef SessionMsgSingleData<RoomUserInfoList> OfflineUserReply;       // 6603
typedef SessionMsgSingleData<RV_UINT32> UserLeaveNotice;               // 6605
typedef SessionMsgMultiData<RV_UINT32, RV_UINT32> KickUserNotice;      // 6606: kick id, user id
typedef SessionMsgMultiData<RV_UINT32, RoomUserInfo> UserStateNotice;  // 6609: flags, user
// 6608: user, has audio, audio channel, has video, video channels, default video device.
typedef SessionMsgMultiData<RV_UINT32, RV_INT32, AudioChannel, RV_INT32, VideoChannelMap, RV_INT32> UserAVInfoNotice;

class MeetingUserProtocol {
public:
    // 6602: a bad User ends the list; the users before it are delivered.
    static SessionMsgPtr OnUserEnter(TiXmlElement* cmd);
    // 6503
    static bool QueryOfflineUser(TiXmlElement* cmd);
    static SessionMsgPtr OnOutLineUser(TiXmlElement* cmd);
    // 6605
    static SessionMsgPtr OnUserLeave(TiXmlElement* cmd);
    // 6506
    static bool KickUser(TiXmlElement* cmd, RV_UINT32 user);
    static SessionMsgPtr OnKickUser(TiXmlElement* cmd);
    // 6509: false for flags 0.
    static bool SetUserState(TiXmlElement* cmd, RV_UINT32 flags, const RoomUserInfo& user);
    // 6609: a non-zero "UserID" required; flags say which members carry news.
    static SessionMsgPtr OnSetUserState(TiXmlElement* cmd);
    // 6508: audio and videos may be null; default_video_dev below 0 is left
    // out. False when nothing follows "UserID".
    static bool UpdateUserAVInfo(TiXmlElement* cmd, RV_UINT32 user, const AudioChannel* audio,
                                 const VideoChannelMap* videos, RV_INT32 default_video_dev);
    static SessionMsgPtr OnUpdateUserAVInfo(TiXmlElement* cmd);
};

}  // namespace meetingcore
