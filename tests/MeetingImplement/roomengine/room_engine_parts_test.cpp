/*
 * Takes the hook tables that InstallRoomEngineParts fills through their whole life: install,
 * create, view as the interface, destroy. Between creation and Init a permission map is pushed
 * into the role engine, and the check after Init shows that it was kept.
 */
#include <gtest/gtest.h>

#include "MeetingDataStandIn.h"
#include "room/RolePermissionEngine.h"
#include "room/RoomEngineParts.h"
#include "runtime/MeetingPartFactories.h"

namespace mc = meetingcore;

TEST(RoomEngineParts, HooksCreateViewAndDestroyTheManagerAndTheEngine) {
    mc::MeetingPartFactories parts;
    mc::InstallRoomEngineParts(&parts);
    ASSERT_TRUE(parts.user_manager.Installed());
    ASSERT_TRUE(parts.role_engine.Installed());
    ASSERT_TRUE(parts.role_engine.update_permission);

    mc::MeetingUserManager* users = parts.user_manager.Create();
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(parts.user_manager.ViewOf(users), static_cast<mc::IUserManager*>(users));
    // Destroy takes the address of the pointer because it also resets the caller's variable to
    // null.
    parts.user_manager.Destroy(&users);
    EXPECT_EQ(users, nullptr);

    mc::RolePermissionEngine* engine = parts.role_engine.Create(nullptr);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(parts.role_engine.ViewOf(engine), static_cast<mc::IRolePermissionEngine*>(engine));

    // The awards of room entry reach the engine and stay across its Init.
    mc::UserPermissionMap awards;
    // The key must equal the local user's id set below: the check passes user 0 and still expects
    // the award stored under 7.
    awards[7] = {{"Chat", mc::PS_ENABLE}};
    parts.role_engine.update_permission(engine, awards);
    roomtest::MeetingDataStandIn meeting;
    mc::RoomUserInfo local;
    local.id = 7;
    meeting.users.SetLocalUser(&local);
    ASSERT_TRUE(engine->Init(&meeting));
    EXPECT_TRUE(engine->CheckUserPermission(mc::CHAT, 0u));
    parts.role_engine.Destroy(&engine);
    EXPECT_EQ(engine, nullptr);

    // A null table has to be tolerated; returning from this call is the whole check.
    mc::InstallRoomEngineParts(nullptr);
}
