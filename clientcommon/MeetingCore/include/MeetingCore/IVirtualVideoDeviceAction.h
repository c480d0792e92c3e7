#pragma once
// Switching a user to a virtual video device.
#include "MeetingCore/IAction.h"
#include "MeetingCore/INotify.h"
#include "MeetingCore/MeetingTypes.h"

namespace meetingcore {

class IVirtualVideoDeviceNotify : public INotify {
public:
    virtual void OnSetVirtualVideoDev(RV_UINT32 /*src_user*/, RV_INT32 /*index*/) {}
};

class IVirtualVideoDeviceAction : public IAction {
public:
    // A null observer is ignored; one already listed is made effective again.
    virtual void AddNotify(IVirtualVideoDeviceNotify* it) = 0;
    // Marks it removed; it is erased before the next notification.
    virtual void RemoveNotify(IVirtualVideoDeviceNotify* it) = 0;
    virtual void RemoveAllNotify() = 0;
    virtual void SetVirtualVideoDev(RV_UINT32 src_user, RV_UINT32 dst_user, RV_INT32 nVDevIndex) = 0;
};

}  // namespace meetingcore
