#pragma once
// The local recording of the meeting.
#include "MeetingCore/MeetingTypes.h"

namespace meetingcore {

class IMeetingRecorder {
public:
    // Starts with the meeting's RecordParam; the recorder's code.
    virtual int StartRecord() = 0;
    virtual void StopRecord() = 0;
    virtual void PauseRecord() = 0;
    virtual void RestoreRecord() = 0;
    // A RecordParam::RecordState value.
    virtual int GetRecordState() = 0;
    // The meeting window's layout changed.
    virtual void OnWndStateChanged() = 0;
    virtual void OnChatMsg(DWORD dwSrcUserID, DWORD dwDstUserID, DWORD dwColor, LPCTSTR lpszMsg) = 0;
    // A media stream started or stopped being received.
    virtual void OnRecvMedia(DWORD dwUserID, BYTE bMediaType, BYTE bMediaID, BOOL bRecv, DWORD dwUserData) = 0;
    virtual LPCTSTR GetRecordFilePath() = 0;
    virtual DWORD GetRecordSeconds() = 0;

protected:
    ~IMeetingRecorder() = default;
};

}  // namespace meetingcore
