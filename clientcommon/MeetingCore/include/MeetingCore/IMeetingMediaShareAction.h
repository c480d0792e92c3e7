#pragma once
// Sharing a media file, and viewing other users' media shares.
#include "MeetingCore/AVParamRecords.h"
#include "MeetingCore/DeviceRecords.h"
#include "MeetingCore/IAction.h"
#include "MeetingCore/INotify.h"
#include "MeetingCore/UserRecords.h"
#include "avcore/IMediaGraber.h"
#include "wbaselib/wbasemsg.h"

namespace meetingcore {

class IMeetingMediaShareNotify : public INotify {
public:
    virtual void OnStartMediaShare(RV_UINT32 /*user*/, const RoomUserInfo::MediaShare& /*state*/) {}
    // A share was paused, or resumed (is_restore 1).
    virtual void OnPauseMediaShare(RV_UINT32 /*user*/, const RoomUserInfo::MediaShare& /*state*/) {}
    virtual void OnStopMediaShare(RV_UINT32 /*user*/) {}
    virtual void OnAudioPlayVolumeChange() {}
};

class IMeetingMediaShareAction : public IAction {
public:
    // A null observer is ignored; one already listed is made effective again.
    virtual void AddNotify(IMeetingMediaShareNotify* it) = 0;
    // Marks it removed; it is erased before the next notification.
    virtual void RemoveNotify(IMeetingMediaShareNotify* it) = 0;
    virtual void RemoveAllNotify() = 0;
    virtual void StartMediaShare(const TCHAR* file, WMEDIAINFO* pMediaShareInfo) = 0;
    virtual void MediaShareControl(WMEDIAINFO* pMediaInfo, WMEDIACONTROLTYPE controlType) = 0;
    virtual void StopMediaShare() = 0;
    virtual void OpenMediaShareView(VideoViewInfo* param, BYTE audio, WBASE_NOTIFY* notify) = 0;
    virtual void PauseMediaShareView(VideoViewInfo* param, BYTE audio, BOOL pause) = 0;
    virtual void CloseMediaShareView(VideoViewInfo* param, BYTE audio) = 0;
    virtual void ApplyMediaShareParam(MediaShareParam* param) = 0;
};

}  // namespace meetingcore
