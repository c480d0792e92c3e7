#pragma once
// The application configuration store.
#include "MeetingCore/MeetingRecords.h"

namespace meetingcore {

// Record accessors: the pointer form returns the stored record (meeting
// thread only; a keyed record's pointer is null without an entry and valid
// until the entry is removed); the copy form hands out a new copy under the
// lock (false, creating nothing, for a null pp or a missing key), given back
// with the record's Release (multi: an array); Write copies over the stored
// record, creating a keyed entry when missing.
class IAppConfig {
public:
    virtual ~IAppConfig() = default;

    virtual void SetUserDataPath(const TCHAR* path) = 0;
    virtual const TCHAR* GetUserDataPath() = 0;
    // Loads the configuration document text.
    virtual bool LoadConfig(const RV_STRING& client_config) = 0;
    virtual void ResetConfig() = 0;

    virtual const ClientConfig* ReadClientConfig() = 0;
    virtual bool ReadClientConfig(ClientConfig** pp) = 0;
    virtual void WriteClientConfig(const ClientConfig& p) = 0;
    virtual void ReleaseClientConfig(ClientConfig* p, bool multi) = 0;

    virtual const TCHAR* ReadAppCustomParam(const TCHAR* key) = 0;

    virtual const TerminalDeviceInfo* ReadTerminalDeviceInfo() = 0;
    virtual bool ReadTerminalDeviceInfo(TerminalDeviceInfo** pp) = 0;
    virtual void WriteTerminalDeviceInfo(const TerminalDeviceInfo& p) = 0;
    virtual void ReleaseTerminalDeviceInfo(TerminalDeviceInfo* p, bool multi) = 0;

    virtual const UserDefaultAVDevice* ReadUserDefaultAVDevice() = 0;
    virtual bool ReadUserDefaultAVDevice(UserDefaultAVDevice** pp) = 0;
    virtual void WriteUserDefaultAVDevice(const UserDefaultAVDevice& p) = 0;
    virtual void ReleaseUserDefaultAVDevice(UserDefaultAVDevice* p, bool multi) = 0;

    virtual const AudioParam* ReadDefaultAudioParam() = 0;
    virtual const AudioParam* ReadAudioParam() = 0;
    virtual bool ReadAudioParam(AudioParam** pp) = 0;
    virtual void WriteAudioParam(const AudioParam& p) = 0;
    virtual void ReleaseAudioParam(AudioParam* p, bool multi) = 0;

    virtual const VideoParam* ReadDefaultVideoParam(int nIndex) = 0;
    virtual const VideoParam* ReadVideoParam(BYTE k) = 0;
    virtual bool ReadVideoParam(BYTE k, VideoParam** pp) = 0;
    virtual void WriteVideoParam(BYTE k, const VideoParam& p) = 0;
    virtual void RemoveVideoParam(BYTE k) = 0;
    virtual void RemoveAllVideoParam() = 0;
    virtual void ReleaseVideoParam(VideoParam* p, bool multi) = 0;

    virtual const PTZCameraParam* ReadDefaultCameraParam() = 0;
    virtual const PTZCameraParam* ReadPTZCameraParam(BYTE k) = 0;
    virtual bool ReadPTZCameraParam(BYTE k, PTZCameraParam** pp) = 0;
    virtual void WritePTZCameraParam(BYTE k, const PTZCameraParam& p) = 0;
    virtual void RemovePTZCameraParam(BYTE k) = 0;
    virtual void RemoveAllPTZCameraParam() = 0;
    virtual void ReleasePTZCameraParam(PTZCameraParam* p, bool multi) = 0;

    virtual const MediaShareParam* ReadDefaultMediaShareParam() = 0;
    virtual const AppShareParam* ReadDefaultAppShareParam() = 0;
    virtual const VideoOSDParam* ReadDefaultVideoOSDParam() = 0;
    virtual const RecordParam* ReadDefaultRecordParam() = 0;

    virtual const LastStartupMeetingInfo* ReadLastStartupMeetingInfo() = 0;
    virtual bool ReadLastStartupMeetingInfo(LastStartupMeetingInfo** pp) = 0;
    virtual void WriteLastStartupMeetingInfo(const LastStartupMeetingInfo& p) = 0;
    virtual void ReleaseLastStartupMeetingInfo(LastStartupMeetingInfo* p, bool multi) = 0;
};

}  // namespace meetingcore
