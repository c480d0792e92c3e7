#pragma once
// The application-wide configuration store: the client configuration read
// from the embedded configuration document over built-in defaults, the
// document's custom parameters, the user data path, and the application's
// copies of the device and media settings.
#include <map>
#include <string>

#include "MeetingCore/IAppConfig.h"
#include "wbaselib/WLock.h"

class TiXmlElement;

namespace meetingcore {

// Every accessor runs under m_mutex; the pointer forms hold it only for the
// lookup and hand out the stored record, which is for the thread that also
// writes (the GUI thread). Any other thread uses the copy forms.
class AppConfig : public IAppConfig {
public:
    AppConfig();
    ~AppConfig() override;
    AppConfig(const AppConfig&) = delete;
    AppConfig& operator=(const AppConfig&) = delete;

    // A null path is ignored.
    void SetUserDataPath(const TCHAR* path) override;
    const TCHAR* GetUserDataPath() override;
    // False for an empty text, text that is not XML or a document without
    // "root"; both client configurations and the path are then untouched.
    bool LoadConfig(const RV_STRING& client_config) override;
    // The document copy over the live copy.
    void ResetConfig() override;

    const ClientConfig* ReadClientConfig() override;
    bool ReadClientConfig(ClientConfig** pp) override;
    void WriteClientConfig(const ClientConfig& p) override;
    void ReleaseClientConfig(ClientConfig* p, bool multi) override;

    // Never null: an empty text for a null or unknown name.
    const TCHAR* ReadAppCustomParam(const TCHAR* key) override;

    const TerminalDeviceInfo* ReadTerminalDeviceInfo() override;
    bool ReadTerminalDeviceInfo(TerminalDeviceInfo** pp) override;
    void WriteTerminalDeviceInfo(const TerminalDeviceInfo& p) override;
    void ReleaseTerminalDeviceInfo(TerminalDeviceInfo* p, bool multi) override;

    const UserDefaultAVDevice* ReadUserDefaultAVDevice() override;
    bool ReadUserDefaultAVDevice(UserDefaultAVDevice** pp) override;
    void WriteUserDefaultAVDevice(const UserDefaultAVDevice& p) override;
    void ReleaseUserDefaultAVDevice(UserDefaultAVDevice* p, bool multi) override;

    const AudioParam* ReadDefaultAudioParam() override;

    const AudioParam* ReadAudioParam() override;
    bool ReadAudioParam(AudioParam** pp) override;
    void WriteAudioParam(const AudioParam& p) override;
    void ReleaseAudioParam(AudioParam* p, bool multi) override;

    // The one shared default record: its cap_dev_index carries the index of
    // the latest call.
    const VideoParam* ReadDefaultVideoParam(int nIndex) override;

    const VideoParam* ReadVideoParam(BYTE k) override;
    bool ReadVideoParam(BYTE k, VideoParam** pp) override;
    void WriteVideoParam(BYTE k, const VideoParam& p) override;
    void RemoveVideoParam(BYTE k) override;
    void RemoveAllVideoParam() override;
    void ReleaseVideoParam(VideoParam* p, bool multi) override;

    const PTZCameraParam* ReadDefaultCameraParam() override;

    const PTZCameraParam* ReadPTZCameraParam(BYTE k) override;
    bool ReadPTZCameraParam(BYTE k, PTZCameraParam** pp) override;
    void WritePTZCameraParam(BYTE k, const PTZCameraParam& p) override;
    void RemovePTZCameraParam(BYTE k) override;
    void RemoveAllPTZCameraParam() override;
    void ReleasePTZCameraParam(PTZCameraParam* p, bool multi) override;

    const MediaShareParam* ReadDefaultMediaShareParam() override;
    const AppShareParam* ReadDefaultAppShareParam() override;
    const VideoOSDParam* ReadDefaultVideoOSDParam() override;
    // Its record_path is the user data path at the first call followed by "Video Record".
    const RecordParam* ReadDefaultRecordParam() override;

    const LastStartupMeetingInfo* ReadLastStartupMeetingInfo() override;
    bool ReadLastStartupMeetingInfo(LastStartupMeetingInfo** pp) override;
    void WriteLastStartupMeetingInfo(const LastStartupMeetingInfo& p) override;
    void ReleaseLastStartupMeetingInfo(LastStartupMeetingInfo* p, bool multi) override;

    // The video overlay setting, beyond the interface.
    virtual const VideoOSDParam* ReadVideoOSDParam();
    virtual bool ReadVideoOSDParam(VideoOSDParam** pp);
    virtual void WriteVideoOSDParam(const VideoOSDParam& p);
    virtual void ReleaseVideoOSDParam(VideoOSDParam* p, bool multi);

    // The document copy: built-in defaults overlaid with the document. Written
    // only by construction and LoadConfig, so the pointer stays valid and
    // unchanged after start-up; it holds the client's own limits and switches.
    const ClientConfig* ReadLocalClientConfig();

    // The built-in defaults of the client configuration.
    static void SetDefaultClientConfig(ClientConfig* config);

private:
    void ReadDocumentKeys(TiXmlElement* root, ClientConfig* config);
    void ReadServerList(TiXmlElement* root, ClientConfig* config);
    void ReadCustomParams(TiXmlElement* root);

    ClientConfig m_ClientConfig;
    TerminalDeviceInfo m_TerminalDeviceInfo;
    UserDefaultAVDevice m_UserDefaultAVDevice;
    AudioParam m_AudioParam{};
    std::map<BYTE, VideoParam> m_VideoParam;
    std::map<BYTE, PTZCameraParam> m_PTZCameraParam;
    LastStartupMeetingInfo m_LastStartupMeetingInfo{};
    VideoOSDParam m_VideoOSDParam{};
    WBASELIB::WLock m_mutex;
    std::string m_client_config_info;
    std::string m_user_data_path;
    ClientConfig m_local_const_client_config;
    std::map<std::string, std::string> m_app_custom_param;
};

}  // namespace meetingcore
