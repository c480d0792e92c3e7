#pragma once
// Audio definitions shared with the outside audio components, and the sinks
// through which they hand data and results back to the client.
#include "wbaselib/wintypes.h"

// Outcome of the audio device's delay detection.
enum DELAY_DETECT_STATE {
    DELAY_DETECT_FAIL = 0,
    DELAY_DETECT_SUCC = 1,
    DELAY_DETECT_FILE_END = 2,
};

// Audio sink user data that tells the recorder's sinks apart.
constexpr RV_UINT AUDIO_SINK_USERDATA_CAPTURE = 240;
constexpr RV_UINT AUDIO_SINK_USERDATA_PLAY = 241;
constexpr RV_UINT AUDIO_SINK_USERDATA_SYSTEM_PLAY = 242;

// Called by the audio device on its own thread with a block of audio; the
// data is valid only during the call. dwUserData is the value given when the
// sink was added.
class IAudioDataSink {
public:
    virtual RV_INT32 OnAudioData(BYTE* pbData, RV_UINT32 dwDataLen, RV_UINT dwUserData) = 0;
    // Asked on the device's thread before each captured block: a microphone
    // makes no block while none of its capture sinks wants one (nothing is
    // sent or kept). Playback sinks are not asked.
    virtual bool WantsData() { return true; }

protected:
    ~IAudioDataSink() = default;
};

// Called by the audio device on its own thread with the result of a delay
// detection playback.
class IAudioDeviceCallback {
public:
    virtual RV_INT32 HandleDelayDetectCallBack(DELAY_DETECT_STATE succ, RV_INT32 nDelay) = 0;

protected:
    ~IAudioDeviceCallback() = default;
};
