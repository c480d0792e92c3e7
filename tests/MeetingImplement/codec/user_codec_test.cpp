#include "CodecTestUtil.h"
#include "protocol/codec/UserCodec.h"

namespace mc = meetingcore;
using codectest::Xml;

TEST(RoomUserCodec, ReadsEveryField) {
    Xml xml(
        "<cmd><Role val=\"chairman\"/><DisplayName val=\"\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E\"/>"
        "<UserLevel val=\"3\"/><SeatList val=\"-1\"/><UserNodeID val=\"node-7\"/><DeptID val=\"d9\"/>"
        "<UserIP val=\"127.0.0.1\"/><Sex val=\"1\"/><Tel val=\"0755-1\"/><Mobile val=\"138\"/>"
        "<EMail val=\"w@x.y\"/><CallRight val=\"1\"/><SuperManager val=\"1\"/><BuyServer val=\"-2147483648\"/></cmd>");
    mc::RoomUserInfo user;
    user.id = 42;
    user.username = "kept";
    mc::GetRoomUserInfo(xml.root(), &user);
    EXPECT_EQ(user.role, "chairman");
    EXPECT_EQ(user.contact.nickname, "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E");
    EXPECT_EQ(user.level, 3);
    EXPECT_EQ(user.seat_list, 4294967295u);
    EXPECT_EQ(user.node_id, "node-7");
    EXPECT_EQ(user.dept_id, "d9");
    EXPECT_EQ(user.ip_address, "127.0.0.1");
    EXPECT_EQ(user.contact.sex, 1);
    EXPECT_EQ(user.contact.telphone, "0755-1");
    EXPECT_EQ(user.contact.mobile, "138");
    EXPECT_EQ(user.contact.email, "w@x.y");
    EXPECT_EQ(user.state.phone_invite, 1);
    EXPECT_EQ(user.state.super_manager, 1);
    EXPECT_EQ(user.buy_server_flag, 0x80000000u);
    EXPECT_EQ(user.id, 42u) << "fields the element does not carry stay";
    EXPECT_EQ(user.username, "kept");
}

TEST(RoomUserCodec, MissingFieldsGiveDefaults) {
    Xml xml("<cmd><UserLevel/><Unrelated val=\"1\"/></cmd>");
    mc::RoomUserInfo user;
    user.role = "old";
    user.level = 9;
    user.seat_list = 9;
    user.contact.email = "old";
    user.state.super_manager = 9;
    mc::GetRoomUserInfo(xml.root(), &user);
    EXPECT_EQ(user.role, "");
    EXPECT_EQ(user.level, 0);
    EXPECT_EQ(user.seat_list, 0u);
    EXPECT_EQ(user.contact.email, "");
    EXPECT_EQ(user.state.super_manager, 0);
    mc::GetRoomUserInfo(nullptr, &user);
    mc::GetRoomUserInfo(xml.root(), nullptr);
}
