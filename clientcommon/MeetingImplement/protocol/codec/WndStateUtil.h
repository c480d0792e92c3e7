#pragma once
// The screen state the layout readers start from, beside the conversions
// between a multi-screen layout and the old single-screen form.
#include "MeetingCore/LayoutRecords.h"
#include "devices/RoomWndStateUtil.h"

namespace meetingcore {

// A screen before a layout message says anything: normal layout, tab area
// id 1 (table), split area id 2 (split, user data 4), full block of type
// video. The readers start every screen from it, so the area ids that the
// wire does not carry are right.
RoomWndState DefaultRoomWndState();

}  // namespace meetingcore
