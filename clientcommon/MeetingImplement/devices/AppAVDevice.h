#pragma once
// The application's single owner of the local audio and video devices. Every
// setting that changes a device is written back into the application
// configuration and told to every open meeting. Keeps the observers of
// device list changes and, once a camera's parameters have been applied, a
// ticker thread that posts message 1007 to the application dispatcher about
// once a second.
//
// Threads: every operation, Init, Release and HandleProcess run on the GUI
// thread; there is no lock. The ticker thread reads only m_exit_flag,
// m_dispatcher and the handler identifier; it sleeps a second at a time on
// m_ticker_wake, and Release sets the flag under m_ticker_lock, wakes it and
// joins it before the dispatcher is forgotten. Observers are called on the thread running
// CheckAVDeviceChange, outside their list's lock, and are not owned.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "CommonUtil/ExcutorContainer.h"
#include "CommonUtil/IMsgHandler.h"
#include "MeetingCore/ILocalAVDevice.h"
#include "devices/LocalAudioDevice.h"
#include "devices/LocalVideoDevice.h"

namespace commonutil {
class MessageDispatcher;
}

namespace meetingcore {

class AppConfig;
class MeetingApplication;

class AppAVDevice : public ILocalAVDevice, public commonutil::IMsgHandler {
public:
    static constexpr RV_UINT32 kTickerMessage = 1007;

    AppAVDevice() = default;
    AppAVDevice(const AppAVDevice&) = delete;
    AppAVDevice& operator=(const AppAVDevice&) = delete;
    // Release must come first when the ticker was started.
    ~AppAVDevice() override = default;

    bool InitDefaultData() override;
    void AddAudioDeviceChangeNotify(IAudioDeviceChangeNotify* notify) override;
    void RemoveAudioDeviceChangeNotify(IAudioDeviceChangeNotify* notify) override;
    void RemoveAllAudioDeviceChangeNotify() override;
    void AddVideoDeviceChangeNotify(IVideoDeviceChangeNotify* notify) override;
    void RemoveVideoDeviceChangeNotify(IVideoDeviceChangeNotify* notify) override;
    void RemoveAllVideoDeviceChangeNotify() override;

    int GetCapDevicesCount() override;
    void GetCapDeviceInfo(RV_INT32 nDevIndex, RV_WCHAR* szDevName, RV_UINT32 nSize) override;
    bool GetEnableCapDevice() override;
    void SetEnableCapDevice(bool bEnable) override;
    bool GetCapVolume(RV_INT32* pVolume, RV_INT32* pMaxVolume, RV_INT32* pMinVolume) override;
    void SetCapVolume(RV_UINT32 nVolume) override;
    bool GetCapEnergy(RV_INT32* energy, RV_INT32* max_en, RV_INT32* min_en) override;
    void SelectCapDevice(RV_UINT32 nDevIndex) override;
    RV_INT32 GetDefaultCapDevIndex() override;

    int GetPlayDevicesCount() override;
    void GetPlayDeviceInfo(RV_INT32 nDevIndex, RV_WCHAR* szDevName, RV_UINT32 nSize) override;
    bool GetEnablePlayDevice() override;
    void SetEnablePlayDevice(bool bEnable) override;
    void SetPlaySoftMute(bool bMute) override;
    bool GetPlayVolume(RV_INT32* pVolume, RV_INT32* pMaxVolume, RV_INT32* pMinVolume) override;
    void SetPlayVolume(RV_UINT32 nVolume) override;
    bool GetPlayEnergy(RV_INT32* pEnergy, RV_INT32* pMaxEnergy, RV_INT32* pMinEnergy) override;
    void SelectPlayDevice(RV_UINT32 nDevIndex) override;
    RV_INT32 GetDefaultPayDevIndex() override;

    int GetVideoInputCount(BYTE id) override;
    void GetVideoInputInfo(BYTE id, int nInputIndex, RV_WCHAR* szDevName, RV_UINT32 nSize,
                           RV_INT32* pInputType) override;
    int GetLocalVideoDevCount() override;
    void GetLocalVideoDevice(VideoCapDeviceInfo* pDevInfo, int* nDeviceCount) override;
    bool IsVideoDevExist(const RV_WCHAR* wszDevIdentifier) override;
    bool GetEnableVideo() override;
    void SetEnableVideo(bool bEnable) override;
    RV_INT32 GetDefaultVideoDevice() override;
    bool SetDefaultVideoDevice(RV_INT32 nID) override;
    int GetVideoDeviceIndexByID(BYTE id) override;
    int GetVideoDeviceIDByIndex(int nIndex) override;
    RV_BOOL CreateLocalVideoView(VideoViewInfo* param, WBASE_NOTIFY* notify, LPVOID lpObj,
                                 VideoRawDataCallBack callback) override;
    void DestroyVideoView(VideoViewInfo* param) override;
    void ShowPropertyPage(int id, HWND paintWnd) override;
    bool GetSourceEnergy(RV_INT32 source, RV_INT32* energy, RV_INT32* max_en, RV_INT32* min_en) override;
    bool ApplyAudioParam(const AudioParam& param) override;
    bool ApplyVideoParam(const VideoParam& param) override;
    bool ApplyVideoParam(int deviceID, const VideoParam& param) override;
    IUnknown* GetAudioDevice() override;

    bool HandleProcess(commonutil::Message* msg) override;

    // Creates the audio component and checks that cameras can be used; the
    // flag stays set either way. E_FAIL when either side failed.
    HRESULT PreInit();
    // E_FAIL for a null dispatcher or a failed registration; S_OK otherwise,
    // also when no device could be initialised.
    HRESULT Init(commonutil::MessageDispatcher* dispatcher);
    // Joins the ticker and releases every component.
    bool Release();

    AppAudioDevice* GetAppAudio() { return &m_app_audio_device; }
    AppVideoDevice* GetAppVideo() { return &m_app_video_device; }
    // Re-reads the device lists and tells the observers what changed; true
    // when a capture, playback or camera change occurred.
    bool CheckAVDeviceChange(bool check_audio, bool check_video);
    // -1 when there is no camera.
    int GetFirstVideoDeviceID();
    // Starts the ticker thread, once per object.
    void ShowVideoSystemTime();

private:
    void TellMeetings(const std::function<void(MeetingApplication*)>& fn);
    AudioParam StoredAudioParam();
    UserDefaultAVDevice StoredDefaultDevice();
    void SelectDevice(bool play, RV_UINT32 index);
    void SetVolume(bool play, RV_UINT32 volume);
    bool ReadVolume(bool play, RV_INT32* volume, RV_INT32* max, RV_INT32* min);
    void ReadDeviceName(bool play, RV_INT32 index, RV_WCHAR* name, RV_UINT32 size);
    // Takes the device of p (or current's for a negative index) and starts it
    // when it changed; a start's result goes to *result.
    void StartChosenDevice(bool play, const AudioParam& current, AudioParam* p, HRESULT* result);
    void Ticker();

    bool m_is_preinited = false;
    bool m_is_inited = false;
    AppAudioDevice m_app_audio_device;
    LocalAudioDevice* m_local_audio_device = nullptr;
    AppVideoDevice m_app_video_device;
    LocalVideoDevice* m_local_video_device = nullptr;
    AppConfig* m_app_config = nullptr;
    commonutil::MessageDispatcher* m_dispatcher = nullptr;
    RV_UINT32 m_default_video_id = static_cast<RV_UINT32>(-1);
    std::thread m_video_system_time_thread;
    std::atomic<bool> m_exit_flag{false};
    std::mutex m_ticker_lock;  // held by the ticker only while it waits
    std::condition_variable m_ticker_wake;
    bool m_is_create_timer_thread = false;
    commonutil::ExcutorContainer<IAudioDeviceChangeNotify, bool> m_audio_device_change_notifys;
    commonutil::ExcutorContainer<IVideoDeviceChangeNotify, bool> m_video_device_change_notifys;
};

}  // namespace meetingcore
