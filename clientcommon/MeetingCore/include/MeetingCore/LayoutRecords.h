#pragma once
// Room layouts: per screen, how the meeting window divides its area between
// data (whiteboard, shares, votes) and video.
#include "MeetingCore/MeetingTypes.h"

namespace meetingcore {

// The layout enumerations are 32-bit: a layout read from the wire keeps any
// value it carries (-1 for a missing mode).
enum LayoutMode : RV_INT32 {
    LAYOUT_MODE_NORMAL = 1,
    LAYOUT_MODE_DATA = 2,
    LAYOUT_MODE_VIDEO = 3,
    LAYOUT_MODE_DATAFULL = 4,
};

typedef std::vector<RV_BYTE> IDVector;

// The layout of one screen.
struct RoomWndState {
    enum AreaLayoutStyle : RV_INT32 {
        AREA_LAYOUT_STYLE_TILE = 0,
        AREA_LAYOUT_STYLE_TABLE = 1,
        AREA_LAYOUT_STYLE_SPLIT = 2,
        AREA_LAYOUT_STYLE_POP = 3,
    };
    // Number of video tiles, with named special forms.
    enum SplitStyle {
        SPLIT_STYLE_AUTO = 0,
        SPLIT_STYLE_1 = 1,
        SPLIT_STYLE_2 = 2,
        SPLIT_STYLE_P_IN_P = 3,
        SPLIT_STYLE_4 = 4,
        SPLIT_STYLE_6 = 6,
        SPLIT_STYLE_9 = 9,
        SPLIT_STYLE_12 = 12,
        SPLIT_STYLE_16 = 16,
        SPLIT_STYLE_25 = 25,
        SPLIT_STYLE_36 = 36,
        SPLIT_STYLE_49 = 49,
        SPLIT_STYLE_NO = 50,
        SPLIT_STYLE_64 = 64,
        SPLIT_STYLE_1_FOCUS = 1001,
        SPLIT_STYLE_2_FOCUS = 1002,
    };
    // What a data block shows.
    enum DataType : RV_INT32 {
        DATA_TYPE_CONTAINER = 0,
        DATA_TYPE_WB = 1,
        DATA_TYPE_APPSHARE = 2,
        DATA_TYPE_WEB = 3,
        DATA_TYPE_MEDIASHARE = 4,
        DATA_TYPE_VOTE = 5,
        DATA_TYPE_VIDEO = 6,
        DATA_TYPE_VIDEOPOLLING = 7,
    };

    struct DataBlock {
        RV_BYTE pos = 0;
        DataType data_type = DATA_TYPE_CONTAINER;
        RV_UINT32 data_id = 0;  // the shown object, such as a user or a document
        RV_UINT32 user_data = 0;
    };
    typedef std::list<DataBlock> DataBlockList;

    struct AreaData {
        RV_BYTE id = 0;
        RV_BYTE screen_id = 0;
        AreaLayoutStyle style = AREA_LAYOUT_STYLE_TILE;
        RV_UINT32 user_data = 0;  // tab area: the active data tab; split area: the video relay id
        DataBlockList data_block_list;
    };

    struct FullArea {
        AreaLayoutStyle style = AREA_LAYOUT_STYLE_TILE;
        RV_UINT32 user_data = 0;
        IDVector id_set;
    };

    // A screen before anything sets it: normal layout, the data area is tab
    // area 1 (table), the video area split area 2 (split, user data 4), the
    // full block shows video. The area ids are not carried by every wire form,
    // so the readers rely on these.
    RV_BYTE screen_id = 0;
    LayoutMode layout_mode = LAYOUT_MODE_NORMAL;
    FullArea full_area;
    AreaData tab_area{1, 0, AREA_LAYOUT_STYLE_TABLE, 0, {}};    // the data area
    AreaData split_area{2, 0, AREA_LAYOUT_STYLE_SPLIT, 4, {}};  // the video area
    DataBlock full_data_block{0, DATA_TYPE_VIDEO, 0, 0};
};

typedef std::map<RV_BYTE, RoomWndState> RoomWndStateMap;

// The room's layout.
struct MeetingLayoutInfo {
    enum Version {
        V1 = 0,
        V2 = 1,
        V3 = 2,
    };

    bool valid_full_mode = false;
    Version version = V1;
    RV_UINT32 user = 0;  // who set the layout
    RoomWndStateMap wnd_state;
};

}  // namespace meetingcore
