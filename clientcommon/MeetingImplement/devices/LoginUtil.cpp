/*
 * Turns server names and address records into link text, in which a protocol, a host and a port
 * are joined by colons and a semicolon closes each server. The functions are static and share
 * nothing but the default port, which stands in wherever a port is 0 or absent. Failure shows as
 * an empty string or false.
 */
#include "devices/LoginUtil.h"

#include <cctype>
#include <cstring>

#include "MeetingCore/IAppConfig.h"
#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

namespace {

// Characters that separate the fields and items of an address link.
bool BreaksLink(const RV_STRING& host) {
    for (char c : host) {
        // The cast is needed because isspace is undefined for negative char values. The colon test
        // also refuses IPv6 literals.
        if (c == ':' || c == ';' || std::isspace(static_cast<unsigned char>(c))) return true;
    }
    return false;
}

}  // namespace

bool LoginUtil::IsPublicCloud(const LoginServerInformation& server) { return server.type == "public"; }

RV_STRING LoginUtil::GetDefaultServer(IAppConfig* config) {
    const ClientConfig* client = config ? config->ReadClientConfig() : nullptr;
    RV_STRING link;
    if (!client) return link;
    for (const RV_STRING& server : client->default_server_list) {
        link += "TCP:" + server + ":" + std::to_string(kDefaultPort) + ";";
    }
    return link;
}

RV_STRING LoginUtil::GetServerLink(const RV_STRING& server, RV_UINT32 port) {
    RV_STRING text = server;
    while (!text.empty() && text.back() == ';') text.pop_back();
    if (text.empty()) return RV_STRING();
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text.find('.') == RV_STRING::npos) return RV_STRING();
    if (text.compare(0, 3, "tcp") != 0) text = "tcp:" + text;
    if (port == 0) port = kDefaultPort;
    // A last colon at index 3 is the one in "tcp:", so no port was typed and one is added. "A.b;"
    // with port 0 becomes "tcp:a.b:1089;", while "a.b:80" keeps 80 whatever port was passed.
    RV_STRING::size_type colon = text.rfind(':');
    if (colon == RV_STRING::npos || colon == 3) text += ":" + std::to_string(port);
    text += ";";
    return text;
}

bool LoginUtil::GetServer(const RV_STRING& link, std::list<Address>* out) {
    if (link.empty()) return false;
    if (out) out->clear();
    return false;
}

bool LoginUtil::MakeAddressLink(ServerParam* param) {
    // This return comes before the clear, so an old link survives a call without addresses.
    if (!param || param->address.empty()) return false;
    param->link.clear();
    for (const Address& a : param->address) {
        if (a.address.empty()) continue;
        if (BreaksLink(a.address)) {
            CVC_LOG_A("MakeAddressLink: address refused [%s].\n", a.address.c_str());
            continue;
        }
        param->link += "TCP:" + a.address + ":" + std::to_string(a.port == 0 ? kDefaultPort : a.port) + ";";
    }
    return !param->link.empty();
}

}  // namespace meetingcore
