/*
 * Translates window layouts into the old single-state form and derives layout modes from the
 * full-area set, or the set from a mode. The map overload first converts the main screen through
 * the single-screen overload and then, if that screen shows data, merges the other screens' video
 * blocks into the result. All functions work on the caller's records and keep no state.
 */
#include "devices/RoomWndStateUtil.h"

#include <iterator>

namespace meetingcore {

bool operator==(const RoomWndState::DataBlock& a, const RoomWndState::DataBlock& b) {
    return a.pos == b.pos && a.data_type == b.data_type && a.data_id == b.data_id && a.user_data == b.user_data;
}

// Compares positions only, so two blocks can be unordered here and still differ under ==. The list
// sort below uses this order and, being stable, keeps blocks of equal position in their previous
// sequence.
bool operator<(const RoomWndState::DataBlock& a, const RoomWndState::DataBlock& b) { return a.pos < b.pos; }

void GetRoomWndStateForOld(const RoomWndState& wnd, BOOL, RoomWndState* forold) {
    if (!forold) return;
    forold->screen_id = 0;
    forold->layout_mode = wnd.layout_mode;
    forold->full_area = wnd.full_area;
    forold->full_data_block = wnd.full_data_block;
    // The tab area is copied field by field because its user_data changes meaning. The block list
    // of forold's tab area is left as it was.
    forold->tab_area.id = wnd.tab_area.id;
    forold->tab_area.screen_id = wnd.tab_area.screen_id;
    forold->tab_area.style = wnd.tab_area.style;
    forold->split_area = wnd.split_area;
    // The active tab is an index into the block list here and a data type in the old form.
    const RoomWndState::DataBlockList& tabs = wnd.tab_area.data_block_list;
    // With user_data 1 the second block's data type is stored. An index past the end, which
    // includes an empty list, gives the whiteboard type DATA_TYPE_WB.
    if (wnd.tab_area.user_data < tabs.size()) {
        forold->tab_area.user_data = std::next(tabs.begin(), wnd.tab_area.user_data)->data_type;
    } else {
        forold->tab_area.user_data = RoomWndState::DATA_TYPE_WB;
    }
}

void GetRoomWndStateForOld(const RoomWndStateMap& wnds, BOOL bValidFullMode, RoomWndState* forold) {
    if (!forold || wnds.empty()) return;
    // Key 0 is the main screen; without it the first map entry takes that role.
    auto main = wnds.find(0);
    bool hasKeyZero = main != wnds.end();
    if (!hasKeyZero) main = wnds.begin();
    GetRoomWndStateForOld(main->second, bValidFullMode, forold);
    if (wnds.size() == 1 || forold->layout_mode != LAYOUT_MODE_DATA) return;

    // The old form shows data and video together: every screen's video
    // blocks go into one split area, numbered in order.
    forold->layout_mode = LAYOUT_MODE_NORMAL;
    forold->split_area.user_data = 0;
    RoomWndState::DataBlockList& blocks = forold->split_area.data_block_list;
    // The split area was copied from the main screen, so its own blocks come first and are
    // renumbered without gaps. Main positions 2 and 5 become 0 and 1, and the next screen's two
    // blocks then get 2 and 3.
    blocks.sort();
    RV_BYTE pos = 0;
    for (RoomWndState::DataBlock& block : blocks) block.pos = pos++;
    for (auto it = wnds.begin(); it != wnds.end(); ++it) {
        // When key 0 exists, a screen counts as another one by the screen_id in its record, not by
        // its map key. Otherwise every entry but the first does.
        bool other = hasKeyZero ? it->second.screen_id != 0 : it != wnds.begin();
        if (!other) continue;
        // Iterates by value, so renumbering leaves the source screens untouched.
        for (RoomWndState::DataBlock block : it->second.split_area.data_block_list) {
            block.pos = pos++;
            blocks.push_back(block);
        }
    }
}

// An empty set leaves the state alone. One id selects data, video or, if it matches neither area,
// normal mode; the tab area is tested first. Two or more ids mean normal mode whatever they are,
// and exactly two also set the split area's user_data to 3.
void GetRoomWndStateFullType(RoomWndState* state) {
    if (!state) return;
    const IDVector& ids = state->full_area.id_set;
    if (ids.empty()) return;
    if (ids.size() == 1) {
        if (ids[0] == state->tab_area.id) {
            state->layout_mode = LAYOUT_MODE_DATA;
            state->split_area.user_data = 3;
        } else if (ids[0] == state->split_area.id) {
            state->layout_mode = LAYOUT_MODE_VIDEO;
        } else {
            state->layout_mode = LAYOUT_MODE_NORMAL;
        }
        return;
    }
    state->layout_mode = LAYOUT_MODE_NORMAL;
    if (ids.size() == 2) state->split_area.user_data = 3;
}

// Ids are added to whatever the set already holds, so pass an empty set to get just the areas of
// this full type. Only type 1 uses layout_mode; types 4 and 5 both show tab and split area and
// differ in style, pop against tile.
void SetOldRoomWndState(RoomWndState* state, int layout_mode, int full_type) {
    if (!state) return;
    IDVector& ids = state->full_area.id_set;
    const RV_BYTE tab = state->tab_area.id;
    const RV_BYTE split = state->split_area.id;
    auto set = [state](LayoutMode mode, RoomWndState::AreaLayoutStyle style) {
        state->layout_mode = mode;
        state->full_area.style = style;
    };
    switch (full_type) {
        case 1:
            set(static_cast<LayoutMode>(layout_mode), RoomWndState::AREA_LAYOUT_STYLE_TILE);
            if (layout_mode == LAYOUT_MODE_NORMAL) {
                ids.push_back(tab);
                ids.push_back(split);
            } else if (layout_mode == LAYOUT_MODE_VIDEO) {
                ids.push_back(split);
            } else {
                // Reached for data mode and for any other value that is neither normal nor video.
                ids.push_back(tab);
            }
            break;
        case 2:
            set(LAYOUT_MODE_DATA, RoomWndState::AREA_LAYOUT_STYLE_TILE);
            ids.push_back(tab);
            break;
        case 3:
            set(LAYOUT_MODE_VIDEO, RoomWndState::AREA_LAYOUT_STYLE_TILE);
            ids.push_back(split);
            break;
        case 4:
        case 5:
            set(LAYOUT_MODE_NORMAL,
                full_type == 4 ? RoomWndState::AREA_LAYOUT_STYLE_POP : RoomWndState::AREA_LAYOUT_STYLE_TILE);
            ids.push_back(tab);
            ids.push_back(split);
            break;
        default: break;
    }
}

BOOL IsHaveFullArea(const RoomWndState* state) { return state && !state->full_area.id_set.empty() ? TRUE : FALSE; }

}  // namespace meetingcore
