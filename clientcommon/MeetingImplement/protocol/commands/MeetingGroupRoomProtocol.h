/*
 * Declares the static functions that write group room requests and read group room notices, with
 * the payload types the readers deliver. Whoever unpacks a notice has to use the typedef belonging
 * to its reader.
 */
#pragma once
// Meeting server: group (breakout) rooms, 6523-6526 and 6623-6626.
#include "MeetingCore/RoomRecords.h"
#include "protocol/SessionData.h"

class TiXmlElement;

namespace meetingcore {

typedef SessionMsgSingleData<GroupRoomList> GroupRoomCreatedNotice;                   // 6623
typedef SessionMsgMultiData<RV_UINT32, RV_BYTE, GroupRoomInfo> GroupRoomEnterNotice;  // 6624: source user, right, room
typedef SessionMsgSingleData<RV_UINT32> MainRoomEnterNotice;                          // 6626: source user
typedef SessionMsgSingleData<UintList> GroupRoomClosedNotice;                         // 6625: room ids

// Has no data members; the command element and the room records come from the caller.
class MeetingGroupRoomProtocol {
public:
    static bool CreateGroupRoom(TiXmlElement* cmd, const GroupRoomList& rooms);
    static SessionMsgPtr OnCreateGroupRoom(TiXmlElement* cmd);
    // The users are the ones to be placed in the room, with their rights.
    static bool EnterGroupRoom(TiXmlElement* cmd, RV_UINT32 room, const GroupRoomUserMap& users);
    static SessionMsgPtr OnEnterGroupRoom(TiXmlElement* cmd);
    static bool EnterMainRoom(TiXmlElement* cmd, const UintList& users);
    static SessionMsgPtr OnEnterMainRoom(TiXmlElement* cmd);
    static bool CloseGroupRoom(TiXmlElement* cmd, const UintList& rooms);
    static SessionMsgPtr OnCloseGroupRoom(TiXmlElement* cmd);
};

}  // namespace meetingcore
