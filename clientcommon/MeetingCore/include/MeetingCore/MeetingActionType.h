#pragma once
// The selector of a room's feature action (GetMeetingRoomAction); the
// comment names the action interface the caller converts the IAction to.
namespace meetingcore {

enum MeetingActionType {
    MAT_MEETING_STATE = 0,          // IMeetingStateAction
    MAT_ROLE_PERMISSION = 1,        // IRolePermissionAction
    MAT_MEETING_CONTROL = 2,        // IMeetingControlAction
    MAT_USER_CONTROL = 3,           // IMeetingUserControlAction
    MAT_LOCK_ROOM = 4,              // ILockMeetingRoomAction
    MAT_ROOMCHAR = 5,               // IMeetingRoomCharAction
    MAT_WATERMARK = 6,              // IMeetingWaterMarkAction
    MAT_ROLLCALL = 7,               // IMeetingRollCallAction
    MAT_MESSAGE = 8,                // IMeetingMessageAction
    MAT_FILE = 9,                   // IMeetingFileAction
    MAT_MEDIA_SHARE = 10,           // IMeetingMediaShareAction
    MAT_APP_SHARE = 11,             // IMeetingAppShareAction
    MAT_VOTE_SHARE = 12,            // IMeetingVoteShareAction
    MAT_AUDIO_SHARE = 13,           // IMeetingAudioShareAction
    MAT_VIDEO_SHARE = 14,           // IMeetingVideoShareAction
    MAT_PTZ_CAMERA_CONTROL = 15,    // IMeetingPTZCameraControlAction
    MAT_VIRTUAL_VIDEO_DEVICE = 16,  // IVirtualVideoDeviceAction
    MAT_AVMIX_CONFIG = 17,          // IMeetingAVMixConfigAction
    MAT_TERMINAL_INVITE = 18,       // ITerminalInviteAction
    MAT_GROUP_MEETING = 19,         // IGroupMeetingAction
    MAT_MEETING_RECORDER = 20,      // IMeetingRecorderAction
};

constexpr int MEETING_ACTION_TYPE_COUNT = 21;

}  // namespace meetingcore
