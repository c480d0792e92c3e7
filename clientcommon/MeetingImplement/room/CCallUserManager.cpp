/*
 * Keeps the called users of a meeting in a map by call id, with a multimap that leads from a phone
 * number to call ids. Searches by number go through the index first and then fetch the record, so
 * status changes are made in one place only. The queue of call ids is separate from both and
 * survives a reset.
 */
#include "room/CCallUserManager.h"

namespace meetingcore {

namespace {

// The states that make a number count as busy for CheckIsCalling.
bool InProgress(CallUserInfo::CallUserStatus status) {
    return status == CallUserInfo::PHONEJOINED || status == CallUserInfo::CALLING || status == CallUserInfo::HANGUPING;
}

}  // namespace

void CCallUserManager::Reset() {
    m_mapAllCallUser.clear();
    m_mapPhoneWithCallID.clear();
    m_setCallIng.clear();
}

void CCallUserManager::Init() { Reset(); }

void CCallUserManager::Clear() { Reset(); }

BOOL CCallUserManager::AddCallUser(const CallUserInfo& info) {
    m_mapAllCallUser[info.id] = info;
    m_mapPhoneWithCallID.emplace(info.phone_number, info.id);
    return TRUE;
}

BOOL CCallUserManager::DelCallUser(const CallUserInfo& info) {
    m_mapAllCallUser.erase(info.id);
    m_setCallIng.erase(info.id);
    // The number must be the one the record was added under, since only its index pairs are
    // searched.
    auto range = m_mapPhoneWithCallID.equal_range(info.phone_number);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == info.id) {
            m_mapPhoneWithCallID.erase(it);
            // Erasing invalidates the iterator, so the loop has to end here.
            break;
        }
    }
    return TRUE;
}

BOOL CCallUserManager::IsHaveCallPhone() { return m_mapAllCallUser.empty() ? FALSE : TRUE; }

BOOL CCallUserManager::CheckIsCalling(const RV_STRING& strPhonenumber) {
    auto range = m_mapPhoneWithCallID.equal_range(strPhonenumber);
    for (auto it = range.first; it != range.second; ++it) {
        auto user = m_mapAllCallUser.find(it->second);
        // One number can lead to several calls; a single one in progress is enough.
        if (user != m_mapAllCallUser.end() && InProgress(user->second.status)) return TRUE;
    }
    return FALSE;
}

BOOL CCallUserManager::ModifyCallUserStatus(DWORD dwID, CallUserInfo::CallUserStatus status) {
    auto user = m_mapAllCallUser.find(dwID);
    if (user == m_mapAllCallUser.end()) return FALSE;
    user->second.status = status;
    return TRUE;
}

// Uses only info.id; the status inside the caller's info stays as it was.
BOOL CCallUserManager::ModifyCallUserStatus(CallUserInfo& info, CallUserInfo::CallUserStatus status) {
    return ModifyCallUserStatus(info.id, status);
}

BOOL CCallUserManager::ModifyCallUserOperateStatus(const CallUserInfo& user, BYTE bOp) {
    auto held = m_mapAllCallUser.find(user.id);
    if (held == m_mapAllCallUser.end()) return FALSE;
    held->second.option = bOp;
    return TRUE;
}

BOOL CCallUserManager::MergeCallUser(CallUserInfo& info) {
    auto held = m_mapAllCallUser.find(info.id);
    if (held == m_mapAllCallUser.end()) return FALSE;
    // Must precede the assignment below, which overwrites the held user_id.
    info.user_id = held->second.user_id;
    held->second = info;
    return TRUE;
}

BOOL CCallUserManager::AddCallingUser(DWORD dwId) {
    m_setCallIng.insert(dwId);
    return TRUE;
}

BOOL CCallUserManager::IsHaveCallNumber(const RV_STRING& strPhone) {
    return GetCallUserByPhone(strPhone) ? TRUE : FALSE;
}

BOOL CCallUserManager::GetCallUserByPhone(const RV_STRING& strPhone, CallUserInfo* info) {
    if (!info) return FALSE;
    const CallUserInfo* held = GetCallUserByPhone(strPhone);
    if (!held) return FALSE;
    *info = *held;
    return TRUE;
}

// The pointer leads into the map: it stays valid while other records come and go, but not after
// its own is erased.
CallUserInfo* CCallUserManager::GetCallUserByPhone(const RV_STRING& strPhone) {
    auto range = m_mapPhoneWithCallID.equal_range(strPhone);
    for (auto it = range.first; it != range.second; ++it) {
        auto user = m_mapAllCallUser.find(it->second);
        if (user != m_mapAllCallUser.end()) return &user->second;
    }
    return nullptr;
}

CallUserInfo* CCallUserManager::GetCallUserByCallID(DWORD dwId) {
    if (dwId == 0) return nullptr;
    auto user = m_mapAllCallUser.find(dwId);
    return user == m_mapAllCallUser.end() ? nullptr : &user->second;
}

BOOL CCallUserManager::WriteCallList(DwordList dwIdList) {
    // Order is kept: with 3 queued, writing 5 and 8 makes later reads give 3, 5, 8.
    m_lsCall.insert(m_lsCall.end(), dwIdList.begin(), dwIdList.end());
    return TRUE;
}

BOOL CCallUserManager::ReadCallList(DWORD& dwCallId) {
    // On an empty queue dwCallId is left untouched.
    if (m_lsCall.empty()) return FALSE;
    dwCallId = m_lsCall.front();
    m_lsCall.pop_front();
    return TRUE;
}

}  // namespace meetingcore
