#pragma once
// The participants of one meeting: the client's own record, the other real
// users and the virtual users (terminals whose last digit is 6, such as a
// shared screen), and the organisation tree's node and department lists.
//
// Threads: every operation except ReleaseUserObj holds m_mutex (recursive)
// for its whole run and calls nothing out while holding it. The writers and
// the readers of live records (pointer results, GetRealUserMap) belong to the
// meeting thread; a live record stays valid until it is removed. Other threads
// use the copying readers and hand each copy back with ReleaseUserObj. Code on
// the meeting thread that edits a live record in place holds GetLock() around
// the edit, so copies taken meanwhile on other threads are consistent.
#include "MeetingCore/IUserManager.h"
#include "wbaselib/WLock.h"

namespace meetingcore {

class MeetingUserManager : public IUserManager {
public:
    MeetingUserManager() = default;
    ~MeetingUserManager() override = default;
    MeetingUserManager(const MeetingUserManager&) = delete;
    MeetingUserManager& operator=(const MeetingUserManager&) = delete;

    void SetLocalUser(RoomUserInfo* info) override;
    void SetNodeList(DeptNodeList* lsNode) override;
    void SetDeptList(DeptNodeList* lsDept) override;
    // Replaces the department list, as SetDeptList does.
    void AppendDeptList(DeptNodeList* lsDept) override;
    void AddUser(const RoomUserInfo& info) override;
    void RemoveUser(RV_UINT32 dwUserID) override;
    // The client's own id overwrites the local record, else the real or the
    // virtual user of that id; false when no record of that id is held.
    bool ModifyUser(RV_UINT32 dwUserID, const RoomUserInfo& info) override;
    bool ModifyUserAudioBroadcastState(RV_UINT32 dwUserID, BYTE state) override;
    // An absent channel is left alone (still true).
    bool ModifyUserVideoBroadcastState(RV_UINT32 dwUserID, BYTE channel, BYTE state) override;
    bool ModifyUserVideoRecvState(RV_UINT32 dwUserID, BYTE channel, bool recv) override;
    RV_UINT32 GetLocalUserID() override;
    const RoomUserInfo* GetLocalUser() override;
    // A new copy of the client or of a real user (virtual users are not
    // searched); false, *info untouched, when there is none.
    bool GetUser(RV_UINT32 dwUserID, RoomUserInfo** info) override;
    const RoomUserInfo* GetUser(RV_UINT32 dwUserID) override;
    const RoomUserInfoMap& GetRealUserMap() override;
    RV_UINT32 GetUserCount() override;
    RV_UINT32 GetOnlineUserCount() override;
    bool GetDataUser(RoomUserInfo** info) override;
    bool HasDataUser() override;
    // Empties the real users only.
    void Clear() override;
    // Frees a copy made by a copying reader; null is ignored.
    void ReleaseUserObj(RoomUserInfo* info) override;

    // Stores a virtual user (kept when one of that id is held) and returns the
    // stored record; null for the client's own id or a real terminal.
    RoomUserInfo* AddVirtualUser(const RoomUserInfo& info);
    // The client, else the real user, else the virtual user of that id.
    RoomUserInfo* GetUserObj(RV_UINT32 dwUserID);
    // The client, else the virtual user of that id.
    RoomUserInfo* GetVirtualUserObj(RV_UINT32 dwUserID);
    // Copies the record into out and removes it (the client's own record is
    // copied and stays); false when nothing is held.
    bool TakeOutUserObj(RV_UINT32 dwUserID, RoomUserInfo* out);

    // The manager's lock, for in-place edits of live records on the meeting thread.
    WBASELIB::WLock& GetLock() { return m_mutex; }

private:
    bool IsLocalID(RV_UINT32 id) const { return id == 0 || id == m_local_user.id; }
    // The client or a real user (the records the broadcast setters change).
    RoomUserInfo* FindLocalOrReal(RV_UINT32 id);
    static VideoChannel* FindChannel(RoomUserInfo* user, BYTE channel);

    WBASELIB::WLock m_mutex;
    RoomUserInfo m_local_user;
    DeptNodeList m_user_node_list;
    DeptNodeList m_user_dept_list;
    RoomUserInfoMap m_user_map;
    RoomUserInfoMap m_virtual_user_map;
};

}  // namespace meetingcore
