// Readers of the front-server replies (30001, 30003, 30005) and of the
// entrance server's reply 1100, with its resolve list.
#include <gtest/gtest.h>

#include <vector>

#include "CommandTestUtil.h"
#include "protocol/commands/EntranceServerProtocol.h"
#include "protocol/commands/FrontServerProtocol.h"

namespace {

using namespace meetingcore;
using cmdtest::Parse;

// Parses one reply and hands the raw element to the reader. The parsed command lives only until
// the return, so a payload must not refer back into it. Text that fails to parse also gives an
// empty pointer, which a caller expecting a refusal could not tell apart; the EXPECT_TRUE on the
// command is what reports that case.
SessionMsgPtr Read(SessionMsgPtr (*reader)(TiXmlElement*), const std::string& text) {
    auto cmd = Parse(text);
    EXPECT_TRUE(cmd) << text;
    return cmd ? reader(cmd.get()) : SessionMsgPtr();
}

TEST(FrontServerReaders, UserLoginReadsTheNodeOnlyOnSuccess) {
    RV_INT32 result = 0;
    LocalDoMainInfo info;
    // The lambda copies the payload's parts out, replacing the whole of both variables each time.
    // A later reply therefore leaves nothing of an earlier one behind, and the checks after each
    // read see that reply alone.
    auto unpack = [&](RV_INT32& r, LocalDoMainInfo& i) {
        result = r;
        info = i;
    };
    ASSERT_TRUE((TieSessionData<RV_INT32, LocalDoMainInfo>(
        Read(
            &FrontServerProtocol::OnUserLogin,
            "<cmd id=\"30001\" ver=\"2.1\"><Result val=\"0\"/><LocalNodeID val=\"n1\"/><LocalUserID val=\"-2\"/></cmd>"),
        unpack)));
    EXPECT_EQ(0, result);
    EXPECT_EQ("n1", info.local_node);
    // Ids are sent as signed text and kept unsigned: -2 becomes 4294967296 - 2 = 4294967294.
    EXPECT_EQ(4294967294u, info.local_user);
    EXPECT_EQ("2.1", info.front_protocol);

    // This reply does carry LocalNodeID, so the empty node below shows that a non-zero result
    // makes the reader ignore the field, not that the field was absent.
    ASSERT_TRUE((TieSessionData<RV_INT32, LocalDoMainInfo>(
        Read(&FrontServerProtocol::OnUserLogin, "<cmd id=\"30001\"><Result val=\"7\"/><LocalNodeID val=\"n1\"/></cmd>"),
        unpack)));
    EXPECT_EQ(7, result);
    EXPECT_EQ("", info.local_node);

    // A reply with no Result still delivers a payload; the result then reads -1, which cannot be
    // mistaken for the success value 0.
    ASSERT_TRUE((TieSessionData<RV_INT32, LocalDoMainInfo>(
        Read(&FrontServerProtocol::OnUserLogin, "<cmd id=\"30001\"/>"), unpack)));
    EXPECT_EQ(-1, result);
}

TEST(FrontServerReaders, RoomListCarriesTheReplysNodeAndTopFlagIntoEveryRoom) {
    // Both integers start at -5, a value the reply does not contain, so the 0 and 1 checked later
    // must have come from the payload.
    RV_INT32 result = -5;
    RoomInfoList rooms;
    RV_INT32 top = -5;
    auto unpack = [&](RV_INT32& r, RoomInfoList& l, RV_INT32& t) {
        result = r;
        rooms = l;
        top = t;
    };
    ASSERT_TRUE((TieSessionData<RV_INT32, RoomInfoList, RV_INT32>(
        Read(&FrontServerProtocol::OnQueryRoomList,
             "<cmd id=\"30003\"><Result val=\"0\"/><RoomNodeID val=\"rn\"/><IsTopNode val=\"1\"/>"
             "<RoomInfo><Name val=\"A\"/><RoomAppID val=\"11\"/><MaxUserCount val=\"50\"/><CurUserCount val=\"3\"/>"
             "<RoomID val=\"100\"/></RoomInfo><RoomInfo><Name val=\"B\"/><RoomID val=\"101\"/></RoomInfo></cmd>"),
        unpack)));
    EXPECT_EQ(0, result);
    EXPECT_EQ(1, top);
    ASSERT_EQ(2u, rooms.size());
    EXPECT_EQ("A", rooms.front().name);
    EXPECT_EQ(11, rooms.front().app_id);
    EXPECT_EQ(50u, rooms.front().max_user);
    EXPECT_EQ(3u, rooms.front().cur_user);
    EXPECT_EQ(100u, rooms.front().id);
    // RoomNodeID and IsTopNode stand once, beside the RoomInfo elements, and are copied into both
    // rooms. Room B sends only Name and RoomID, so its node can come from nowhere else. No user id
    // is sent here, and it stays 0.
    for (const RoomInfo& room : rooms) {
        EXPECT_EQ("rn", room.room_node_id);
        EXPECT_EQ(1, room.is_top_node);
        EXPECT_EQ(0u, room.user_id);
    }
    EXPECT_EQ(101u, rooms.back().id);
}

TEST(FrontServerReaders, RoomListRefusesSuccessWithoutARoomNode) {
    // A result of 0 promises a usable node, so without one the reader returns no payload at all,
    // even though a room is listed. An empty val, as in the next reply, counts the same as a
    // missing element.
    EXPECT_FALSE(Read(&FrontServerProtocol::OnQueryRoomList,
                      "<cmd id=\"30003\"><Result val=\"0\"/><RoomInfo><RoomID val=\"1\"/></RoomInfo></cmd>"));
    EXPECT_FALSE(Read(&FrontServerProtocol::OnQueryRoomList,
                      "<cmd id=\"30003\"><Result val=\"0\"/><RoomNodeID val=\"\"/></cmd>"));
    RV_INT32 result = 0;
    // Starting at 99 makes the final 0 meaningful: the payload was delivered and its list really
    // was empty.
    size_t count = 99;
    // With a failing result the missing node is no reason to refuse. The payload arrives with
    // result 5, and the one RoomInfo in the text is dropped.
    ASSERT_TRUE((TieSessionData<RV_INT32, RoomInfoList, RV_INT32>(
        Read(&FrontServerProtocol::OnQueryRoomList,
             "<cmd id=\"30003\"><Result val=\"5\"/><RoomInfo><RoomID val=\"1\"/></RoomInfo></cmd>"),
        [&](RV_INT32& r, RoomInfoList& l, RV_INT32&) {
            result = r;
            count = l.size();
        })));
    EXPECT_EQ(5, result);
    EXPECT_EQ(0u, count);
}

TEST(FrontServerReaders, LoginRoomReadsTheAllocationAndCompleteServersOnly) {
    RV_INT32 result = -5;
    RoomInfo room;
    // Of the three Server elements, the second has no SrvName and the third has an empty SrvAddr.
    // Both are left out, so only m1 reaches the service list.
    ASSERT_TRUE((TieSessionData<RV_INT32, RoomInfo>(
        Read(
            &FrontServerProtocol::OnLoginRoom,
            "<cmd id=\"30005\"><Result val=\"0\"/><RoomID val=\"7\"/><RealRoomID val=\"1234\"/><UserRight val=\"3\"/>"
            "<RoomVerifyMode val=\"2\"/><RoomUserID val=\"-1\"/><RoomNodeID val=\"rn\"/><RoomSrvNodeID val=\"rsn\"/>"
            "<Token val=\"tk\"/><Server><SrvAddr val=\"TCP:1.2.3.4:1089;\"/><SrvName val=\"m1\"/></Server>"
            "<Server><SrvAddr val=\"TCP:5.6.7.8:1089;\"/></Server><Server><SrvAddr val=\"\"/><SrvName val=\"x\"/></Server>"
            "</cmd>"),
        [&](RV_INT32& r, RoomInfo& i) {
            result = r;
            room = i;
        })));
    EXPECT_EQ(0, result);
    // The two room numbers must not be swapped: RoomID 7 becomes login_id, while RealRoomID 1234
    // becomes id.
    EXPECT_EQ(7u, room.login_id);
    EXPECT_EQ(1234u, room.id);
    EXPECT_EQ(3, room.user_right);
    EXPECT_EQ(2, room.verify_mode);
    EXPECT_EQ(4294967295u, room.user_id);
    EXPECT_EQ("rn", room.room_node_id);
    EXPECT_EQ("rsn", room.room_server_node_id);
    EXPECT_EQ("tk", room.token);
    ASSERT_EQ(1u, room.service_list.size());
    EXPECT_EQ("TCP:1.2.3.4:1089;", room.service_list.front().server_addr);
    EXPECT_EQ("m1", room.service_list.front().server_name);

    // RoomID is present again, but result 3 keeps it from being read. The callback replaces the
    // whole room, so login_id goes from 7 back to 0.
    ASSERT_TRUE((TieSessionData<RV_INT32, RoomInfo>(
        Read(&FrontServerProtocol::OnLoginRoom, "<cmd id=\"30005\"><Result val=\"3\"/><RoomID val=\"7\"/></cmd>"),
        [&](RV_INT32& r, RoomInfo& i) {
            result = r;
            room = i;
        })));
    EXPECT_EQ(3, result);
    EXPECT_EQ(0u, room.login_id);
}

TEST(FrontServerReaders, NullElementGivesNoPayload) {
    // The readers are called directly because Read never passes a null element on; each must check
    // the pointer before using it.
    EXPECT_FALSE(FrontServerProtocol::OnUserLogin(nullptr));
    EXPECT_FALSE(FrontServerProtocol::OnQueryRoomList(nullptr));
    EXPECT_FALSE(FrontServerProtocol::OnLoginRoom(nullptr));
    EXPECT_FALSE(EntranceServerProtocol::OnQueryConfigServer(nullptr));
}

// One resolve text with its expected outcome. The port and addresses are compared only when taken
// is true.
struct ResolveCase {
    const char* value;
    bool taken;
    RV_UINT32 port;
    std::vector<std::string> ips;
};

TEST(EntranceServerReader, ResolveEntriesAreSplitOrSkipped) {
    // The form is a port, a colon and a comma-separated list. A zero port, a missing colon or
    // nothing after the colon refuses the entry. Empty items are kept, so "a,,b" gives three
    // addresses and "a," gives two. The port is read leniently: " 80x" is 80, and -1 wraps to
    // 4294967295.
    const ResolveCase cases[] = {
        {"1089:10.0.0.1,10.0.0.2,10.0.0.3", true, 1089, {"10.0.0.1", "10.0.0.2", "10.0.0.3"}},
        {"0:10.0.0.1", false, 0, {}},
        {"1089:", false, 0, {}},
        {"1089", false, 0, {}},
        {"443:a,,b", true, 443, {"a", "", "b"}},
        {"443:a,", true, 443, {"a", ""}},
        {" 80x:h", true, 80, {"h"}},
        {"-1:h", true, 4294967295u, {"h"}},
    };
    for (const ResolveCase& c : cases) {
        // A new link for each case keeps the addresses of one entry out of the next comparison.
        ResolveLink link;
        EXPECT_EQ(c.taken, EntranceServerProtocol::ParseResolveEntry(c.value, &link)) << c.value;
        if (!c.taken) continue;
        EXPECT_EQ(c.port, link.port) << c.value;
        // Copying into a vector lets the addresses be compared in order with the expected ones.
        EXPECT_EQ(c.ips, std::vector<std::string>(link.ip.begin(), link.ip.end())) << c.value;
    }
}

TEST(EntranceServerReader, ReadsPlatformAddressHostAndResolveList) {
    std::string platform, address;
    HostResolve resolve;
    // Platform and address have the same type, so swapping them in the callback would still
    // compile; their distinct values catch that.
    ASSERT_TRUE((TieSessionData<RV_STRING, RV_STRING, HostResolve>(
        Read(&EntranceServerProtocol::OnQueryConfigServer,
             "<cmd id=\"1100\" ver=\"1.0\"><PlatformType val=\"private\"/>"
             "<ConfigCenterAddr val=\"https://cfg.example:8443\"/>"
             "<ConfigCenterResolve val=\"8443:10.0.0.1,10.0.0.2\"/><ConfigCenterResolve val=\"0:1.1.1.1\"/>"
             "<ConfigCenterResolve val=\"80:10.0.0.9\"/><ConfigCenterResolve/>"
             "<ConfigCenterResolve val=\"81:10.0.0.8\"/></cmd>"),
        [&](RV_STRING& p, RV_STRING& a, HostResolve& r) {
            platform = p;
            address = a;
            resolve = r;
        })));
    EXPECT_EQ("private", platform);
    EXPECT_EQ("https://cfg.example:8443", address);
    // The host is the address with its scheme cut off; the port stays part of it.
    EXPECT_EQ("cfg.example:8443", resolve.host);
    // The entry without "val" ends the list.
    ASSERT_EQ(2u, resolve.resolve.size());
    // The entries kept are 8443 and 80. The zero-port entry between them was only skipped, whereas
    // the valid entry for port 81 after the one without "val" is not reached.
    EXPECT_EQ(8443u, resolve.resolve.front().port);
    EXPECT_EQ(2u, resolve.resolve.front().ip.size());
    EXPECT_EQ(80u, resolve.resolve.back().port);
}

TEST(EntranceServerReader, AddressWithoutSchemeIsTheHostAndMissingFieldsStillDeliver) {
    HostResolve resolve;
    // The non-empty start value shows that a missing PlatformType arrives as an empty string and
    // is not just left unset.
    std::string platform = "x";
    ASSERT_TRUE((TieSessionData<RV_STRING, RV_STRING, HostResolve>(
        Read(&EntranceServerProtocol::OnQueryConfigServer, "<cmd id=\"1100\"><ConfigCenterAddr val=\"cfg:80\"/></cmd>"),
        [&](RV_STRING& p, RV_STRING&, HostResolve& r) {
            platform = p;
            resolve = r;
        })));
    EXPECT_EQ("", platform);
    EXPECT_EQ("cfg:80", resolve.host);
    // Even a command with no fields yields a payload, so a caller must check the strings for
    // emptiness itself.
    EXPECT_TRUE(Read(&EntranceServerProtocol::OnQueryConfigServer, "<cmd id=\"1100\"/>"));
}

}  // namespace
