#include <gtest/gtest.h>

#include "devices/RoomWndStateUtil.h"

namespace mc = meetingcore;
typedef mc::RoomWndState WS;

namespace {

WS::DataBlock Block(int pos, WS::DataType type, RV_UINT32 id) {
    WS::DataBlock b;
    b.pos = static_cast<mc::RV_BYTE>(pos);
    b.data_type = type;
    b.data_id = id;
    return b;
}

std::vector<RV_UINT32> Ids(const WS::DataBlockList& blocks) {
    std::vector<RV_UINT32> ids;
    for (const auto& b : blocks) ids.push_back(b.data_id * 100 + b.pos);
    return ids;
}

}  // namespace

TEST(WndStateUtil, ActiveTabBecomesItsDataType) {
    WS wnd;
    wnd.screen_id = 3;
    wnd.tab_area.data_block_list = {Block(0, WS::DATA_TYPE_WB, 1), Block(1, WS::DATA_TYPE_MEDIASHARE, 2),
                                    Block(2, WS::DATA_TYPE_APPSHARE, 3)};
    struct Case {
        RV_UINT32 index;
        RV_UINT32 type;
    };
    for (const Case& c : {Case{2, 2}, Case{5, 1}, Case{0, 1}, Case{1, 4}}) {
        wnd.tab_area.user_data = c.index;
        WS old;
        old.tab_area.data_block_list = {Block(9, WS::DATA_TYPE_VOTE, 9)};
        mc::GetRoomWndStateForOld(wnd, TRUE, &old);
        EXPECT_EQ(old.tab_area.user_data, c.type) << c.index;
        EXPECT_EQ(old.screen_id, 0);
        EXPECT_EQ(old.tab_area.data_block_list.size(), 1u) << "the old state keeps its own tab blocks";
    }
}

TEST(WndStateUtil, DataScreenWithSecondScreenMergesTheVideoBlocks) {
    mc::RoomWndStateMap wnds;
    WS main;
    main.layout_mode = mc::LAYOUT_MODE_DATA;
    main.split_area.data_block_list = {Block(5, WS::DATA_TYPE_VIDEO, 2), Block(3, WS::DATA_TYPE_VIDEO, 1)};
    WS second;
    second.screen_id = 1;
    second.split_area.data_block_list = {Block(0, WS::DATA_TYPE_VIDEO, 7)};
    wnds[0] = main;
    wnds[1] = second;
    WS old;
    mc::GetRoomWndStateForOld(wnds, FALSE, &old);
    EXPECT_EQ(old.layout_mode, mc::LAYOUT_MODE_NORMAL);
    EXPECT_EQ(old.split_area.user_data, 0u);
    EXPECT_EQ(Ids(old.split_area.data_block_list), (std::vector<RV_UINT32>{100, 201, 702}));

    main.layout_mode = mc::LAYOUT_MODE_VIDEO;
    wnds[0] = main;
    WS video;
    mc::GetRoomWndStateForOld(wnds, FALSE, &video);
    EXPECT_EQ(video.layout_mode, mc::LAYOUT_MODE_VIDEO);
    EXPECT_EQ(video.split_area.data_block_list.size(), 2u);

    WS untouched;
    untouched.screen_id = 9;
    mc::GetRoomWndStateForOld(mc::RoomWndStateMap(), FALSE, &untouched);
    EXPECT_EQ(untouched.screen_id, 9);
}

TEST(WndStateUtil, FullTypeFromTheFullAreaIds) {
    struct Case {
        mc::IDVector ids;
        mc::LayoutMode mode;
        RV_UINT32 split_user_data;
    };
    const Case cases[] = {{{}, mc::LAYOUT_MODE_DATAFULL, 4},   {{1}, mc::LAYOUT_MODE_DATA, 3},
                          {{2}, mc::LAYOUT_MODE_VIDEO, 4},     {{5}, mc::LAYOUT_MODE_NORMAL, 4},
                          {{1, 2}, mc::LAYOUT_MODE_NORMAL, 3}, {{1, 2, 3}, mc::LAYOUT_MODE_NORMAL, 4}};
    for (const Case& c : cases) {
        WS s;
        s.layout_mode = mc::LAYOUT_MODE_DATAFULL;
        s.full_area.id_set = c.ids;
        mc::GetRoomWndStateFullType(&s);
        EXPECT_EQ(s.layout_mode, c.mode) << c.ids.size();
        EXPECT_EQ(s.split_area.user_data, c.split_user_data) << c.ids.size();
    }
    mc::GetRoomWndStateFullType(nullptr);
}

TEST(WndStateUtil, OldFullScreenTypes) {
    struct Case {
        int layout;
        int full;
        mc::LayoutMode mode;
        WS::AreaLayoutStyle style;
        mc::IDVector ids;
    };
    const Case cases[] = {
        {mc::LAYOUT_MODE_NORMAL, 1, mc::LAYOUT_MODE_NORMAL, WS::AREA_LAYOUT_STYLE_TILE, {1, 2}},
        {mc::LAYOUT_MODE_VIDEO, 1, mc::LAYOUT_MODE_VIDEO, WS::AREA_LAYOUT_STYLE_TILE, {2}},
        {mc::LAYOUT_MODE_DATA, 1, mc::LAYOUT_MODE_DATA, WS::AREA_LAYOUT_STYLE_TILE, {1}},
        {mc::LAYOUT_MODE_VIDEO, 2, mc::LAYOUT_MODE_DATA, WS::AREA_LAYOUT_STYLE_TILE, {1}},
        {mc::LAYOUT_MODE_DATA, 3, mc::LAYOUT_MODE_VIDEO, WS::AREA_LAYOUT_STYLE_TILE, {2}},
        {mc::LAYOUT_MODE_DATA, 4, mc::LAYOUT_MODE_NORMAL, WS::AREA_LAYOUT_STYLE_POP, {1, 2}},
        {mc::LAYOUT_MODE_DATA, 5, mc::LAYOUT_MODE_NORMAL, WS::AREA_LAYOUT_STYLE_TILE, {1, 2}},
        {mc::LAYOUT_MODE_DATA, 6, mc::LAYOUT_MODE_DATAFULL, WS::AREA_LAYOUT_STYLE_SPLIT, {}},
        {mc::LAYOUT_MODE_DATA, 0, mc::LAYOUT_MODE_DATAFULL, WS::AREA_LAYOUT_STYLE_SPLIT, {}},
    };
    for (const Case& c : cases) {
        WS s;
        s.layout_mode = mc::LAYOUT_MODE_DATAFULL;
        s.full_area.style = WS::AREA_LAYOUT_STYLE_SPLIT;
        mc::SetOldRoomWndState(&s, c.layout, c.full);
        SCOPED_TRACE(c.full);
        EXPECT_EQ(s.layout_mode, c.mode);
        EXPECT_EQ(s.full_area.style, c.style);
        EXPECT_EQ(s.full_area.id_set, c.ids);
    }
    // Fault: a default-constructed screen gave the area ids {0, 0} here.
    WS fresh;
    mc::SetOldRoomWndState(&fresh, mc::LAYOUT_MODE_NORMAL, 5);
    EXPECT_EQ(fresh.full_area.id_set, (mc::IDVector{1, 2})) << "a new screen names tab area 1 and split area 2";
    WS twice;
    mc::SetOldRoomWndState(&twice, 1, 5);
    mc::SetOldRoomWndState(&twice, 1, 5);
    EXPECT_EQ(twice.full_area.id_set.size(), 4u) << "the set is appended to, not cleared";
    EXPECT_TRUE(mc::IsHaveFullArea(&twice));
    EXPECT_FALSE(mc::IsHaveFullArea(nullptr));
}
