#pragma once
// Audio broadcast and remote audio settings.
#include "MeetingCore/AVParamRecords.h"
#include "MeetingCore/IAction.h"
#include "MeetingCore/INotify.h"

namespace meetingcore {

class IMeetingAudioShareNotify : public INotify {
public:
    virtual void OnBroadUserAudio(RV_UINT32 /*user*/) {}
    virtual void OnStopBroadUserAudio(RV_UINT32 /*user*/) {}
    // A user applies to broadcast audio.
    virtual void OnQueryBroadAudio(RV_UINT32 /*user*/) {}
    virtual void OnQueryUserAudioParam(RV_UINT32 /*user*/, RV_UINT32 /*dwDstUserID*/) {}
    virtual void OnSendAudioParam(RV_UINT32 /*user*/, const RemoteAudioParam& /*param*/) {}
    virtual void OnSetAudioParam(RV_UINT32 /*user*/, const AudioParam& /*param*/) {}
    virtual void OnCaptureDeviceChange(const RVStringVector& /*add*/, const RVStringVector& /*remove*/) {}
    virtual void OnPlayDeviceChange(const RVStringVector& /*add*/, const RVStringVector& /*remove*/) {}
    // The recording is to be paused.
    virtual void OnPauseMeetingRecord() {}
};

class IMeetingAudioShareAction : public IAction {
public:
    // A null observer is ignored; one already listed is made effective again.
    virtual void AddNotify(IMeetingAudioShareNotify* it) = 0;
    // Marks it removed; it is erased before the next notification.
    virtual void RemoveNotify(IMeetingAudioShareNotify* it) = 0;
    virtual void RemoveAllNotify() = 0;
    // award: a manager grants it.
    virtual void BroadUserAudio(RV_UINT32 user, bool award) = 0;
    virtual void StopBroadUserAudio(RV_UINT32 user) = 0;
    virtual void QueryUserAudioParam(RV_UINT32 src_user, RV_UINT32 dst_user) = 0;
    virtual void SendAudioParam(RV_UINT32 src_user, RV_UINT32 dst_user, const RemoteAudioParam& param) = 0;
    virtual void SetAudioParam(RV_UINT32 src_user, RV_UINT32 dst_user, const AudioParam& param) = 0;
};

}  // namespace meetingcore
