/*
 * Encodes requests to create, enter and close group rooms or return to the main room, and decodes
 * the matching notices. Creation and entry share AddUsers, which writes members in the same form
 * under a room group or directly under the command. Lists travel as repeated child elements, so
 * the readers walk siblings and collect the usable ones. No room state is held here; the payload
 * hands the decoded records to the consumer.
 */
#include "protocol/commands/MeetingGroupRoomProtocol.h"

#include <tinyxml.h>

#include "protocol/commands/CommandFields.h"
#include "protocol/commands/CommandIds.h"

namespace meetingcore {

using namespace cmdfield;

namespace {

// One group "User" per entry, in ascending key.
void AddUsers(TiXmlElement* e, const GroupRoomUserMap& users) {
    // The id sent comes from the record, not from the map key, so the two have to agree before the
    // call.
    for (const auto& entry : users) {
        TiXmlElement* user = AddGroup(e, "User");
        AddInt(user, "ID", entry.second.id);
        AddInt(user, "Right", entry.second.rights);
    }
}

}  // namespace

// Members are nested inside their room's "RoomInfo" group, which keeps the users of several rooms
// apart. An empty list is not refused: the command then goes out without rooms.
bool MeetingGroupRoomProtocol::CreateGroupRoom(TiXmlElement* cmd, const GroupRoomList& rooms) {
    if (!SetCommand(cmd, cmdid::MS_CREATE_GROUP_ROOM)) return false;
    for (const GroupRoomInfo& room : rooms) {
        TiXmlElement* info = AddGroup(cmd, "RoomInfo");
        AddText(info, "Theme", room.room_theme);
        AddInt(info, "MaxUserCount", room.max_user_count);
        AddInt(info, "EnableJoin", room.is_enable_join);
        AddInt(info, "EnableLeave", room.is_enable_leave);
        AddUsers(info, room.user_map);
    }
    return true;
}

SessionMsgPtr MeetingGroupRoomProtocol::OnCreateGroupRoom(TiXmlElement* cmd) {
    if (!cmd) return SessionMsgPtr();
    GroupRoomList rooms;
    for (TiXmlElement* e = cmd->FirstChildElement("RoomInfo"); e; e = e->NextSiblingElement("RoomInfo")) {
        GroupRoomInfo room;
        // A room without "RoomID" is skipped, since later commands address rooms by that id. With
        // three entries of which one lacks it, the notice carries two rooms; with no usable entry
        // there is no payload.
        if (!ReadInt(e, "RoomID", &room.id, 0)) continue;
        ReadText(e, "Theme", &room.room_theme);
        ReadInt(e, "Creator", &room.creator_user_id, 0);
        ReadInt(e, "Duration", &room.duration_time, 0);
        // Joining and leaving count as allowed when the message does not mention them, and a
        // missing user limit becomes 0xFFFFFFFF.
        ReadInt(e, "EnableJoin", &room.is_enable_join, 1);
        ReadInt(e, "EnableLeave", &room.is_enable_leave, 1);
        ReadInt(e, "MaxUserCount", &room.max_user_count, 0xFFFFFFFFu);
        rooms.push_back(std::move(room));
    }
    if (rooms.empty()) return SessionMsgPtr();
    return MakeSessionMsg<GroupRoomList>(std::move(rooms));
}

bool MeetingGroupRoomProtocol::EnterGroupRoom(TiXmlElement* cmd, RV_UINT32 room, const GroupRoomUserMap& users) {
    if (!SetCommand(cmd, cmdid::MS_ENTER_GROUP_ROOM)) return false;
    AddInt(cmd, "RoomID", room);
    AddUsers(cmd, users);
    return true;
}

SessionMsgPtr MeetingGroupRoomProtocol::OnEnterGroupRoom(TiXmlElement* cmd) {
    GroupRoomInfo room;
    // The room id, server node, token and address are needed together, so one missing or empty
    // string discards the notice. Source user, right, theme and creator are optional.
    if (!ReadInt(cmd, "RoomID", &room.id, 0) || !ReadNonEmpty(cmd, "RoomSrvNodeID", &room.room_srv_node_id) ||
        !ReadNonEmpty(cmd, "Token", &room.token) || !ReadNonEmpty(cmd, "SrvAddr", &room.srv_addr)) {
        return SessionMsgPtr();
    }
    RV_UINT32 src_user = 0;
    RV_BYTE right = 0;
    ReadInt(cmd, "SrcUserID", &src_user, 0);
    ReadInt(cmd, "Right", &right, 0);
    ReadText(cmd, "Theme", &room.room_theme);
    ReadInt(cmd, "Creator", &room.creator_user_id, 0);
    return MakeSessionMsg<RV_UINT32, RV_BYTE, GroupRoomInfo>(src_user, right, std::move(room));
}

// One "UserID" element is added per user, with no enclosing group.
bool MeetingGroupRoomProtocol::EnterMainRoom(TiXmlElement* cmd, const UintList& users) {
    if (!SetCommand(cmd, cmdid::MS_ENTER_MAIN_ROOM)) return false;
    for (RV_UINT32 user : users) AddInt(cmd, "UserID", user);
    return true;
}

SessionMsgPtr MeetingGroupRoomProtocol::OnEnterMainRoom(TiXmlElement* cmd) {
    RV_UINT32 src_user = 0;
    if (!ReadInt(cmd, "SrcUserID", &src_user, 0)) return SessionMsgPtr();
    return MakeSessionMsg<RV_UINT32>(src_user);
}

bool MeetingGroupRoomProtocol::CloseGroupRoom(TiXmlElement* cmd, const UintList& rooms) {
    if (!SetCommand(cmd, cmdid::MS_CLOSE_GROUP_ROOM)) return false;
    for (RV_UINT32 room : rooms) AddInt(cmd, "RoomID", room);
    return true;
}

SessionMsgPtr MeetingGroupRoomProtocol::OnCloseGroupRoom(TiXmlElement* cmd) {
    if (!cmd) return SessionMsgPtr();
    UintList rooms;
    // "RoomID" repeats, so the loop visits each element and reads its own "val" attribute; looking
    // the name up on cmd would not step through the siblings. Elements without a readable number
    // are left out.
    for (TiXmlElement* e = cmd->FirstChildElement("RoomID"); e; e = e->NextSiblingElement("RoomID")) {
        RV_UINT32 room = 0;
        if (ReadAttrInt(e, "val", &room, 0)) rooms.push_back(room);
    }
    if (rooms.empty()) return SessionMsgPtr();
    return MakeSessionMsg<UintList>(std::move(rooms));
}

}  // namespace meetingcore
