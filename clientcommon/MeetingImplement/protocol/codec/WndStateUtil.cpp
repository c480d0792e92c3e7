/*
 * Builds the starting state of a screen, setting the area ids and styles that the layout readers
 * and writers use to tell tab from split.
 */
#include "protocol/codec/WndStateUtil.h"

namespace meetingcore {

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

}  // namespace meetingcore
