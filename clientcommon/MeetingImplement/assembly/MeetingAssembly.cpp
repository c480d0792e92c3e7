/*
 * Connects the meeting runtime to its concrete classes by filling one shared table of creators.
 * The device, protocol, share and room layers each fill in their own entries through an installer
 * function; the entries set directly here cover the call user manager, the startup object and the
 * entrance server. Nothing is built during the installation: each lambda runs only when the
 * runtime asks for that part.
 */
#include "assembly/MeetingAssembly.h"

#include "devices/DeviceParts.h"
#include "protocol/ProtocolParts.h"
#include "protocol/commands/EntranceServer.h"
#include "room/CCallUserManager.h"
#include "room/MeetingRoom.h"
#include "room/RoomEngineParts.h"
#include "room/StartupMeeting.h"
#include "room/SwitchMeeting.h"
#include "runtime/AppComponent.h"
#include "runtime/CVApplication.h"
#include "runtime/MeetingPartFactories.h"
#include "share/AVShareParts.h"
#include "share/ShareParts.h"

namespace meetingcore {

void InstallMeetingParts() {
    // Each layer adds its creators here as its parts land, e.g.
    //   InstallPart(&parts.user_manager, [] { return new MeetingUserManager(); });
    // with any further operation of its hook set beside it.
    MeetingPartFactories& parts = MeetingParts();
    InstallDeviceParts(&parts);
    InstallProtocolParts(&parts);
    InstallAVSharePart(&parts);
    InstallShareParts(&parts);
    InstallRoomEngineParts(&parts);
    InstallMeetingRoomPart(&parts);
    InstallPart(&parts.call_user_manager, [] { return new CCallUserManager(); });
    InstallPart(
        &parts.startup,
        [](MeetingDataContainer* data, commonutil::MessageDispatcher* dispatcher, bool group_room) -> StartupMeeting* {
            // Group rooms get a SwitchMeeting through the same hook, so the caller holds a
            // StartupMeeting pointer in both cases.
            if (group_room) return new SwitchMeeting(data, dispatcher);
            return new StartupMeeting(data, dispatcher);
        });
    // A creator already in this hook is kept.
    if (!parts.entrance_server.Installed()) {
        InstallPart(&parts.entrance_server, [](commonutil::MessageDispatcher* dispatcher) -> EntranceServer* {
            // Looked up when the creator runs, because installation comes before
            // CVApplication::Init. Without a component the creator yields null.
            AppComponent* component = commonutil::SingleObject<CVApplication>::GetInstance()->GetAppComponent();
            if (!component) return nullptr;
            return new EntranceServer(dispatcher, component->GetTamblin(), component->AppMsgPumpFactory());
        });
    }
}

}  // namespace meetingcore
