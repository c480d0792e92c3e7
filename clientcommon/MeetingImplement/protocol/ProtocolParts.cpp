/*
 * Fills the runtime's server link hooks with functions that create a link, initialise it and
 * report its session. A command reader that is refused is only logged, and the hooks are installed
 * all the same.
 */
#include "protocol/ProtocolParts.h"

#include "frameworksdk/CVCLogUtil.h"
#include "protocol/FrontServerEventProcess.h"
#include "protocol/MeetingServerEventProcess.h"
#include "protocol/ServerMsgProcessor.h"
#include "protocol/commands/CommandReaders.h"
#include "runtime/AppComponent.h"
#include "runtime/CVApplication.h"
#include "runtime/MeetingPartFactories.h"

namespace meetingcore {

void InstallProtocolParts(MeetingPartFactories* parts) {
    if (!parts) return;
    if (!InstallCommandReaders()) CVC_LOG_A("InstallProtocolParts: a command reader was refused.\n");
    InstallPart(&parts->server_link, [](bool front) {
        ISessionEventProcess* process = front ? static_cast<ISessionEventProcess*>(new FrontServerEventProcess())
                                              : static_cast<ISessionEventProcess*>(new MeetingServerEventProcess());
        return new ServerMsgProcessor(process);
    });
    // The application component is looked up when a link is initialised, not at installation, so
    // it need not exist yet when the hooks are set. Without a link or component the result is
    // false.
    parts->server_link.init = [](ServerMsgProcessor* link, commonutil::MessageDispatcher* dispatcher) {
        AppComponent* component = commonutil::SingleObject<CVApplication>::GetInstance()->GetAppComponent();
        return link && component && link->Init(component->GetTamblin(), component->AppMsgPumpFactory(), dispatcher);
    };
    // 0 stands for no link as well as for a link without a session.
    parts->server_link.session_id = [](ServerMsgProcessor* link) -> RV_UINT16 {
        return link ? static_cast<RV_UINT16>(link->GetSessionID()) : 0;
    };
}

}  // namespace meetingcore
