/*
 * Keeps the records of a meeting's participants in three places: one local user, a map of real
 * users and a map of virtual terminals. Lookups test the local id first, so that id never resolves
 * to a map entry. Methods that read or change the records take the mutex, while the two Find
 * helpers rely on their caller holding it. Some getters return pointers or references into the
 * store, which the mutex no longer protects after the return; others hand out heap copies that
 * must go back through ReleaseUserObj.
 */
#include "room/MeetingUserManager.h"

namespace meetingcore {

using WBASELIB::WAutoLock;

void MeetingUserManager::SetLocalUser(RoomUserInfo* info) {
    WAutoLock hold(&m_mutex);
    if (info != nullptr) m_local_user = *info;
}

void MeetingUserManager::SetNodeList(DeptNodeList* lsNode) {
    WAutoLock hold(&m_mutex);
    if (lsNode != nullptr) m_user_node_list = *lsNode;
}

void MeetingUserManager::SetDeptList(DeptNodeList* lsDept) {
    WAutoLock hold(&m_mutex);
    if (lsDept != nullptr) m_user_dept_list = *lsDept;
}

// Replaces the stored list; earlier entries are not kept.
void MeetingUserManager::AppendDeptList(DeptNodeList* lsDept) { SetDeptList(lsDept); }

// An id that is already present keeps its old record, because emplace does not overwrite. Use
// ModifyUser to refresh one.
void MeetingUserManager::AddUser(const RoomUserInfo& info) {
    WAutoLock hold(&m_mutex);
    if (IsLocalID(info.id) || IsVirtualTerminal(info.terminal)) return;
    m_user_map.emplace(info.id, info);
}

// Returns the stored record, which for a duplicate id is the earlier one and not info. Null means
// the id is local or the terminal is not virtual.
RoomUserInfo* MeetingUserManager::AddVirtualUser(const RoomUserInfo& info) {
    WAutoLock hold(&m_mutex);
    if (IsLocalID(info.id) || !IsVirtualTerminal(info.terminal)) return nullptr;
    return &m_virtual_user_map.emplace(info.id, info).first->second;
}

void MeetingUserManager::RemoveUser(RV_UINT32 dwUserID) {
    WAutoLock hold(&m_mutex);
    if (IsLocalID(dwUserID)) return;
    // The virtual map is touched only when no real user had the id.
    if (m_user_map.erase(dwUserID) == 0) m_virtual_user_map.erase(dwUserID);
}

// Replaces the whole record, so info must be complete. False means the id is unknown; nothing is
// added in that case.
bool MeetingUserManager::ModifyUser(RV_UINT32 dwUserID, const RoomUserInfo& info) {
    WAutoLock hold(&m_mutex);
    if (IsLocalID(dwUserID)) {
        m_local_user = info;
        return true;
    }
    auto real = m_user_map.find(dwUserID);
    if (real != m_user_map.end()) {
        real->second = info;
        return true;
    }
    auto virt = m_virtual_user_map.find(dwUserID);
    if (virt != m_virtual_user_map.end()) {
        virt->second = info;
        return true;
    }
    return false;
}

// Does not search virtual users, so the methods built on it report them as not found. The caller
// must hold m_mutex.
RoomUserInfo* MeetingUserManager::FindLocalOrReal(RV_UINT32 id) {
    if (IsLocalID(id)) return &m_local_user;
    auto real = m_user_map.find(id);
    return real != m_user_map.end() ? &real->second : nullptr;
}

VideoChannel* MeetingUserManager::FindChannel(RoomUserInfo* user, BYTE channel) {
    auto found = user->video_channels.find(channel);
    return found != user->video_channels.end() ? &found->second : nullptr;
}

bool MeetingUserManager::ModifyUserAudioBroadcastState(RV_UINT32 dwUserID, BYTE state) {
    WAutoLock hold(&m_mutex);
    RoomUserInfo* user = FindLocalOrReal(dwUserID);
    if (user == nullptr) return false;
    user->audio_channel.state = state;
    return true;
}

// The result tells only whether the user was found: a channel the user does not have changes
// nothing and still gives true.
bool MeetingUserManager::ModifyUserVideoBroadcastState(RV_UINT32 dwUserID, BYTE channel, BYTE state) {
    WAutoLock hold(&m_mutex);
    RoomUserInfo* user = FindLocalOrReal(dwUserID);
    if (user == nullptr) return false;
    if (VideoChannel* video = FindChannel(user, channel)) video->state = state;
    return true;
}

bool MeetingUserManager::ModifyUserVideoRecvState(RV_UINT32 dwUserID, BYTE channel, bool recv) {
    WAutoLock hold(&m_mutex);
    RoomUserInfo* user = FindLocalOrReal(dwUserID);
    if (user == nullptr) return false;
    if (VideoChannel* video = FindChannel(user, channel)) video->is_recv_video = recv ? 1 : 0;
    return true;
}

// Moves a real or virtual record into out and erases it from its map. The local user is copied and
// stays.
bool MeetingUserManager::TakeOutUserObj(RV_UINT32 dwUserID, RoomUserInfo* out) {
    WAutoLock hold(&m_mutex);
    if (out == nullptr) return false;
    if (IsLocalID(dwUserID)) {
        *out = m_local_user;
        return true;
    }
    for (RoomUserInfoMap* map : {&m_user_map, &m_virtual_user_map}) {
        auto found = map->find(dwUserID);
        if (found == map->end()) continue;
        *out = std::move(found->second);
        map->erase(found);
        return true;
    }
    return false;
}

// The local user and the virtual users are left in place.
void MeetingUserManager::Clear() {
    WAutoLock hold(&m_mutex);
    m_user_map.clear();
}

RV_UINT32 MeetingUserManager::GetLocalUserID() {
    WAutoLock hold(&m_mutex);
    return m_local_user.id;
}

const RoomUserInfo* MeetingUserManager::GetLocalUser() {
    WAutoLock hold(&m_mutex);
    return &m_local_user;
}

// On success the caller owns the copy in info; on failure info is not written.
bool MeetingUserManager::GetUser(RV_UINT32 dwUserID, RoomUserInfo** info) {
    WAutoLock hold(&m_mutex);
    if (info == nullptr) return false;
    const RoomUserInfo* user = FindLocalOrReal(dwUserID);
    if (user == nullptr) return false;
    *info = new RoomUserInfo(*user);
    return true;
}

const RoomUserInfo* MeetingUserManager::GetUser(RV_UINT32 dwUserID) {
    WAutoLock hold(&m_mutex);
    return FindLocalOrReal(dwUserID);
}

// Searches all three places. The pointer leads to the live record and must not be used after that
// record is removed.
RoomUserInfo* MeetingUserManager::GetUserObj(RV_UINT32 dwUserID) {
    WAutoLock hold(&m_mutex);
    if (RoomUserInfo* user = FindLocalOrReal(dwUserID)) return user;
    auto virt = m_virtual_user_map.find(dwUserID);
    return virt != m_virtual_user_map.end() ? &virt->second : nullptr;
}

RoomUserInfo* MeetingUserManager::GetVirtualUserObj(RV_UINT32 dwUserID) {
    WAutoLock hold(&m_mutex);
    if (IsLocalID(dwUserID)) return &m_local_user;
    auto virt = m_virtual_user_map.find(dwUserID);
    return virt != m_virtual_user_map.end() ? &virt->second : nullptr;
}

// The lock ends at the return, so it does not cover a caller's walk through the map.
const RoomUserInfoMap& MeetingUserManager::GetRealUserMap() {
    WAutoLock hold(&m_mutex);
    return m_user_map;
}

// The added one is the local user; virtual users are not counted. Three real users give 4.
RV_UINT32 MeetingUserManager::GetUserCount() {
    WAutoLock hold(&m_mutex);
    return static_cast<RV_UINT32>(m_user_map.size()) + 1;
}

RV_UINT32 MeetingUserManager::GetOnlineUserCount() {
    WAutoLock hold(&m_mutex);
    // Starts at one for the local user, who is counted without a check. With three real users, one
    // of them offline, the result is 3.
    RV_UINT32 online = 1;
    for (const auto& entry : m_user_map) {
        if (entry.second.is_offline == USER_ONLINE) ++online;
    }
    return online;
}

// Looks for a presenter among the real users only and returns a copy of the first match, which the
// caller must release.
bool MeetingUserManager::GetDataUser(RoomUserInfo** info) {
    WAutoLock hold(&m_mutex);
    if (info == nullptr) return false;
    for (const auto& entry : m_user_map) {
        if (entry.second.state.presenter != DONE) continue;
        *info = new RoomUserInfo(entry.second);
        return true;
    }
    return false;
}

bool MeetingUserManager::HasDataUser() {
    WAutoLock hold(&m_mutex);
    for (const auto& entry : m_user_map) {
        if (entry.second.state.presenter == DONE) return true;
    }
    return false;
}

// Counterpart to the copies from GetUser and GetDataUser. Pointers from GetUserObj belong to the
// store and must not be passed here.
void MeetingUserManager::ReleaseUserObj(RoomUserInfo* info) { delete info; }

}  // namespace meetingcore
