#pragma once
// Conversions between a multi-screen layout and the old single-screen form.
// They work on the caller's records and keep no state.
#include "MeetingCore/LayoutRecords.h"

namespace meetingcore {

// A screen before a layout message says anything: normal layout, tab area
// id 1 (table), split area id 2 (split, user data 4), full block of type
// video. The readers start every screen from it, so the area ids that the
// wire does not carry are right.
RoomWndState DefaultRoomWndState();

// One screen's state in the old form: screen 0, the tab area's user data
// turned from the index of its active block into that block's data type (1
// when the index names no block). forold keeps its own tab blocks.
void GetRoomWndStateForOld(const RoomWndState& wnd, BOOL valid_full_mode, RoomWndState* forold);
// The main screen in the old form; when it shows data and there are several
// screens, the video blocks of the other screens are appended to its split
// area. Nothing for an empty map.
void GetRoomWndStateForOld(const RoomWndStateMap& wnds, BOOL valid_full_mode, RoomWndState* forold);
// layout_mode (and the split area's user data) from the full-area ids.
void GetRoomWndStateFullType(RoomWndState* state);
// layout_mode, full style and full-area ids from an old layout mode and
// full-screen type; appends to the id set without clearing it.
void SetOldRoomWndState(RoomWndState* state, int layout_mode, int full_type);
BOOL IsHaveFullArea(const RoomWndState* state);

}  // namespace meetingcore
