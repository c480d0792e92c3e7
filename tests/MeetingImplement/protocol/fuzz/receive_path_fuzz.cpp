// The receive path of a server link on arbitrary bytes: the frame is
// unpacked, parsed as a command and routed through the three event
// processes into the command readers installed as the program installs them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CXmlMsgIOPack.h"
#include "protocol/EntranceServerEventProcess.h"
#include "protocol/FrontServerEventProcess.h"
#include "protocol/MeetingServerEventProcess.h"
#include "protocol/SessionData.h"
#include "protocol/commands/CommandReaders.h"
#include "protocol/commands/ProtocolEnvironment.h"
#include "tinyxml.h"

// The framework's log is not loaded here.
void CVC_LOG_A(const char*, ...) {}

namespace meetingcore {
// No application here: the writers' environment is empty (readers never use it).
void ProtocolEnvironment::Install(IAppConfig*, ITamblin2*) {}
void ProtocolEnvironment::UseApplication() {}
IAppConfig* ProtocolEnvironment::Config() { return nullptr; }
ITamblin2* ProtocolEnvironment::Tamblin() { return nullptr; }
const ClientConfig* ProtocolEnvironment::ReadClientConfig() { return nullptr; }
bool ProtocolEnvironment::RemoteAddress(RV_UINT32, std::string*) { return false; }
}  // namespace meetingcore

namespace {

using namespace meetingcore;

struct Setup {
    Setup() {
        if (!InstallCommandReaders()) __builtin_trap();
        // Input never sends: the transport is only required to be non-null.
        pack.Init(reinterpret_cast<ITamblin2*>(&pack), 1);
    }
    CXmlMsgIOPack pack;
    EntranceServerEventProcess entrance;
    FrontServerEventProcess front;
    MeetingServerEventProcess meeting;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size > XML_PACK_BUFFER + 16) return 0;
    TiXmlElement cmd("cmd");
    if (!setup.pack.Input(data, static_cast<RV_UINT32>(size), cmd)) return 0;
    for (ISessionEventProcess* process :
         {static_cast<ISessionEventProcess*>(&setup.entrance), static_cast<ISessionEventProcess*>(&setup.front),
          static_cast<ISessionEventProcess*>(&setup.meeting)}) {
        SessionData out;
        process->Process(&cmd, &out);
    }
    return 0;
}
