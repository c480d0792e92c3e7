#pragma once
// The server's audio/video mixing setting.
#include "MeetingCore/AVParamRecords.h"
#include "MeetingCore/IAction.h"
#include "MeetingCore/INotify.h"

namespace meetingcore {

class IMeetingAVMixConfigNotify : public INotify {
public:
    virtual void OnQueryAVMixParam(const AudioMixParam& /*audio*/, const VideoMixParam& /*video*/) {}
};

class IMeetingAVMixConfigAction : public IAction {
public:
    // A null observer is ignored; one already listed is made effective again.
    virtual void AddNotify(IMeetingAVMixConfigNotify* it) = 0;
    // Marks it removed; it is erased before the next notification.
    virtual void RemoveNotify(IMeetingAVMixConfigNotify* it) = 0;
    virtual void RemoveAllNotify() = 0;
    virtual void QueryAVMixParam() = 0;
    virtual void SetAVMixParam(RV_BOOL enableDefault, const AudioMixParam& audio, const VideoMixParam& video) = 0;
};

}  // namespace meetingcore
