#pragma once
// The microphone and loudspeaker test.
#include "MeetingCore/MeetingTypes.h"
#include "wbaselib/unknwn.h"

namespace meetingcore {

enum PlayingResult {
    PLAYING_RESULT_FAIL = 0,
    PLAYING_RESULT_SUCC = 1,
    PLAYING_RESULT_FINISH = 2,
};

// Told on the application dispatcher's thread.
class IAudioTestNotify {
public:
    virtual ~IAudioTestNotify() = default;
    virtual void OnPlayingResult(PlayingResult result) = 0;
};

class IAudioTest {
public:
    virtual ~IAudioTest() = default;
    // Not owned; null clears it.
    virtual void SetNotify(IAudioTestNotify* pSoundNofity) = 0;
    // The audio device component itself; no reference is taken, a null device is ignored.
    virtual void SetAudioDevice(IUnknown* pAudioDevice) = 0;
    virtual bool StartRecordingFile(RV_INT32 nDevIndex, const TCHAR* pszFilePath) = 0;
    virtual void StopRecordingFile() = 0;
    virtual bool IsRecording() = 0;
    virtual bool StartPlayingFile(const TCHAR* pszFilePath, RV_INT32 nCapDev, RV_INT32 nPlayDev) = 0;
    virtual void StopPlayingFile() = 0;
    virtual bool IsPlaying() = 0;
};

}  // namespace meetingcore
