/*
 * Connects the protocol layer to the runtime at start-up by installing the readers, the
 * application-backed environment and the entrance-server creator.
 */
#include "protocol/commands/ProtocolCommands.h"

#include "protocol/commands/CommandReaders.h"
#include "protocol/commands/EntranceServer.h"
#include "protocol/commands/ProtocolEnvironment.h"
#include "runtime/CVApplication.h"
#include "runtime/MeetingPartFactories.h"

namespace meetingcore {

void InstallProtocolCommands() {
    InstallCommandReaders();
    ProtocolEnvironment::UseApplication();
    // The component is looked up when the creator runs, so installing needs no initialised
    // application.
    InstallPart(&MeetingParts().entrance_server, [](commonutil::MessageDispatcher* dispatcher) {
        AppComponent* component = CVApplication::GetInstance()->GetAppComponent();
        return new EntranceServer(dispatcher, component->GetTamblin(), component->AppMsgPumpFactory());
    });
}

}  // namespace meetingcore
