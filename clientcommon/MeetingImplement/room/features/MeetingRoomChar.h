/*
 * Declares the object that sits between the UI's MeetingChar calls and the room's message
 * dispatch: the overrides send, the On... methods receive and fan out to m_notifys.
 */
#pragma once
// The room's MeetingRoomChar feature; lives on the meeting thread like its room.
#include "MeetingCore/IMeetingRoomCharAction.h"
#include "room/MeetingRoom.h"

namespace meetingcore {

class MeetingRoom::MeetingRoomChar : public IMeetingRoomCharAction,
                                     public commonutil::ObjContainer<MeetingDataContainer> {
public:
    explicit MeetingRoomChar(MeetingDataContainer* data);
    ~MeetingRoomChar() override;
    MeetingRoomChar(const MeetingRoomChar&) = delete;
    MeetingRoomChar& operator=(const MeetingRoomChar&) = delete;

    void AddNotify(IMeetingRoonCharNotify* it) override;
    void RemoveNotify(IMeetingRoonCharNotify* it) override;
    void RemoveAllNotify() override;
    void SetMeetingChar(const RoomChar& roomchar) override;
    void CloseMeetingChar() override;

    // Entry points of the room's dispatch.
    void OnSetMeetingChar(SessionData* data);    // 6615
    void OnCloseMeetingChar(SessionData* data);  // 6650

private:
    // Can return null, so a method that sends must test the result before it reaches for
    // meeting_server.
    MeetingDataContainer* Data() const { return commonutil::ObjContainer<MeetingDataContainer>::GetObj(); }

    // Read by both dispatch entry points; a listener has to be removed before it is destroyed.
    commonutil::ExcutorContainer<IMeetingRoonCharNotify, bool> m_notifys;
};

}  // namespace meetingcore
