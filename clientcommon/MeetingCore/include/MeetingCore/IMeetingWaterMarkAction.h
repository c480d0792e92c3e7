#pragma once
// The watermark over the video.
#include "MeetingCore/IAction.h"
#include "MeetingCore/INotify.h"
#include "MeetingCore/MeetingTypes.h"

namespace meetingcore {

class IMeetingWaterMarkNotify : public INotify {
public:
    virtual void OnQueryWaterMarkAbility(RV_UINT32 /*user*/) {}
    virtual void OnWaterMarkAbilityAck(RV_UINT32 /*user*/) {}
    virtual void OnSetWaterMark(RV_BOOL /*enable*/, RV_INT32 /*time*/) {}
};

class IMeetingWaterMarkAction : public IAction {
public:
    // A null observer is ignored; one already listed is made effective again.
    virtual void AddNotify(IMeetingWaterMarkNotify* it) = 0;
    // Marks it removed; it is erased before the next notification.
    virtual void RemoveNotify(IMeetingWaterMarkNotify* it) = 0;
    virtual void RemoveAllNotify() = 0;
    // Asks a user whether it can show a watermark.
    virtual void QueryWaterMarkAbility(RV_UINT32 dwUserID) = 0;
    virtual void WaterMarkAbilityAck(RV_UINT32 dwSrcID, RV_UINT32 dwUserID) = 0;
    virtual void SetWaterMark(RV_BOOL is_enable, RV_INT32 time) = 0;
};

}  // namespace meetingcore
