/*
 * Handles a shared media file from both ends. On the sharing side, starting, changing status and
 * stopping each send the local user's share state to the meeting server and drive the share
 * component. On the watching side, views are opened, paused and closed through the same component,
 * and state changes of other users are turned into start, pause or stop calls on the observers.
 * The state numbers link the two sides: 2 is playing, 1 is paused, and other values end the share
 * unless it is marked as restored.
 */
#include "room/features/MeetingMediaShare.h"

#include "MeetingCore/IAVShareComponent.h"
#include "MeetingCore/ILocalAVDevice.h"
#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/MeetingRoomShared.h"
#include "room/MeetingUserManager.h"
#include "room/RolePermissionEngine.h"
#include "runtime/AppComponent.h"
#include "runtime/CVApplication.h"
#include "runtime/MeetingConfig.h"
#include "runtime/MeetingDataContainer.h"

namespace meetingcore {

namespace {

constexpr LONG kSilentVolume = -10000;

// A threshold rather than an equality test, so channel numbers above the base id count as well.
// IsHaveAudio works the same way.
bool IsHaveVideo(RV_BYTE media) { return media >= MEDIA_SHARE_VIDEO_ID; }

bool IsHaveAudio(RV_BYTE audio) { return audio >= MEDIA_SHARE_AUDIO_ID; }

// A track the file lacks gets channel 0, which tells receivers that there is nothing to open for
// it.
RoomUserInfo::MediaShare Playing(RV_BYTE state, const WMEDIAINFO& info) {
    RoomUserInfo::MediaShare share;
    share.state = state;
    share.audio_channel = info.bHasAudio ? MEDIA_SHARE_AUDIO_ID : 0;
    share.video_channel = info.bHasVideo ? MEDIA_SHARE_VIDEO_ID : 0;
    return share;
}

}  // namespace

MeetingRoom::MeetingMediaShare::MeetingMediaShare(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::MeetingMediaShare::~MeetingMediaShare() = default;

void MeetingRoom::MeetingMediaShare::AddNotify(IMeetingMediaShareNotify* it) { m_notifys.Add(it); }

void MeetingRoom::MeetingMediaShare::RemoveNotify(IMeetingMediaShareNotify* it) { m_notifys.Remove(it); }

void MeetingRoom::MeetingMediaShare::RemoveAllNotify() { m_notifys.RemoveAll(); }

void MeetingRoom::MeetingMediaShare::SendMediaShareState(const RoomUserInfo::MediaShare& state) {
    MeetingDataContainer* data = Data();
    if (!data) return;
    RoomUserInfo info;
    // Only the id and the share state are filled in; the id is 0 when there is no user manager.
    info.id = data->user_manager ? data->user_manager->GetLocalUserID() : 0;
    info.media_share = state;
    room_detail::Send(data->meeting_server, &MeetingServerProtocol::SetUserState,
                      static_cast<RV_UINT32>(MUS_MEDIA_SHARE), info);
}

void MeetingRoom::MeetingMediaShare::StartMediaShare(const TCHAR* file, WMEDIAINFO* pMediaShareInfo) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (!file || !pMediaShareInfo || !data) return;
    RolePermissionEngine* engine = data->role_permission_engine;
    // A missing permission engine counts as a refusal, so nothing can be shared before it exists.
    if (!engine || !engine->CheckUserPermission(CREATE_MEDIASHARE, static_cast<RV_UINT32>(0))) {
        CVC_LOG_A("MeetingMediaShare::StartMediaShare refused: the local user may not share media.\n");
        return;
    }
    IAVShareComponent* av = data->GetAVShareComponent();
    // A failed start returns before the announcement, so the other users are not told of a share
    // that never began.
    if (av && !av->StartMediaShare(file, pMediaShareInfo)) return;
    SendMediaShareState(Playing(2, *pMediaShareInfo));
}

void MeetingRoom::MeetingMediaShare::SetMediaStatus(WMEDIAINFO* info) {
    if (!info) return;
    switch (info->MediaStaus) {
        case Media_Play: SendMediaShareState(Playing(2, *info)); break;
        case Media_Pause: SendMediaShareState(Playing(1, *info)); break;
        // Any status other than play or pause sends the same default share state as
        // StopMediaShare.
        default: SendMediaShareState(RoomUserInfo::MediaShare()); break;
    }
}

// Scales linearly over the 10000 steps between silent and full. For media_volume -5000 and
// play_volume 50, r1 is 0.5 and r2 is 5000 / 10000 = 0.5, so the result is 0.25 * 10000 - 10000 =
// -7500. The final cast drops any fraction.
LONG MeetingRoom::MeetingMediaShare::ScaledPlayVolume(LONG media_volume, RV_INT32 play_volume, bool play_enabled) {
    // A playback volume outside 1..100 is treated as silence, not clamped: 0 and 101 both give
    // -10000.
    if (!play_enabled || media_volume == kSilentVolume || play_volume < 1 || play_volume > 100) return kSilentVolume;
    // Full volume returns the input itself, which keeps it free of float rounding.
    if (play_volume == 100) return media_volume;
    const float r1 = static_cast<float>(play_volume) / 100.0f;
    const float r2 = static_cast<float>(media_volume + 10000) / 10000.0f;
    return static_cast<LONG>(r1 * r2 * 10000.0f - 10000.0f);
}

void MeetingRoom::MeetingMediaShare::SetMediaPlayVolume(WMEDIAINFO* info) {
    if (!info) return;
    ILocalAVDevice* local = CVApplication::GetInstance()->GetAppComponent()->GetLocalAVDevice();
    if (!local) return;
    MeetingDataContainer* data = Data();
    AudioParam stored;
    if (data && data->meeting_config) {
        if (const AudioParam* p = data->meeting_config->ReadAudioParam()) stored = *p;
    }
    // The result overwrites the caller's field, so the caller must put the unscaled volume back
    // before each call. At playback volume 50, a 0 becomes -5000, and passing the same structure
    // again would make it -7500.
    info->lPlayVolume = ScaledPlayVolume(info->lPlayVolume, stored.play_volume, local->GetEnablePlayDevice());
}

void MeetingRoom::MeetingMediaShare::MediaShareControl(WMEDIAINFO* pMediaInfo, WMEDIACONTROLTYPE controlType) {
    // This step must come before the component call below: a volume change is scaled in place, and
    // the component has to receive the scaled value. Other control types go straight through.
    if (controlType == MEDIA_SET_STATUS) {
        SetMediaStatus(pMediaInfo);
    } else if (controlType == MEDIA_SET_PLAYVOLUME) {
        SetMediaPlayVolume(pMediaInfo);
    }
    MeetingDataContainer* data = Data();
    if (IAVShareComponent* av = data ? data->GetAVShareComponent() : nullptr)
        av->MediaShareControl(pMediaInfo, controlType);
}

void MeetingRoom::MeetingMediaShare::StopMediaShare() {
    CVC_LOG_A("%s()\n", __func__);
    // The stop is announced first and does not depend on a component being present.
    SendMediaShareState(RoomUserInfo::MediaShare());
    MeetingDataContainer* data = Data();
    if (IAVShareComponent* av = data ? data->GetAVShareComponent() : nullptr) av->StopMediaShare();
}

void MeetingRoom::MeetingMediaShare::OpenMediaShareView(VideoViewInfo* param, BYTE audio, WBASE_NOTIFY* notify) {
    MeetingDataContainer* data = Data();
    IAVShareComponent* av = data ? data->GetAVShareComponent() : nullptr;
    if (!param || param->user == 0 || !notify || !av) return;
    // Without a stored room configuration, the defaults of RoomConfig decide whether video and
    // audio are allowed.
    RoomConfig room;
    if (data->meeting_config) {
        if (const RoomConfig* config = data->meeting_config->ReadRoomConfig()) room = *config;
    }
    // Video is requested only once its view exists. Audio is decided separately below, so a failed
    // view does not keep the sound from being received.
    if (IsHaveVideo(param->channel) && room.enable_video &&
        av->CreateRemoteVideoView(param, notify, nullptr, nullptr)) {
        av->RecvVideo(param, 2);
    }
    if (IsHaveAudio(audio) && room.enable_audio) {
        // The user may be unknown here, in which case a null record is passed along with the id.
        const RoomUserInfo* user = data->user_manager ? data->user_manager->GetUser(param->user) : nullptr;
        av->RecvAudio(param->user, user, 2, audio);
    }
}

void MeetingRoom::MeetingMediaShare::PauseMediaShareView(VideoViewInfo* param, BYTE /*audio*/, BOOL pause) {
    MeetingDataContainer* data = Data();
    IAVShareComponent* av = data ? data->GetAVShareComponent() : nullptr;
    // Pausing affects the picture only; the audio argument is ignored and sound reception is left
    // as it is.
    if (param && av && IsHaveVideo(param->channel)) av->PauseVideo(param, true, pause != 0);
}

void MeetingRoom::MeetingMediaShare::CloseMediaShareView(VideoViewInfo* param, BYTE audio) {
    MeetingDataContainer* data = Data();
    IAVShareComponent* av = data ? data->GetAVShareComponent() : nullptr;
    if (!param || !av) return;
    // The pause is lifted before the view is destroyed, and both calls run even for a share
    // without video. The room's enable settings are not consulted on closing, so reception that
    // began earlier still ends after they are switched off.
    av->PauseVideo(param, true, false);
    av->DestroyVideoView(param, true);
    // The 0 ends what OpenMediaShareView requested with 2; the audio call below pairs up in the
    // same way.
    if (IsHaveVideo(param->channel)) av->RecvVideo(param, 0);
    if (IsHaveAudio(audio)) {
        const RoomUserInfo* user = data->user_manager ? data->user_manager->GetUser(param->user) : nullptr;
        av->RecvAudio(param->user, user, 0, audio);
    }
}

void MeetingRoom::MeetingMediaShare::ApplyMediaShareParam(MediaShareParam* param) {
    MeetingDataContainer* data = Data();
    IAVShareComponent* av = data ? data->GetAVShareComponent() : nullptr;
    if (param && av) av->ApplyMediaShareParam(param);
}

void MeetingRoom::MeetingMediaShare::OnAudioPlayVolumeChange() {
    Broadcast(m_notifys, [](IMeetingMediaShareNotify* n) { n->OnAudioPlayVolumeChange(); });
}

void MeetingRoom::MeetingMediaShare::OnMediaShareState(RV_UINT32 user, const RoomUserInfo::MediaShare& state) {
    if (user == 0) return;
    // The restore mark is tested first and outranks the state: is_restore 1 with state 2 is
    // reported as a pause, not a start.
    if (state.is_restore == 1 || state.state == 1) {
        Broadcast(m_notifys, [&](IMeetingMediaShareNotify* n) { n->OnPauseMediaShare(user, state); });
    } else if (state.state == 2) {
        Broadcast(m_notifys, [&](IMeetingMediaShareNotify* n) { n->OnStartMediaShare(user, state); });
    } else {
        Broadcast(m_notifys, [&](IMeetingMediaShareNotify* n) { n->OnStopMediaShare(user); });
    }
}

}  // namespace meetingcore
