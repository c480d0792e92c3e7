#pragma once
// The room's LockMeetingRoom feature; lives on the meeting thread like its room.
#include "MeetingCore/ILockMeetingRoomAction.h"
#include "room/MeetingRoom.h"

namespace meetingcore {

class MeetingRoom::LockMeetingRoom : public ILockMeetingRoomAction,
                                     public commonutil::ObjContainer<MeetingDataContainer>,
                                     public commonutil::ObjContainer<MeetingRoom> {
public:
    LockMeetingRoom(MeetingDataContainer* data, MeetingRoom* room);
    ~LockMeetingRoom() override;
    LockMeetingRoom(const LockMeetingRoom&) = delete;
    LockMeetingRoom& operator=(const LockMeetingRoom&) = delete;

    void AddNotify(ILockMeetingRoomNotify* it) override;
    void RemoveNotify(ILockMeetingRoomNotify* it) override;
    void RemoveAllNotify() override;
    void LockRoom() override;
    void UnlockRoom() override;
    void AllowKnockUser(RV_UINT32 user) override;
    void DisallowKnockUser(RV_UINT32 user) override;

    // Entry points of the room's dispatch.
    void OnKnockDoor(SessionData* data);  // 6604

private:
    // A copy of the stored room with is_locked set, handed to the room.
    void SetLocked(RV_BYTE locked);
    MeetingDataContainer* Data() const { return commonutil::ObjContainer<MeetingDataContainer>::GetObj(); }
    MeetingRoom* Room() const { return commonutil::ObjContainer<MeetingRoom>::GetObj(); }

    commonutil::ExcutorContainer<ILockMeetingRoomNotify, bool> m_notifys;
};

}  // namespace meetingcore
