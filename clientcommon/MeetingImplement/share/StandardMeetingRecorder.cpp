/*
 * Records a meeting to a file by feeding mixed sound to a screen recorder component. StartRecord
 * creates the recorder, derives the file name and start parameters from the meeting's
 * configuration, adds an audio group when the device has a playback format, and registers this
 * object as an audio sink last. From then on the device's callbacks write into the mixer and draw
 * the mix out of it, while stream callbacks add, feed and remove sources per media id. StopRecord
 * undoes all of this and also serves as the clean-up of a start that failed part-way. Init must
 * come first, since StartRecord needs the meeting data.
 */
#include "share/StandardMeetingRecorder.h"

#include <algorithm>
#include <cwchar>

#include "CommonUtil/StringUtil.h"
#include "IComponentFactory.h"
#include "MeetingCore/IAppComponent.h"
#include "MeetingCore/IMeetingConfig.h"
#include "MeetingCore/IMeetingDataContainer.h"
#include "MeetingCore/IUserManager.h"
#include "avcore/IAudioDevice.h"
#include "frameworksdk/CVCLogUtil.h"
#include "runtime/AppComponent.h"
#include "runtime/CVApplication.h"

namespace meetingcore {

namespace {

constexpr RV_UINT32 kInitialBufferSize = 2048;
constexpr size_t kWideNameCapacity = 256;

// Looked up on each call instead of being cached; null while the application has no component
// object, which the two creation methods turn into E_FAIL.
IComponentFactory* Factory() {
    AppComponent* components = CVApplication::GetInstance()->GetAppComponent();
    return components ? components->GetComponentFactory() : nullptr;
}

// UTF-8 to wide characters; false when it does not fit.
bool ToWide(const std::string& text, RV_WCHAR* out, size_t capacity) {
    std::wstring wide;
    commonutil::Utf82Unicode(text.c_str(), &wide);
    // Text that converts to nothing counts as a failure, and one place is kept for the terminator:
    // with a capacity of 256, 255 characters fit and 256 are refused.
    if (wide.empty() != text.empty() || wide.size() >= capacity) return false;
    std::copy(wide.begin(), wide.end(), out);
    out[wide.size()] = 0;
    return true;
}

template <class T>
void ReleaseCom(T** p) {
    // Clearing the pointer after the release is what lets StopRecord run repeatedly, from a failed
    // start, from Release and from the destructor, without releasing a component twice.
    if (*p) (*p)->Release();
    *p = nullptr;
}

}  // namespace

StandardMeetingRecorder::~StandardMeetingRecorder() { StopRecord(); }

RecordParam::RecordQuality StandardMeetingRecorder::RecordQualityFrom(int value) {
    if (value < RecordParam::RECORDQUALITY_LOW || value > RecordParam::RECORDQUALITY_HIGH) {
        return RecordParam::RECORDQUALITY_LOW;
    }
    return static_cast<RecordParam::RecordQuality>(value);
}

bool StandardMeetingRecorder::MakeScreenRecordParam(const RecordParam& param, const WAVEFORMATEX* play_format,
                                                    ScreenRecordParam2* out) {
    *out = ScreenRecordParam2();
    out->nSize = sizeof(ScreenRecordParam2);
    // Any other record type leaves bHasVideo at its default, so such a recording depends wholly on
    // the playback format for having something to record.
    if (param.record_type == RecordParam::RECORDTYPE_MP4 || param.record_type == RecordParam::RECORDTYPE_WMV) {
        out->bHasVideo = 1;
        out->bMP4 = param.record_type == RecordParam::RECORDTYPE_MP4 ? 1 : 0;
        out->nProfile = param.record_profile;
        out->bClipUponWnd = param.is_clip_upon_wnd;
        // The capture rectangle is copied only for the special mode; otherwise the four fields
        // keep the defaults of a fresh ScreenRecordParam2.
        if (param.record_rect == RecordParam::RECORDRECT_SPECIAL) {
            out->nCapLeft = param.record_left;
            out->nCapTop = param.record_top;
            out->nCapWidth = param.record_width;
            out->nCapHeight = param.record_height;
        }
        const RecordQualityRow row = RecordQualityOf(param.record_quality);
        out->nVideoFrameRate = row.frame_rate;
        out->nVideoBitrate = row.bit_rate;
    }
    // The audio fields follow the device, apart from the fixed bit rate. A format of 48000
    // samples, 2 channels and 16 bits gives those same three values with a bit rate of 32000; a
    // null format leaves the recording without sound.
    if (play_format) {
        out->bHasAudio = 1;
        out->nAudioSampleRate = static_cast<int>(play_format->nSamplesPerSec);
        out->nAudioChannels = play_format->nChannels;
        out->nBitsPerSample = play_format->wBitsPerSample;
        out->nAudioBitrate = 32000;
    }
    if (!out->bHasAudio && !out->bHasVideo) {
        CVC_LOG_A("Start Screen Recorder failed,no audio and video.\n");
        return false;
    }
    return true;
}

BOOL StandardMeetingRecorder::Init(MeetingRecordStreamManager* streams, IMeetingDataContainer* data,
                                   IAudioDevice* device) {
    // Either all three pointers are stored or none is. They are borrowed: this class never deletes
    // them, so they must stay valid while a recording runs.
    if (!streams || !data || !device) return FALSE;
    m_record_stream_manager = streams;
    m_meeting_data = data;
    m_audio_device = device;
    return TRUE;
}

HRESULT StandardMeetingRecorder::CreateScreenRecorderComponent() {
    CVC_LOG_A("%s()\n", "CreateScreenRecorderComponent");
    IComponentFactory* factory = Factory();
    if (!factory) {
        CVC_LOG_A("Get Component Factory Failed.\n");
        return E_FAIL;
    }
    HRESULT hr = factory->CreateComponent(CLSID_ScreenRecorder, IID_IScreenRecorder, nullptr,
                                          reinterpret_cast<void**>(&m_screen_recorder));
    // A success code with a null pointer is treated as a failure too: S_OK without an object is
    // returned as E_FAIL, so a caller that checks only the result never goes on with a null
    // recorder.
    if (FAILED(hr) || !m_screen_recorder) {
        CVC_LOG_A("Create Screen Recorder Component Failed.\n");
        m_screen_recorder = nullptr;
        return FAILED(hr) ? hr : E_FAIL;
    }
    return hr;
}

HRESULT StandardMeetingRecorder::CreateAudioGroup(const WAVEFORMATEX& format) {
    IComponentFactory* factory = Factory();
    if (!factory) {
        CVC_LOG_A("Get Component Factory Failed.\n");
        return E_FAIL;
    }
    HRESULT hr =
        factory->CreateComponent(CLSID_AudioGroup, IID_IAudioGroup, nullptr, reinterpret_cast<void**>(&m_audio_group));
    if (FAILED(hr) || !m_audio_group) {
        CVC_LOG_A("Create Audio Group Component Failed,hr = 0x%08x.\n", static_cast<unsigned>(hr));
        m_audio_group = nullptr;
        return FAILED(hr) ? hr : E_FAIL;
    }
    hr = m_audio_group->Init(&format);
    if (FAILED(hr)) {
        CVC_LOG_A("Start Screen Recorder failed,m_audio_group Create failed,hr = 0x%08x.\n", static_cast<unsigned>(hr));
    }
    return S_OK;
}

BOOL StandardMeetingRecorder::StartRecord() {
    CVC_LOG_A("%s()\n", "StartRecord");
    if (FAILED(CreateScreenRecorderComponent())) {
        CVC_LOG_A("StandardMeetingRecorder::StartRecord Fail!\n");
        return FALSE;
    }
    if (!m_meeting_data) return FALSE;
    if (IUserManager* users = m_meeting_data->GetUserManager()) m_local_user = users->GetLocalUserID();
    IMeetingConfig* config = m_meeting_data->GetMeetingConfig();
    const RecordParam* param = config ? config->ReadRecordParam() : nullptr;
    RV_WCHAR wide[kWideNameCapacity];
    ScreenRecordParam2 record;
    WAVEFORMATEX play_format = {};
    bool has_device_format = m_audio_device && SUCCEEDED(m_audio_device->GetPlayWaveFormat(&play_format));
    // From here a failed step clears ok, the later steps are skipped, and the single StopRecord at
    // the end takes back whatever had been created by then.
    bool ok = param != nullptr;
    if (ok) {
        std::time_t now = std::time(nullptr);
        std::tm local = {};
        localtime_r(&now, &local);
        m_strRecordFilePath = MakeRecordFileName(*param, local);
        // A device without a playback format passes null here, which gives a silent video
        // recording for MP4 or WMV and a refusal for a type without video.
        ok = !m_strRecordFilePath.empty() && ToWide(m_strRecordFilePath, wide, kWideNameCapacity) &&
             MakeScreenRecordParam(*param, has_device_format ? &play_format : nullptr, &record);
    }
    // The group is created before the recorder starts, so a failure to create it ends the attempt
    // before Start is called.
    if (ok && record.bHasAudio) ok = SUCCEEDED(CreateAudioGroup(play_format));
    if (ok) {
        const HRESULT hr = m_screen_recorder->Start(&record, wide);
        if (FAILED(hr)) {
            CVC_LOG_A("Start Screen Recorder failed,StartRecord failed,wszFileName = %s\n",
                      m_strRecordFilePath.c_str());
            ok = false;
        }
    }
    if (ok) {
        // The state is set before the sinks are added, because audio callbacks may begin inside
        // SaveAudioSource; if that call fails, StopRecord sets the state back to none.
        m_nState = RecordParam::RECORDSTATE_RECORDING;
        if (record.bHasAudio) ok = SaveAudioSource();
    }
    if (!ok) {
        StopRecord();
        return FALSE;
    }
    return TRUE;
}

bool StandardMeetingRecorder::SaveAudioSource() {
    if (!m_audio_group || !m_audio_device) return false;
    m_pbAudioBuffer.assign(kInitialBufferSize, 0);
    if (m_record_stream_manager) {
        // The stream list is walked under the manager's lock, so the unlock below must be reached
        // on every path; the loop therefore skips entries with continue and never returns.
        m_record_stream_manager->Lock();
        for (const MediaStream& s : m_record_stream_manager->GetMediaStreamList()) {
            // A stream passes when its type is 1 and it either belongs to the local user or has
            // dwUserData 0. For example, another user's stream with dwUserData 5 gets no source.
            if (s.bMediaType != 1 || (s.dwUserID != m_local_user && s.dwUserData != 0)) continue;
            m_pAudioSourcID[s.bMediaID] = m_audio_group->AddSource(AUDIO_GROUP_SOURCE_DEFAULT, nullptr);
            ++m_lAudioSourceCount;
        }
        m_record_stream_manager->UnLock();
    }
    WAVEFORMATEX format = {};
    m_audio_device->GetPlayWaveFormat(&format);
    m_dwPlaySourceID = m_audio_group->AddSource(AUDIO_GROUP_SOURCE_FORMAT, &format);
    m_audio_device->GetCapWaveFormat(&format);
    m_dwCapSourceID = m_audio_group->AddSource(AUDIO_GROUP_SOURCE_FORMAT, &format);
    // The sinks come last because OnAudioData can run on the device's thread as soon as one is
    // added, and it uses the buffer and source ids prepared above. The flag goes up first so that
    // StopRecord knows there are sinks to remove.
    m_sinks_added = true;
    m_audio_device->AddPlayDataSink(this, kRecordPlayUserData);
    m_audio_device->AddCapDataSink(this, kRecordCaptureUserData);
    return true;
}

bool StandardMeetingRecorder::LocalAudioBroadcast() {
    IUserManager* users = m_meeting_data ? m_meeting_data->GetUserManager() : nullptr;
    RoomUserInfo* copy = nullptr;
    // A copy under the manager's lock: the meeting thread may replace the record meanwhile.
    if (!users || !users->GetUser(m_local_user, &copy) || !copy) return false;
    // The state must be read before ReleaseUserObj gives the copy back. Only state 2 counts as
    // broadcasting; when the user can't be found the method has already returned false, and
    // OnAudioData drops the microphone block.
    const bool on = copy->audio_channel.state == 2;
    users->ReleaseUserObj(copy);
    return on;
}

// Microphone and system blocks are only written into the mixer; a playback block also pulls the
// mix out. A 3840-byte playback block grows the 2048-byte buffer to 3840, then 3840 bytes are
// mixed and recorded; a following block of 1920 reads 1920 and the buffer keeps its size. With
// system playback selected the playback block's own sound is left out, yet it still triggers the
// mix.
RV_INT32 StandardMeetingRecorder::OnAudioData(BYTE* pbData, RV_UINT32 dwDataLen, RV_UINT dwUserData) {
    if (!m_audio_group || !pbData) return 0;
    if (dwUserData == kRecordSystemPlayUserData) {
        if (m_bSelectSysPlayData) m_audio_group->WriteSource(m_dwSysPlaySourceID, pbData, dwDataLen);
    } else if (dwUserData == kRecordCaptureUserData) {
        if (LocalAudioBroadcast()) m_audio_group->WriteSource(m_dwCapSourceID, pbData, dwDataLen);
    } else if (dwUserData == kRecordPlayUserData) {
        if (!m_bSelectSysPlayData) m_audio_group->WriteSource(m_dwPlaySourceID, pbData, dwDataLen);
        // Blocks of any size are mixed whole: the buffer grows to the block.
        if (m_pbAudioBuffer.size() < dwDataLen) m_pbAudioBuffer.resize(dwDataLen);
        if (m_screen_recorder && SUCCEEDED(m_audio_group->ReadMix(m_pbAudioBuffer.data(), dwDataLen))) {
            m_screen_recorder->WriteAudio(m_pbAudioBuffer.data(), dwDataLen);
        }
    }
    return 0;
}

LONG StandardMeetingRecorder::OnMediaData(BYTE type, BYTE id, BYTE* data, RV_UINT32 length, DWORD user,
                                          DWORD /*user_data*/) {
    if (type != 1 || !m_screen_recorder || !m_audio_group) return 0;
    // Data is mixed only for an id that already has a source, from SaveAudioSource or OnRecvMedia.
    // A zero entry means no source, and a BYTE id can't run past the 256 entries.
    if (m_pAudioSourcID[id] && user == m_local_user && !m_bSelectSysPlayData) {
        m_audio_group->WriteSource(m_pAudioSourcID[id], data, length);
    }
    return 0;
}

void StandardMeetingRecorder::OnRecvMedia(DWORD user, BYTE type, BYTE id, BOOL recv) {
    if (type != 1 || !m_screen_recorder || !m_audio_group || !m_audio_device || !m_meeting_data) return;
    if (user != m_local_user) return;
    if (recv) {
        // The table entry makes repeated notices harmless: a second start for the same id adds no
        // second source, and a stop without a source does nothing, so the count stays in step with
        // the table.
        if (!m_pAudioSourcID[id]) {
            m_pAudioSourcID[id] = m_audio_group->AddSource(AUDIO_GROUP_SOURCE_DEFAULT, nullptr);
            ++m_lAudioSourceCount;
        }
    } else if (m_pAudioSourcID[id]) {
        m_audio_group->RemoveSource(m_pAudioSourcID[id]);
        m_pAudioSourcID[id] = 0;
        --m_lAudioSourceCount;
    }
}

void StandardMeetingRecorder::StopRecord() {
    // The sinks leave first: no audio callback reaches a released component.
    if (m_audio_device && m_sinks_added) {
        m_audio_device->RemovePlayDataSink(this);
        m_audio_device->RemoveCapDataSink(this);
    }
    m_sinks_added = false;
    ReleaseCom(&m_audio_group);
    m_lAudioSourceCount = 0;
    for (DWORD& id : m_pAudioSourcID) id = 0;
    m_dwPlaySourceID = m_dwCapSourceID = m_dwSysPlaySourceID = 0;
    // Stop comes before the reference is dropped, as the pointer is null afterwards. The file path
    // is left alone, so GetRecordFilePath still answers after the recording ends.
    if (m_screen_recorder) m_screen_recorder->Stop();
    ReleaseCom(&m_screen_recorder);
    m_pbAudioBuffer.clear();
    m_pbAudioBuffer.shrink_to_fit();
    m_nState = RecordParam::RECORDSTATE_NONE;
}

void StandardMeetingRecorder::PauseRecord() {
    // Only a running recording can be paused and only a paused one resumed, so a repeated call
    // never reaches the recorder. The sinks stay registered during a pause, and OnAudioData does
    // not look at the state.
    if (m_nState != RecordParam::RECORDSTATE_RECORDING) return;
    m_nState = RecordParam::RECORDSTATE_PAUSE;
    if (m_screen_recorder) m_screen_recorder->Pause(1);
}

void StandardMeetingRecorder::RestoreRecord() {
    if (m_nState != RecordParam::RECORDSTATE_PAUSE) return;
    m_nState = RecordParam::RECORDSTATE_RECORDING;
    if (m_screen_recorder) m_screen_recorder->Pause(0);
}

DWORD StandardMeetingRecorder::GetRecordSeconds() {
    // The time comes from the live recorder, so it reads 0 once StopRecord has run; a caller that
    // wants the final length must ask before stopping.
    return m_screen_recorder ? m_screen_recorder->GetRecordSeconds() : 0;
}

void StandardMeetingRecorder::Release() {
    StopRecord();
    // With this pointer null, SaveAudioSource skips the stream list. The object itself is not
    // deleted here.
    m_record_stream_manager = nullptr;
}

}  // namespace meetingcore
