#pragma once
// Address links ("proto:host:port;" per server) of server records, of the
// configuration's default server list and of a server typed by the user.
#include <list>

#include "MeetingCore/LoginRecords.h"

namespace meetingcore {

class IAppConfig;

class LoginUtil {
public:
    static constexpr RV_UINT32 kDefaultPort = 1089;

    static bool IsPublicCloud(const LoginServerInformation& server);
    // Empty when there is no configuration or no default server.
    static RV_STRING GetDefaultServer(IAppConfig* config);
    // Empty for an empty text or one without ".".
    static RV_STRING GetServerLink(const RV_STRING& server, RV_UINT32 port);
    // A link is not split here: out is cleared and the result is false.
    static bool GetServer(const RV_STRING& link, std::list<Address>* out);
    // Rebuilds param->link from its addresses. An address that would break
    // the link's syntax (":", ";" or white space in it) is refused with a
    // log line. False when no address is left.
    static bool MakeAddressLink(ServerParam* param);
};

}  // namespace meetingcore
