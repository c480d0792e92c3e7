#pragma once
// Quick roll call, carried as peer messages.
#include "MeetingCore/IAction.h"
#include "MeetingCore/INotify.h"
#include "MeetingCore/MeetingTypes.h"

namespace meetingcore {

class IMeetingRollCallNotify : public INotify {
public:
    virtual void OnStartQuickRollCall(RV_UINT32 /*src_user*/, const GUID& /*guid*/, RV_UINT32 /*duration*/) {}
    virtual void OnStopQuickRollCall(RV_UINT32 /*src_user*/, const GUID& /*guid*/) {}
    virtual void OnQuickRollCallAck(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/, const GUID& /*guid*/) {}
};

class IMeetingRollCallAction : public IAction {
public:
    // A null observer is ignored; one already listed is made effective again.
    virtual void AddNotify(IMeetingRollCallNotify* it) = 0;
    // Marks it removed; it is erased before the next notification.
    virtual void RemoveNotify(IMeetingRollCallNotify* it) = 0;
    virtual void RemoveAllNotify() = 0;
    virtual void StartQuickRollCall(RV_UINT32 src_user, const UintList& dst_user, const GUID& guid,
                                    RV_UINT32 duration) = 0;
    virtual void QuickRollCallAck(RV_UINT32 src_user, RV_UINT32 dst_user, const GUID& guid) = 0;
    virtual void StopQuickRollCall(RV_UINT32 src_user, const UintList& dst_user, const GUID& guid) = 0;
};

}  // namespace meetingcore
