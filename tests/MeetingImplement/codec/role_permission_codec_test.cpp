#include "CodecTestUtil.h"
#include "protocol/codec/RolePermissionCodeTable.h"
#include "protocol/codec/RolePermissionCodec.h"

namespace mc = meetingcore;
using codectest::Xml;

namespace {

const char* const kRoles =
    "<cmd>"
    "<Role><RoleCode val=\"presenter\"/><Permissions>"
    "<Whiteboard val=\"1\"><CreateWhiteboard val=\"1\"/><SaveWhiteboard val=\"0\"/></Whiteboard>"
    "<Video val=\"0\"><ViewOthersVideo val=\"1\"/></Video>"
    "<FreshCode val=\"1\"/>"
    "</Permissions></Role>"
    "<Role><RoleCode val=\"\"/><Permissions><Chat val=\"1\"/></Permissions></Role>"
    "<Role><Permissions><Chat val=\"1\"/></Permissions></Role>"
    "<Role><RoleCode val=\"admin\"/><Permissions>"
    "<Chat val=\"1\"><CreateWhiteboard val=\"1\"/></Chat><Audio val=\" 1\"/><Appshare/>"
    "</Permissions></Role>"
    "%s</cmd>";

std::string RolesText(bool with_end) {
    char text[2048];
    snprintf(text, sizeof(text), kRoles, with_end ? "<RoleEnd/>" : "");
    return text;
}

}  // namespace

TEST(RolePermissionCodec, ReadsRolesWithCodesAndReportsTheEndMarker) {
    for (bool with_end : {true, false}) {
        SCOPED_TRACE(with_end ? "with RoleEnd" : "without RoleEnd");
        Xml xml(RolesText(with_end));
        mc::RoleInfoList roles;
        mc::RolePermissionInfoMap permissions;
        EXPECT_EQ(mc::GetRolePermissionInfo(xml.root(), &roles, &permissions), with_end);
        ASSERT_EQ(roles.size(), 2u) << "roles without a code are skipped, the list is read either way";
        EXPECT_EQ(roles.front().code, "presenter");
        EXPECT_EQ(roles.front().permissions,
                  (mc::RolePermissionCodeSet{"CreateWhiteboard", "FreshCode", "Whiteboard"}));
        EXPECT_EQ(roles.back().code, "admin");
        EXPECT_EQ(roles.back().permissions, (mc::RolePermissionCodeSet{"Audio", "Chat", "CreateWhiteboard"}));
    }
}

TEST(RolePermissionCodec, DeniedEntrySkipsItsSubtreeAndFirstParentStays) {
    Xml xml(RolesText(true));
    mc::RoleInfoList roles;
    mc::RolePermissionInfoMap permissions;
    mc::GetRolePermissionInfo(xml.root(), &roles, &permissions);
    EXPECT_EQ(permissions.count("Video"), 0u);
    EXPECT_EQ(permissions.count("ViewOthersVideo"), 0u);
    EXPECT_EQ(permissions.count("SaveWhiteboard"), 0u);
    ASSERT_EQ(permissions.count("CreateWhiteboard"), 1u);
    const mc::RolePermissionInfo& create = permissions.at("CreateWhiteboard");
    EXPECT_EQ(create.parent, "Whiteboard") << "granted under Chat later, keeps its first parent";
    EXPECT_EQ(create.permission, mc::CREATE_WHITEBOARD);
    EXPECT_EQ(create.code, "CreateWhiteboard");
    EXPECT_TRUE(create.sub.empty());
    EXPECT_EQ(permissions.at("Whiteboard").parent, "");
    EXPECT_EQ(permissions.at("Audio").permission, mc::AUDIO);
}

TEST(RolePermissionCodec, UnknownCodesAreAppendedToTheCodeTableOnce) {
    mc::RolePermissionCodeTable::InitIfEmpty();
    if (mc::RolePermissionCodeTable::Size() != 84u) GTEST_SKIP() << "needs a process of its own (as under CTest)";
    Xml xml(RolesText(true));
    mc::RoleInfoList roles;
    mc::RolePermissionInfoMap permissions;
    mc::GetRolePermissionInfo(xml.root(), &roles, &permissions);
    EXPECT_EQ(permissions.at("FreshCode").permission, static_cast<mc::RolePermission>(84));
    EXPECT_EQ(mc::RolePermissionCodeTable::Lookup("FreshCode"), 84);
    EXPECT_EQ(mc::RolePermissionCodeTable::Lookup("OtherFreshCode"), 85);
    EXPECT_EQ(mc::RolePermissionCodeTable::Size(), 86u);
    EXPECT_STREQ(mc::RolePermissionCodeTable::GetString(static_cast<mc::RolePermission>(84)), "FreshCode");
}

TEST(RolePermissionCodec, NullArgumentsGiveFalseOrNothing) {
    Xml xml(RolesText(true));
    mc::RoleInfoList roles;
    mc::RolePermissionInfoMap permissions;
    mc::RoleInfo role;
    EXPECT_FALSE(mc::GetRolePermissionInfo(nullptr, &roles, &permissions));
    EXPECT_FALSE(mc::GetRolePermissionInfo(xml.root(), nullptr, &permissions));
    EXPECT_FALSE(mc::GetRolePermissionInfo(xml.root(), &roles, nullptr));
    mc::GetRolePermissions(xml.root(), nullptr, &role, nullptr);
    mc::GetRolePermissions(xml.root(), &permissions, nullptr, nullptr);
    EXPECT_TRUE(roles.empty());
    EXPECT_TRUE(permissions.empty());
}

TEST(CodeTable, FixedCodesKeepTheServersSpelling) {
    struct Case {
        mc::RolePermission code;
        const char* text;
    };
    const Case cases[] = {{mc::AUDIO, "Audio"},
                          {mc::OPERATE_VOICE_MOTIVATION, "Operate_voice_motivation"},
                          {mc::CREATE_WHITEBOARD, "CreateWhiteboard"},
                          {mc::MEDIASHARE, "Mediashare"},
                          {mc::CONFIG_OTHERS_APPLY_BROADCAST_AUDIO, "ConfigOthersApplyBroadcastAudo"},
                          {mc::MANUAL_BROADCAST_OWN_LAYOUT, "ManualBroadcastOwnLayout"}};
    mc::RolePermissionCodeTable::InitIfEmpty();
    EXPECT_GE(mc::RolePermissionCodeTable::Size(), 84u);
    for (const Case& c : cases) {
        EXPECT_STREQ(mc::RolePermissionCodeTable::GetString(c.code), c.text);
        EXPECT_EQ(mc::RolePermissionCodeTable::Lookup(c.text), c.code);
    }
    const auto size = mc::RolePermissionCodeTable::Size();
    EXPECT_EQ(mc::RolePermissionCodeTable::GetString(static_cast<mc::RolePermission>(size)), nullptr);
    EXPECT_EQ(mc::RolePermissionCodeTable::GetString(static_cast<mc::RolePermission>(-1)), nullptr);
    // Letter case counts: a differently written code is a new one.
    EXPECT_EQ(mc::RolePermissionCodeTable::Lookup("createwhiteboard"), static_cast<mc::RolePermission>(size));
}

// Fault: the table was refilled at every engine's start, so a code appended
// during a meeting could change its index under the codec's feet.
TEST(CodeTable, AFilledTableKeepsItsAppendedCodes) {
    const mc::RolePermission appended = mc::RolePermissionCodeTable::Lookup("ServerOnlyCode");
    EXPECT_GE(appended, 84);
    const char* text = mc::RolePermissionCodeTable::GetString(appended);
    mc::RolePermissionCodeTable::InitIfEmpty();
    EXPECT_EQ(mc::RolePermissionCodeTable::Lookup("ServerOnlyCode"), appended);
    EXPECT_EQ(mc::RolePermissionCodeTable::GetString(appended), text);
    EXPECT_STREQ(text, "ServerOnlyCode");
}

TEST(UserPermissionCodec, RestoreEntriesAndEntriesWithoutValueAreSkipped) {
    Xml xml(
        "<cmd><CreateWhiteboard val=\"0\"/><MarkWhiteboard val=\"1\"/><SaveWhiteboard val=\"2\"/>"
        "<Chat/><Audio val=\"7\"/><Video val=\"x\"/></cmd>");
    mc::UserPermissionList awards;
    awards.emplace_back("Kept", mc::PS_ENABLE);
    mc::GetUserPermission(xml.root(), &awards);
    const mc::UserPermissionList expected = {{"Kept", mc::PS_ENABLE},
                                             {"CreateWhiteboard", mc::PS_DISABLE},
                                             {"MarkWhiteboard", mc::PS_ENABLE},
                                             {"Audio", static_cast<mc::PermissionState>(7)},
                                             {"Video", mc::PS_DISABLE}};
    EXPECT_EQ(awards, expected);
    mc::GetUserPermission(nullptr, &awards);
    mc::GetUserPermission(xml.root(), nullptr);
    EXPECT_EQ(awards.size(), expected.size());
}
