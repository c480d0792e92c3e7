#pragma once
// XML codec of a participant's description.
#include "MeetingCore/UserRecords.h"

class TiXmlElement;

namespace meetingcore {

// Role, contact, level, seats, node, department, address and the call,
// super-manager and purchased-service flags. Other members stay as they are.
// Nothing when e or out is null.
void GetRoomUserInfo(TiXmlElement* e, RoomUserInfo* out);

}  // namespace meetingcore
