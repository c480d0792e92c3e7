#pragma once
// The main room as a group room sees it: while the client sits in a group
// room, the group room's MeetingRoom routes the main room's link to this
// mirror, which keeps the main room's user manager and role-permission engine
// current and reports main-room events to its own observers. It never
// touches the group room's records or features.
//
// Threads: meeting thread only (the same thread as both rooms). In-place
// edits of the main room's records are made under its user manager's lock.
#include <list>

#include "CommonUtil/ExcutorContainer.h"
#include "CommonUtil/ObjContainer.h"
#include "MeetingCore/CollaborationRecords.h"
#include "MeetingCore/INotify.h"
#include "MeetingCore/UserRecords.h"
#include "room/MeetingRoom.h"

namespace meetingcore {

class IMainMeetingNotify : public INotify {
public:
    virtual void OnMainUserEnter(const RoomUserInfoList& /*users*/) {}
    virtual void OnMainUserLeave(RV_UINT32 /*user*/) {}
    virtual void OnMainUserState(RV_UINT32 /*mask*/, const RoomUserInfo& /*user*/) {}
    virtual void OnMainUserKicked(RV_UINT32 /*kick_id*/) {}
    virtual void OnMainRoomClosed(RV_INT32 /*reason*/, const RV_STRING& /*description*/) {}
    virtual void OnMainChatMsg(const ChatMsgInfo& /*msg*/) {}
    virtual void OnMainSysMsg() {}
    virtual void OnMainKnockDoor(RV_UINT32 /*user*/, const RV_STRING& /*display_name*/, const RV_STRING& /*nick_name*/,
                                 BOOL /*online*/) {}
};

class MeetingRoom::MainMeeting : public commonutil::ObjContainer<MeetingDataContainer> {
public:
    // data: the group room's container (not owned); the mirror works on its
    // main_meeting_data and does nothing while that is null.
    explicit MainMeeting(MeetingDataContainer* data);
    // Not deleted through a base.
    virtual ~MainMeeting();
    MainMeeting(const MainMeeting&) = delete;
    MainMeeting& operator=(const MainMeeting&) = delete;

    virtual void AddNotify(IMainMeetingNotify* it);
    virtual void RemoveNotify(IMainMeetingNotify* it);
    virtual void RemoveAllNotify();

    // Handlers of the main room's commands.
    void OnMainMeetingUserEnter(SessionData* data);        // 6602
    void OnMainMeetingKnockDoor(SessionData* data);        // 6604
    void OnMainMeetingUserLeave(SessionData* data);        // 6605
    void OnMainMeetingUserKicked(SessionData* data);       // 6606
    void OnMainMeetingClosed(SessionData* data);           // 6607
    void OnMainMeetingUpdateUserState(SessionData* data);  // 6609
    void OnMainMeetingChatMsg(SessionData* data);          // 6612
    void OnMainMeetingSysMsg(SessionData* data);           // 6618, does nothing

private:
    MeetingDataContainer* Main() const;
    void UpdateMainUser(MeetingDataContainer* main, std::list<const RoomUserInfo*>* notifys,
                        std::list<RoomUserInfo>* users, bool notify);

    commonutil::ExcutorContainer<IMainMeetingNotify, bool> m_notifys;
};

}  // namespace meetingcore
