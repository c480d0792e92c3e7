#pragma once
// One meeting's audio and video: the only owner of the meeting's media
// session (through AVShareUtil), of the remote render manager and of the
// meeting's copies of the local devices. It logs the client in to the room's
// media server, adds the microphone (1, 0) and the cameras (2, camera id) as
// send sources once logged in, receives remote users' channels into playback
// sources and renders, owns the video views and routes their render events,
// and carries device changes into the meeting.
//
// Threads: every operation and HandleProcess run on the meeting dispatcher's
// thread. The session's notifications (1004), render events (888800,
// 999900 + camera) and device changes (1006, 1013) arrive on outside
// threads and only post to the dispatcher there. m_remote_video_state_mutex
// (recursive) guards the remote view maps; each RenderNotifyUtil has its own
// lock, taken after it, never the other way round, and no observer is called
// under either.
#include <map>
#include <memory>
#include <vector>

#include "CommonUtil/IMsgHandler.h"
#include "CommonUtil/MessageDispatcher.h"
#include "MeetingCore/DeviceNotify.h"
#include "MeetingCore/IAVShareComponent.h"
#include "devices/LocalAudioDevice.h"
#include "devices/LocalVideoDevice.h"
#include "share/AVShareUtil.h"
#include "share/MeetingRecorder.h"
#include "share/RenderNotifyUtil.h"
#include "wbaselib/WLock.h"

struct IComponentFactory;

namespace meetingcore {

class ILocalAVDevice;
class IMeetingConfig;
class IUserManager;
class MeetingDataContainer;
struct ClientConfig;

// Dispatcher messages of the component.
constexpr RV_UINT32 MEETING_MSG_AVMP_NOTIFY = 1004;
constexpr RV_UINT32 MEETING_MSG_DEVICE_CHANGE_NOTIFY = 1006;
constexpr RV_UINT32 MEETING_MSG_RESTART_AUDIO_CAPTURE_NOTIFY = 1013;
constexpr RV_UINT32 MEETING_MSG_REMOTE_RENDER_NOTIFY = 888800;
// Plus the camera channel.
constexpr RV_UINT32 MEETING_MSG_LOCAL_RENDER_NOTIFY = 999900;

class AVShareComponent : public IAVShareComponent,
                         public IAudioDeviceChangeNotify,
                         public IVideoDeviceChangeNotify,
                         public IAudioRestartCaptureNotify,
                         public commonutil::IMsgHandler {
public:
    // Login states.
    static constexpr RV_INT64 kLoginPending = -1;
    static constexpr RV_INT64 kLoggedIn = 0;
    static constexpr RV_INT64 kLoginFailed = 0x1001;
    // Local camera channels 0-98 have a render-notification table each.
    static constexpr size_t kLocalRenderChannels = 99;
    // Flags of a remote view's state.
    static constexpr RV_UINT32 VS_RENDER = 1;
    static constexpr RV_UINT32 VS_RECV = 2;

    struct VideoBackGroundData {
        RV_BYTE channel = 0;
        RV_UINT32 user = 0;
        IVideoRenderManager* render = nullptr;
        RV_UINT view_group = 0;
        VideoView render_view = nullptr;
        RV_UINT32 state = 0;
    };

    AVShareComponent();
    // Release.
    ~AVShareComponent() override;
    AVShareComponent(const AVShareComponent&) = delete;
    AVShareComponent& operator=(const AVShareComponent&) = delete;

    // 0, or E_FAIL for a null argument, a refused registration or no
    // application audio device (nothing stays registered then).
    HRESULT Init(commonutil::MessageDispatcher* dispatcher, MeetingDataContainer* data);
    // Leaves the device hub and the dispatcher, drops every component.
    void Release();
    // Logs out, waits 2 seconds, drops the grabber and the session.
    void ExitMeeting();
    // The first call chooses the default camera.
    void StartMeeting();
    // 0 without a dispatcher.
    long PostMessage(RV_UINT32 message, RV_UINT32 w, unsigned long l);
    // The session, null when there is none; no new reference.
    IMultiAVMP* GetMultiAVMP();
    RV_INT64 GetLoginState() const { return m_multi_avmp_login_state; }

    void SetAudioDeviceNotify(IAudioDeviceChangeNotify* notify) { m_meetingAudio_device_notify = notify; }
    void SetVideoDeviceNotify(IVideoDeviceChangeNotify* notify) { m_meetingVideo_device_notify = notify; }
    void SetDefaultVideoDeviceNotify(IDefaultVideoDeviceChangeNotify* notify) {
        m_default_video_device_notify = notify;
    }
    void SetAudioPlayVolumeChangeNotify(IAudioPlayVolumeChangeNotify* notify) {
        m_audio_play_volume_change_notify = notify;
    }

    // ---- IAVShareComponent: session and audio ----
    bool LoginMultiAVMP(IUnknown* media_processor, IAVShareComponentNotify* pNotify) override;
    void LogoutMultiAVMP() override;
    void SetBackground(RV_UINT group, bool background) override;
    IAudioDevice* GetAudioDevice() override;
    RV_UINT32 RecvAudio(RV_UINT32 mixUserId, const RoomUserInfo* info, BYTE state, BYTE channel) override;
    void PauseAudio(RV_UINT32 user, BYTE audio, bool pause) override;
    bool SetAudioDeviceParam(const AudioParam& param) override;
    void SetEnableCapDevice(bool bEnable) override;
    void SetCapVolume(RV_UINT32 nVolume) override;
    void SelectCapDevice(RV_UINT32 nDevIndex) override;
    void SetEnablePlayDevice(bool bEnable) override;
    void SetPlayVolume(RV_UINT32 nVolume) override;
    void SelectPlayDevice(RV_UINT32 nDevIndex) override;
    void SetPlaySoftMute(bool bMute) override;
    void RestartAudioDevice() override;
    int GetAudioDeviceIndexByName(const TCHAR* name, bool is_capture) override;

    // ---- IAVShareComponent: video ----
    IVideoRenderManager* GetRemoteVideoRenderManger() override { return m_remote_video_render_manager; }
    RV_BOOL CreateLocalVideoView(VideoViewInfo* param, WBASE_NOTIFY* notify, LPVOID lpObj,
                                 VideoRawDataCallBack callback) override;
    RV_BOOL adjustLocalVideoRes(RV_UINT32 user, BYTE channel, RV_UINT32 renderId, RV_UINT32 width,
                                RV_UINT32 height) override;
    RV_BOOL CreateRemoteVideoView(VideoViewInfo* param, WBASE_NOTIFY* notify, LPVOID lpObj,
                                  VideoRawDataCallBack callback) override;
    RV_BOOL adjustRemoteVideoRes(RV_UINT32 user, BYTE channel, RV_UINT32 renderId, RV_UINT32 width,
                                 RV_UINT32 height) override;
    void SetRenderNotify(VideoViewInfo* param, WBASE_NOTIFY* notify) override;
    void DestroyVideoView(VideoViewInfo* param, bool is_remote) override;
    void SetVideoViewPos(VideoViewInfo* param, const RECT* rc) override;
    void ShowVideoView(VideoViewInfo* param) override;
    void SetVideoDisplayMode(VideoViewInfo* param) override;
    void UpdateDraw(VideoViewInfo* param) override;
    void RecvVideo(VideoViewInfo* param, BYTE state) override;
    void PauseVideo(VideoViewInfo* param, bool is_remote, bool pause) override;
    void SetEnableVideo(bool bEnable) override;
    bool SetDefaultVideoDevice(int nID) override;
    bool SetVideoDeviceParam(const VideoParam& param) override;
    bool SetVideoDeviceParam(BYTE id, const VideoParam& param) override;
    bool GetVideoDeviceInfoByID(BYTE id, RV_INT32& index, RV_STRING& identifier, RV_STRING& name) override;
    void GetLocalVideoDevice(std::vector<int>& videoIDVector) override;

    // ---- IAVShareComponent: media-file share (AVShareMediaShare.cpp) ----
    bool StartMediaShare(const TCHAR* file, WMEDIAINFO* mediaInfo) override;
    bool MediaShareControl(WMEDIAINFO* pMediaInfo, WMEDIACONTROLTYPE ControlType) override;
    bool StartNextMediaShare(const TCHAR* file, WMEDIAINFO* mediaInfo) override;
    void StopMediaShare() override;
    void ApplyMediaShareParam(MediaShareParam* param) override;

    // ---- recording (AVShareRecord.cpp), used by the room's recorder feature ----
    RV_BOOL StartRecord();
    void StopRecord();
    // Pauses a running recording, resumes a paused one.
    void PauseRestoreRecord();
    int GetRecordState();
    LPCTSTR GetRecordFilePath();
    DWORD GetRecordSeconds();
    void SelectPlayDataSource(bool system_play);

    // ---- the other bases ----
    bool HandleProcess(commonutil::Message* msg) override;
    void OnAudioDeviceChange(const RVStringVector& add_capture, const RVStringVector& remove_capture,
                             const RVStringVector& add_play, const RVStringVector& remove_play) override;
    void OnVideoDeviceChange(const VDContainerVector& add, const VDContainerVector& remove) override;
    void OnAudioRestartCaptureNotify() override;

    // ---- audio, class-only ----
    void BuildRemoteAudioParam(RemoteAudioParam* param);
    int GetCapDeviceCount();
    int GetPlayDeviceCount();
    void OnSetEnableCapDevice(bool enable);
    void OnApplyCapDevice(RV_UINT32 index);
    void OnSetCapVolume(RV_UINT32 volume);
    void OnSetEnablePlayDevice(bool enable);
    void OnApplyPlayDevice(RV_UINT32 index);
    void OnSetPlayVolume(RV_UINT32 volume);
    void OnApplyAudioParam(const AudioParam& param);
    void RestartAudioCapture();
    // Adds (or only removes) the microphone as send source (1, 0); false
    // when audio is off, without a device or session, or when the session refused.
    bool SetAudioSource(LocalAudioDevice* device, bool add);

    // ---- video, class-only ----
    int GetDeviceIDByIndex(int index);
    void BuildRemoteVideoParam(RemoteVideoParam* param);
    void OnSetEnableVideo(bool enable);
    void OnSetDefaultVideoDevice(int id);
    void OnApplyVideoParam(int id, const VideoParam& param);
    void SetAllVideoSource(const VDContainerVector& list, bool add);
    void SetVideoSource(const LocalVideoInfo::Container& container, bool add);
    void SetRoomVideoSourceMaxParam(RV_BYTE id);
    RV_UINT32 GetDefaultVideoID() const { return m_default_video_id; }

private:
    RV_INT32 CreateMultiAVMPComponent();
    HRESULT CreateRemoteRenderComponent();
    HRESULT CreateVideoComponent();
    void InitAudioDevAndUserInfo();
    void OnAVMPNotify(WPARAM w);
    void PrepareMedia();
    // Posts 1006 with w and the two heap objects in l and the user data; the
    // handler owns them once the post went out, else they are freed here.
    template <class T>
    void PostDeviceChange(WPARAM w, std::unique_ptr<T> l, std::unique_ptr<T> userdata);
    void OnAudioDeviceChangeMessage(LPARAM l, RV_UINT userdata);
    void OnVideoDeviceChangeMessage(LPARAM l, RV_UINT userdata);
    void OnRestartAudioCaptureMessage();
    void OnRenderMessage(RV_UINT32 message, WPARAM w, LPARAM l);
    // The table of a camera channel, made (with its dispatcher route) on first
    // use; null for a channel beyond the table.
    RenderNotifyUtilPtr LocalRenderTable(RV_UINT32 channel, bool create);
    RenderNotifyUtilPtr RemoteRenderTable(bool create);
    LocalVideoInfo::Container* FindCamera(RV_INT32 id);
    void AddViewState(const VideoViewInfo& info);
    void UpdateViewState(const VideoViewInfo& info, RV_UINT32 flag, bool on);
    void RemoveViewState(const VideoViewInfo& info);
    bool IsGroupInBackground(RV_UINT group);
    // Media-file share: the grabber made on first use, only with a session.
    HRESULT CreateMediaGrabelComponent();
    bool PrepareMediaGraber();
    RV_UINT32 LocalUserID();
    // The recorder's hook for receptions that start or stop.
    void OnRecordReceiveMedia(RV_UINT32 user, BYTE type, BYTE id, bool receive);
    const ClientConfig* GetClientConfig();
    ILocalAVDevice* LocalAV();
    IUserManager* Users();
    IMeetingConfig* Config();

    IComponentFactory* m_factory = nullptr;
    ILocalAVDevice* m_local_av = nullptr;
    MeetingDataContainer* m_meeting_data = nullptr;
    commonutil::MessageDispatcher* m_dispatcher = nullptr;
    LocalAudioDevice m_local_audio_device;
    LocalVideoDevice m_local_video_device;
    IVideoRenderManager* m_remote_video_render_manager = nullptr;  // one reference
    RV_INT64 m_multi_avmp_login_state = kLoginPending;
    AVShareUtilPtr m_avutil;
    IAVShareComponentNotify* m_multi_avmp_notify = nullptr;
    IMediaGraber* m_media_share = nullptr;  // one reference
    bool m_is_init_default_video = false;
    RV_UINT32 m_default_video_id = 0;
    std::vector<RenderNotifyUtilPtr> m_local_render_notify_util;
    RenderNotifyUtilPtr m_remote_render_notify_util;
    WBASELIB::WLock m_remote_video_state_mutex;
    std::map<RV_UINT, bool> m_remote_video_background_state;
    std::map<RV_UINT32, VideoBackGroundData> m_remote_video_state;
    IAudioDeviceChangeNotify* m_meetingAudio_device_notify = nullptr;
    IVideoDeviceChangeNotify* m_meetingVideo_device_notify = nullptr;
    IDefaultVideoDeviceChangeNotify* m_default_video_device_notify = nullptr;
    IAudioPlayVolumeChangeNotify* m_audio_play_volume_change_notify = nullptr;

    WBASE_NOTIFY m_avmp_notify;  // the session's target for 1004
    MeetingRecorder m_recorder;
    bool m_registered = false;
};

template <class T>
void AVShareComponent::PostDeviceChange(WPARAM w, std::unique_ptr<T> l, std::unique_ptr<T> userdata) {
    if (!m_dispatcher) return;
    if (m_dispatcher->PostToDispatcher(GetHandlerIdentifier(), MEETING_MSG_DEVICE_CHANGE_NOTIFY, w,
                                       reinterpret_cast<LPARAM>(l.get()), reinterpret_cast<RV_UINT>(userdata.get()))) {
        l.release();
        userdata.release();
    }
}

}  // namespace meetingcore
