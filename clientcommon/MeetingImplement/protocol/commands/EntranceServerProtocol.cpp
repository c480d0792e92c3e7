/*
 * Writes the configuration query for the entrance server and reads its answer. The writer takes
 * its values from the installed client configuration; the reader packs platform, address and
 * resolve list into one message, which EntranceServer unpacks. ParseResolveEntry handles a single
 * resolve value and lets the reader skip malformed ones.
 */
#include "protocol/commands/EntranceServerProtocol.h"

#include <tinyxml.h>

#include "MeetingCore/ClientRecords.h"
#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/CommandFields.h"
#include "protocol/commands/CommandIds.h"
#include "protocol/commands/ProtocolEnvironment.h"
#include "util/MeetingImplementUtil.h"

namespace meetingcore {

using namespace cmdfield;

bool EntranceServerProtocol::QueryConfigServer(TiXmlElement* cmd) {
    if (!cmd) return false;
    const ClientConfig* config = ProtocolEnvironment::ReadClientConfig();
    if (!config) {
        CVC_LOG_A("EntranceServerProtocol::QueryConfigServer: no client configuration.\n");
        return false;
    }
    SetCommand(cmd, cmdid::ENTRANCE_QUERY_CONFIG_SERVER, "1.0");
    AddInt(cmd, "TerminalType", config->terminal);
    AddText(cmd, "ClientVersion", config->client_version);
    AddText(cmd, "DeviceID", config->device_identification);
    MeetingImplementUtil::PrintXml(cmd, MeetingImplementUtil::debug_flag_ == 0);
    return true;
}

// Splits at the first colon, so later colons stay in the address list. "443:a,b" gives port 443
// and the addresses a and b; "443:a," gives a and an empty address, as the part after the last
// comma is added unchecked. out is written only on success.
bool EntranceServerProtocol::ParseResolveEntry(const std::string& value, ResolveLink* out) {
    const size_t colon = value.find(':');
    if (colon == std::string::npos) return false;
    const RV_UINT32 port = static_cast<RV_UINT32>(WBASELIB::XmlTextToInt32(value.substr(0, colon).c_str()));
    const std::string list = value.substr(colon + 1);
    if (port == 0 || list.empty()) return false;
    ResolveLink link;
    link.port = port;
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        if (comma == std::string::npos) {
            link.ip.push_back(list.substr(start));
            break;
        }
        link.ip.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    *out = std::move(link);
    return true;
}

SessionMsgPtr EntranceServerProtocol::OnQueryConfigServer(TiXmlElement* cmd) {
    if (!cmd) return SessionMsgPtr();
    std::string platform;
    std::string address;
    HostResolve resolve;
    ReadText(cmd, "PlatformType", &platform);
    ReadText(cmd, "ConfigCenterAddr", &address);
    resolve.host = address;
    const size_t scheme = resolve.host.find("//");
    if (scheme != std::string::npos) resolve.host = resolve.host.substr(scheme + 2);
    for (TiXmlElement* e = cmd->FirstChildElement("ConfigCenterResolve"); e;
         e = e->NextSiblingElement("ConfigCenterResolve")) {
        const char* value = e->Attribute("val");
        // An element without "val" ends the list, whereas a value that cannot be parsed is merely
        // skipped.
        if (!value) break;
        ResolveLink link;
        if (ParseResolveEntry(value, &link)) resolve.resolve.push_back(std::move(link));
    }
    return MakeSessionMsg<RV_STRING, RV_STRING, HostResolve>(std::move(platform), std::move(address),
                                                             std::move(resolve));
}

}  // namespace meetingcore
