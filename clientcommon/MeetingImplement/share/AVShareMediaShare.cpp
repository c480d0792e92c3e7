// The share component's media-file share: the outside grabber plays a local
// file and is itself the send source of media id 240 for the file's audio,
// video or both.
#include <string>

#include "CommonUtil/StringUtil.h"
#include "IComponentFactory.h"
#include "MeetingCore/IMeetingConfig.h"
#include "MeetingCore/IUserManager.h"
#include "avcore/IMediaGraber.h"
#include "frameworksdk/CVCLogUtil.h"
#include "share/AVShareComponent.h"

namespace meetingcore {

namespace {

constexpr size_t kWidePathCapacity = 1024;
// ApplyMediaShareParam writes these three fixed values into the video encoder parameters, whatever
// the caller's MediaShareParam holds; the frame rate, bit rate and encoder id come from the
// caller.
constexpr RV_INT32 kVBRQuality = 80;
constexpr RV_INT32 kQuality = 100;
constexpr RV_INT32 kEncoderMode = 2;

// The path as wide text, cut to the capacity.
std::wstring WidePath(const TCHAR* path) {
    std::wstring out;
    commonutil::Utf82Unicode(path, &out);
    // One place is left for a terminator: a path of 1023 characters stays whole, one of 1024 or
    // more is cut to 1023.
    if (out.size() >= kWidePathCapacity) out.resize(kWidePathCapacity - 1);
    return out;
}

}  // namespace

// Creates the grabber into m_media_share. A creation that reports success but yields no object is
// turned into E_FAIL, so a caller that sees SUCCEEDED can use m_media_share without another null
// test.
HRESULT AVShareComponent::CreateMediaGrabelComponent() {
    CVC_LOG_A("%s()\n", "CreateMediaGrabelComponent");
    if (!m_factory) {
        CVC_LOG_A("AVShareComponent::CreateMediaGrabelComponent Fail!\n");
        return E_FAIL;
    }
    HRESULT hr = m_factory->CreateComponent(CLSID_MediaGraber, IID_IMediaGraber, nullptr,
                                            reinterpret_cast<void**>(&m_media_share));
    if (FAILED(hr) || !m_media_share) {
        CVC_LOG_A("Create MediaGraber Component Failed.\n");
        m_media_share = nullptr;
        return FAILED(hr) ? hr : E_FAIL;
    }
    return hr;
}

// Both start methods come through here first. It needs a live session to register sources with,
// and it creates the grabber on first use; later shares reuse the same one, because StopMediaShare
// closes the file but keeps the object.
bool AVShareComponent::PrepareMediaGraber() {
    if (!AVMPCall::IsValid(m_avutil)) return false;
    return m_media_share || SUCCEEDED(CreateMediaGrabelComponent());
}

// Gives the user id under which the shared file is reported to OnRecordReceiveMedia, or 0 when
// there is no user manager.
RV_UINT32 AVShareComponent::LocalUserID() {
    IUserManager* users = Users();
    return users ? users->GetLocalUserID() : 0;
}

// Starts from a clean state: any running share is stopped, the file is opened, and a source is
// registered for each kind of media the file has. mediaInfo is both the result for the caller and
// the basis for choosing the sources.
bool AVShareComponent::StartMediaShare(const TCHAR* file, WMEDIAINFO* mediaInfo) {
    CVC_LOG_A("%s()\n", "StartMediaShare");
    if (!mediaInfo || !PrepareMediaGraber()) {
        CVC_LOG_A("AVShareComponent::StartMediaShare Fail!\n");
        return false;
    }
    // This has to come before Open, since it removes the old sources and closes the grabber that
    // is about to be given the new file.
    StopMediaShare();
    const std::wstring path = WidePath(file);
    // Cleared so that values left in the caller's struct cannot pass for streams of this file in
    // the test after Open.
    mediaInfo->bHasAudio = 0;
    mediaInfo->bHasVideo = 0;
    mediaInfo->dbTotalTime = 0;
    const HRESULT hr = m_media_share->Open(path.c_str(), mediaInfo);
    // A file that opens but has neither audio nor video counts as a failure, as there would be
    // nothing to send; StopMediaShare then closes it again.
    if (FAILED(hr) || (!mediaInfo->bHasAudio && !mediaInfo->bHasVideo)) {
        CVC_LOG_A("AVShareComponent::StartMediaShare MediaOpen Fail!\n");
        StopMediaShare();
        return false;
    }
    IMeetingConfig* config = Config();
    // Works on a copy of the stored settings, so writing it back at the end changes the two "last"
    // flags and keeps the other fields.
    MediaShareParam param = config ? *config->ReadMediaShareParam() : MediaShareParam();
    param.is_have_audio_on_last = mediaInfo->bHasAudio;
    param.is_have_video_on_last = mediaInfo->bHasVideo;
    const RV_UINT32 local = LocalUserID();
    if (mediaInfo->bHasVideo) {
        SetRoomVideoSourceMaxParam(SHARE_MEDIAID);
        AVMPCall::AddSource2(m_avutil, MEDIA_TYPE_VIDEO, SHARE_MEDIAID, m_media_share, CHANNELTYPE_UNRELIABLE);
        AVMPCall::EnableWinSizeAdaptive(m_avutil, MEDIA_TYPE_VIDEO, SHARE_MEDIAID, 1);
        OnRecordReceiveMedia(local, MEDIA_TYPE_VIDEO, SHARE_MEDIAID, true);
    }
    if (mediaInfo->bHasAudio) {
        AVMPCall::AddSource2(m_avutil, MEDIA_TYPE_AUDIO, SHARE_MEDIAID, m_media_share, CHANNELTYPE_UNRELIABLE);
        OnRecordReceiveMedia(local, MEDIA_TYPE_AUDIO, SHARE_MEDIAID, true);
    }
    // StartNextMediaShare reads these flags back to learn which sources the previous file left
    // registered.
    if (config) config->WriteMediaShareParam(param);
    return true;
}

// Switches to another file while sharing. The new file's kinds are compared with the stored flags
// of the last one, and a source is added or removed just for a kind that differs. After audio and
// video, a file with audio alone drops the video source and leaves the audio source untouched.
bool AVShareComponent::StartNextMediaShare(const TCHAR* file, WMEDIAINFO* mediaInfo) {
    CVC_LOG_A("%s()\n", "StartNextMediaShare");
    if (!mediaInfo || !PrepareMediaGraber()) {
        CVC_LOG_A("AVShareComponent::StartNextMediaShare Fail!\n");
        return false;
    }
    // The sources of a kind both files have stay registered: no stop first.
    const std::wstring path = WidePath(file);
    const HRESULT hr = m_media_share->Open(path.c_str(), mediaInfo);
    // Leaving here changes neither the sources nor the stored flags.
    if (FAILED(hr) || (!mediaInfo->bHasAudio && !mediaInfo->bHasVideo)) return false;
    IMeetingConfig* config = Config();
    MediaShareParam param = config ? *config->ReadMediaShareParam() : MediaShareParam();
    const RV_UINT32 local = LocalUserID();
    // Both sides are reduced to true or false first, so two different non-zero values count as the
    // same answer. 1 against 0 enters the block; 1 against 1 skips it.
    if ((mediaInfo->bHasVideo != 0) != (param.is_have_video_on_last != 0)) {
        if (!mediaInfo->bHasVideo) {
            // On removal the recording side is told before the source goes; on adding it is told
            // after the source is in place.
            OnRecordReceiveMedia(local, MEDIA_TYPE_VIDEO, SHARE_MEDIAID, false);
            AVMPCall::RemoveSource(m_avutil, MEDIA_TYPE_VIDEO, SHARE_MEDIAID);
        } else {
            AVMPCall::AddSource2(m_avutil, MEDIA_TYPE_VIDEO, SHARE_MEDIAID, m_media_share, CHANNELTYPE_UNRELIABLE);
            AVMPCall::EnableWinSizeAdaptive(m_avutil, MEDIA_TYPE_VIDEO, SHARE_MEDIAID, 1);
            SetRoomVideoSourceMaxParam(SHARE_MEDIAID);
            OnRecordReceiveMedia(local, MEDIA_TYPE_VIDEO, SHARE_MEDIAID, true);
        }
    }
    if ((mediaInfo->bHasAudio != 0) != (param.is_have_audio_on_last != 0)) {
        if (!mediaInfo->bHasAudio) {
            OnRecordReceiveMedia(local, MEDIA_TYPE_AUDIO, SHARE_MEDIAID, false);
            AVMPCall::RemoveSource(m_avutil, MEDIA_TYPE_AUDIO, SHARE_MEDIAID);
        } else {
            AVMPCall::AddSource2(m_avutil, MEDIA_TYPE_AUDIO, SHARE_MEDIAID, m_media_share, CHANNELTYPE_UNRELIABLE);
            AVMPCall::EnableWinSizeAdaptive(m_avutil, MEDIA_TYPE_VIDEO, SHARE_MEDIAID, 1);
            OnRecordReceiveMedia(local, MEDIA_TYPE_AUDIO, SHARE_MEDIAID, true);
        }
    }
    param.is_have_audio_on_last = mediaInfo->bHasAudio;
    param.is_have_video_on_last = mediaInfo->bHasVideo;
    if (config) config->WriteMediaShareParam(param);
    return true;
}

// Does not look at which kinds were registered: both are reported as ended and removed, and the
// results are ignored. That lets StartMediaShare call it before any file was opened and again
// after a failed open. The sources are taken out of the session before the grabber is closed.
void AVShareComponent::StopMediaShare() {
    CVC_LOG_A("%s()\n", "StopMediaShare");
    if (!m_media_share) return;
    const RV_UINT32 local = LocalUserID();
    OnRecordReceiveMedia(local, MEDIA_TYPE_VIDEO, SHARE_MEDIAID, false);
    AVMPCall::RemoveSource(m_avutil, MEDIA_TYPE_VIDEO, SHARE_MEDIAID);
    OnRecordReceiveMedia(local, MEDIA_TYPE_AUDIO, SHARE_MEDIAID, false);
    AVMPCall::RemoveSource(m_avutil, MEDIA_TYPE_AUDIO, SHARE_MEDIAID);
    m_media_share->Close();
}

bool AVShareComponent::MediaShareControl(WMEDIAINFO* pMediaInfo, WMEDIACONTROLTYPE ControlType) {
    if (!m_media_share) return false;
    // Just 0 counts as success here; a positive success code such as S_FALSE gives false.
    return m_media_share->Control(pMediaInfo, ControlType) == 0;
}

// Passes the settings to the grabber through its audio and video encoder interfaces. Each is
// optional: a grabber that lacks one skips that half. A successful QueryInterface brings a
// reference, hence the Release at the end of each block.
void AVShareComponent::ApplyMediaShareParam(MediaShareParam* param) {
    CVC_LOG_A("%s()\n", "ApplyMediaShareParam");
    if (!m_media_share || !param) return;
    IAudioEncSource* audio = nullptr;
    if (SUCCEEDED(m_media_share->QueryInterface(IID_IAudioEncSource, reinterpret_cast<void**>(&audio))) && audio) {
        CVC_LOG_A("QueryInterface IAudioEncSource Success");
        audio->Enable(param->is_share_audio);
        const RV_INT32 encoder = param->audio_encoder;
        audio->SetProperty(AUDIO_ENC_PROPERTY_ENCODER, &encoder, sizeof(encoder));
        audio->Release();
    }
    IVideoEncSource* video = nullptr;
    if (SUCCEEDED(m_media_share->QueryInterface(IID_IVideoEncSource, reinterpret_cast<void**>(&video))) && video) {
        CVC_LOG_A("QueryInterface IVideoEncSource Success");
        IMeetingConfig* config = Config();
        const RoomConfig* room = config ? config->ReadRoomConfig() : nullptr;
        // Video needs both the caller's wish and the room's permission; without a config or room
        // settings it is switched off.
        video->Enable(param->is_share_video && room && room->enable_video ? 1 : 0);
        Video_Param vp = {};
        // Reads the current parameters first, so the fields not assigned below go back unchanged
        // in SetParam.
        video->GetParam(&vp);
        vp.CapParam.nFrameRate = param->video_frame_rate;
        vp.EncParam.nEncoderID = param->video_encoder;
        vp.EncParam.nEncoderMode = kEncoderMode;
        vp.EncParam.nFrameRate = param->video_frame_rate;
        vp.EncParam.nVBRQuality = kVBRQuality;
        vp.EncParam.nQuality = kQuality;
        vp.EncParam.nBitRate = param->video_bit_rate;
        // Twice the frame rate: 15 gives 30.
        vp.EncParam.nKeyFrameInterval = 2 * param->video_frame_rate;
        video->SetParam(&vp);
        video->Release();
    }
    AVMPCall::EnableWinSizeAdaptive(m_avutil, MEDIA_TYPE_VIDEO, SHARE_MEDIAID, 1);
}

}  // namespace meetingcore
