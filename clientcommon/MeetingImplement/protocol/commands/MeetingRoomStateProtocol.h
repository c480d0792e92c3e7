#pragma once
// Meeting server: room switches (6510/6610), layout (6513/6613), silence
// (6514), caption (6515/6615, 6550), closing (6507/6607), room data (the
// water mark, 6519/6619) and the room configuration query (6534/6634).
#include <map>

#include "MeetingCore/CollaborationRecords.h"
#include "MeetingCore/LayoutRecords.h"
#include "MeetingCore/RoomRecords.h"
#include "protocol/SessionData.h"

class TiXmlElement;

namespace meetingcore {

// RoomConfigState -> the nested payload of that configuration item.
typedef std::map<RV_UINT32, SessionMsgPtr> SessionMsgPtrMap;

typedef SessionMsgMultiData<RV_UINT32, RoomInfo> MeetingStateNotice;   // 6610: flags, room
typedef SessionMsgSingleData<MeetingLayoutInfo> RoomWndStateNotice;    // 6613
typedef SessionMsgSingleData<RoomChar> MeetingCharNotice;              // 6615
typedef SessionMsgMultiData<RV_INT32, RV_STRING> CloseRoomNotice;      // 6607: reason, description
typedef SessionMsgMultiData<RV_UINT32, SessionMsgPtr> RoomDataNotice;  // 6619: data id, data payload
typedef SessionMsgMultiData<RV_INT32, RV_INT32> WaterMarkData;         // 6750 inside 6619: state, timer
typedef SessionMsgSingleData<RVStringMap> InviteCodeData;              // "Default" -> code
typedef SessionMsgSingleData<SessionMsgPtrMap> RoomConfigReply;        // 6634

class MeetingRoomStateProtocol {
public:
    // 6510: one field per set switch bit; false for flags 0.
    static bool SetMeetingState(TiXmlElement* cmd, RV_UINT32 flags, const RoomInfo& room);
    static SessionMsgPtr OnSetMeetingState(TiXmlElement* cmd);
    // 6513: "User", one V3 element per screen, then the old form; false for no screen.
    static bool SendRoomWndState(TiXmlElement* cmd, const MeetingLayoutInfo& layout);
    static SessionMsgPtr OnSendRoomWndState(TiXmlElement* cmd);
    // 6514
    static bool MeetingSilent(TiXmlElement* cmd);
    // 6515
    static bool SetMeetingChar(TiXmlElement* cmd, const RoomChar& caption);
    // 6615: group "Data" and a non-empty "Content" required.
    static SessionMsgPtr OnSetMeetingChar(TiXmlElement* cmd);
    // 6550
    static bool CloseMeetingChar(TiXmlElement* cmd);
    // 6507
    static bool CloseRoom(TiXmlElement* cmd, RV_INT32 reason, const RV_STRING& description);
    static SessionMsgPtr OnCloseRoom(TiXmlElement* cmd);
    // 6519: the water-mark room data item.
    static bool SetWaterMark(TiXmlElement* cmd, RV_INT32 state, RV_INT32 timer);
    static SessionMsgPtr OnUpdateRoomData(TiXmlElement* cmd);
    // The water mark of a 6619: the attributes "WaterMarkState" and "Timer"
    // of cmd, both required (fields inside msg are not read).
    static SessionMsgPtr OnSetWaterMark(TiXmlElement* cmd);
    // 6534 "InviteCode" 1.
    static bool GetMeetingInviteCode(TiXmlElement* cmd);
    // The invite-code half of 6634: needs a non-empty "InviteCode".
    static SessionMsgPtr OnGetMeetingInviteCode(TiXmlElement* cmd);
    // 6634: key 1 invite code, key 2 polling list; refused when neither is there.
    static SessionMsgPtr OnQueryRoomConfig(TiXmlElement* cmd);
};

}  // namespace meetingcore
