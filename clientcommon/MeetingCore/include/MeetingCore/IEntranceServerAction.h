#pragma once
// The entrance server, which tells the platform's configuration centre.
#include "MeetingCore/IAction.h"
#include "MeetingCore/INotify.h"
#include "MeetingCore/LoginRecords.h"
#include "MeetingCore/StartupTypes.h"

namespace meetingcore {

class IEntranceServerNotify : public INotify {
public:
    virtual void OnQueryServer(const RV_STRING& /*entrance_link*/, const RV_STRING& /*platform_type*/,
                               const RV_STRING& /*config_centre_address*/, HostResolve& /*resolve*/) {}
    // -1 when the session could not be created, -2 when it closed.
    virtual void OnEntranceServerError(RV_INT32 /*error*/) {}
};

class IEntranceServerAction : public IAction {
public:
    virtual void AddNotify(IEntranceServerNotify* it) = 0;
    virtual void RemoveNotify(IEntranceServerNotify* it) = 0;
    virtual void RemoveAllNotify() = 0;
    virtual bool SetEntranceServerInfo(const RV_STRING& server, const RV_UINT32 port) = 0;
    virtual bool SetEntranceServerInfo(const RV_STRING& link) = 0;
    // Opens a session to the entrance server and asks for the configuration centre.
    virtual LPE Connect() = 0;
    virtual void Cancel() = 0;
};

}  // namespace meetingcore
