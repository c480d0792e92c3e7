// Login address links, the old-form window states and the video channel view.
#include <gtest/gtest.h>

#include "devices/LoginUtil.h"
#include "devices/RoomWndStateUtil.h"
#include "devices/VideoChannelUtil.h"
#include "runtime/AppConfig.h"

using namespace meetingcore;

namespace {

// Checks the login link builders, the conversion of room window states to and from their old form,
// and the video channel view, with no application started. Each test fills plain records in
// memory, passes them to a helper and compares the returned value or the record changed in place.
// Small builders make the blocks, screens and channels, and leave the fields they do not set at
// their defaults. Several tests reuse one output object across calls, so the order of steps
// matters: the later checks also show that old content was overwritten.
TEST(LoginUtil, ServerLinkOfATypedServer) {
    struct Case {
        const char* server;
        RV_UINT32 port;
        const char* link;
    } cases[] = {
        {"Conf.Server.Lan;;", 0, "tcp:conf.server.lan:1089;"},
        {"TCP:10.0.0.5:2000", 0, "tcp:10.0.0.5:2000;"},
        {"serverlan", 0, ""},
        {"", 0, ""},
        {";;", 0, ""},
        {"tcp:10.0.0.5", 7, "tcp:10.0.0.5:7;"},
        {"tcpbox.server.lan", 0, "tcpbox.server.lan:1089;"},
    };
    for (const Case& c : cases) EXPECT_EQ(LoginUtil::GetServerLink(c.server, c.port), c.link) << c.server;
}

TEST(LoginUtil, AddressLinkOfAServerRecord) {
    ServerParam p;
    // A record without addresses yields no link and reports failure.
    EXPECT_FALSE(LoginUtil::MakeAddressLink(&p));
    // The entry with an empty host is skipped although it has a port, and port 0 becomes 1089, so
    // three entries give two links.
    p.address = {Address("10.0.0.5", 0), Address("", 9), Address("10.0.0.6", 2000)};
    EXPECT_TRUE(LoginUtil::MakeAddressLink(&p));
    EXPECT_EQ(p.link, "TCP:10.0.0.5:1089;TCP:10.0.0.6:2000;");
}

// Fault: a server-supplied address with ":" or ";" or white space was put
// into the link as it came and forged further servers into it.
TEST(LoginUtil, AddressesThatWouldBreakTheLinkAreRefused) {
    ServerParam p;
    // The first three hosts hold a separator or a space and are dropped whole, not cut at the bad
    // character. One good host is enough for success.
    p.address = {Address("10.0.0.7;TCP:127.0.0.1", 80), Address("a:b", 1), Address("bad host", 2),
                 Address("good.lan", 3)};
    EXPECT_TRUE(LoginUtil::MakeAddressLink(&p));
    EXPECT_EQ(p.link, "TCP:good.lan:3;");
    // The same record still holds the link built above, so the empty result shows that a failed
    // call clears it.
    p.address = {Address("x\ty", 1)};
    EXPECT_FALSE(LoginUtil::MakeAddressLink(&p));
    EXPECT_EQ(p.link, "");
}

TEST(LoginUtil, DefaultServerListAndOthers) {
    EXPECT_EQ(LoginUtil::GetDefaultServer(nullptr), "");
    AppConfig app;
    // The stored configuration is changed by copying it, editing the copy and writing that back.
    ClientConfig client = *app.ReadClientConfig();
    client.default_server_list = {"a.lan", "b.lan"};
    app.WriteClientConfig(client);
    EXPECT_EQ(LoginUtil::GetDefaultServer(&app), "TCP:a.lan:1089;TCP:b.lan:1089;");
    LoginServerInformation info;
    info.type = "public";
    EXPECT_TRUE(LoginUtil::IsPublicCloud(info));
    info.type = "private";
    EXPECT_FALSE(LoginUtil::IsPublicCloud(info));
    // Seeded with one entry, so that the empty check can tell a cleared list from one left
    // untouched.
    std::list<Address> out = {Address("x", 1)};
    EXPECT_FALSE(LoginUtil::GetServer("tcp:a.lan:1;", &out));
    EXPECT_TRUE(out.empty());
}

RoomWndState::DataBlock Block(RV_BYTE pos, RoomWndState::DataType type, RV_UINT32 id) {
    RoomWndState::DataBlock b;
    b.pos = pos;
    b.data_type = type;
    b.data_id = id;
    return b;
}

RoomWndState Screen(RV_BYTE screen, LayoutMode mode) {
    RoomWndState s;
    s.screen_id = screen;
    s.layout_mode = mode;
    s.tab_area.id = 1;
    s.split_area.id = 2;
    return s;
}

TEST(RoomWndState, ActiveTabBecomesItsDataType) {
    RoomWndState s = Screen(3, LAYOUT_MODE_NORMAL);
    s.tab_area.data_block_list = {Block(0, RoomWndState::DATA_TYPE_WB, 1),
                                  Block(1, RoomWndState::DATA_TYPE_MEDIASHARE, 2),
                                  Block(2, RoomWndState::DATA_TYPE_APPSHARE, 3)};
    // Selects the block at position 2, whose type is app share; the old form carries that type in
    // place of the position.
    s.tab_area.user_data = 2;
    RoomWndState old;
    GetRoomWndStateForOld(s, TRUE, &old);
    EXPECT_EQ(old.tab_area.user_data, static_cast<RV_UINT32>(RoomWndState::DATA_TYPE_APPSHARE));
    EXPECT_EQ(old.screen_id, 0);
    EXPECT_TRUE(old.tab_area.data_block_list.empty()) << "the old form keeps its own tab blocks";
    // No block has position 5, so the result falls back to the whiteboard type.
    s.tab_area.user_data = 5;
    GetRoomWndStateForOld(s, FALSE, &old);
    EXPECT_EQ(old.tab_area.user_data, static_cast<RV_UINT32>(RoomWndState::DATA_TYPE_WB));
}

TEST(RoomWndState, DataScreenTakesTheVideoOfTheOtherScreens) {
    RoomWndStateMap screens;
    screens[0] = Screen(0, LAYOUT_MODE_DATA);
    screens[0].split_area.user_data = 3;
    // Listed out of order on purpose: position 2 must come before 5, and the result is renumbered
    // without gaps. Ids 10 and 11 get positions 0 and 1, then id 20 of the other screen follows at
    // 2.
    screens[0].split_area.data_block_list = {Block(5, RoomWndState::DATA_TYPE_VIDEO, 11),
                                             Block(2, RoomWndState::DATA_TYPE_VIDEO, 10)};
    screens[1] = Screen(1, LAYOUT_MODE_VIDEO);
    screens[1].split_area.data_block_list = {Block(0, RoomWndState::DATA_TYPE_VIDEO, 20)};
    RoomWndState old;
    GetRoomWndStateForOld(screens, TRUE, &old);
    EXPECT_EQ(old.layout_mode, LAYOUT_MODE_NORMAL);
    EXPECT_EQ(old.split_area.user_data, 0u);
    std::vector<std::pair<int, RV_UINT32>> got;
    for (const auto& b : old.split_area.data_block_list) got.emplace_back(b.pos, b.data_id);
    std::vector<std::pair<int, RV_UINT32>> want = {{0, 10}, {1, 11}, {2, 20}};
    EXPECT_EQ(got, want);

    // old still holds the normal layout from the merge above, so reading the data layout
    // afterwards proves it was written again.
    RoomWndStateMap single;
    single[4] = Screen(4, LAYOUT_MODE_DATA);
    GetRoomWndStateForOld(single, TRUE, &old);
    EXPECT_EQ(old.layout_mode, LAYOUT_MODE_DATA) << "one screen stays as it is";
}

TEST(RoomWndState, FullTypesBothWays) {
    RoomWndState s = Screen(0, LAYOUT_MODE_NORMAL);
    SetOldRoomWndState(&s, LAYOUT_MODE_NORMAL, 6);
    EXPECT_FALSE(IsHaveFullArea(&s));
    // The second identical call must not grow the set: it stays at four ids.
    SetOldRoomWndState(&s, LAYOUT_MODE_NORMAL, 5);
    SetOldRoomWndState(&s, LAYOUT_MODE_NORMAL, 5);
    EXPECT_EQ(s.full_area.id_set.size(), 4u);
    RoomWndState pop = Screen(0, LAYOUT_MODE_NORMAL);
    // Type 4 selects the pop style and the layout ends as normal, although the video layout is
    // passed in.
    SetOldRoomWndState(&pop, LAYOUT_MODE_VIDEO, 4);
    EXPECT_EQ(pop.full_area.style, RoomWndState::AREA_LAYOUT_STYLE_POP);
    EXPECT_EQ(pop.layout_mode, LAYOUT_MODE_NORMAL);

    struct Case {
        IDVector ids;
        LayoutMode mode;
        RV_UINT32 split_user_data;
    } cases[] = {{{1}, LAYOUT_MODE_DATA, 3},
                 {{2}, LAYOUT_MODE_VIDEO, 9},
                 {{7}, LAYOUT_MODE_NORMAL, 9},
                 {{1, 2}, LAYOUT_MODE_NORMAL, 3},
                 {{1, 2, 3}, LAYOUT_MODE_NORMAL, 9}};
    for (const Case& c : cases) {
        // Starts from a mode that no row expects, so each row shows the mode was really replaced.
        RoomWndState t = Screen(0, LAYOUT_MODE_DATAFULL);
        // 9 is a marker: rows that expect 9 check that the split area was left alone, rows that
        // expect 3 that it was set.
        t.split_area.user_data = 9;
        t.full_area.id_set = c.ids;
        GetRoomWndStateFullType(&t);
        EXPECT_EQ(t.layout_mode, c.mode) << c.ids.size();
        EXPECT_EQ(t.split_area.user_data, c.split_user_data) << c.ids.size();
    }
}

TEST(RoomWndState, BlocksCompareOnEveryField) {
    RoomWndState::DataBlock a = Block(1, RoomWndState::DATA_TYPE_VIDEO, 5);
    RoomWndState::DataBlock b = a;
    EXPECT_TRUE(a == b);
    b.data_id = 6;
    EXPECT_FALSE(a == b);
    // The position is larger but the id smaller than in a, so ordering by id alone would fail
    // here.
    b = Block(2, RoomWndState::DATA_TYPE_WB, 0);
    EXPECT_TRUE(a < b);
}

VideoChannel Channel(RV_BYTE id, RV_BYTE state, const char* identifier) {
    VideoChannel c;
    c.id = id;
    c.state = state;
    c.identifier = identifier;
    return c;
}

TEST(VideoChannelUtil, ReadOnlyViewAnswersButRefusesChanges) {
    RoomUserInfo user;
    user.video_channels[3] = Channel(3, 2, "cam-a");
    VideoChannelUtil view(user);
    EXPECT_EQ(view.GetChannelCount(), 1u);
    VideoChannel out;
    EXPECT_TRUE(view.GetChannel(&out, 3));
    EXPECT_FALSE(view.GetChannel(nullptr, 3));
    // These three calls return nothing, so a refusal shows only in the unchanged map; the calls
    // below report it as false.
    view.AddChannel(Channel(4, 0, ""));
    view.RemoveChannel(3);
    view.Clear();
    EXPECT_EQ(user.video_channels.size(), 1u);
    EXPECT_FALSE(view.ModifyChannel(3, Channel(3, 0, "")));
    EXPECT_FALSE(view.SetChannelState(3, 0));
    EXPECT_FALSE(view.SetChannelRecv(3, true));
    EXPECT_FALSE(view.SetChannelDevIndex(3, 1));
}

TEST(VideoChannelUtil, IdentifiersStatesAndDefaults) {
    RoomUserInfo user;
    user.default_video_dev = -1;
    VideoChannelUtil view(&user, false);
    EXPECT_EQ(view.GetAllChannelState(), 0);
    view.AddChannel(Channel(5, 0, ""));
    view.AddChannel(Channel(3, 2, "cam-a"));
    view.AddChannel(Channel(5, 1, "new"));
    EXPECT_EQ(user.video_channels[5].identifier, "") << "an existing channel keeps its (empty) identifier";
    EXPECT_TRUE(view.ModifyChannel(5, Channel(5, 0, "kept")));
    EXPECT_EQ(user.video_channels[5].identifier, "kept");
    // With -1 as the default device, the answer is channel 3, the lowest id present.
    EXPECT_EQ(view.GetDefaultChannelID(), 3);
    // The low byte of 0x105 is 5, which is the channel expected as default.
    user.default_video_dev = 0x105;
    EXPECT_EQ(view.GetDefaultChannelID(), 5);
    // Channel states 2 and 0 combine to 2; once channel 5 has state 1, the combined answer is 1.
    EXPECT_EQ(view.GetAllChannelState(), 2);
    view.SetChannelState(5, 1);
    EXPECT_EQ(view.GetAllChannelState(), 1);
    EXPECT_EQ(view.GetBroadcastVideoCount(), 1u);
    VideoChannelMap broadcast;
    // An entry already in the target survives: channel 3 is added beside 9, and the returned count
    // of 2 covers both.
    broadcast[9] = VideoChannel();
    EXPECT_EQ(view.CopyBroadcastVideoMap(&broadcast), 2u);
    EXPECT_TRUE(view.IsBroadVideo(3));
    EXPECT_FALSE(view.IsHaveRecvVideo());
    EXPECT_TRUE(view.SetChannelRecv(5, true));
    EXPECT_TRUE(view.IsRecvVideo(5));
    // The search text is a writable wide array, while the stored identifiers are narrow strings.
    wchar_t second[] = L"kept";
    EXPECT_TRUE(view.FindChannelByIdentifier(second));
    wchar_t none[] = L"nope";
    EXPECT_FALSE(view.FindChannelByIdentifier(none));
    EXPECT_EQ(view.GetIdentifierChannelCount(), 2u);
    EXPECT_TRUE(view.SetChannelDevIndex(5, 2));
    // There is no channel 8, and setting its device must fail, not create it.
    EXPECT_FALSE(view.SetChannelDevIndex(8, 2));
    view.Clear();
    EXPECT_EQ(view.GetFirstChannelID(), 0);
}

}  // namespace
