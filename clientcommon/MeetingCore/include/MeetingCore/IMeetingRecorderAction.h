#pragma once
// The local recording of the meeting.
#include "MeetingCore/IAction.h"
#include "MeetingCore/INotify.h"
#include "MeetingCore/MeetingTypes.h"

namespace meetingcore {

class IMeetingRecorderNotify : public INotify {
public:
    virtual void OnStartRecord() {}
};

class IMeetingRecorderAction : public IAction {
public:
    // A null observer is ignored; one already listed is made effective again.
    virtual void AddNotify(IMeetingRecorderNotify* it) = 0;
    // Marks it removed; it is erased before the next notification.
    virtual void RemoveNotify(IMeetingRecorderNotify* it) = 0;
    virtual void RemoveAllNotify() = 0;
    virtual int StartRecord() = 0;
    virtual void StopRecord() = 0;
    // Pauses a running recording or resumes a paused one.
    virtual void PauseRestoreRecord() = 0;
    // A RecordParam::RecordState value.
    virtual int GetRecordState() = 0;
    virtual LPCTSTR GetRecordFilePath() = 0;
    virtual RV_UINT32 GetRecordSeconds() = 0;
    // Whether the played sound is recorded.
    virtual void SelectPlayDataSource(bool bSelect) = 0;
};

}  // namespace meetingcore
