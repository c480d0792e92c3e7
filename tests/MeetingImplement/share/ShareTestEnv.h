#pragma once
// What the share tests add to the share component's fixture: the meeting's
// dispatcher, and room users written as the join would write them.
#include "AVShareTestEnv.h"
#include "runtime/CVApplication.h"
#include "runtime/MeetingApplication.h"

namespace sharetest {

// The dispatcher of the meeting that holds data.
inline commonutil::MessageDispatcher* DispatcherOf(meetingcore::MeetingDataContainer* data) {
    commonutil::MessageDispatcher* found = nullptr;
    meetingcore::CVApplication::GetInstance()->ForEachMeetingApplication([&](meetingcore::MeetingApplication* m) {
        if (m->GetDataContainer() == data) found = m->GetMessageDispatcher();
    });
    return found;
}

inline void AddRoomUser(meetingcore::MeetingDataContainer* data, RV_UINT32 id, bool offline = false) {
    meetingcore::RoomUserInfo user;
    user.id = id;
    user.is_offline = offline ? meetingcore::USER_OFFLINE : meetingcore::USER_ONLINE;
    if (!data->GetUserManager()->ModifyUser(id, user)) data->GetUserManager()->AddUser(user);
}

}  // namespace sharetest
