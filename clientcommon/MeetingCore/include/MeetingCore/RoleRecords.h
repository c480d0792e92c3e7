#pragma once
// Roles and the permissions of a role. A permission's value is the index of
// its text code in the role-permission engine's code table; 0-83 are fixed
// and travel between clients, codes beyond them are appended at run time.
#include <utility>

#include "MeetingCore/MeetingTypes.h"

namespace meetingcore {

enum RolePermission : RV_INT32 {
    AUDIO = 0,
    AUDIO_CAN_BE_BROADCASTED = 1,
    BROADCAST_OTHERS_AUDIO = 2,
    APPLY_BROADCAST_OWN_AUDIO = 3,
    BROADCAST_OWN_AUDIO = 4,
    STOP_BROADCAST_OWN_AUDIO = 5,
    AUTO_BROADCAST_OWN_AUDIO = 6,
    VOICE_PRIVATE_CHAT = 7,
    CONFIG_OTHERS_AUDIO = 8,
    CONFIG_OTHERS_AUDIO_MUTE = 9,
    VIDEO = 10,
    VIDEO_CAN_BE_BROADCASTED = 11,
    VIEW_OTHERS_VIDEO = 12,
    APPLY_BROADCAST_OWN_VIDEO = 13,
    BROADCAST_OTHERS_VIDEO = 14,
    BROADCAST_OWN_VIDEO = 15,
    STOP_BROADCAST_OWN_VIDEO = 16,
    AUTO_BROADCAST_OWN_VIDEO = 17,
    CONFIG_OTHERS_VIDEO = 18,
    CONFIG_VIDEO_SUBTITLES = 19,
    CONFIG_OTHERS_PTZ_CAMERA = 20,
    CREATE_VIDEO_SOURCE_SHARE = 21,
    CREATE_MANUAL_ROLLCALL = 22,
    OPERATE_VOICE_MOTIVATION = 23,
    OPERATE_MEETING_RECORD = 24,
    CREATE_LOCAL_VIDEO_POLLING = 25,
    OPERATE_BROADCAST_VIDEO_POLLING = 26,
    WHITEBOARD = 27,
    CREATE_WHITEBOARD = 28,
    MARK_WHITEBOARD = 29,
    CONFIG_OTHERS_WHITEBOARD_MARK = 30,
    SAVE_WHITEBOARD = 31,
    CONFIG_OWN_WHITEBOARD_PAGE = 32,
    MEDIASHARE = 33,
    CREATE_MEDIASHARE = 34,
    APPSHARE = 35,
    CREATE_APPSHARE = 36,
    APPLY_APPSHARE_CONTROL = 37,
    FILE_MANAGER = 38,
    FILE_SHARE = 39,
    UPLOAD_FILE = 40,
    OPERATE_OTHERS_FILE = 41,
    CHAT = 42,
    OPERATE_PUBLIC_CHAT = 43,
    OPERATE_PRIVATE_CHAT = 44,
    CONFIG_OTHERS_PUBLIC_CHAT = 45,
    CONFIG_OTHERS_PRIVATE_CHAT = 46,
    CONFIG_CHAT_CHECK = 47,
    CHECK_CHAT = 48,
    VOTESHARE = 49,
    CONFIG_WATER_MARK = 50,
    PHONE_INVITATION = 51,
    H323_INVITATION = 52,
    ONLINE_INVITATION = 53,
    GROUP_MEETING = 54,
    CREATE_GROUP_MEETING = 55,
    PULL_USER_INTO_GROUP_MEETING = 56,
    CONFIG_MEETING_SUBTITLES = 57,
    CONFIG_QUICKLY_ROLLCALL = 58,
    CONFIG_FOLLOW_LAYOUT = 59,
    BROADCAST_OWN_LAYOUT = 60,
    APPLY_ADMIN_PERMISSIONS = 61,
    CONFIG_OTHERS_ADMIN_PERMISSIONS = 62,
    APPLY_PRESENTER = 63,
    CONFIG_OTHERS_PRESENTER = 64,
    KICK_USER = 65,
    OPERATE_MEETING_USER_PERMISSIONS = 66,
    CLOSE_MEETING = 67,
    VIEW_USER_INFO = 68,
    MODIFY_USER_INFO = 69,
    LOCK_MEETING = 70,
    CREATE_MEETING_MUTE = 71,
    VIEW_PARTICIPANT = 72,
    CONFIG_CREATE_WHITEBOARD_SHARE = 73,
    CONFIG_CREATE_MEDIA_SHARE = 74,
    CONFIG_CREATE_APP_SHARE = 75,
    CLOSE_OTHERS_WHITEBOARD = 76,
    CLOSE_OTHERS_MEDIASHARE = 77,
    CLOSE_OTHERS_APPSHARE = 78,
    CONFIG_BROADCAST_LAYOUT = 79,
    REGAIN_BROADCAST_LAYOUT = 80,
    WHITEBOARD_TURN_PAGE = 81,
    CONFIG_OTHERS_APPLY_BROADCAST_AUDIO = 82,
    MANUAL_BROADCAST_OWN_LAYOUT = 83,
    INIT_DEF_ROLE_PERMISSION_COUNT = 84,
};

typedef RVStringHashSet RolePermissionCodeSet;

// One permission of the code table.
struct RolePermissionInfo {
    RolePermission permission = AUDIO;
    RV_STRING code;    // its text code
    RV_STRING parent;  // code of the parent permission
    RolePermissionCodeSet sub;

    RolePermissionInfo() = default;
    RolePermissionInfo(RolePermission p, const RV_STRING& c, const RV_STRING& par)
        : permission(p), code(c), parent(par) {}
};

struct RoleInfo {
    RV_STRING code;
    RolePermissionCodeSet permissions;  // codes of the permissions the role holds
};

struct RolePermissionDetail {
    RolePermission permission = AUDIO;
    bool enable = false;
    RVStringVector role_set;  // the roles concerned
};
typedef std::vector<RolePermissionDetail> MultiRolePermissionDetail;

typedef std::pair<RolePermission, bool> RolePermissionData;
typedef std::vector<RolePermissionData> MultiRolePermissionData;
typedef std::vector<RolePermission> MultiRolePermission;

// The state of one permission of one user.
enum PermissionState : RV_INT32 {
    PS_DISABLE = 0,
    PS_ENABLE = 1,
    PS_RESTORE = 2,  // back to what the user's role gives
};

enum PermissionCheckResult {
    PCR_DISABLE = 0,
    PCR_ENABLE = 1,
    PCR_NOTFIND = 2,
};

}  // namespace meetingcore
