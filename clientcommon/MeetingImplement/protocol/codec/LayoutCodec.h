#pragma once
// XML codec of the room layout: one "V3" element per screen, and the old
// single-screen form (V1, or V2 with "Mode"/"Full" inside a "V2" child).
#include <functional>

#include "MeetingCore/LayoutRecords.h"

class TiXmlElement;

namespace meetingcore {

// Clears out->wnd_state, then reads the V3 screens (renumbering every screen
// other than the main screen 0, an empty map when there is no main screen)
// or else the old form under screen 0. Nothing for a null argument.
void GetRoomWndState(TiXmlElement* e, MeetingLayoutInfo* out);
// One "V3" element into state; *valid_full_mode (may be null) is read only
// for screen 0.
void GetNewRoomWndState(TiXmlElement* e, RoomWndState* state, int* valid_full_mode);
// The tab (ID 1, Style 1) and split (ID 2, Style 2) "DataArea" children.
void GetNewWndStateAreaData(TiXmlElement* e, RoomWndState* state);
// False when no layout mode is given.
bool GetOldRoomWndState(TiXmlElement* e, RoomWndState* state, int* valid_full_mode);
// The "Video" children into the split area.
void GetOldRoomWndStateVideoArea(TiXmlElement* e, RoomWndState* state);

// Appends one "V3" child; the split area's blocks are sorted by pos in place
// first (stable), which is why the state is not const.
void AddV3WndStateElement(TiXmlElement* e, RoomWndState& state, int valid_full_mode);
// Appends one "DataArea" child with the blocks the filter accepts (all when
// the filter is empty).
void SetAreaDataElement(TiXmlElement* e, const RoomWndState::AreaData& area,
                        const std::function<bool(const RoomWndState::DataBlock&)>& filter);
// Recomputes state's layout mode from its full area, then appends the old
// form's fields to e; "ValidFullMode" is always 1 in this form.
void SetOldWndStateElement(TiXmlElement* e, RoomWndState* state, int valid_full_mode);

}  // namespace meetingcore
