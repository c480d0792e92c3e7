#pragma once
// Observers of the local devices, called on the thread on which the device
// hub or the media layer learns of the change. Not owned by whoever lists them.
#include "MeetingCore/CollaborationRecords.h"
#include "MeetingCore/DeviceRecords.h"

namespace meetingcore {

class IAudioDeviceChangeNotify {
public:
    // Capture and playback devices that appeared and disappeared, by name.
    virtual void OnAudioDeviceChange(const RVStringVector& add_capture, const RVStringVector& remove_capture,
                                     const RVStringVector& add_play, const RVStringVector& remove_play) = 0;

protected:
    ~IAudioDeviceChangeNotify() = default;
};

class IVideoDeviceChangeNotify {
public:
    virtual void OnVideoDeviceChange(const VDContainerVector& add, const VDContainerVector& remove) = 0;

protected:
    ~IVideoDeviceChangeNotify() = default;
};

class IDefaultVideoDeviceChangeNotify {
public:
    virtual void OnDefaultVideoDeviceChange(RV_UINT32 id) = 0;

protected:
    ~IDefaultVideoDeviceChangeNotify() = default;
};

class IAudioPlayVolumeChangeNotify {
public:
    virtual void OnAudioPlayVolumeChange() = 0;

protected:
    ~IAudioPlayVolumeChangeNotify() = default;
};

class IAudioRestartCaptureNotify {
public:
    // The audio capture must be restarted.
    virtual void OnAudioRestartCaptureNotify() = 0;

protected:
    ~IAudioRestartCaptureNotify() = default;
};

class IMeetingLocalVideoPollingNotify {
public:
    // The client's own video pollings.
    virtual void OnQueryLocalVPList(const VideoPollingParamList& ls) = 0;
    virtual void OnUpdateLocalVPState(const VideoPollingState& state) = 0;

protected:
    ~IMeetingLocalVideoPollingNotify() = default;
};

}  // namespace meetingcore
