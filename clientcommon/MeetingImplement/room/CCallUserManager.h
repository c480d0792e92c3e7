#pragma once
// The telephone and H.323 users called from one meeting: the records by call
// id, an index from the number called to its call ids, the call ids being
// called and a queue of call ids. It only stores: the meeting server places
// and ends the calls and reports them to the call feature.
//
// Threads: the meeting thread only; no lock.
#include <map>
#include <set>

#include "MeetingCore/ICallUserManager.h"

namespace meetingcore {

class CCallUserManager : public ICallUserManager {
public:
    typedef std::map<DWORD, CallUserInfo> CallUserMap;
    typedef std::set<DWORD> CallIDSet;
    typedef std::multimap<RV_STRING, DWORD> PhoneNumberWithCallIDMap;

    CCallUserManager() = default;
    // Deleted through this class (the interface has no virtual destructor).
    virtual ~CCallUserManager() = default;
    CCallUserManager(const CCallUserManager&) = delete;
    CCallUserManager& operator=(const CCallUserManager&) = delete;

    // Init and Clear empty the records, the index and the calling set; the two lists stay.
    void Init() override;
    void Clear() override;
    // Stores a copy under info.id (replacing one held there) and indexes its
    // number (a second equal index pair is added too).
    BOOL AddCallUser(const CallUserInfo& info) override;
    // Drops the record of info.id, that id from the calling set and the first
    // index pair of (info.phone_number, info.id).
    BOOL DelCallUser(const CallUserInfo& info) override;
    BOOL IsHaveCallPhone() override;
    // Whether a record reached through the number is joined, calling or hanging up.
    BOOL CheckIsCalling(const RV_STRING& strPhonenumber) override;
    // FALSE when no record is held for the id.
    BOOL ModifyCallUserStatus(DWORD dwID, CallUserInfo::CallUserStatus status) override;
    BOOL ModifyCallUserStatus(CallUserInfo& info, CallUserInfo::CallUserStatus status) override;
    BOOL ModifyCallUserOperateStatus(const CallUserInfo& user, BYTE bOp) override;
    // Replaces the held record of info.id by info, keeping the held user_id
    // (written back into info); FALSE when none is held.
    BOOL MergeCallUser(CallUserInfo& info) override;
    BOOL AddCallingUser(DWORD dwId) override;
    BOOL IsHaveCallNumber(const RV_STRING& strPhone) override;
    // The first held record reached through the number, in index order.
    BOOL GetCallUserByPhone(const RV_STRING& strPhone, CallUserInfo* info) override;
    CallUserInfo* GetCallUserByPhone(const RV_STRING& strPhone) override;
    // Null for id 0 and for an id without a record.
    CallUserInfo* GetCallUserByCallID(DWORD dwId) override;
    // Appends to the end of the queue; ReadCallList takes from its front (FALSE when empty).
    BOOL WriteCallList(DwordList dwIdList) override;
    BOOL ReadCallList(DWORD& dwCallId) override;

private:
    void Reset();

    DwordList m_lsCall;
    DwordList m_lsHangup;  // call ids to hang up; no operation uses it
    CallUserMap m_mapAllCallUser;
    CallIDSet m_setCallIng;
    PhoneNumberWithCallIDMap m_mapPhoneWithCallID;
};

}  // namespace meetingcore
