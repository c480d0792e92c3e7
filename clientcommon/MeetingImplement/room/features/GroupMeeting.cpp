/*
 * Relays group room traffic in both directions. A request goes through room_detail::Send to the
 * MeetingServerProtocol method of the same name; a server message arrives at an On... handler, is
 * unpacked by TieSessionData and handed to the listeners in m_notifys. No group room state is kept
 * here and a request returns nothing, so callers follow events through the notifications. A
 * request made without a data container is dropped after its log line.
 */
#include "room/features/GroupMeeting.h"

#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/MeetingRoomShared.h"
#include "runtime/MeetingDataContainer.h"

namespace meetingcore {

MeetingRoom::GroupMeeting::GroupMeeting(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::GroupMeeting::~GroupMeeting() = default;

void MeetingRoom::GroupMeeting::AddNotify(IGroupMeetingNotify* it) { m_notifys.Add(it); }

void MeetingRoom::GroupMeeting::RemoveNotify(IGroupMeetingNotify* it) { m_notifys.Remove(it); }

void MeetingRoom::GroupMeeting::RemoveAllNotify() { m_notifys.RemoveAll(); }

void MeetingRoom::GroupMeeting::CreateGroupRoom(const GroupRoomList& lsRoom) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::CreateGroupRoom, lsRoom);
}

void MeetingRoom::GroupMeeting::EnterGroupRoom(RV_UINT32 room, const GroupRoomUserMap& mapUser) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::EnterGroupRoom, room, mapUser);
}

// Takes user ids, whereas CloseGroupRoom takes room ids. Both are UintList, so the compiler does
// not catch a mix-up.
void MeetingRoom::GroupMeeting::EnterMainRoom(const UintList& lsUserID) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::EnterMainRoom, lsUserID);
}

void MeetingRoom::GroupMeeting::CloseGroupRoom(const UintList& lsRooomID) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::CloseGroupRoom, lsRooomID);
}

void MeetingRoom::GroupMeeting::OnCreateGroupRoom(SessionData* data) {
    TieSessionData<GroupRoomList>(data->msg, [this](GroupRoomList& rooms) {
        Broadcast(m_notifys, [&](IGroupMeetingNotify* n) { n->OnCreateGroupRoom(rooms); });
    });
}

void MeetingRoom::GroupMeeting::OnEnterGroupRoom(SessionData* data) {
    // The type list follows the order of the payload's fields: user, rights, info. The listener
    // takes user, info, rights, so the two orders differ and each has to be kept as it is.
    TieSessionData<RV_UINT32, RV_BYTE, GroupRoomInfo>(
        data->msg, [this](RV_UINT32& user, RV_BYTE& rights, GroupRoomInfo& info) {
            Broadcast(m_notifys, [&](IGroupMeetingNotify* n) { n->OnEnterGroupRoom(user, info, rights); });
        });
}

void MeetingRoom::GroupMeeting::OnCloseGroupRoom(SessionData* data) {
    TieSessionData<UintList>(data->msg, [this](UintList& rooms) {
        Broadcast(m_notifys, [&](IGroupMeetingNotify* n) { n->OnCloseGroupRoom(rooms); });
    });
}

void MeetingRoom::GroupMeeting::OnEnterMainRoom(SessionData* data) {
    // Carries a single user id, although the request EnterMainRoom takes a list.
    TieSessionData<RV_UINT32>(data->msg, [this](RV_UINT32& user) {
        Broadcast(m_notifys, [&](IGroupMeetingNotify* n) { n->OnEnterMainRoom(user); });
    });
}

}  // namespace meetingcore
