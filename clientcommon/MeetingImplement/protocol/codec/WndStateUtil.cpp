#include "protocol/codec/WndStateUtil.h"

#include <iterator>

namespace meetingcore {

typedef RoomWndState::DataBlock DataBlock;

RoomWndState DefaultRoomWndState() {
    RoomWndState state;
    state.layout_mode = LAYOUT_MODE_NORMAL;
    state.tab_area.id = 1;
    state.tab_area.style = RoomWndState::AREA_LAYOUT_STYLE_TABLE;
    state.split_area.id = 2;
    state.split_area.style = RoomWndState::AREA_LAYOUT_STYLE_SPLIT;
    state.split_area.user_data = 4;
    state.full_data_block.data_type = RoomWndState::DATA_TYPE_VIDEO;
    return state;
}

void GetRoomWndStateForOld(const RoomWndState& wnd, BOOL /*valid_full_mode*/, RoomWndState* forold) {
    if (forold == nullptr) return;
    forold->screen_id = 0;
    forold->layout_mode = wnd.layout_mode;
    forold->full_area = wnd.full_area;
    forold->full_data_block = wnd.full_data_block;
    forold->tab_area.id = wnd.tab_area.id;
    forold->tab_area.screen_id = wnd.tab_area.screen_id;
    forold->tab_area.style = wnd.tab_area.style;
    forold->split_area = wnd.split_area;
    // The old form names the active tab by its data type, not by its index.
    const auto& blocks = wnd.tab_area.data_block_list;
    RV_UINT32 active = RoomWndState::DATA_TYPE_WB;
    if (wnd.tab_area.user_data < blocks.size()) {
        active = static_cast<RV_UINT32>(std::next(blocks.begin(), wnd.tab_area.user_data)->data_type);
    }
    forold->tab_area.user_data = active;
}

void GetRoomWndStateForOld(const RoomWndStateMap& wnds, BOOL valid_full_mode, RoomWndState* forold) {
    if (forold == nullptr || wnds.empty()) return;
    const bool has_main_key = wnds.count(0) != 0;
    const auto main = has_main_key ? wnds.find(0) : wnds.begin();
    GetRoomWndStateForOld(main->second, valid_full_mode, forold);
    if (wnds.size() == 1 || forold->layout_mode != LAYOUT_MODE_DATA) return;

    // The old form has one screen: data beside every screen's video.
    forold->layout_mode = LAYOUT_MODE_NORMAL;
    forold->split_area.user_data = 0;
    auto& blocks = forold->split_area.data_block_list;
    blocks.sort([](const DataBlock& a, const DataBlock& b) { return a.pos < b.pos; });
    RV_BYTE pos = 0;
    for (DataBlock& block : blocks) block.pos = pos++;
    for (auto it = wnds.begin(); it != wnds.end(); ++it) {
        const bool other = has_main_key ? it->second.screen_id != 0 : it != wnds.begin();
        if (!other) continue;
        for (const DataBlock& block : it->second.split_area.data_block_list) {
            DataBlock copy = block;
            copy.pos = pos++;
            blocks.push_back(copy);
        }
    }
}

void GetRoomWndStateFullType(RoomWndState* state) {
    if (state == nullptr) return;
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

void SetOldRoomWndState(RoomWndState* state, int layout_mode, int full_type) {
    if (state == nullptr) return;
    RoomWndState::FullArea& full = state->full_area;
    const RV_BYTE tab = state->tab_area.id;
    const RV_BYTE split = state->split_area.id;
    switch (full_type) {
    case 1:
        state->layout_mode = static_cast<LayoutMode>(layout_mode);
        full.style = RoomWndState::AREA_LAYOUT_STYLE_TILE;
        if (layout_mode == LAYOUT_MODE_NORMAL) {
            full.id_set.push_back(tab);
            full.id_set.push_back(split);
        } else if (layout_mode == LAYOUT_MODE_VIDEO) {
            full.id_set.push_back(split);
        } else {
            full.id_set.push_back(tab);
        }
        break;
    case 2:
        state->layout_mode = LAYOUT_MODE_DATA;
        full.style = RoomWndState::AREA_LAYOUT_STYLE_TILE;
        full.id_set.push_back(tab);
        break;
    case 3:
        state->layout_mode = LAYOUT_MODE_VIDEO;
        full.style = RoomWndState::AREA_LAYOUT_STYLE_TILE;
        full.id_set.push_back(split);
        break;
    case 4:
    case 5:
        state->layout_mode = LAYOUT_MODE_NORMAL;
        full.style = full_type == 4 ? RoomWndState::AREA_LAYOUT_STYLE_POP : RoomWndState::AREA_LAYOUT_STYLE_TILE;
        full.id_set.push_back(tab);
        full.id_set.push_back(split);
        break;
    default:
        break;
    }
}

BOOL IsHaveFullArea(const RoomWndState* state) {
    return state != nullptr && !state->full_area.id_set.empty() ? TRUE : FALSE;
}

}  // namespace meetingcore
