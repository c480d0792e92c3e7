#pragma once
// The meeting's participants: the client's own record, the other real users
// and the virtual users, all under one lock.
#include "MeetingCore/UserRecords.h"

namespace meetingcore {

// Changes and copy forms run under the lock; pointer forms and
// GetRealUserMap return stored records for the meeting thread only. A copy
// is given back with ReleaseUserObj.
class IUserManager {
public:
    virtual ~IUserManager() = default;
    virtual void SetLocalUser(RoomUserInfo* info) = 0;
    virtual void SetNodeList(DeptNodeList* lsNode) = 0;
    virtual void SetDeptList(DeptNodeList* lsDept) = 0;
    virtual void AppendDeptList(DeptNodeList* lsDept) = 0;
    // Ignored for the client's own id and for virtual terminals.
    virtual void AddUser(const RoomUserInfo& info) = 0;
    // Never the client itself.
    virtual void RemoveUser(RV_UINT32 dwUserID) = 0;
    virtual bool ModifyUser(RV_UINT32 dwUserID, const RoomUserInfo& info) = 0;
    // False when there is no such user.
    virtual bool ModifyUserAudioBroadcastState(RV_UINT32 dwUserID, BYTE state) = 0;
    virtual bool ModifyUserVideoBroadcastState(RV_UINT32 dwUserID, BYTE channel, BYTE state) = 0;
    virtual bool ModifyUserVideoRecvState(RV_UINT32 dwUserID, BYTE channel, bool recv) = 0;
    virtual RV_UINT32 GetLocalUserID() = 0;
    virtual const RoomUserInfo* GetLocalUser() = 0;
    // Id 0 or the client's own id gives the client's own record.
    virtual bool GetUser(RV_UINT32 dwUserID, RoomUserInfo** info) = 0;
    virtual const RoomUserInfo* GetUser(RV_UINT32 dwUserID) = 0;
    virtual const RoomUserInfoMap& GetRealUserMap() = 0;
    // 1 (the client) plus the other real users.
    virtual RV_UINT32 GetUserCount() = 0;
    virtual RV_UINT32 GetOnlineUserCount() = 0;
    // A copy of the first real user (in id order) who is the presenter.
    virtual bool GetDataUser(RoomUserInfo** info) = 0;
    virtual bool HasDataUser() = 0;
    virtual void Clear() = 0;
    // Null is ignored.
    virtual void ReleaseUserObj(RoomUserInfo* info) = 0;
};

}  // namespace meetingcore
