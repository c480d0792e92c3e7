/*
 * Locks and unlocks the room and deals with users who knock. Locking goes by way of the room
 * object: the flag is set in a copy of the stored RoomInfo and passed to SetRoomInfoState. Answers
 * to a knock go straight to the meeting server instead. An incoming knock is unpacked for the
 * listeners, who can answer with AllowKnockUser or DisallowKnockUser and the user id they were
 * given.
 */
#include "room/features/LockMeetingRoom.h"

#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/MeetingRoomShared.h"
#include "runtime/MeetingConfig.h"
#include "runtime/MeetingDataContainer.h"

namespace meetingcore {

// Two ObjContainer bases hold the two pointers, so an unqualified GetObj would be ambiguous;
// Data() and Room() name the base they mean.
MeetingRoom::LockMeetingRoom::LockMeetingRoom(MeetingDataContainer* data, MeetingRoom* room)
    : commonutil::ObjContainer<MeetingDataContainer>(data), commonutil::ObjContainer<MeetingRoom>(room) {}

MeetingRoom::LockMeetingRoom::~LockMeetingRoom() = default;

void MeetingRoom::LockMeetingRoom::AddNotify(ILockMeetingRoomNotify* it) { m_notifys.Add(it); }

void MeetingRoom::LockMeetingRoom::RemoveNotify(ILockMeetingRoomNotify* it) { m_notifys.Remove(it); }

void MeetingRoom::LockMeetingRoom::RemoveAllNotify() { m_notifys.RemoveAll(); }

void MeetingRoom::LockMeetingRoom::SetLocked(RV_BYTE locked) {
    MeetingDataContainer* data = Data();
    MeetingRoom* room = Room();
    if (!data || !room) return;
    // Starting from the stored record keeps the other fields at their values. With no config or no
    // stored record, a default RoomInfo goes out with just is_locked set.
    RoomInfo copy;
    if (data->meeting_config) {
        if (const RoomInfo* stored = data->meeting_config->ReadRoomInfo()) copy = *stored;
    }
    copy.is_locked = locked;
    // The room stores the flag at once and sends 6510 with Lock only.
    room->SetRoomInfoState(MS_LOCK, copy);
}

void MeetingRoom::LockMeetingRoom::LockRoom() {
    CVC_LOG_A("%s()\n", __func__);
    SetLocked(1);
}

void MeetingRoom::LockMeetingRoom::UnlockRoom() {
    CVC_LOG_A("%s()\n", __func__);
    SetLocked(0);
}

void MeetingRoom::LockMeetingRoom::AllowKnockUser(RV_UINT32 user) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::AllowKnockUser, user, RV_INT32(1));
}

void MeetingRoom::LockMeetingRoom::DisallowKnockUser(RV_UINT32 user) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    // The same command as in AllowKnockUser: 0 refuses where 1 admits.
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::AllowKnockUser, user, RV_INT32(0));
}

void MeetingRoom::LockMeetingRoom::OnKnockDoor(SessionData* data) {
    TieSessionData<RV_UINT32, RV_STRING, RV_STRING, RV_INT32>(
        data->msg, [this](RV_UINT32& user, RV_STRING& display_name, RV_STRING& nick_name, RV_INT32& online) {
            Broadcast(m_notifys, [&](ILockMeetingRoomNotify* n) {
                n->OnUserKnockDoor(user, display_name, nick_name, static_cast<BOOL>(online));
            });
        });
}

}  // namespace meetingcore
