#pragma once
// Where the writers that describe this client find the client configuration
// (the login writers 30000 and 6501, the entrance query 1000) and the
// transport that knows a session's remote address ("LoginServerAddr").
// By default both come from the running application (CVApplication), which
// exists whenever a writer runs; tests install their own. Readable from any
// thread. A missing configuration makes those writers send nothing; a missing
// transport only leaves "LoginServerAddr" out.
#include <string>

#include "wbaselib/rvtypes.h"

struct ITamblin2;

namespace meetingcore {

class IAppConfig;
struct ClientConfig;

class ProtocolEnvironment {
public:
    // These two in place of the application's; neither owned, null = none.
    static void Install(IAppConfig* config, ITamblin2* tamblin);
    // Back to the application's (the default).
    static void UseApplication();
    static IAppConfig* Config();
    static ITamblin2* Tamblin();

    // The configuration's client record, null when there is none.
    static const ClientConfig* ReadClientConfig();
    // "%s:%d" of the session's remote IPv4 address and port; false when the
    // transport is missing or does not know the session. An empty address
    // text gives true with an empty result.
    static bool RemoteAddress(RV_UINT32 session, std::string* out);
};

}  // namespace meetingcore
