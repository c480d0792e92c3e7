#pragma once
// One meeting's configuration store: what the user gave to join, the servers
// and room that the servers allocated, the room's configuration and layout,
// and the meeting's media, device, sharing, recording and path settings.
//
// One recursive lock guards every member. The device and media writes that
// pass through also change the application store, called while this store's
// lock is held: the lock order is this store's lock, then the application
// store's. Pointer forms hand out the stored record without the lock and are
// for the meeting thread (which also writes); other threads use copy forms.
#include <map>

#include "MeetingCore/IMeetingConfig.h"
#include "wbaselib/WLock.h"

namespace meetingcore {

class AppConfig;
class IAppConfig;

class MeetingConfig : public IMeetingConfig {
public:
    // Starts from app_config's defaults; null: no application store, the
    // members stay zero and the resets do nothing. Not owned; it must outlive
    // this store.
    explicit MeetingConfig(IAppConfig* app_config);
    // Over the application object's store.
    MeetingConfig();
    ~MeetingConfig() override;
    MeetingConfig(const MeetingConfig&) = delete;
    MeetingConfig& operator=(const MeetingConfig&) = delete;

    const SystemParam* ReadSystemParam() override;
    bool ReadSystemParam(SystemParam** pp) override;
    void WriteSystemParam(const SystemParam& p) override;
    void ReleaseSystemParam(SystemParam* p, bool multi) override;

    const LoginParam* ReadLoginParam() override;
    bool ReadLoginParam(LoginParam** pp) override;
    void WriteLoginParam(const LoginParam& p) override;
    void ReleaseLoginParam(LoginParam* p, bool multi) override;

    const LoginCmdRun* ReadLoginCmdRun() override;
    bool ReadLoginCmdRun(LoginCmdRun** pp) override;
    void WriteLoginCmdRun(const LoginCmdRun& p) override;
    void ReleaseLoginCmdRun(LoginCmdRun* p, bool multi) override;

    const ServerParam* ReadServerParam(ServerType k) override;
    bool ReadServerParam(ServerType k, ServerParam** pp) override;
    void WriteServerParam(ServerType k, const ServerParam& p) override;
    void RemoveServerParam(ServerType k) override;
    void RemoveAllServerParam() override;

    const RoomSrvInfo* ReadRoomSrvInfo() override;
    bool ReadRoomSrvInfo(RoomSrvInfo** pp) override;
    void WriteRoomSrvInfo(const RoomSrvInfo& p) override;

    const LocalDoMainInfo* ReadLocalDoMainInfo() override;
    bool ReadLocalDoMainInfo(LocalDoMainInfo** pp) override;

    const GroupRoomInfo* ReadGroupRoomInfo() override;
    bool ReadGroupRoomInfo(GroupRoomInfo** pp) override;
    void WriteGroupRoomInfo(const GroupRoomInfo& p) override;
    void ReleaseGroupRoomInfo(GroupRoomInfo* p, bool multi) override;

    const RoomInfo* ReadRoomInfo() override;
    bool ReadRoomInfo(RoomInfo** pp) override;
    void WriteRoomInfo(const RoomInfo& p) override;
    void ReleaseRoomInfo(RoomInfo* p, bool multi) override;

    const RoomConfig* ReadRoomConfig() override;
    bool ReadRoomConfig(RoomConfig** pp) override;
    void WriteRoomConfig(const RoomConfig& p) override;
    void ReleaseRoomConfig(RoomConfig* p, bool multi) override;

    const RoomDefaultAVConfig* ReadRoomDefaultAVConfig() override;
    bool ReadRoomDefaultAVConfig(RoomDefaultAVConfig** pp) override;
    void WriteRoomDefaultAVConfig(const RoomDefaultAVConfig& p) override;
    void ReleaseRoomDefaultAVConfig(RoomDefaultAVConfig* p, bool multi) override;

    const MeetingLayoutInfo* ReadMeetingLayoutInfo() override;
    bool ReadMeetingLayoutInfo(MeetingLayoutInfo** pp) override;
    void WriteMeetingLayoutInfo(const MeetingLayoutInfo& p) override;
    void ReleaseMeetingLayoutInfo(MeetingLayoutInfo* p, bool multi) override;
    // Screen `id` gets a copy of state, created when missing.
    void UpdateMeetingLayout(BYTE id, const RoomWndState& state) override;
    // Empties the screens; valid_full_mode, version and user stay.
    void RemoveMeetingLayout() override;

    const AudioParam* ReadAudioParam() override;
    bool ReadAudioParam(AudioParam** pp) override;
    void WriteAudioParam(const AudioParam& p) override;  // passes through
    void ReleaseAudioParam(AudioParam* p, bool multi) override;
    // The application store's default audio setting.
    void ResetAudioParam() override;

    const VideoParam* ReadVideoParam(RV_BYTE k) override;
    bool ReadVideoParam(RV_BYTE k, VideoParam** pp) override;
    void WriteVideoParam(RV_BYTE k, const VideoParam& p) override;  // passes through
    void RemoveVideoParam(RV_BYTE k) override;                      // passes through when k had an entry
    void RemoveAllVideoParam() override;                            // passes through
    void ReleaseVideoParam(VideoParam* p, bool multi) override;
    // Channels 0-63 from the application store's defaults; other channels stay.
    void ResetVideoParam() override;

    const UserDefaultAVDevice* ReadUserDefaultAVDevice() override;
    bool ReadUserDefaultAVDevice(UserDefaultAVDevice** pp) override;
    void WriteUserDefaultAVDevice(const UserDefaultAVDevice& p) override;  // passes through
    void ReleaseUserDefaultAVDevice(UserDefaultAVDevice* p, bool multi) override;

    const VideoOSDParam* ReadVideoOSDParam() override;
    bool ReadVideoOSDParam(VideoOSDParam** pp) override;
    void WriteVideoOSDParam(const VideoOSDParam& p) override;  // passes through
    void ReleaseVideoOSDParam(VideoOSDParam* p, bool multi) override;

    const MediaShareParam* ReadMediaShareParam() override;
    bool ReadMediaShareParam(MediaShareParam** pp) override;
    void WriteMediaShareParam(const MediaShareParam& p) override;
    void ReleaseMediaShareParam(MediaShareParam* p, bool multi) override;

    const AppShareParam* ReadAppShareParam() override;
    bool ReadAppShareParam(AppShareParam** pp) override;
    void WriteAppShareParam(const AppShareParam& p) override;
    void ReleaseAppShareParam(AppShareParam* p, bool multi) override;

    const RecordParam* ReadRecordParam() override;
    bool ReadRecordParam(RecordParam** pp) override;
    void WriteRecordParam(const RecordParam& p) override;
    void ReleaseRecordParam(RecordParam* p, bool multi) override;

    const PathParam* ReadPathParam() override;
    bool ReadPathParam(PathParam** pp) override;
    void WritePathParam(const PathParam& p) override;
    void ReleasePathParam(PathParam* p, bool multi) override;

    virtual void WriteLocalDoMainInfo(const LocalDoMainInfo& p);
    // The meeting's record alone, nothing passed through.
    virtual void OnlyWriteAudioParam(const AudioParam& p);
    virtual void OnlyWriteVideoParam(RV_BYTE k, const VideoParam& p);
    virtual void OnlyRemoveVideoParam(RV_BYTE k);
    virtual void OnlyRemoveAllVideoParam();
    virtual void OnlyWriteUserDefaultAVDevice(const UserDefaultAVDevice& p);
    virtual void OnlyWriteVideoOSDParam(const VideoOSDParam& p);

    virtual const PTZCameraParam* ReadPTZCameraParam(RV_BYTE k);
    virtual bool ReadPTZCameraParam(RV_BYTE k, PTZCameraParam** pp);
    virtual void WritePTZCameraParam(RV_BYTE k, const PTZCameraParam& p);
    virtual void RemovePTZCameraParam(RV_BYTE k);
    virtual void RemoveAllPTZCameraParam();
    virtual void ReleasePTZCameraParam(PTZCameraParam* p, bool multi);

    virtual const LocalAudioConfigParam* ReadLocalAudioConfigParam();
    virtual bool ReadLocalAudioConfigParam(LocalAudioConfigParam** pp);
    virtual void WriteLocalAudioConfigParam(const LocalAudioConfigParam& p);

    virtual const LocalVideoConfigParam* ReadLocalVideoConfigParam();
    virtual bool ReadLocalVideoConfigParam(LocalVideoConfigParam** pp);
    virtual void WriteLocalVideoConfigParam(const LocalVideoConfigParam& p);

    // Copies made under the lock.
    RoomInfo GetRoomInfo();
    RoomConfig GetRoomConfig();
    // Merges a server's room configuration with the client's own limits and
    // switches (the application store's document copy): a switch is on when
    // both are on, a limit is the smaller of the two, the window mode is the
    // server's. Null does nothing.
    void AdjustClientConfig(RoomConfig* config);
    // The application store's default devices into the meeting's.
    void InitStartMeetingData();

private:
    // The client's own room configuration; the live copy when the store is
    // not an AppConfig.
    RoomConfig ClientOwnRoomConfig();

    IAppConfig* m_app_config;
    AppConfig* m_app_store;  // m_app_config when it is an AppConfig, else null

    SystemParam m_SystemParam{};
    LoginParam m_LoginParam;
    LoginCmdRun m_LoginCmdRun{};
    std::map<ServerType, ServerParam> m_ServerParam;
    LocalDoMainInfo m_LocalDoMainInfo{};
    RoomSrvInfo m_RoomSrvInfo{};
    GroupRoomInfo m_GroupRoomInfo{};
    RoomInfo m_RoomInfo{};
    RoomConfig m_RoomConfig{};
    RoomDefaultAVConfig m_RoomDefaultAVConfig{};
    MeetingLayoutInfo m_MeetingLayoutInfo{};
    AudioParam m_AudioParam{};
    std::map<RV_BYTE, VideoParam> m_VideoParam;
    UserDefaultAVDevice m_UserDefaultAVDevice;
    VideoOSDParam m_VideoOSDParam{};
    std::map<RV_BYTE, PTZCameraParam> m_PTZCameraParam;
    MediaShareParam m_MediaShareParam{};
    AppShareParam m_AppShareParam{};
    RecordParam m_RecordParam{};
    PathParam m_PathParam;
    LocalAudioConfigParam m_LocalAudioConfigParam{};
    LocalVideoConfigParam m_LocalVideoConfigParam{};
    WBASELIB::WLock m_mutex;
};

}  // namespace meetingcore
