/*
 * Translates a room's window layout between XML and one state record per screen. GetRoomWndState
 * picks the form: with a "V3" child each such element becomes a screen through GetNewRoomWndState
 * and GetNewWndStateAreaData, otherwise GetOldRoomWndState builds a single screen 0. On the way
 * out, AddV3WndStateElement writes a whole screen with both its areas, while SetOldWndStateElement
 * flattens one screen into fields placed directly on the parent. The reader and the V3 writer
 * share one test for polling blocks without user data, so the split area drops them in both
 * directions.
 */
#include "protocol/codec/LayoutCodec.h"

#include "devices/RoomWndStateUtil.h"
#include "protocol/codec/CodecFields.h"

namespace meetingcore {

using codec::AddChild;
using codec::AddInt;
using codec::ReadAttr;
using codec::ReadInt;
typedef RoomWndState::DataBlock DataBlock;

namespace {

// Asked only for the split area: a polling block with user data 0 is dropped there, while the tab
// area keeps such a block.
bool IsUnsetPollingBlock(const DataBlock& block) {
    return block.data_type == RoomWndState::DATA_TYPE_VIDEOPOLLING && block.user_data == 0;
}

}  // namespace

void GetRoomWndState(TiXmlElement* e, MeetingLayoutInfo* out) {
    if (e == nullptr || out == nullptr) return;
    out->wnd_state.clear();
    // One "V3" child is enough to choose the new form; old fields beside it are then not read.
    if (e->FirstChildElement("V3") != nullptr) {
        out->version = MeetingLayoutInfo::V3;
        ReadInt(e, "User", &out->user, 0);
        bool main_found = false;
        for (TiXmlElement* v3 = e->FirstChildElement("V3"); v3 != nullptr; v3 = v3->NextSiblingElement("V3")) {
            RoomWndState state;
            int valid_full_mode = 0;
            GetNewRoomWndState(v3, &state, &valid_full_mode);
            // The first screen numbered 0 becomes the main one and alone supplies valid_full_mode.
            // The others get 1, 2 and so on, with slot 0 kept free until the main screen arrives:
            // wire order 5, 0, 7 gives 0 + 1 = 1, then 0, then 2. A second screen 0 is renumbered
            // like the rest.
            if (!main_found && state.screen_id == 0) {
                main_found = true;
                out->valid_full_mode = valid_full_mode != 0;
            } else {
                // Screens other than the main one are numbered in arrival order.
                state.screen_id = static_cast<RV_BYTE>(out->wnd_state.size() + (main_found ? 0 : 1));
            }
            out->wnd_state.emplace(state.screen_id, std::move(state));
        }
        // Without a main screen the map ends up empty, but version and user keep what was read
        // above.
        if (!main_found) out->wnd_state.clear();
        return;
    }
    // The version is stored before the old form is parsed, so it is set even when no mode is found
    // and the map stays empty.
    out->version = e->FirstChildElement("V2") != nullptr ? MeetingLayoutInfo::V2 : MeetingLayoutInfo::V1;
    RoomWndState state;
    int valid_full_mode = 0;
    if (!GetOldRoomWndState(e, &state, &valid_full_mode)) return;
    state.screen_id = 0;
    out->valid_full_mode = valid_full_mode != 0;
    out->wnd_state.emplace(0, std::move(state));
}

void GetNewRoomWndState(TiXmlElement* e, RoomWndState* state, int* valid_full_mode) {
    if (e == nullptr || state == nullptr) return;
    ReadInt(e, "ScreenID", &state->screen_id, 0);
    // The number must be known before going on, because ValidFullMode and the areas below depend
    // on it. Without the element the remaining members stay as the caller passed them.
    if (e->FirstChildElement("ScreenID") == nullptr) return;
    ReadInt(e, "LayoutMode", &state->layout_mode, -1);
    if (TiXmlElement* full = e->FirstChildElement("FullArea")) {
        ReadInt(full, "Style", &state->full_area.style, 0);
        ReadInt(full, "UserData", &state->full_area.user_data, 0);
        for (TiXmlElement* id = full->FirstChildElement("ID"); id != nullptr; id = id->NextSiblingElement("ID")) {
            int value = 0;
            // Zero, negative and missing ids are skipped, so they never count towards a non-empty
            // id_set, which is what the writers test.
            if (ReadAttr(id, "val", &value, 0) && value > 0) {
                state->full_area.id_set.push_back(static_cast<RV_BYTE>(value));
            }
        }
    }
    ReadInt(e, "FullDataType", &state->full_data_block.data_type, 0);
    ReadInt(e, "FullDataID", &state->full_data_block.data_id, 0);
    ReadInt(e, "FullUserData", &state->full_data_block.user_data, 0);
    // The caller's value stays untouched for other screens, which is why GetRoomWndState sets it
    // to 0 beforehand.
    if (state->screen_id == 0 && valid_full_mode != nullptr) ReadInt(e, "ValidFullMode", valid_full_mode, 0);
    GetNewWndStateAreaData(e, state);
}

void GetNewWndStateAreaData(TiXmlElement* e, RoomWndState* state) {
    if (e == nullptr || state == nullptr) return;
    for (TiXmlElement* area = e->FirstChildElement("DataArea"); area != nullptr;
         area = area->NextSiblingElement("DataArea")) {
        int id = 0;
        int style = 0;
        int screen = 0;
        int user_data = 0;
        // ID, Style and ScreenID are all required; an area lacking one is ignored as a whole.
        // UserData is optional and falls back to 0.
        if (!ReadInt(area, "ID", &id, 0) || !ReadInt(area, "Style", &style, 0) ||
            !ReadInt(area, "ScreenID", &screen, 0)) {
            continue;
        }
        ReadInt(area, "UserData", &user_data, 0);
        RoomWndState::AreaData* target = nullptr;
        // ID and Style must agree: 1 with 1 is the tab area, 2 with 2 the split area, and a pair
        // such as 1 with 2 is skipped.
        if (id == 1 && style == 1) {
            target = &state->tab_area;
        } else if (id == 2 && style == 2) {
            target = &state->split_area;
        } else {
            continue;
        }
        // Clamped before the cast to unsigned: -1 becomes 0 rather than 4294967295.
        target->user_data = static_cast<RV_UINT32>(user_data < 0 ? 0 : user_data);
        target->style = static_cast<RoomWndState::AreaLayoutStyle>(style < 0 ? 0 : style);
        // A negative screen number means the screen this area was found in.
        target->screen_id = screen < 0 ? state->screen_id : static_cast<RV_BYTE>(screen);
        for (TiXmlElement* item = area->FirstChildElement("Item"); item != nullptr;
             item = item->NextSiblingElement("Item")) {
            DataBlock block;
            // Data is the one field an item must have. Blocks are appended, so a repeated area
            // adds to the list while its style, screen and user data replace the earlier ones.
            if (!ReadInt(item, "Data", &block.data_id, 0)) continue;
            ReadInt(item, "Pos", &block.pos, 0);
            ReadInt(item, "Type", &block.data_type, 0);
            ReadInt(item, "UserData", &block.user_data, 0);
            if (id == 2 && IsUnsetPollingBlock(block)) continue;
            target->data_block_list.push_back(block);
        }
    }
}

bool GetOldRoomWndState(TiXmlElement* e, RoomWndState* state, int* valid_full_mode) {
    if (e == nullptr || state == nullptr) return false;
    TiXmlElement* v2 = e->FirstChildElement("V2");
    // Only Mode and Full move into the "V2" child; every other old field is read from e in both
    // versions.
    TiXmlElement* mode_source = v2 != nullptr ? v2 : e;
    int mode = -1;
    int full = 0;
    ReadInt(mode_source, "Mode", &mode, -1);
    ReadInt(mode_source, "Full", &full, 0);
    // -1 stands for a missing mode, so an explicit -1 is refused too. Nothing has been written to
    // state or *valid_full_mode at this point.
    if (mode == -1) return false;

    state->layout_mode = static_cast<LayoutMode>(mode);
    // Called before the assignments below, so the ids, styles and full block set there stand
    // whatever this call leaves in them.
    SetOldRoomWndState(state, mode, full);
    state->screen_id = 0;

    RoomWndState::AreaData& tab = state->tab_area;
    tab.id = 1;
    tab.screen_id = 0;
    tab.style = RoomWndState::AREA_LAYOUT_STYLE_TABLE;
    ReadInt(e, "DataActive", &tab.user_data, 0);
    // This form has no tab items to read, so the list is left empty. The split list is not
    // cleared: videos are appended to what it holds.
    tab.data_block_list.clear();

    RoomWndState::AreaData& split = state->split_area;
    split.id = 2;
    split.screen_id = 0;
    split.style = RoomWndState::AREA_LAYOUT_STYLE_SPLIT;
    ReadInt(e, "VideoRelayID", &split.user_data, 0);

    state->full_data_block.data_type = RoomWndState::DATA_TYPE_VIDEO;
    ReadInt(e, "FullVideoID", &state->full_data_block.data_id, 0);
    ReadInt(e, "FullVideoMediaID", &state->full_data_block.user_data, 0);
    int valid = 0;
    ReadInt(e, "ValidFullMode", &valid, 0);
    if (valid_full_mode != nullptr) *valid_full_mode = valid;

    GetOldRoomWndStateVideoArea(e, state);
    return true;
}

void GetOldRoomWndStateVideoArea(TiXmlElement* e, RoomWndState* state) {
    if (e == nullptr || state == nullptr) return;
    for (TiXmlElement* video = e->FirstChildElement("Video"); video != nullptr;
         video = video->NextSiblingElement("Video")) {
        DataBlock block;
        // A video without a user is skipped. The user goes into data_id and the media id into
        // user_data, the same pairing SetOldWndStateElement writes back.
        if (!ReadInt(video, "UserID", &block.data_id, 0)) continue;
        block.data_type = RoomWndState::DATA_TYPE_VIDEO;
        ReadInt(video, "MediaID", &block.user_data, 0);
        ReadInt(video, "Pos", &block.pos, 0);
        state->split_area.data_block_list.push_back(block);
    }
}

void AddV3WndStateElement(TiXmlElement* e, RoomWndState& state, int valid_full_mode) {
    if (e == nullptr) return;
    TiXmlElement* v3 = AddChild(e, "V3");
    AddInt(v3, "ScreenID", state.screen_id);
    AddInt(v3, "LayoutMode", state.layout_mode);
    // Without ids the whole group is left out, Style and UserData included, and the reader then
    // leaves its full_area alone.
    if (!state.full_area.id_set.empty()) {
        TiXmlElement* full = AddChild(v3, "FullArea");
        AddInt(full, "Style", state.full_area.style);
        AddInt(full, "UserData", state.full_area.user_data);
        for (RV_BYTE id : state.full_area.id_set) AddInt(full, "ID", id);
    }
    AddInt(v3, "FullDataType", state.full_data_block.data_type);
    AddInt(v3, "FullDataID", state.full_data_block.data_id);
    AddInt(v3, "FullUserData", state.full_data_block.user_data);
    // Written for every screen, although GetNewRoomWndState takes it from screen 0 only.
    AddInt(v3, "ValidFullMode", valid_full_mode);
    // A null filter converts to an empty std::function, so every tab block is written.
    SetAreaDataElement(v3, state.tab_area, nullptr);
    // std::list::sort is stable.
    state.split_area.data_block_list.sort([](const DataBlock& a, const DataBlock& b) { return a.pos < b.pos; });
    // Applies the reader's rule for the split area on output. The blocks stay in state's list and
    // are only left out of the XML.
    SetAreaDataElement(v3, state.split_area, [](const DataBlock& block) { return !IsUnsetPollingBlock(block); });
}

void SetAreaDataElement(TiXmlElement* e, const RoomWndState::AreaData& area,
                        const std::function<bool(const DataBlock&)>& filter) {
    if (e == nullptr) return;
    // The area element is written even when no block passes, so its screen, style and user data
    // still reach the reader.
    TiXmlElement* node = AddChild(e, "DataArea");
    AddInt(node, "ID", area.id);
    AddInt(node, "ScreenID", area.screen_id);
    AddInt(node, "Style", area.style);
    AddInt(node, "UserData", area.user_data);
    for (const DataBlock& block : area.data_block_list) {
        // Tested before the item is created, so a rejected block leaves no empty "Item" behind.
        if (filter && !filter(block)) continue;
        TiXmlElement* item = AddChild(node, "Item");
        AddInt(item, "Pos", block.pos);
        AddInt(item, "Data", block.data_id);
        AddInt(item, "Type", block.data_type);
        AddInt(item, "UserData", block.user_data);
    }
}

void SetOldWndStateElement(TiXmlElement* e, RoomWndState* state, int /*valid_full_mode*/) {
    if (e == nullptr || state == nullptr) return;
    // Must run before Mode is written, because it recomputes the layout mode sent there.
    GetRoomWndStateFullType(state);
    AddInt(e, "Mode", state->layout_mode);
    // Only whether a full area exists is sent, not which ids it has: ids 1 and 2 give 1, an empty
    // set gives 0.
    AddInt(e, "Full", state->full_area.id_set.empty() ? 0 : 1);
    AddInt(e, "DataActive", state->tab_area.user_data);
    AddInt(e, "VideoRelayID", state->split_area.user_data);
    AddInt(e, "FullVideoID", state->full_data_block.data_id);
    AddInt(e, "FullVideoMediaID", state->full_data_block.user_data);
    // Old clients expect 1 here whatever the room's setting.
    AddInt(e, "ValidFullMode", 1);
    // The old form knows one screen, so a split area shown on another screen sends no videos.
    if (state->split_area.screen_id != 0) return;
    for (const DataBlock& block : state->split_area.data_block_list) {
        // "Video" has no type field and is read back as video, so blocks of other types must stay
        // out.
        if (block.data_type != RoomWndState::DATA_TYPE_VIDEO) continue;
        TiXmlElement* video = AddChild(e, "Video");
        AddInt(video, "UserID", block.data_id);
        AddInt(video, "MediaID", block.user_data);
        AddInt(video, "Pos", block.pos);
    }
}

}  // namespace meetingcore
