/*
 * Joins two roles in one class: the IGroupMeetingAction side takes requests and listeners from
 * callers, and the On... handlers take the messages that the room's dispatch routes here. The two
 * sides share the listener list, which the handlers read to pass a message on. The meeting data is
 * not a member but is reached through the ObjContainer base.
 */
#pragma once
// The room's GroupMeeting feature; lives on the meeting thread like its room.
#include "MeetingCore/IGroupMeetingAction.h"
#include "room/MeetingRoom.h"

namespace meetingcore {

class MeetingRoom::GroupMeeting : public IGroupMeetingAction, public commonutil::ObjContainer<MeetingDataContainer> {
public:
    explicit GroupMeeting(MeetingDataContainer* data);
    ~GroupMeeting() override;
    GroupMeeting(const GroupMeeting&) = delete;
    GroupMeeting& operator=(const GroupMeeting&) = delete;

    void AddNotify(IGroupMeetingNotify* it) override;
    void RemoveNotify(IGroupMeetingNotify* it) override;
    void RemoveAllNotify() override;
    void CreateGroupRoom(const GroupRoomList& lsRoom) override;
    void EnterGroupRoom(RV_UINT32 room, const GroupRoomUserMap& mapUser) override;
    void EnterMainRoom(const UintList& lsUserID) override;
    void CloseGroupRoom(const UintList& lsRooomID) override;

    // Entry points of the room's dispatch.
    void OnCreateGroupRoom(SessionData* data);  // 6623
    void OnEnterGroupRoom(SessionData* data);   // 6624
    void OnCloseGroupRoom(SessionData* data);   // 6625
    void OnEnterMainRoom(SessionData* data);    // 6626

private:
    // Can be null, so the requests test it before they reach for meeting_server.
    MeetingDataContainer* Data() const { return commonutil::ObjContainer<MeetingDataContainer>::GetObj(); }

    commonutil::ExcutorContainer<IGroupMeetingNotify, bool> m_notifys;
};

}  // namespace meetingcore
