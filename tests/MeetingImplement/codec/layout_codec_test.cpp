/*
 * Checks how window layouts are written to and read from XML in the V3 form, with one element per
 * screen, and in the older form, which describes a single screen. Builders make sample states and
 * V3 text, and the comparison helpers check decoded states field by field. Literal strings pin the
 * writers' output, while hand-made XML drives the readers through missing, negative and repeated
 * values. Both writers take a state they may change: the V3 one sorts its split area and the old
 * one recomputes its layout mode.
 */
#include "CodecTestUtil.h"
#include "devices/RoomWndStateUtil.h"
#include "protocol/codec/LayoutCodec.h"
#include "xmlprotocolparser/WXmlParser.h"

namespace mc = meetingcore;
using codectest::Print;
using codectest::Xml;
typedef mc::RoomWndState WS;

namespace {

WS::DataBlock Block(int pos, WS::DataType type, RV_UINT32 id, RV_UINT32 user_data) {
    WS::DataBlock b;
    b.pos = static_cast<mc::RV_BYTE>(pos);
    b.data_type = type;
    b.data_id = id;
    b.user_data = user_data;
    return b;
}

// Builds a screen with both areas and the full-screen block filled in. The polling block in the
// tab area has user data 0, which would get it dropped from a split area, so its survival shows
// that the filter does not apply to tabs.
WS SampleScreen(mc::RV_BYTE screen) {
    WS s;
    s.tab_area.id = 1;
    s.split_area.id = 2;
    s.screen_id = screen;
    s.layout_mode = mc::LAYOUT_MODE_DATA;
    s.full_area.style = WS::AREA_LAYOUT_STYLE_POP;
    s.full_area.user_data = 9;
    s.full_area.id_set = {1, 2};
    // An id with the top bit set tests the signed form: 0xFFFFFFF0 is written as -16 and must read
    // back unchanged.
    s.full_data_block = Block(0, WS::DATA_TYPE_VIDEO, 0xFFFFFFF0u, 1);
    s.tab_area.style = WS::AREA_LAYOUT_STYLE_TABLE;
    s.tab_area.screen_id = screen;
    s.tab_area.user_data = 1;
    s.tab_area.data_block_list = {Block(0, WS::DATA_TYPE_WB, 11, 0), Block(1, WS::DATA_TYPE_VIDEOPOLLING, 3, 0)};
    s.split_area.style = WS::AREA_LAYOUT_STYLE_SPLIT;
    s.split_area.screen_id = screen;
    s.split_area.user_data = 4;
    s.split_area.data_block_list = {Block(0, WS::DATA_TYPE_VIDEO, 100, 0), Block(1, WS::DATA_TYPE_VIDEO, 101, 2)};
    return s;
}

void ExpectSameBlocks(const WS::DataBlockList& a, const WS::DataBlockList& b) {
    // A size mismatch has to leave the helper here, since the loop advances both iterators but
    // tests only the first for its end. The assertion returns from this helper only; the calling
    // test goes on.
    ASSERT_EQ(a.size(), b.size());
    auto j = b.begin();
    for (auto i = a.begin(); i != a.end(); ++i, ++j) {
        EXPECT_EQ(i->pos, j->pos);
        EXPECT_EQ(i->data_type, j->data_type);
        EXPECT_EQ(i->data_id, j->data_id);
        EXPECT_EQ(i->user_data, j->user_data);
    }
}

void ExpectSameArea(const WS::AreaData& a, const WS::AreaData& b) {
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.screen_id, b.screen_id);
    EXPECT_EQ(a.style, b.style);
    EXPECT_EQ(a.user_data, b.user_data);
    ExpectSameBlocks(a.data_block_list, b.data_block_list);
}

void ExpectSameScreen(const WS& a, const WS& b) {
    EXPECT_EQ(a.screen_id, b.screen_id);
    EXPECT_EQ(a.layout_mode, b.layout_mode);
    EXPECT_EQ(a.full_area.style, b.full_area.style);
    EXPECT_EQ(a.full_area.user_data, b.full_area.user_data);
    EXPECT_EQ(a.full_area.id_set, b.full_area.id_set);
    // The single blocks are wrapped in one-element lists so that the list comparison can be
    // reused.
    ExpectSameBlocks({a.full_data_block}, {b.full_data_block});
    ExpectSameArea(a.tab_area, b.tab_area);
    ExpectSameArea(a.split_area, b.split_area);
}

// Makes the smallest V3 screen the renumbering test needs; inner is placed after the fixed fields
// and can carry a marker that identifies the screen.
std::string V3(int screen, const std::string& inner = "") {
    return "<V3><ScreenID val=\"" + std::to_string(screen) + "\"/><LayoutMode val=\"1\"/><ValidFullMode val=\"1\"/>" +
           inner + "</V3>";
}

}  // namespace

TEST(LayoutCodec, V3RoundTripOfTwoScreens) {
    mc::MeetingLayoutInfo in;
    in.valid_full_mode = true;
    in.user = 0xFFFFFFFFu;
    in.wnd_state[0] = SampleScreen(0);
    in.wnd_state[1] = SampleScreen(1);
    // With no full area ids the writer leaves out FullArea, so the style and user data set next
    // must be the values a reader ends up with when that element is absent.
    in.wnd_state[1].full_area.id_set.clear();
    in.wnd_state[1].full_area.style = WS::AREA_LAYOUT_STYLE_TILE;
    in.wnd_state[1].full_area.user_data = 0;

    TiXmlElement e("cmd");
    // The user belongs to the whole layout rather than to a screen, so the test writes it
    // separately. 0xFFFFFFFF goes out as -1 and is expected back as the same unsigned value.
    WXmlParser_AddFieldValue(&e, "User", static_cast<RV_INT32>(in.user));
    for (auto& screen : in.wnd_state) mc::AddV3WndStateElement(&e, screen.second, in.valid_full_mode);

    mc::MeetingLayoutInfo out;
    mc::GetRoomWndState(&e, &out);
    EXPECT_EQ(out.version, mc::MeetingLayoutInfo::V3);
    EXPECT_EQ(out.user, 0xFFFFFFFFu);
    EXPECT_TRUE(out.valid_full_mode);
    ASSERT_EQ(out.wnd_state.size(), 2u);
    for (const auto& screen : in.wnd_state) {
        SCOPED_TRACE(static_cast<int>(screen.first));
        ExpectSameScreen(out.wnd_state.at(screen.first), screen.second);
    }
}

// The split blocks start in the order 2, 0, 1. The writer sorts them by position and leaves out
// the polling block at 0 because its user data is 0, so only positions 1 and 2 appear in the text.
TEST(LayoutCodec, V3WriterGoldenWithSortedSplitAreaAndFilteredPollingItem) {
    WS s = SampleScreen(0);
    s.tab_area.id = 1;
    s.split_area.id = 2;
    s.full_area.id_set = {2};
    s.split_area.data_block_list = {Block(2, WS::DATA_TYPE_VIDEO, 102, 0), Block(0, WS::DATA_TYPE_VIDEOPOLLING, 5, 0),
                                    Block(1, WS::DATA_TYPE_VIDEO, 101, 0)};
    TiXmlElement e("cmd");
    mc::AddV3WndStateElement(&e, s, 0);
    EXPECT_EQ(
        Print(e),
        "<cmd><V3><ScreenID val=\"0\" /><LayoutMode val=\"2\" />"
        "<FullArea><Style val=\"3\" /><UserData val=\"9\" /><ID val=\"2\" /></FullArea>"
        "<FullDataType val=\"6\" /><FullDataID val=\"-16\" /><FullUserData val=\"1\" /><ValidFullMode val=\"0\" />"
        "<DataArea><ID val=\"1\" /><ScreenID val=\"0\" /><Style val=\"1\" /><UserData val=\"1\" />"
        "<Item><Pos val=\"0\" /><Data val=\"11\" /><Type val=\"1\" /><UserData val=\"0\" /></Item>"
        "<Item><Pos val=\"1\" /><Data val=\"3\" /><Type val=\"7\" /><UserData val=\"0\" /></Item></DataArea>"
        "<DataArea><ID val=\"2\" /><ScreenID val=\"0\" /><Style val=\"2\" /><UserData val=\"4\" />"
        "<Item><Pos val=\"1\" /><Data val=\"101\" /><Type val=\"6\" /><UserData val=\"0\" /></Item>"
        "<Item><Pos val=\"2\" /><Data val=\"102\" /><Type val=\"6\" /><UserData val=\"0\" /></Item></DataArea>"
        "</V3></cmd>");
    // The caller's split area keeps the sorted order.
    ASSERT_EQ(s.split_area.data_block_list.size(), 3u);
    // Filtering affects only the output: the polling block at position 0 is still in the caller's
    // list, now at the front.
    EXPECT_EQ(s.split_area.data_block_list.front().pos, 0);
    EXPECT_EQ(s.split_area.data_block_list.back().pos, 2);
}

TEST(LayoutCodec, V3WithoutFullAreaIdsWritesNoFullArea) {
    WS s;
    TiXmlElement e("cmd");
    mc::AddV3WndStateElement(&e, s, 1);
    EXPECT_EQ(e.FirstChildElement("V3")->FirstChildElement("FullArea"), nullptr);
}

// Stored screens get consecutive numbers from 0. A screen sent as 0 stays the main one, and the
// others are numbered from 1 in document order.
TEST(LayoutCodec, V3ScreensAreRenumbered) {
    struct Case {
        std::vector<int> ids;
        std::vector<int> stored;  // key order
    };
    // Ids 5, 0, 7 are stored under 1, 0, 2. Two screens both numbered 0 still get separate keys,
    // and a layout with no screen 0, such as 4 and 9, stores nothing.
    const Case cases[] = {{{5, 0, 7}, {0, 1, 2}}, {{0, 0, 3}, {0, 1, 2}}, {{4, 9}, {}}, {{0}, {0}}};
    for (const Case& c : cases) {
        std::string text = "<cmd><User val=\"3\"/>";
        for (int id : c.ids) text += V3(id, "<FullDataID val=\"" + std::to_string(100 + id) + "\"/>");
        Xml xml(text + "</cmd>");
        mc::MeetingLayoutInfo out;
        // A leftover screen under key 77 shows that the reader empties the map before filling it,
        // even when it stores no screen.
        out.wnd_state[77] = WS();
        mc::GetRoomWndState(xml.root(), &out);
        std::vector<int> keys;
        for (const auto& screen : out.wnd_state) {
            keys.push_back(screen.first);
            // The number inside the state must follow the new key; a screen sent as 5 may not keep
            // 5.
            EXPECT_EQ(screen.second.screen_id, screen.first);
        }
        EXPECT_EQ(keys, c.stored);
        EXPECT_EQ(out.user, 3u);
    }
    // 5, 0, 7 keep their document order under the new numbers.
    Xml xml("<cmd>" + V3(5, "<FullDataID val=\"105\"/>") + V3(0, "<FullDataID val=\"100\"/>") +
            V3(7, "<FullDataID val=\"107\"/>") + "</cmd>");
    mc::MeetingLayoutInfo out;
    mc::GetRoomWndState(xml.root(), &out);
    ASSERT_EQ(out.wnd_state.size(), 3u);
    // Each block id is 100 plus the number the screen was sent with, so 105 under key 1 identifies
    // the former screen 5.
    EXPECT_EQ(out.wnd_state.at(1).full_data_block.data_id, 105u);
    EXPECT_EQ(out.wnd_state.at(0).full_data_block.data_id, 100u);
    EXPECT_EQ(out.wnd_state.at(2).full_data_block.data_id, 107u);
}

// Screen 3 comes first and says 1, but the value 0 from screen 0 is the one that counts. The
// output starts as true so that a reader leaving it untouched would fail.
TEST(LayoutCodec, V3ValidFullModeComesFromTheMainScreen) {
    Xml xml(
        "<cmd><V3><ScreenID val=\"3\"/><ValidFullMode val=\"1\"/></V3>"
        "<V3><ScreenID val=\"0\"/><ValidFullMode val=\"0\"/></V3></cmd>");
    mc::MeetingLayoutInfo out;
    out.valid_full_mode = true;
    mc::GetRoomWndState(xml.root(), &out);
    EXPECT_FALSE(out.valid_full_mode);
}

// Each element breaks or bends one rule. Of the full area ids 0, 2, empty and -1 only 2 is kept.
// The last two data areas repeat the ids 1 and 2 and must not change what the first two stored.
TEST(LayoutCodec, V3ReaderDefaultsAndAreaRules) {
    Xml xml(
        "<cmd><V3><ScreenID val=\"0\"/>"
        "<FullArea><ID val=\"0\"/><ID val=\"2\"/><ID/><ID val=\"-1\"/></FullArea>"
        "<DataArea><ID val=\"1\"/><Style val=\"1\"/><ScreenID val=\"-1\"/><UserData val=\"-5\"/>"
        "<Item><Data val=\"7\"/><Type val=\"7\"/></Item><Item><Pos val=\"3\"/></Item></DataArea>"
        "<DataArea><ID val=\"2\"/><Style val=\"2\"/><ScreenID val=\"4\"/>"
        "<Item><Data val=\"8\"/><Type val=\"7\"/></Item><Item><Data val=\"9\"/><Type val=\"7\"/><UserData val=\"1\"/></Item>"
        "</DataArea>"
        "<DataArea><ID val=\"1\"/><Style val=\"2\"/><ScreenID val=\"0\"/><Item><Data val=\"1\"/></Item></DataArea>"
        "<DataArea><ID val=\"2\"/><Style val=\"2\"/><Item><Data val=\"1\"/></Item></DataArea>"
        "</V3></cmd>");
    mc::MeetingLayoutInfo out;
    mc::GetRoomWndState(xml.root(), &out);
    ASSERT_EQ(out.wnd_state.size(), 1u);
    const WS& s = out.wnd_state.at(0);
    EXPECT_EQ(static_cast<int>(s.layout_mode), -1) << "no LayoutMode";
    EXPECT_EQ(s.full_area.id_set, mc::IDVector{2});
    EXPECT_EQ(s.tab_area.user_data, 0u) << "negative user data is taken as 0";
    EXPECT_EQ(s.tab_area.screen_id, 0) << "negative screen id takes the state's";
    ASSERT_EQ(s.tab_area.data_block_list.size(), 1u) << "polling item kept in the tab area, item without Data dropped";
    EXPECT_EQ(s.tab_area.data_block_list.front().data_type, WS::DATA_TYPE_VIDEOPOLLING);
    EXPECT_EQ(s.split_area.screen_id, 4);
    // Both split items are polling items: the one with data 8 has no user data and is dropped, the
    // one with data 9 has user data 1 and stays.
    ASSERT_EQ(s.split_area.data_block_list.size(), 1u) << "unset polling item dropped from the split area";
    EXPECT_EQ(s.split_area.data_block_list.front().data_id, 9u);
}

// Without a ScreenID the other fields of the element are not taken over: LayoutMode 3 and
// FullDataID 5 are ignored, yet a default state is still stored as screen 0.
TEST(LayoutCodec, V3ScreenWithoutScreenIdKeepsDefaults) {
    Xml xml("<cmd><V3><LayoutMode val=\"3\"/><FullDataID val=\"5\"/></V3></cmd>");
    mc::MeetingLayoutInfo out;
    mc::GetRoomWndState(xml.root(), &out);
    ASSERT_EQ(out.wnd_state.size(), 1u);
    const WS& s = out.wnd_state.at(0);
    EXPECT_EQ(s.layout_mode, mc::LAYOUT_MODE_NORMAL);
    EXPECT_EQ(s.full_data_block.data_id, 0u);
    EXPECT_EQ(s.full_data_block.data_type, WS::DATA_TYPE_VIDEO);
    EXPECT_EQ(s.tab_area.id, 1);
    EXPECT_EQ(s.split_area.id, 2);
    EXPECT_EQ(s.split_area.user_data, 4u);
}

// The old form turns the full area ids into one number: {1} is written as Full 1, and no ids as
// Full 0. The whiteboard block at position 1 has no Video element, and the videos around it keep
// their positions 0 and 2.
TEST(LayoutCodec, OldFormWriterGolden) {
    WS s;
    s.full_area.id_set = {1};
    s.layout_mode = mc::LAYOUT_MODE_VIDEO;
    s.tab_area.user_data = 2;
    s.full_data_block = Block(0, WS::DATA_TYPE_VIDEO, 100, 1);
    s.split_area.data_block_list = {Block(0, WS::DATA_TYPE_VIDEO, 100, 1), Block(1, WS::DATA_TYPE_WB, 5, 0),
                                    Block(2, WS::DATA_TYPE_VIDEO, 101, 0)};
    TiXmlElement e("cmd");
    // The last argument is 0, yet ValidFullMode is expected as 1.
    mc::SetOldWndStateElement(&e, &s, 0);
    EXPECT_EQ(Print(e),
              "<cmd><Mode val=\"2\" /><Full val=\"1\" /><DataActive val=\"2\" /><VideoRelayID val=\"3\" />"
              "<FullVideoID val=\"100\" /><FullVideoMediaID val=\"1\" /><ValidFullMode val=\"1\" />"
              "<Video><UserID val=\"100\" /><MediaID val=\"1\" /><Pos val=\"0\" /></Video>"
              "<Video><UserID val=\"101\" /><MediaID val=\"0\" /><Pos val=\"2\" /></Video></cmd>");
    // The state went in with LAYOUT_MODE_VIDEO. Full area {1}, the tab area, makes it
    // LAYOUT_MODE_DATA, which is also the 2 written as Mode.
    EXPECT_EQ(s.layout_mode, mc::LAYOUT_MODE_DATA) << "recomputed from the full area";

    WS other;
    other.split_area.screen_id = 1;
    other.split_area.data_block_list = {Block(0, WS::DATA_TYPE_VIDEO, 100, 1)};
    TiXmlElement e2("cmd");
    mc::SetOldWndStateElement(&e2, &other, 0);
    EXPECT_EQ(e2.FirstChildElement("Video"), nullptr) << "video blocks only from a split area on screen 0";
    EXPECT_STREQ(e2.FirstChildElement("ValidFullMode")->Attribute("val"), "1");
    EXPECT_STREQ(e2.FirstChildElement("Full")->Attribute("val"), "0");
}

TEST(LayoutCodec, OldFormReader) {
    struct Case {
        const char* text;
        mc::MeetingLayoutInfo::Version version;
        int mode;
        bool valid_full;
    };
    // In the first case the Video element without a UserID is skipped, while a UserID of -1 is
    // kept as 0xFFFFFFFF. In the second, Mode 3 inside V2 takes precedence over Mode 1 on the
    // command.
    const Case cases[] = {
        {"<cmd><Mode val=\"3\"/><Full val=\"3\"/><ValidFullMode val=\"1\"/><DataActive val=\"4\"/>"
         "<VideoRelayID val=\"5\"/><FullVideoID val=\"100\"/><FullVideoMediaID val=\"1\"/>"
         "<Video><UserID val=\"100\"/><MediaID val=\"1\"/><Pos val=\"1\"/></Video><Video><MediaID val=\"2\"/></Video>"
         "<Video><UserID val=\"-1\"/></Video></cmd>",
         mc::MeetingLayoutInfo::V1, 3, true},
        // V2 keeps Mode and Full in its child; the rest stays on the command.
        {"<cmd><Mode val=\"1\"/><V2><Mode val=\"3\"/><Full val=\"3\"/></V2><ValidFullMode val=\"1\"/>"
         "<DataActive val=\"4\"/><VideoRelayID val=\"5\"/><FullVideoID val=\"100\"/><FullVideoMediaID val=\"1\"/>"
         "<Video><UserID val=\"100\"/><MediaID val=\"1\"/><Pos val=\"1\"/></Video>"
         "<Video><UserID val=\"-1\"/></Video></cmd>",
         mc::MeetingLayoutInfo::V2, 3, true},
    };
    for (const Case& c : cases) {
        Xml xml(c.text);
        mc::MeetingLayoutInfo out;
        mc::GetRoomWndState(xml.root(), &out);
        EXPECT_EQ(out.version, c.version);
        EXPECT_EQ(out.valid_full_mode, c.valid_full);
        ASSERT_EQ(out.wnd_state.size(), 1u);
        const WS& s = out.wnd_state.at(0);
        EXPECT_EQ(s.layout_mode, c.mode);
        EXPECT_EQ(s.full_area.id_set, mc::IDVector{2}) << "full type 3 shows the split area";
        EXPECT_EQ(s.tab_area.id, 1);
        EXPECT_EQ(s.tab_area.style, WS::AREA_LAYOUT_STYLE_TABLE);
        EXPECT_EQ(s.tab_area.user_data, 4u);
        EXPECT_EQ(s.split_area.id, 2);
        EXPECT_EQ(s.split_area.style, WS::AREA_LAYOUT_STYLE_SPLIT);
        EXPECT_EQ(s.split_area.user_data, 5u);
        EXPECT_EQ(s.full_data_block.data_type, WS::DATA_TYPE_VIDEO);
        EXPECT_EQ(s.full_data_block.data_id, 100u);
        EXPECT_EQ(s.full_data_block.user_data, 1u);
        // Blocks stay in document order, position 1 before 0, because this reader does not sort.
        // Missing MediaID and Pos values read as 0.
        ExpectSameBlocks(s.split_area.data_block_list,
                         {Block(1, WS::DATA_TYPE_VIDEO, 100, 1), Block(0, WS::DATA_TYPE_VIDEO, 0xFFFFFFFFu, 0)});
    }
}

// A mode of -1 counts as missing. In the last text the V2 child has no Mode of its own, and the
// Mode 2 on the command does not stand in for it.
TEST(LayoutCodec, OldFormWithoutModeGivesNoScreen) {
    for (const char* text : {"<cmd><Full val=\"1\"/></cmd>", "<cmd><Mode val=\"-1\"/></cmd>",
                             "<cmd><Mode val=\"2\"/><V2><Full val=\"1\"/></V2></cmd>"}) {
        Xml xml(text);
        mc::MeetingLayoutInfo out;
        // The old screen must disappear even though there is nothing to replace it.
        out.wnd_state[0] = WS();
        mc::GetRoomWndState(xml.root(), &out);
        EXPECT_TRUE(out.wnd_state.empty()) << text;
    }
}

TEST(LayoutCodec, OldFormRoundTripOfAVideoLayout) {
    WS s;
    // A full area holding only id 2, the split area, makes the writer choose LAYOUT_MODE_VIDEO,
    // which the reader then has to return.
    s.full_area.id_set = {2};
    // Only video blocks in position order are used, since blocks of other types get no Video
    // element and would make the final comparison fail.
    s.split_area.data_block_list = {Block(0, WS::DATA_TYPE_VIDEO, 100, 1), Block(1, WS::DATA_TYPE_VIDEO, 101, 0)};
    TiXmlElement e("cmd");
    mc::SetOldWndStateElement(&e, &s, 0);
    mc::MeetingLayoutInfo out;
    mc::GetRoomWndState(&e, &out);
    ASSERT_EQ(out.wnd_state.size(), 1u);
    const WS& back = out.wnd_state.at(0);
    EXPECT_EQ(back.layout_mode, mc::LAYOUT_MODE_VIDEO);
    EXPECT_TRUE(out.valid_full_mode) << "the old form always says 1";
    ExpectSameBlocks(back.split_area.data_block_list, s.split_area.data_block_list);
}
