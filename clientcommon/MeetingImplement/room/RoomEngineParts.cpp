/*
 * Connects the runtime's creation hooks to the concrete user manager and role-permission engine;
 * the creators return objects made with new and keep no pointer to them, and the engine has its
 * meeting set before the runtime receives it.
 */
#include "room/RoomEngineParts.h"

#include "room/MeetingUserManager.h"
#include "room/RolePermissionEngine.h"
#include "runtime/MeetingDataContainer.h"
#include "runtime/MeetingPartFactories.h"

namespace meetingcore {

void InstallRoomEngineParts(MeetingPartFactories* parts) {
    if (parts == nullptr) return;
    InstallPart(&parts->user_manager, [] { return new MeetingUserManager(); });
    InstallPart(&parts->role_engine, [](MeetingDataContainer* meeting) {
        auto* engine = new RolePermissionEngine();
        engine->Init(meeting);
        return engine;
    });
    parts->role_engine.update_permission = [](RolePermissionEngine* engine, const UserPermissionMap& awards) {
        engine->OnUpdateUserPermission(awards);
    };
}

}  // namespace meetingcore
