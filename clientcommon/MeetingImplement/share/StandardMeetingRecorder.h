#pragma once
// The recording back end over the outside screen recorder and audio group.
// The playback sink (user data 241) paces the sound: each playback block is
// mixed with the microphone (240, while the local user's audio is
// broadcast) and written to the screen recorder, whatever the block's size.
//
// Threads: start, stop, pause and the queries on the meeting thread;
// OnAudioData on the audio device's thread; StopRecord removes both sinks
// before it releases the mixer and the recorder.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "avcore/AudioDefine.h"
#include "avcore/IScreenRecorder.h"
#include "share/MeetingRecorder.h"

namespace meetingcore {

constexpr RV_UINT kRecordCaptureUserData = 240;
constexpr RV_UINT kRecordPlayUserData = 241;
constexpr RV_UINT kRecordSystemPlayUserData = 242;

class StandardMeetingRecorder : public IAudioDataSink, public MeetingRecorderInstance {
public:
    StandardMeetingRecorder() = default;
    ~StandardMeetingRecorder() override;
    StandardMeetingRecorder(const StandardMeetingRecorder&) = delete;
    StandardMeetingRecorder& operator=(const StandardMeetingRecorder&) = delete;

    // The start record of a recording of param, with the device's playback
    // format when there is one; false when it has neither audio nor video.
    static bool MakeScreenRecordParam(const RecordParam& param, const WAVEFORMATEX* play_format,
                                      ScreenRecordParam2* out);
    // The quality an integer from outside (a setting, a stored record) names:
    // 1-3 their enumerator, any other value the low quality, the row the table
    // gives it. The range is checked on the integer, so no value that is not
    // an enumerator ever reaches a RecordQuality.
    static RecordParam::RecordQuality RecordQualityFrom(int value);

    RV_INT32 OnAudioData(BYTE* pbData, RV_UINT32 dwDataLen, RV_UINT dwUserData) override;

    void OnWndStateChanged() override {}
    void OnRecvMedia(DWORD user, BYTE type, BYTE id, BOOL recv) override;
    void OnChatMsg(DWORD, DWORD, DWORD, LPCTSTR) override {}
    int GetRecordState() override { return m_nState; }
    void StopRecord() override;
    BOOL StartRecord() override;
    void PauseRecord() override;
    void RestoreRecord() override;
    DWORD GetRecordSeconds() override;
    LPCTSTR GetRecordFilePath() override { return m_strRecordFilePath.c_str(); }
    void SelectPlayDataSource(bool system_play) override { m_bSelectSysPlayData = system_play; }
    void Release() override;
    BOOL Init(MeetingRecordStreamManager* streams, IMeetingDataContainer* data, IAudioDevice* device) override;
    LONG OnMediaData(BYTE type, BYTE id, BYTE* data, RV_UINT32 length, DWORD user, DWORD user_data) override;

private:
    HRESULT CreateScreenRecorderComponent();
    HRESULT CreateAudioGroup(const WAVEFORMATEX& format);
    bool SaveAudioSource();
    bool LocalAudioBroadcast();

    MeetingRecordStreamManager* m_record_stream_manager = nullptr;
    IMeetingDataContainer* m_meeting_data = nullptr;
    IAudioDevice* m_audio_device = nullptr;
    IScreenRecorder* m_screen_recorder = nullptr;
    IAudioGroup* m_audio_group = nullptr;
    int m_nState = RecordParam::RECORDSTATE_NONE;
    DWORD m_pAudioSourcID[256] = {};
    std::atomic<int> m_lAudioSourceCount{0};
    std::vector<BYTE> m_pbAudioBuffer;  // grows to the largest playback block
    std::string m_strRecordFilePath;
    DWORD m_dwSysPlaySourceID = 0;
    DWORD m_dwPlaySourceID = 0;
    DWORD m_dwCapSourceID = 0;
    std::atomic<bool> m_bSelectSysPlayData{false};
    RV_UINT32 m_local_user = 0;
    bool m_sinks_added = false;
};

}  // namespace meetingcore
