/*
 * Maps permission texts to small numbers and back through one process-wide list, where a text's
 * position is its number. The list starts with the fixed names and grows at the end when Lookup
 * meets an unknown text; nothing is removed or reordered, so a number keeps its meaning. Lookup
 * fills the list itself, whereas GetString and Size report on it as it stands. All of them take
 * the same lock.
 */
#include "protocol/codec/RolePermissionCodeTable.h"

#include <deque>
#include <mutex>
#include <string>

namespace meetingcore {

namespace {

// Index = RolePermission. The spelling is the servers' own (82 and 23 included).
const char* const kFixedCodes[INIT_DEF_ROLE_PERMISSION_COUNT] = {
    "Audio",
    "AudioCanBeBroadcasted",
    "BroadcastOthersAudio",
    "ApplyBroadcastOwnAudio",
    "BroadcastOwnAudio",
    "StopBroadcastOwnAudio",
    "AutoBroadcastOwnAudio",
    "VoicePrivateChat",
    "ConfigOthersAudio",
    "ConfigOthersAudioMute",
    "Video",
    "VideoCanBeBroadcasted",
    "ViewOthersVideo",
    "ApplyBroadcastOwnVideo",
    "BroadcastOthersVideo",
    "BroadcastOwnVideo",
    "StopBroadcastOwnVideo",
    "AutoBroadcastOwnVideo",
    "ConfigOthersVideo",
    "ConfigVideoSubtitles",
    "ConfigOthersPtzCamera",
    "CreateVideoSourceShare",
    "CreateManualRollcall",
    "Operate_voice_motivation",
    "OperateMeetingRecord",
    "CreateLocalVideoPolling",
    "OperateBroadcastVideoPolling",
    "Whiteboard",
    "CreateWhiteboard",
    "MarkWhiteboard",
    "ConfigOthersWhiteboardMark",
    "SaveWhiteboard",
    "ConfigOwnWhiteboardPage",
    "Mediashare",
    "CreateMediashare",
    "Appshare",
    "CreateAppshare",
    "ApplyAppshareControl",
    "FileManager",
    "FileShare",
    "UploadFile",
    "OperateOthersFile",
    "Chat",
    "OperatePublicChat",
    "OperatePrivateChat",
    "ConfigOthersPublicChat",
    "ConfigOthersPrivateChat",
    "ConfigChatCheck",
    "CheckChat",
    "Voteshare",
    "ConfigWaterMark",
    "PhoneInvitation",
    "H323Invitation",
    "OnlineInvitation",
    "GroupMeeting",
    "CreateGroupMeeting",
    "PullUserIntoGroupMeeting",
    "ConfigMeetingSubtitles",
    "ConfigQuicklyRollcall",
    "ConfigFollowLayout",
    "BroadcastOwnLayout",
    "ApplyAdminPermissions",
    "ConfigOthersAdminPermissions",
    "ApplyPresenter",
    "ConfigOthersPresenter",
    "KickUser",
    "OperateMeetingUserPermissions",
    "CloseMeeting",
    "ViewUserInfo",
    "ModifyUserInfo",
    "LockMeeting",
    "CreateMeetingMute",
    "ViewParticipant",
    "ConfigCreateWhiteboardShare",
    "ConfigCreateMediaShare",
    "ConfigCreateAppShare",
    "CloseOthersWhiteboard",
    "CloseOthersMediashare",
    "CloseOthersAppshare",
    "ConfigBroadcastLayout",
    "RegainBroadcastLayout",
    "WhiteboardTurnPage",
    "ConfigOthersApplyBroadcastAudo",
    "ManualBroadcastOwnLayout",
};

std::mutex g_table_lock;
// A deque keeps its entries in place while it grows: handed-out texts stay valid.
std::deque<std::string> g_table;

// The caller must hold g_table_lock; taking it here as well would lock a std::mutex twice from one
// thread.
void FillLocked() {
    if (!g_table.empty()) return;
    // The array's length comes from the constant, not from the names listed. A constant raised
    // without a new name would leave a null pointer here, which std::string must not be built
    // from.
    for (const char* code : kFixedCodes) g_table.emplace_back(code);
}

}  // namespace

void RolePermissionCodeTable::InitIfEmpty() {
    std::lock_guard<std::mutex> hold(g_table_lock);
    FillLocked();
}

RolePermission RolePermissionCodeTable::Lookup(const char* text) {
    // A null text is treated as the empty text and gets an entry like any other.
    const std::string code = text != nullptr ? text : "";
    std::lock_guard<std::mutex> hold(g_table_lock);
    FillLocked();
    for (std::size_t i = 0; i < g_table.size(); ++i) {
        if (g_table[i] == code) return static_cast<RolePermission>(i);
    }
    // With the 84 fixed codes at 0 to 83, the first unknown text gets 84 and the next 85. Search
    // and append share one lock hold, so two threads cannot add the same text twice.
    g_table.push_back(code);
    return static_cast<RolePermission>(g_table.size() - 1);
}

const char* RolePermissionCodeTable::GetString(RolePermission code) {
    std::lock_guard<std::mutex> hold(g_table_lock);
    const auto index = static_cast<std::size_t>(code);
    // Before the first fill the table is empty and every code gives null.
    if (static_cast<int>(code) < 0 || index >= g_table.size()) return nullptr;
    // The pointer is used after the lock is released, which works because entries are neither
    // moved nor changed.
    return g_table[index].c_str();
}

// Gives 0 until InitIfEmpty or Lookup has filled the table.
std::size_t RolePermissionCodeTable::Size() {
    std::lock_guard<std::mutex> hold(g_table_lock);
    return g_table.size();
}

}  // namespace meetingcore
