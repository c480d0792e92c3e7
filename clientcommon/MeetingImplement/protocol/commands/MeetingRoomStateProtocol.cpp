/*
 * Writes and reads the commands that act on a whole room: switches, window layout, caption,
 * closing, water mark and configuration. Room switches are driven by one table that ties a flag
 * bit to an XML field and a RoomInfo byte, so writer and reader agree on all three. Layouts go out
 * in a V3 form and an old form made from the same working copy. Two replies nest other payloads:
 * room data wraps one chosen by its message id, and the configuration reply gathers whichever
 * items were present. Readers give null for input they refuse.
 */
#include "protocol/commands/MeetingRoomStateProtocol.h"

#include <tinyxml.h>

#include "devices/RoomWndStateUtil.h"
#include "protocol/codec/LayoutCodec.h"
#include "protocol/commands/CommandFields.h"
#include "protocol/commands/CommandIds.h"
#include "protocol/commands/MeetingVideoPollingProtocol.h"

namespace meetingcore {

using namespace cmdfield;

namespace {

// A room switch: its MeetingState bit, its field and its RoomInfo byte.
struct RoomSwitch {
    RV_UINT32 bit;
    const char* field;
    // A pointer to member lets one table row serve both writing from a RoomInfo and reading into
    // one. A new row also needs its index in kReadOrder, or the switch would be written but not
    // read.
    RV_BYTE RoomInfo::*member;
};

// Write order (bit order).
const RoomSwitch kSwitches[] = {
    {MS_LOCK, "Lock", &RoomInfo::is_locked},
    {MS_MODE, "Mode", &RoomInfo::room_mode},
    {MS_CHATMSGCHECK, "EnableChatMsgCheck", &RoomInfo::is_enable_chat_check},
    {MS_SENDFILE, "EnableSendFile", &RoomInfo::is_enable_send_file},
    {MS_KEEPVIDEO, "EnableKeepVideo", &RoomInfo::is_reserve_presenter_video},
    {MS_VOICEMOTIVATION, "EnableVoiceMotivation", &RoomInfo::is_enable_voice_motivation},
    {MS_H323VIDEOMODE, "H323VideoMode", &RoomInfo::h323_video_mode},
};

// Read order of 6610, as indexes into kSwitches.
const int kReadOrder[] = {0, 1, 3, 4, 5, 2, 6};

}  // namespace

bool MeetingRoomStateProtocol::SetMeetingState(TiXmlElement* cmd, RV_UINT32 flags, const RoomInfo& room) {
    // SetCommand runs before the flags test, so with flags 0 the element may already hold the
    // command id when false comes back; it must not be sent then.
    if (!SetCommand(cmd, cmdid::MS_SET_MEETING_STATE) || flags == 0) return false;
    for (const RoomSwitch& s : kSwitches) {
        // With flags MS_LOCK | MS_SENDFILE, only Lock and EnableSendFile are written; the other
        // bytes of room are ignored.
        if (flags & s.bit) AddInt(cmd, s.field, room.*s.member);
    }
    return true;
}

SessionMsgPtr MeetingRoomStateProtocol::OnSetMeetingState(TiXmlElement* cmd) {
    if (!cmd) return SessionMsgPtr();
    RV_UINT32 flags = 0;
    RoomInfo room;
    // The indexes are positions in kSwitches, so reordering that table means changing kReadOrder
    // too. Its third entry is 3, EnableSendFile, while EnableChatMsgCheck at index 2 is read
    // sixth.
    for (int index : kReadOrder) {
        const RoomSwitch& s = kSwitches[index];
        RV_BYTE value = 0;
        // Presence sets the bit, not the value: Lock 0 gives MS_LOCK with is_locked 0, while a
        // missing Lock leaves the bit clear. Callers must check flags before using a byte of room.
        // A command with no switch at all yields flags 0, not null.
        if (ReadInt(cmd, s.field, &value, 0)) {
            room.*s.member = value;
            flags |= s.bit;
        }
    }
    return MakeSessionMsg<RV_UINT32, RoomInfo>(flags, std::move(room));
}

bool MeetingRoomStateProtocol::SendRoomWndState(TiXmlElement* cmd, const MeetingLayoutInfo& layout) {
    if (!cmd || layout.wnd_state.empty()) return false;
    SetCommand(cmd, cmdid::MS_SEND_ROOM_WND_STATE);
    AddInt(cmd, "User", layout.user);
    const int valid_full_mode = layout.valid_full_mode ? 1 : 0;
    // The codec sorts each split area in place, so it works on a copy.
    RoomWndStateMap screens = layout.wnd_state;
    // Iterating by reference matters: the in-place sorting has to land in screens, which the old
    // form is built from next.
    for (auto& screen : screens) AddV3WndStateElement(cmd, screen.second, valid_full_mode);
    // The whole map of screens is reduced to a single RoomWndState here, and it follows the V3
    // elements in the command.
    RoomWndState old_form;
    GetRoomWndStateForOld(screens, valid_full_mode, &old_form);
    SetOldWndStateElement(cmd, &old_form, valid_full_mode);
    return true;
}

SessionMsgPtr MeetingRoomStateProtocol::OnSendRoomWndState(TiXmlElement* cmd) {
    if (!cmd) return SessionMsgPtr();
    MeetingLayoutInfo layout;
    // These values are set before decoding so that whatever GetRoomWndState leaves alone is
    // defined. Its outcome is not tested, so any non-null cmd produces a payload.
    layout.valid_full_mode = false;
    layout.version = MeetingLayoutInfo::V1;
    layout.user = 0;
    GetRoomWndState(cmd, &layout);
    return MakeSessionMsg<MeetingLayoutInfo>(std::move(layout));
}

bool MeetingRoomStateProtocol::MeetingSilent(TiXmlElement* cmd) { return SetCommand(cmd, cmdid::MS_MEETING_SILENT); }

bool MeetingRoomStateProtocol::SetMeetingChar(TiXmlElement* cmd, const RoomChar& caption) {
    if (!SetCommand(cmd, cmdid::MS_SET_MEETING_CHAR)) return false;
    AddInt(cmd, "Duration", caption.duration);
    TiXmlElement* data = AddGroup(cmd, "Data");
    AddText(data, "Content", caption.content);
    AddInt(data, "RollTime", caption.roll_time);
    AddInt(data, "FontColor", caption.font_color);
    AddInt(data, "FontSize", caption.font_size);
    return true;
}

SessionMsgPtr MeetingRoomStateProtocol::OnSetMeetingChar(TiXmlElement* cmd) {
    TiXmlElement* data = cmd ? cmd->FirstChildElement("Data") : nullptr;
    RoomChar caption;
    // The short-circuit keeps ReadNonEmpty from being called without a group. A caption with no
    // text is refused, while the numeric fields below are optional.
    if (!data || !ReadNonEmpty(data, "Content", &caption.content)) return SessionMsgPtr();
    ReadInt(data, "Duration", &caption.duration, 0);
    ReadInt(data, "RollTime", &caption.roll_time, -1);
    // Without a colour the size is not taken either; the default size stands.
    caption.font_size = 2;
    // For example, FontSize 5 without FontColor yields size 2, while FontSize 5 with a colour
    // yields 5.
    if (ReadInt(data, "FontColor", &caption.font_color, 0xFFFFFFFFu)) ReadInt(data, "FontSize", &caption.font_size, 2);
    return MakeSessionMsg<RoomChar>(std::move(caption));
}

bool MeetingRoomStateProtocol::CloseMeetingChar(TiXmlElement* cmd) {
    return SetCommand(cmd, cmdid::MS_CLOSE_MEETING_CHAR);
}

bool MeetingRoomStateProtocol::CloseRoom(TiXmlElement* cmd, RV_INT32 reason, const RV_STRING& description) {
    if (!SetCommand(cmd, cmdid::MS_CLOSE_ROOM)) return false;
    AddInt(cmd, "Reason", reason);
    AddText(cmd, "Description", description);
    return true;
}

SessionMsgPtr MeetingRoomStateProtocol::OnCloseRoom(TiXmlElement* cmd) {
    RV_INT32 reason = 0;
    // The test is whether the field could be read, so a reason of 0 is still delivered. A missing
    // Description leaves the text empty.
    if (!ReadInt(cmd, "Reason", &reason, 0)) return SessionMsgPtr();
    std::string description;
    ReadText(cmd, "Description", &description);
    return MakeSessionMsg<RV_INT32, RV_STRING>(reason, std::move(description));
}

bool MeetingRoomStateProtocol::SetWaterMark(TiXmlElement* cmd, RV_INT32 state, RV_INT32 timer) {
    if (!SetCommand(cmd, cmdid::MS_SET_ROOM_DATA)) return false;
    // The nesting is DataItem, then RoomData, then "msg" with the sub-message id; OnUpdateRoomData
    // walks the same path down. ItemID sits beside RoomData and is not read back there.
    TiXmlElement* item = AddGroup(cmd, "DataItem");
    AddInt(item, "ItemID", 0);
    TiXmlElement* msg = AddSubMsg(AddGroup(item, "RoomData"), cmdid::ROOM_DATA_WATER_MARK);
    AddInt(msg, "WaterMarkState", state);
    AddInt(msg, "Timer", timer);
    return true;
}

SessionMsgPtr MeetingRoomStateProtocol::OnSetWaterMark(TiXmlElement* cmd) {
    RV_INT32 state = 0;
    RV_INT32 timer = 0;
    if (!ReadAttrInt(cmd, "WaterMarkState", &state, 0) || !ReadAttrInt(cmd, "Timer", &timer, 0)) {
        return SessionMsgPtr();
    }
    return MakeSessionMsg<RV_INT32, RV_INT32>(state, timer);
}

SessionMsgPtr MeetingRoomStateProtocol::OnUpdateRoomData(TiXmlElement* cmd) {
    // Each step tolerates a null parent, so a break anywhere in the path ends in the single test
    // of msg below. Only the first DataItem is looked at.
    TiXmlElement* item = cmd ? cmd->FirstChildElement("DataItem") : nullptr;
    TiXmlElement* room_data = item ? item->FirstChildElement("RoomData") : nullptr;
    TiXmlElement* msg = room_data ? room_data->FirstChildElement("msg") : nullptr;
    RV_UINT32 id = 0;
    if (!msg || !ReadAttrInt(msg, "id", &id, 0)) return SessionMsgPtr();
    // Stays null for ids other than the water mark. Those notices are still delivered with their
    // id, so consumers must test the inner pointer before using it.
    SessionMsgPtr data;
    if (id == cmdid::ROOM_DATA_WATER_MARK) {
        data = OnSetWaterMark(cmd);
        if (!data) return SessionMsgPtr();
    }
    return MakeSessionMsg<RV_UINT32, SessionMsgPtr>(id, std::move(data));
}

bool MeetingRoomStateProtocol::GetMeetingInviteCode(TiXmlElement* cmd) {
    if (!SetCommand(cmd, cmdid::MS_QUERY_ROOM_CONFIG)) return false;
    // Here InviteCode is a request marker with value 1; in the reply the same field name holds the
    // code text.
    AddInt(cmd, "InviteCode", 1);
    return true;
}

SessionMsgPtr MeetingRoomStateProtocol::OnGetMeetingInviteCode(TiXmlElement* cmd) {
    std::string code;
    if (!ReadNonEmpty(cmd, "InviteCode", &code)) return SessionMsgPtr();
    RVStringMap codes;
    codes["Default"] = std::move(code);
    return MakeSessionMsg<RVStringMap>(std::move(codes));
}

SessionMsgPtr MeetingRoomStateProtocol::OnQueryRoomConfig(TiXmlElement* cmd) {
    // Both halves read the same element independently, and null from one means that item is
    // absent, not that the reply is bad. A reply with only an invite code gives a map with the
    // single key RCS_INVITECODE.
    SessionMsgPtr invite = OnGetMeetingInviteCode(cmd);
    SessionMsgPtr polling = MeetingVideoPollingProtocol::OnQueryVideoPolling(cmd);
    if (!invite && !polling) return SessionMsgPtr();
    SessionMsgPtrMap items;
    if (invite) items[RCS_INVITECODE] = std::move(invite);
    if (polling) items[RCS_VIDEOPOLLING] = std::move(polling);
    return MakeSessionMsg<SessionMsgPtrMap>(std::move(items));
}

}  // namespace meetingcore
