/*
 * Keeps the records of called users and lets callers add, find, update and remove them by call id,
 * phone number or record. Lookup by phone has a copying form and a pointer form, and that choice
 * decides whether a caller's change touches the stored record.
 */
#pragma once
// The telephone and H.323 users called from the meeting.
#include "MeetingCore/CallRecords.h"

namespace meetingcore {

class ICallUserManager {
public:
    virtual void Init() = 0;
    virtual void Clear() = 0;
    virtual BOOL AddCallUser(const CallUserInfo& info) = 0;
    virtual BOOL DelCallUser(const CallUserInfo& info) = 0;
    virtual BOOL IsHaveCallPhone() = 0;
    virtual BOOL CheckIsCalling(const RV_STRING& strPhonenumber) = 0;
    // By call id.
    virtual BOOL ModifyCallUserStatus(DWORD dwID, CallUserInfo::CallUserStatus status) = 0;
    // By record.
    virtual BOOL ModifyCallUserStatus(CallUserInfo& info, CallUserInfo::CallUserStatus status) = 0;
    virtual BOOL ModifyCallUserOperateStatus(const CallUserInfo& user, BYTE bOp) = 0;
    virtual BOOL MergeCallUser(CallUserInfo& info) = 0;
    virtual BOOL AddCallingUser(DWORD dwId) = 0;
    virtual BOOL IsHaveCallNumber(const RV_STRING& strPhone) = 0;
    // Copies into info.
    virtual BOOL GetCallUserByPhone(const RV_STRING& strPhone, CallUserInfo* info) = 0;
    // The stored record or null.
    virtual CallUserInfo* GetCallUserByPhone(const RV_STRING& strPhone) = 0;
    virtual CallUserInfo* GetCallUserByCallID(DWORD dwId) = 0;
    // Takes the whole list by value, so the caller's own list is untouched, whereas ReadCallList
    // hands out one id per call.
    virtual BOOL WriteCallList(DwordList dwIdList) = 0;
    virtual BOOL ReadCallList(DWORD& dwCallId) = 0;

protected:
    // Protected and non-virtual, so a holder of this interface cannot delete the manager through
    // it.
    ~ICallUserManager() = default;
};

}  // namespace meetingcore
