// The receive path of a server link on arbitrary bytes: the frame is
// unpacked, parsed as a command and routed through the three event
// processes, with a reader on every read id that walks the command's fields
// as the command readers do.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CXmlMsgIOPack.h"
#include "protocol/EntranceServerEventProcess.h"
#include "protocol/FrontServerEventProcess.h"
#include "protocol/MeetingServerEventProcess.h"
#include "protocol/SessionData.h"
#include "protocol/SessionReaderTable.h"
#include "tinyxml.h"

// The framework's log is not loaded here.
void CVC_LOG_A(const char*, ...) {}

namespace {

using namespace meetingcore;

SessionMsgPtr ReadFields(TiXmlElement* cmd) {
    std::string values;
    for (TiXmlElement* f = cmd->FirstChildElement(); f; f = f->NextSiblingElement()) {
        const char* v = f->Attribute("val");
        if (v) values += v;
    }
    if (values.empty()) return SessionMsgPtr();
    return MakeSessionMsg<std::string, int>(values, static_cast<int>(values.size()));
}

bool ReadRoles(TiXmlElement* cmd, RoleInfoList* roles, RolePermissionInfoMap* permissions) {
    for (TiXmlElement* r = cmd->FirstChildElement("Role"); r; r = r->NextSiblingElement("Role")) {
        RoleInfo info;
        if (r->Attribute("val")) info.code = r->Attribute("val");
        (*permissions)[info.code] = RolePermissionInfo();
        roles->push_back(info);
    }
    return cmd->FirstChildElement("RoleEnd") != nullptr;
}

struct Setup {
    Setup() {
        for (SessionReaderTable* t : {&EntranceServerReaders(), &FrontServerReaders(), &MeetingServerReaders()}) {
            for (const CommandRoute& r : t->Routes()) t->SetReader(r.id, &ReadFields);
        }
        MeetingServerEventProcess::SetRolePermissionReader(&ReadRoles);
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
        if (process->Process(&cmd, &out) && out.msg) {
            TieSessionData<std::string, int>(out.msg, [](std::string& s, int& n) {
                if (static_cast<size_t>(n) != s.size()) __builtin_trap();
            });
        }
    }
    return 0;
}
