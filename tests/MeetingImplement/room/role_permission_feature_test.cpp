// The role-permission feature: checks answered by the engine, and the
// notices of role and user permission changes reported in their order,
// with the local user's own permission told when it changes.
#include <gtest/gtest.h>

#include "RoomTestSupport.h"

using namespace roomtest;

namespace {

// The tests send commands 6632 and 6635 through the room and compare the lines RoleLog wrote, in
// order; a self line is what the local user was told about its own permission.
class RolePermissionFeature : public RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        MeetingRoomFeatures features;
        room->GetFeatures(&features);
        roles = dynamic_cast<IRolePermissionAction*>(features.role_permission);
        ASSERT_NE(nullptr, roles);
        roles->AddNotify(&log);
        // The local user acts under attendee: a change to that role below also gives a self line,
        // a change to guest does not.
        Roles({{"attendee", AllPermissions()}, {"guest", {"Chat"}}});
    }
    void RoleChange(const std::string& role, const std::string& code, RV_INT32 value) {
        Deliver(Command(6632, MakeSessionMsg<RV_STRING, RV_STRING, RV_INT32>(role, code, value)));
    }
    void UserChange(RV_UINT32 user, const std::string& code, PermissionState state) {
        Deliver(Command(6635, MakeSessionMsg<RV_UINT32, RV_STRING, PermissionState>(user, code, state)));
    }

    IRolePermissionAction* roles = nullptr;
    RoleLog log;
};

TEST_F(RolePermissionFeature, ChecksAreTheEnginesAnswers) {
    EXPECT_TRUE(roles->CheckRolePermission(CHAT, "guest"));
    EXPECT_FALSE(roles->CheckRolePermission(KICK_USER, "guest"));
    // 9 is neither answer, so the 1 and 0 below show that both bytes were written. The call
    // returns true although KICK_USER is refused, so a caller has to read the bytes for the single
    // answers.
    BYTE result[2] = {9, 9};
    EXPECT_TRUE(roles->CheckRolePermission(MultiRolePermission{CHAT, KICK_USER}, result, "guest"));
    EXPECT_EQ(1, result[0]);
    EXPECT_EQ(0, result[1]);
}

TEST_F(RolePermissionFeature, ARevokeOfTheLocalRoleTellsTheLocalUserAfterTheRole) {
    RoleChange("attendee", "MarkWhiteboard", 0);
    EXPECT_EQ((std::vector<std::string>{"role attendee MarkWhiteboard 0", "self MarkWhiteboard 0"}), log.lines);
    EXPECT_FALSE(meeting->Engine()->CheckUserPermission(MARK_WHITEBOARD, RV_UINT32(0)));
}

TEST_F(RolePermissionFeature, AChangeOfAnotherRoleIsOnlyTheRolesNotice) {
    RoleChange("guest", "KickUser", 1);
    EXPECT_EQ((std::vector<std::string>{"role guest KickUser 1"}), log.lines);
    EXPECT_TRUE(meeting->Engine()->CheckRolePermission(KICK_USER, "guest"));
}

// Fault: a role change was judged only against the local user's own role, so
// a presenter who lost a right granted through the presenter role was not told.
TEST_F(RolePermissionFeature, AChangeOfARoleThatAStateLendsTellsTheLocalUser) {
    // attendee holds Chat alone, so MarkWhiteboard can reach the local user just through a role
    // that one of its states lends.
    Roles({{"attendee", {"Chat"}},
           {"presenter", {"MarkWhiteboard"}},
           {"old_presenter", {"MarkWhiteboard"}},
           {"data_sharer", {"MarkWhiteboard"}},
           {"admin", {"MarkWhiteboard"}},
           {"super", {"MarkWhiteboard"}}});
    struct Case {
        const char* role;
        BYTE presenter, data_sharer, manager, super_manager;
        RV_INT32 value;
        bool told;  // whether the local user hears of its own permission
        const char* self;
    };
    // presenter, data_sharer and manager lend their roles at 2, and the rows with presenter or
    // manager at 1 expect no self line; super_manager already lends super at 1. In the last row
    // the other three are 2 but super_manager is 0, so a revoke for super does not concern the
    // local user.
    const Case cases[] = {
        {"presenter", 2, 0, 0, 0, 0, true, "self MarkWhiteboard 0"},
        {"presenter", 2, 0, 0, 0, 1, true, "self MarkWhiteboard 1"},
        {"old_presenter", 2, 0, 0, 0, 0, true, "self MarkWhiteboard 0"},
        {"presenter", 1, 0, 0, 0, 0, false, ""},
        {"data_sharer", 0, 2, 0, 0, 0, true, "self MarkWhiteboard 0"},
        {"admin", 0, 0, 2, 0, 0, true, "self MarkWhiteboard 0"},
        {"admin", 0, 0, 1, 0, 0, false, ""},
        {"super", 0, 0, 0, 1, 0, true, "self MarkWhiteboard 0"},
        {"super", 2, 2, 2, 0, 0, false, ""},
    };
    RoomUserInfo* local = meeting->Users()->GetUserObj(0);
    ASSERT_NE(nullptr, local);
    for (const Case& c : cases) {
        // Each case starts with the right granted by the changed role only.
        for (const char* role : {"presenter", "old_presenter", "data_sharer", "admin", "super"}) {
            meeting->Engine()->OnUpdateRolePermission(role, "MarkWhiteboard", false);
        }
        // In the row with value 1 the right is therefore already held when the command comes, and
        // the local user is still told.
        meeting->Engine()->OnUpdateRolePermission(c.role, "MarkWhiteboard", true);
        local->state.presenter = c.presenter;
        local->state.data_sharer = c.data_sharer;
        local->state.manager = c.manager;
        local->state.super_manager = c.super_manager;
        log.lines.clear();
        RoleChange(c.role, "MarkWhiteboard", c.value);
        std::vector<std::string> expected{std::string("role ") + c.role + " MarkWhiteboard " + std::to_string(c.value)};
        if (c.told) expected.push_back(c.self);
        EXPECT_EQ(expected, log.lines) << c.role << " " << int(c.presenter) << int(c.data_sharer) << int(c.manager)
                                       << int(c.super_manager);
    }
}

// For a user change the self line comes before the user line, the reverse of a role change, and it
// carries the state as sent: PS_RESTORE appears as 2.
TEST_F(RolePermissionFeature, AnAwardOfTheLocalUserIsToldToItFirst) {
    UserChange(kLocalId, "SaveWhiteboard", PS_RESTORE);
    UserChange(7, "Chat", PS_DISABLE);
    EXPECT_EQ((std::vector<std::string>{"self SaveWhiteboard 2", "user 100 SaveWhiteboard 2", "user 7 Chat 0"}),
              log.lines);
}

TEST_F(RolePermissionFeature, NoticesWithoutAnEngineAreStillReported) {
    RolePermissionEngine* engine = meeting->Engine();
    meeting->data.role_permission_engine = nullptr;
    RoleChange("attendee", "Chat", 1);
    UserChange(7, "Chat", PS_ENABLE);
    EXPECT_FALSE(roles->CheckRolePermission(CHAT, "attendee"));
    // The role line repeats the 1 from the command, but the self line says 0: with no engine to
    // ask, the check answers false.
    EXPECT_EQ((std::vector<std::string>{"role attendee Chat 1", "self Chat 0", "user 7 Chat 1"}), log.lines);
    // A failed EXPECT does not leave the test, so the engine is put back even when one of the
    // checks above fails.
    meeting->data.role_permission_engine = engine;
}

}  // namespace
