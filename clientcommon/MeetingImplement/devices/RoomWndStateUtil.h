#pragma once
// Conversions between the per-screen room layout and the old single-screen
// form (a layout mode and a full type) that older peers and servers use.
#include "MeetingCore/LayoutRecords.h"

namespace meetingcore {

// Blocks are equal when all four fields are; they are ordered by position.
bool operator==(const RoomWndState::DataBlock& a, const RoomWndState::DataBlock& b);
bool operator<(const RoomWndState::DataBlock& a, const RoomWndState::DataBlock& b);

// bValidFullMode does not change the result. A null forold does nothing.
void GetRoomWndStateForOld(const RoomWndState& wnd, BOOL bValidFullMode, RoomWndState* forold);
// One old-form state from the main screen, with the other screens' video
// blocks appended when the main screen shows data.
void GetRoomWndStateForOld(const RoomWndStateMap& wnds, BOOL bValidFullMode, RoomWndState* forold);
// Layout mode (and the split area's user_data) from the full-area set.
void GetRoomWndStateFullType(RoomWndState* state);
// Appends to the full-area set; an unknown full type changes nothing.
void SetOldRoomWndState(RoomWndState* state, int layout_mode, int full_type);
BOOL IsHaveFullArea(const RoomWndState* state);

}  // namespace meetingcore
