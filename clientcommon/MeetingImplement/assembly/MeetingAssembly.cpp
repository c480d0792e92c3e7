#include "assembly/MeetingAssembly.h"

#include "devices/DeviceParts.h"
#include "protocol/ProtocolParts.h"
#include "room/RoomEngineParts.h"
#include "runtime/MeetingPartFactories.h"

namespace meetingcore {

void InstallMeetingParts() {
    // Each layer adds its creators here as its parts land, e.g.
    //   InstallPart(&parts.user_manager, [] { return new MeetingUserManager(); });
    // with any further operation of its hook set beside it.
    MeetingPartFactories& parts = MeetingParts();
    InstallDeviceParts(&parts);
    InstallProtocolParts(&parts);
    InstallRoomEngineParts(&parts);
}

}  // namespace meetingcore
