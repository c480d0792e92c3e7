#pragma once
// A meeting's screen sharing through the outside VNC components.
#include "MeetingCore/MeetingTypes.h"
#include "avcore/IVncViewMP.h"
#include "wbaselib/unknwn.h"
#include "wbaselib/wbasemsg.h"

namespace meetingcore {

// The returned components carry no new reference.
class IAppShareComponent {
public:
    virtual ~IAppShareComponent() = default;
    virtual IUnknown* GetVncHost() = 0;
    // Null: not started.
    virtual IUnknown* StartVncHost(const VNCHostConfig& config, WBASE_NOTIFY* notify) = 0;
    virtual void SetVncHost(const VNCHostConfig& config) = 0;
    virtual void StopVncHost() = 0;
    virtual IUnknown* GetVncView() = 0;
    // Frames go to pDataSink on the viewer's thread.
    virtual IUnknown* StartVncView(RV_UINT32 user, const VNCViewConfig& config, WBASE_NOTIFY* notify,
                                   IVNCDataSink* pDataSink) = 0;
    virtual void SetVncView(const VNCViewConfig& config) = 0;
    virtual void StopVncView() = 0;
};

}  // namespace meetingcore
