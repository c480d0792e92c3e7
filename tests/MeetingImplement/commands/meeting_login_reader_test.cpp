// Readers of the login reply 6601, the knock notice 6604 and the department
// reply 6628, and the integer and GUID forms every reader shares.
#include <gtest/gtest.h>

#include "CommandTestUtil.h"
#include "protocol/commands/CommandIds.h"
#include "protocol/commands/MeetingServerProtocol.h"

namespace {

using namespace meetingcore;
using cmdtest::Parse;
typedef MeetingServerProtocol MSP;

// Receives copies of the eight parts of a login payload, so that a test can inspect them after the
// payload is gone.
struct Login {
    RV_INT32 result = 0;
    DeptNodeList depts;
    RoomSrvInfo servers;
    RoomInfo room;
    RoomConfig config;
    RoomDefaultAVConfig av;
    RoomUserInfo user;
    UserPermissionList permissions;
};

// Returns false when the text does not parse, and otherwise passes on whether the payload could be
// unpacked. The callback's parameters follow the order of the type list, so a change to what
// OnLogin delivers has to be made in both places.
bool ReadLogin(const std::string& text, Login* out) {
    auto cmd = Parse(text);
    if (!cmd) return false;
    return TieSessionData<RV_INT32, DeptNodeList, RoomSrvInfo, RoomInfo, RoomConfig, RoomDefaultAVConfig, RoomUserInfo,
                          UserPermissionList>(
        MSP::OnLogin(cmd.get()), [&](RV_INT32& r, DeptNodeList& d, RoomSrvInfo& s, RoomInfo& i, RoomConfig& c,
                                     RoomDefaultAVConfig& a, RoomUserInfo& u, UserPermissionList& p) {
            out->result = r;
            out->depts = d;
            out->servers = s;
            out->room = i;
            out->config = c;
            out->av = a;
            out->user = u;
            out->permissions = p;
        });
}

// The accepted form has 38 characters, braces included. The first three groups fill the three
// integer fields of the GUID; the last two, 0123 and 456789abcdef, fill its eight bytes from left
// to right.
const char kGuidText[] = "{12345678-9abc-def0-0123-456789abcdef}";
const GUID kGuid = {0x12345678, 0x9abc, 0xdef0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}};

TEST(LoginReply, SuccessYieldsFiveServerEntriesEvenWhenOnlyTheMediaServerIsNamed) {
    Login login;
    ASSERT_TRUE(
        ReadLogin(std::string("<cmd id=\"6601\" ver=\"3.0\"><Result val=\"0\"/><SupportRVP val=\"1\"/>"
                              "<AVServer><AppID val=\"3\"/><CheckCode val=\"55\"/><Addr val=\"TCP:1.2.3.4:1089;\"/>"
                              "<Guid val=\"") +
                      kGuidText +
                      "\"/></AVServer><DeptInfo><Dept><NodeID val=\"d1\"/><NodeName val=\"R&amp;D\"/></Dept>"
                      "</DeptInfo><RoomInfo><Name val=\"Weekly\"/><Lock val=\"1\"/></RoomInfo>"
                      "<UserInfo><Role val=\"chair\"/><DisplayName val=\"Al\"/></UserInfo>"
                      "<UserPermission><audio val=\"1\"/><video val=\"2\"/></UserPermission></cmd>",
                  &login));
    EXPECT_EQ(0, login.result);
    EXPECT_EQ("3.0", login.servers.protocol_version);
    EXPECT_EQ(1, login.servers.is_support_rvp);
    // The reply names one server, yet five entries exist: the media server and the four kinds
    // checked in the loop below. Code that walks them cannot take an entry's presence as proof
    // that the server was sent.
    ASSERT_EQ(5u, login.servers.servers.size());
    const ServerParam& av = login.servers.servers[ST_AVMP];
    EXPECT_EQ(ST_AVMP, av.type);
    EXPECT_EQ(3, av.app_id);
    EXPECT_EQ(55, av.code);
    ASSERT_EQ(1u, av.address.size());
    EXPECT_EQ("TCP:1.2.3.4:1089;", av.address.front().address);
    // The address text is stored whole. Its 1089 is not split off, so the separate port field
    // stays 0.
    EXPECT_EQ(0u, av.address.front().port);
    EXPECT_TRUE(av.guid == kGuid);
    for (ServerType type : {ST_VNC, ST_WB, ST_WEB, ST_FILE}) {
        // The key is counted before it is indexed, because indexing a map can itself create the
        // missing entry and hide a failure.
        ASSERT_EQ(1u, login.servers.servers.count(type));
        // ST_NONE marks an entry the reply did not name; the key still says which kind of server
        // it stands for.
        EXPECT_EQ(ST_NONE, login.servers.servers[type].type);
        EXPECT_TRUE(login.servers.servers[type].address.empty());
    }
    ASSERT_EQ(1u, login.depts.size());
    // The XML parser has already turned the escaped ampersand into a plain one, so readers deal
    // with decoded text.
    EXPECT_EQ("R&D", login.depts.front().node_name);
    EXPECT_EQ("Weekly", login.room.name);
    EXPECT_EQ(1, login.room.is_locked);
    EXPECT_EQ("chair", login.user.role);
    EXPECT_EQ("Al", login.user.contact.nickname);
    // Two permissions were sent, audio with 1 and video with 2, and only audio appears in the
    // list.
    ASSERT_EQ(1u, login.permissions.size());
    EXPECT_EQ("audio", login.permissions.front().first);
}

TEST(LoginReply, RefusedPasswordLeavesEverythingButThePresets) {
    Login login;
    // Server, room and user data are all in the text, so the empty values below show that this
    // result stops them from being read. The payload itself still arrives, which lets the caller
    // see the reason.
    ASSERT_TRUE(
        ReadLogin("<cmd id=\"6601\" ver=\"3.0\"><Result val=\"8457\"/><AVServer><AppID val=\"3\"/></AVServer>"
                  "<RoomInfo><Name val=\"Weekly\"/></RoomInfo><UserInfo><Role val=\"chair\"/></UserInfo></cmd>",
                  &login));
    EXPECT_EQ(cmdid::LOGIN_RESULT_ROOM_PASSWORD_REFUSED, login.result);
    EXPECT_TRUE(login.servers.servers.empty());
    // Even the ver attribute of the command is not taken over on this result.
    EXPECT_EQ("", login.servers.protocol_version);
    EXPECT_EQ("", login.room.name);
    EXPECT_EQ("", login.user.role);
    EXPECT_EQ(0u, login.room.company_id);
    // The reply has no such field, so this 1 is a preset. It differs from the three zeros that
    // follow, and clearing the whole room to zero would lose it.
    EXPECT_EQ(1, login.room.is_enable_send_file);
    EXPECT_EQ(0, login.room.is_enable_chat_check);
    EXPECT_EQ(0, login.room.is_enable_voice_motivation);
    EXPECT_EQ(0, login.room.is_reserve_presenter_video);
}

TEST(LoginReply, MissingResultReadsAsMinusOne) {
    Login login;
    // An element without any fields still produces a payload, with -1 as its result; only the null
    // element below produces none.
    ASSERT_TRUE(ReadLogin("<cmd id=\"6601\"/>", &login));
    EXPECT_EQ(-1, login.result);
    EXPECT_FALSE(MSP::OnLogin(nullptr));
}

TEST(LoginReply, ServerWithEmptyAddressHasNoAddressAndGuidFormsAreChecked) {
    Login login;
    ASSERT_TRUE(
        ReadLogin("<cmd id=\"6601\"><Result val=\"0\"/><VNCServer><Addr val=\"\"/>"
                  "<Guid val=\"{12345678-9ABC-DEF0-0123-456789ABCDEF}\"/></VNCServer>"
                  "<WBDoc><Guid val=\"12345678-9abc-def0-0123-456789abcdef\"/></WBDoc></cmd>",
                  &login));
    // Being named in the reply is enough to set the type, even when the address is empty. Compare
    // ST_NONE for servers that are not mentioned.
    EXPECT_EQ(ST_VNC, login.servers.servers[ST_VNC].type);
    EXPECT_TRUE(login.servers.servers[ST_VNC].address.empty());
    EXPECT_TRUE(login.servers.servers[ST_VNC].guid == kGuid);  // upper case accepted
    EXPECT_EQ(ST_WB, login.servers.servers[ST_WB].type);
    // Without braces the text is two characters short of the accepted 38. The GUID is then left at
    // GUID_NULL, but the server entry itself is kept.
    EXPECT_TRUE(login.servers.servers[ST_WB].guid == GUID_NULL);  // 36 characters: unchanged
}

TEST(KnockUser, OnlineIsRequiredNamesAreOptional) {
    // The parsed command stays alive in the lambda while the reader uses its element, and is
    // released on return.
    auto read = [](const char* text) {
        auto cmd = Parse(text);
        return MSP::OnKnockUser(cmd.get());
    };
    // Each of these two notices lacks one required field: the first has no Online, the second no
    // UserID. Either gap means no payload.
    EXPECT_FALSE(read("<cmd id=\"6604\"><UserID val=\"5\"/><DisplayName val=\"a\"/></cmd>"));
    EXPECT_FALSE(read("<cmd id=\"6604\"><Online val=\"1\"/></cmd>"));
    RV_UINT32 user = 0;
    // Both names start as "x", so the empty strings checked later prove that missing names are
    // delivered as empty.
    std::string display = "x", nick = "x";
    RV_INT32 online = 0;
    ASSERT_TRUE((TieSessionData<RV_UINT32, RV_STRING, RV_STRING, RV_INT32>(
        read("<cmd id=\"6604\"><UserID val=\"-1\"/><Online val=\"1\"/></cmd>"),
        [&](RV_UINT32& u, RV_STRING& d, RV_STRING& n, RV_INT32& o) {
            user = u;
            display = d;
            nick = n;
            online = o;
        })));
    EXPECT_EQ(4294967295u, user);
    EXPECT_EQ("", display);
    EXPECT_EQ("", nick);
    EXPECT_EQ(1, online);
}

TEST(DeptInfo, EndMarkerWithoutDepartmentsDeliversAnEmptyList) {
    auto cmd = Parse("<cmd id=\"6628\"><DeptEnd/></cmd>");
    // The list starts with one default entry, so it can only end up empty if the callback stored
    // the payload's empty list.
    DeptNodeList depts{DeptNodeInfo()};
    RV_INT32 end = 0;
    ASSERT_TRUE(
        (TieSessionData<DeptNodeList, RV_INT32>(MSP::OnQueryDeptInfo(cmd.get()), [&](DeptNodeList& d, RV_INT32& e) {
            depts = d;
            end = e;
        })));
    EXPECT_TRUE(depts.empty());
    // The mere presence of DeptEnd sets the marker; the element carries no val here.
    EXPECT_EQ(1, end);

    cmd = Parse(
        "<cmd id=\"6628\"><Dept><DeptID val=\"d1\"/><DeptName val=\"Sales\"/><ParentDeptID val=\"d0\"/></Dept>"
        "<Dept><DeptID val=\"d2\"/></Dept></cmd>");
    ASSERT_TRUE(
        (TieSessionData<DeptNodeList, RV_INT32>(MSP::OnQueryDeptInfo(cmd.get()), [&](DeptNodeList& d, RV_INT32& e) {
            depts = d;
            end = e;
        })));
    ASSERT_EQ(2u, depts.size());
    // Without DeptEnd the marker returns to 0, which tells the caller that this reply does not
    // close the list.
    EXPECT_EQ(0, end);
    // The reply contains no node type, so the 2 is supplied by the reader for departments of this
    // command.
    EXPECT_EQ(2, depts.front().node_type);
    EXPECT_EQ("d1", depts.front().node_id);
    EXPECT_EQ("Sales", depts.front().node_name);
    EXPECT_EQ("d0", depts.front().parent_id);
    EXPECT_EQ(0, depts.front().level);
    // A department with only its id is kept, with an empty name; it neither ends the list nor is
    // skipped.
    EXPECT_EQ("", depts.back().node_name);
}

TEST(ValueForms, AU32AboveTheSignedRangeIsWrittenNegativeAndReadBack) {
    TiXmlElement cmd("cmd");
    // KickUser fills in the bare element, setting both the command id and the user. The value is
    // written as a signed 32-bit number, so 4294967295 appears as -1.
    ASSERT_TRUE(MSP::KickUser(&cmd, 4294967295u));
    EXPECT_EQ("<cmd id=\"6506\"><UserID val=\"-1\" /></cmd>", cmdtest::Xml(cmd));
    // The reading side turns the same -1 back into 4294967295, so an id survives the round trip
    // although its text looks negative.
    auto leave = Parse("<cmd id=\"6605\"><UserID val=\"-1\"/></cmd>");
    RV_UINT32 user = 0;
    ASSERT_TRUE(TieSessionData<RV_UINT32>(MSP::OnUserLeave(leave.get()), [&](RV_UINT32& u) { user = u; }));
    EXPECT_EQ(4294967295u, user);
    // Leading blanks are skipped and reading stops at the first character that is not a digit, so
    // this text gives 42 and is not refused.
    auto spaced = Parse("<cmd id=\"6605\"><UserID val=\"  42abc\"/></cmd>");
    ASSERT_TRUE(TieSessionData<RV_UINT32>(MSP::OnUserLeave(spaced.get()), [&](RV_UINT32& u) { user = u; }));
    EXPECT_EQ(42u, user);
}

}  // namespace
