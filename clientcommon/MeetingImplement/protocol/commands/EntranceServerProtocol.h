#pragma once
// Entrance server: which platform it serves and where the configuration
// centre is (1000/1100, "ver" "1.0").
#include "MeetingCore/LoginRecords.h"
#include "protocol/SessionData.h"

class TiXmlElement;

namespace meetingcore {

// 1100: platform type, configuration-centre address (as sent), its host and resolve list.
typedef SessionMsgMultiData<RV_STRING, RV_STRING, HostResolve> EntranceConfigServerReply;

class EntranceServerProtocol {
public:
    // 1000: terminal type, client version and device id of the installed
    // client configuration; false, writing nothing, without one.
    static bool QueryConfigServer(TiXmlElement* cmd);
    // 1100: always a payload for a present element, missing fields empty.
    static SessionMsgPtr OnQueryConfigServer(TiXmlElement* cmd);
    // One "ConfigCenterResolve" value, port ':' comma-separated addresses;
    // false for an entry to skip (no colon, port 0, nothing after the colon).
    static bool ParseResolveEntry(const std::string& value, ResolveLink* out);
};

}  // namespace meetingcore
