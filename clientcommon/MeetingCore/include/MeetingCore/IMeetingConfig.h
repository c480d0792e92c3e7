#pragma once
// The configuration store of one meeting; every operation runs under its lock.
#include "MeetingCore/MeetingRecords.h"

namespace meetingcore {

// Record accessors: the pointer form returns the stored record (meeting
// thread only; a keyed record's pointer is null without an entry and valid
// until the entry is removed); the copy form hands out a new copy under the
// lock (false, creating nothing, for a null pp or a missing key), given back
// with the record's Release (multi: an array); Write copies over the stored
// record, creating a keyed entry when missing.
class IMeetingConfig {
public:
    virtual ~IMeetingConfig() = default;

    virtual const SystemParam* ReadSystemParam() = 0;
    virtual bool ReadSystemParam(SystemParam** pp) = 0;
    virtual void WriteSystemParam(const SystemParam& p) = 0;
    virtual void ReleaseSystemParam(SystemParam* p, bool multi) = 0;
    virtual const LoginParam* ReadLoginParam() = 0;
    virtual bool ReadLoginParam(LoginParam** pp) = 0;
    virtual void WriteLoginParam(const LoginParam& p) = 0;
    virtual void ReleaseLoginParam(LoginParam* p, bool multi) = 0;
    virtual const LoginCmdRun* ReadLoginCmdRun() = 0;
    virtual bool ReadLoginCmdRun(LoginCmdRun** pp) = 0;
    virtual void WriteLoginCmdRun(const LoginCmdRun& p) = 0;
    virtual void ReleaseLoginCmdRun(LoginCmdRun* p, bool multi) = 0;
    virtual const ServerParam* ReadServerParam(ServerType k) = 0;
    virtual bool ReadServerParam(ServerType k, ServerParam** pp) = 0;
    virtual void WriteServerParam(ServerType k, const ServerParam& p) = 0;
    virtual void RemoveServerParam(ServerType k) = 0;
    virtual void RemoveAllServerParam() = 0;
    virtual const RoomSrvInfo* ReadRoomSrvInfo() = 0;
    virtual bool ReadRoomSrvInfo(RoomSrvInfo** pp) = 0;
    virtual void WriteRoomSrvInfo(const RoomSrvInfo& p) = 0;
    virtual const LocalDoMainInfo* ReadLocalDoMainInfo() = 0;
    virtual bool ReadLocalDoMainInfo(LocalDoMainInfo** pp) = 0;
    virtual const GroupRoomInfo* ReadGroupRoomInfo() = 0;
    virtual bool ReadGroupRoomInfo(GroupRoomInfo** pp) = 0;
    virtual void WriteGroupRoomInfo(const GroupRoomInfo& p) = 0;
    virtual void ReleaseGroupRoomInfo(GroupRoomInfo* p, bool multi) = 0;
    virtual const RoomInfo* ReadRoomInfo() = 0;
    virtual bool ReadRoomInfo(RoomInfo** pp) = 0;
    virtual void WriteRoomInfo(const RoomInfo& p) = 0;
    virtual void ReleaseRoomInfo(RoomInfo* p, bool multi) = 0;
    virtual const RoomConfig* ReadRoomConfig() = 0;
    virtual bool ReadRoomConfig(RoomConfig** pp) = 0;
    virtual void WriteRoomConfig(const RoomConfig& p) = 0;
    virtual void ReleaseRoomConfig(RoomConfig* p, bool multi) = 0;
    virtual const RoomDefaultAVConfig* ReadRoomDefaultAVConfig() = 0;
    virtual bool ReadRoomDefaultAVConfig(RoomDefaultAVConfig** pp) = 0;
    virtual void WriteRoomDefaultAVConfig(const RoomDefaultAVConfig& p) = 0;
    virtual void ReleaseRoomDefaultAVConfig(RoomDefaultAVConfig* p, bool multi) = 0;
    virtual const MeetingLayoutInfo* ReadMeetingLayoutInfo() = 0;
    virtual bool ReadMeetingLayoutInfo(MeetingLayoutInfo** pp) = 0;
    virtual void WriteMeetingLayoutInfo(const MeetingLayoutInfo& p) = 0;
    virtual void ReleaseMeetingLayoutInfo(MeetingLayoutInfo* p, bool multi) = 0;
    // The layout's screen id takes a copy of state.
    virtual void UpdateMeetingLayout(BYTE id, const RoomWndState& state) = 0;
    // Empties the screen map; valid_full_mode, version and user stay.
    virtual void RemoveMeetingLayout() = 0;
    // The write passes through to the application store.
    virtual const AudioParam* ReadAudioParam() = 0;
    virtual bool ReadAudioParam(AudioParam** pp) = 0;
    virtual void WriteAudioParam(const AudioParam& p) = 0;
    virtual void ReleaseAudioParam(AudioParam* p, bool multi) = 0;
    // Back to the application store's default audio setting.
    virtual void ResetAudioParam() = 0;
    // Write, Remove and RemoveAll pass through to the application store.
    virtual const VideoParam* ReadVideoParam(RV_BYTE k) = 0;
    virtual bool ReadVideoParam(RV_BYTE k, VideoParam** pp) = 0;
    virtual void WriteVideoParam(RV_BYTE k, const VideoParam& p) = 0;
    virtual void RemoveVideoParam(RV_BYTE k) = 0;
    virtual void RemoveAllVideoParam() = 0;
    virtual void ReleaseVideoParam(VideoParam* p, bool multi) = 0;
    // Channels 0-63 back to the application store's defaults.
    virtual void ResetVideoParam() = 0;
    // The write passes through to the application store.
    virtual const UserDefaultAVDevice* ReadUserDefaultAVDevice() = 0;
    virtual bool ReadUserDefaultAVDevice(UserDefaultAVDevice** pp) = 0;
    virtual void WriteUserDefaultAVDevice(const UserDefaultAVDevice& p) = 0;
    virtual void ReleaseUserDefaultAVDevice(UserDefaultAVDevice* p, bool multi) = 0;
    // The write passes through to the application store.
    virtual const VideoOSDParam* ReadVideoOSDParam() = 0;
    virtual bool ReadVideoOSDParam(VideoOSDParam** pp) = 0;
    virtual void WriteVideoOSDParam(const VideoOSDParam& p) = 0;
    virtual void ReleaseVideoOSDParam(VideoOSDParam* p, bool multi) = 0;
    virtual const MediaShareParam* ReadMediaShareParam() = 0;
    virtual bool ReadMediaShareParam(MediaShareParam** pp) = 0;
    virtual void WriteMediaShareParam(const MediaShareParam& p) = 0;
    virtual void ReleaseMediaShareParam(MediaShareParam* p, bool multi) = 0;
    virtual const AppShareParam* ReadAppShareParam() = 0;
    virtual bool ReadAppShareParam(AppShareParam** pp) = 0;
    virtual void WriteAppShareParam(const AppShareParam& p) = 0;
    virtual void ReleaseAppShareParam(AppShareParam* p, bool multi) = 0;
    virtual const RecordParam* ReadRecordParam() = 0;
    virtual bool ReadRecordParam(RecordParam** pp) = 0;
    virtual void WriteRecordParam(const RecordParam& p) = 0;
    virtual void ReleaseRecordParam(RecordParam* p, bool multi) = 0;
    virtual const PathParam* ReadPathParam() = 0;
    virtual bool ReadPathParam(PathParam** pp) = 0;
    virtual void WritePathParam(const PathParam& p) = 0;
    virtual void ReleasePathParam(PathParam* p, bool multi) = 0;
};

}  // namespace meetingcore
