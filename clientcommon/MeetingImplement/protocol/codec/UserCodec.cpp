/*
 * Copies a participant's description from the named children of one XML element into the user
 * record.
 */
#include "protocol/codec/UserCodec.h"

#include "protocol/codec/CodecFields.h"

namespace meetingcore {

using codec::ReadInt;
using codec::ReadString;

// Each field is written whether present or not: a missing text becomes empty and a missing number
// 0, so a partial element erases earlier values of the members read here.
void GetRoomUserInfo(TiXmlElement* e, RoomUserInfo* out) {
    if (e == nullptr || out == nullptr) return;
    ReadString(e, "Role", &out->role);
    ReadString(e, "DisplayName", &out->contact.nickname);
    ReadInt(e, "UserLevel", &out->level, 0);
    ReadInt(e, "SeatList", &out->seat_list, 0);
    ReadString(e, "UserNodeID", &out->node_id);
    ReadString(e, "DeptID", &out->dept_id);
    ReadString(e, "UserIP", &out->ip_address);
    ReadInt(e, "Sex", &out->contact.sex, 0);
    ReadString(e, "Tel", &out->contact.telphone);
    ReadString(e, "Mobile", &out->contact.mobile);
    ReadString(e, "EMail", &out->contact.email);
    ReadInt(e, "CallRight", &out->state.phone_invite, 0);
    ReadInt(e, "SuperManager", &out->state.super_manager, 0);
    ReadInt(e, "BuyServer", &out->buy_server_flag, 0);
}

}  // namespace meetingcore
