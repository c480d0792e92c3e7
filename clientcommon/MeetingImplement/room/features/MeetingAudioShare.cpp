/*
 * Keeps the local microphone and speaker in step with the devices present, relays broadcast states
 * and audio settings between users, and switches reception of other users' sound. A device change
 * enters at OnAudioDeviceChange, which calls SendAudioNotify for each non-empty list; that decides
 * whether the device in use is affected and only then lets AudioCapDeviceChange or
 * AudioPlayDeviceChange switch it. The AudioParam in meeting_config records the selected devices
 * and links these steps. Users who were allowed to ask for the settings stay in
 * m_remoteSettingUsers and are sent new ones after later device changes, until they set parameters
 * or are removed.
 */
#include "room/features/MeetingAudioShare.h"

#include "MeetingCore/IAVShareComponent.h"
#include "MeetingCore/ILocalAVDevice.h"
#include "avcore/IAudioDevice.h"
#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/MeetingRoomShared.h"
#include "room/MeetingUserManager.h"
#include "room/RolePermissionEngine.h"
#include "runtime/AppComponent.h"
#include "runtime/CVApplication.h"
#include "runtime/MeetingConfig.h"
#include "runtime/MeetingDataContainer.h"
#include "share/AVShareComponent.h"
#include "wbaselib/WCharset.h"

namespace meetingcore {

namespace {

constexpr RV_UINT32 kDeviceNameWide = 512;

ILocalAVDevice* LocalAVDevice() { return CVApplication::GetInstance()->GetAppComponent()->GetLocalAVDevice(); }

// The meeting share component's class-only audio operations; nothing (0,
// false) without it.
bool BuildRemoteAudioParam(MeetingDataContainer* data, RemoteAudioParam* param) {
    if (!data || !data->av_share) return false;
    data->av_share->BuildRemoteAudioParam(param);
    return true;
}

int CapDeviceCount(MeetingDataContainer* data) {
    return data && data->av_share ? data->av_share->GetCapDeviceCount() : 0;
}

int PlayDeviceCount(MeetingDataContainer* data) {
    return data && data->av_share ? data->av_share->GetPlayDeviceCount() : 0;
}

// The name of device 0 in UTF-8 (at most out_size - 1 bytes); empty when the
// device has no name or the conversion fails.
RV_STRING DeviceZeroName(bool capture, RV_INT32 out_size) {
    ILocalAVDevice* local = LocalAVDevice();
    if (!local) return RV_STRING();
    RV_WCHAR wide[kDeviceNameWide] = {};
    if (capture) {
        local->GetCapDeviceInfo(0, wide, kDeviceNameWide);
    } else {
        local->GetPlayDeviceInfo(0, wide, kDeviceNameWide);
    }
    // The array is zero-filled and closed by hand at its last element, so the text ends inside it
    // whatever the device call wrote. That call's result is not looked at: an empty first
    // character is what means no name.
    wide[kDeviceNameWide - 1] = 0;
    if (wide[0] == 0) return RV_STRING();
    // The conversion writes straight into the string, which is then cut at its first zero byte.
    // With out_size 256 and a name of 10 bytes the result has length 10, not 256.
    std::string out(static_cast<size_t>(out_size), '\0');
    if (WBASELIB::ConvertUnicodeToUtf8(wide, &out[0], out_size) <= 0) return RV_STRING();
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

}  // namespace

// Looks for the selected device's name in the list by exact comparison. A non-zero capture selects
// the microphone name, 0 the speaker name. A null param or an empty list gives false, which
// SendAudioNotify takes as a removal that does not matter.
bool IsUsingAudioDevice(const RVStringVector& devices, const AudioParam* param, int capture) {
    if (!param) return false;
    const RV_STRING& selected = capture ? param->cap_dev_name : param->play_dev_name;
    for (const RV_STRING& name : devices) {
        if (name == selected) return true;
    }
    return false;
}

MeetingRoom::MeetingAudioShare::MeetingAudioShare(MeetingDataContainer* data, MeetingRoom* room)
    : commonutil::ObjContainer<MeetingDataContainer>(data), commonutil::ObjContainer<MeetingRoom>(room) {}

MeetingRoom::MeetingAudioShare::~MeetingAudioShare() { m_remoteSettingUsers.Clear(); }

void MeetingRoom::MeetingAudioShare::AddNotify(IMeetingAudioShareNotify* it) { m_notifys.Add(it); }

void MeetingRoom::MeetingAudioShare::RemoveNotify(IMeetingAudioShareNotify* it) { m_notifys.Remove(it); }

void MeetingRoom::MeetingAudioShare::RemoveAllNotify() { m_notifys.RemoveAll(); }

// Gives 0 when the container or its user manager is absent.
RV_UINT32 MeetingRoom::MeetingAudioShare::LocalUserID() {
    MeetingDataContainer* data = Data();
    return data && data->user_manager ? data->user_manager->GetLocalUserID() : 0;
}

void MeetingRoom::MeetingAudioShare::BroadUserAudio(RV_UINT32 user, bool award) {
    CVC_LOG_A("%s()\n", __func__);
    // The numbers are the states that OnUserAudioState later switches on: award true sends 2,
    // which listeners see as OnBroadUserAudio, and award false sends 1, seen as OnQueryBroadAudio.
    // StopBroadUserAudio sends 0.
    if (MeetingRoom* room = Room()) room->SetRoomUserAudioShareState(user, 0, award ? 2 : 1);
}

void MeetingRoom::MeetingAudioShare::StopBroadUserAudio(RV_UINT32 user) {
    CVC_LOG_A("%s()\n", __func__);
    if (MeetingRoom* room = Room()) room->SetRoomUserAudioShareState(user, 0, 0);
}

// Peer messages always leave with the local user as their sender.
void MeetingRoom::MeetingAudioShare::QueryUserAudioParam(RV_UINT32 /*src_user*/, RV_UINT32 dst_user) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) {
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::QueryUserAudioParam, LocalUserID(), dst_user);
    }
}

void MeetingRoom::MeetingAudioShare::SendAudioParam(RV_UINT32 /*src_user*/, RV_UINT32 dst_user,
                                                    const RemoteAudioParam& param) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) {
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::SendAudioParam, LocalUserID(), dst_user, param);
    }
}

void MeetingRoom::MeetingAudioShare::SetAudioParam(RV_UINT32 /*src_user*/, RV_UINT32 dst_user,
                                                   const AudioParam& param) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) {
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::SetAudioParam, LocalUserID(), dst_user, param);
    }
}

// Handles one change of the device lists from start to end: listeners first, then the switch of
// devices, then the restart, and last the new settings for users who asked for them. The settings
// are built at the end so that they are read after the switch and the restart.
void MeetingRoom::MeetingAudioShare::OnAudioDeviceChange(const RVStringVector& add_capture,
                                                         const RVStringVector& remove_capture,
                                                         const RVStringVector& add_play,
                                                         const RVStringVector& remove_play) {
    MeetingDataContainer* data = Data();
    MeetingUserManager* users = data ? data->user_manager : nullptr;
    const RoomUserInfo* local = users ? users->GetUserObj(0) : nullptr;
    if (!local) return;
    const RoomUserInfo copy = *local;
    RolePermissionEngine* engine = data->role_permission_engine;
    // A local user whose audio may not be broadcast stops here, and so does a missing engine: no
    // listener is told and no device is switched or restarted.
    if (!engine || !engine->CheckUserPermission(AUDIO_CAN_BE_BROADCASTED, &copy)) return;
    // Both notifications go out even when their lists are empty, so listeners have to expect empty
    // vectors.
    Broadcast(m_notifys, [&](IMeetingAudioShareNotify* n) { n->OnCaptureDeviceChange(add_capture, remove_capture); });
    Broadcast(m_notifys, [&](IMeetingAudioShareNotify* n) { n->OnPlayDeviceChange(add_play, remove_play); });
    // Additions come before removals, and each call reads the stored AudioParam anew. Say
    // microphone A is replaced by B in one change and one microphone is counted: the addition
    // selects B and stores its name, then the removal of A is compared with B, finds no match and
    // leaves the new microphone running.
    if (!add_capture.empty()) SendAudioNotify(add_capture, true, true);
    if (!remove_capture.empty()) SendAudioNotify(remove_capture, false, true);
    if (!add_play.empty()) SendAudioNotify(add_play, true, false);
    if (!remove_play.empty()) SendAudioNotify(remove_play, false, false);
    IAVShareComponent* av = data->GetAVShareComponent();
    if (!av) return;
    av->RestartAudioDevice();
    RemoteAudioParam param;
    // The list is tested first, so no parameters are built when nobody has asked for them.
    if (m_remoteSettingUsers.Empty() || !BuildRemoteAudioParam(data, &param)) return;
    const RV_UINT32 local_id = LocalUserID();
    // The loop runs over its own copy of the ids, so a change to m_remoteSettingUsers during the
    // sends cannot invalidate it.
    const std::set<RV_UINT32> askers = m_remoteSettingUsers.Users();
    for (RV_UINT32 user : askers) SendAudioParam(local_id, user, param);
}

// Decides whether a change concerns the device in use. An added device is taken up unless others
// of its kind are counted besides it; a removed one matters if its name is the one stored as
// selected.
void MeetingRoom::MeetingAudioShare::SendAudioNotify(const RVStringVector& devices, bool add, bool capture) {
    MeetingDataContainer* data = Data();
    MeetingUserManager* users = data ? data->user_manager : nullptr;
    const RoomUserInfo* local = users ? users->GetLocalUser() : nullptr;
    if (!local) return;
    const RoomUserInfo user = *local;
    AudioParam stored;
    if (data->meeting_config) {
        if (const AudioParam* p = data->meeting_config->ReadAudioParam()) stored = *p;
    }
    const int cap_count = CapDeviceCount(data);
    const int play_count = PlayDeviceCount(data);
    if (add) {
        if (devices.empty()) return;
        // With a count of 2 after plugging in a second microphone, the current one is kept and its
        // name is sent again as DO_MODIFY. With a count of 1 the new microphone is the only one,
        // and the code goes on to AudioCapDeviceChange.
        if (capture && cap_count > 1) {
            // Another microphone: the one in use stays and is announced again.
            AudioChannel same;
            same.id = 0;
            same.operation = DO_MODIFY;
            same.name = user.audio_channel.name;
            if (MeetingRoom* room = Room()) room->SetUserAVInfo(user.id, &same, nullptr, -1);
            return;
        }
        // A further speaker changes nothing and, unlike a further microphone, is not announced.
        if (!capture && play_count > 1) return;
    } else if (!IsUsingAudioDevice(devices, &stored, capture ? 1 : 0)) {
        // The removed devices do not include the selected one, so it keeps running.
        return;
    }
    if (capture) {
        AudioCapDeviceChange(devices, add);
    } else {
        AudioPlayDeviceChange(devices, add);
    }
}

// Moves capture to device 0, or to no device, and brings the user record, the stored parameters
// and the room into line with the outcome. It works on copies of the user and the parameters and
// writes them back at the end, when it is known whether the microphone captures.
void MeetingRoom::MeetingAudioShare::AudioCapDeviceChange(const RVStringVector& devices, bool add) {
    MeetingDataContainer* data = Data();
    MeetingUserManager* users = data ? data->user_manager : nullptr;
    const RoomUserInfo* local = users ? users->GetLocalUser() : nullptr;
    IAVShareComponent* av = data ? data->GetAVShareComponent() : nullptr;
    if (!local || !av) return;
    RoomUserInfo user = *local;
    AudioParam param;
    if (data->meeting_config) {
        if (const AudioParam* p = data->meeting_config->ReadAudioParam()) param = *p;
    }
    const int count = CapDeviceCount(data);
    IAudioDevice* device = av->GetAudioDevice();
    if (!device) return;
    // From here on capture is off unless the start further down succeeds.
    device->StopCapture();

    AudioChannel& channel = user.audio_channel;
    // Three cases. An added microphone is DO_ADD under the first name in the list. If the one in
    // use was removed and, say, one is left, the channel becomes DO_MODIFY under the name of
    // device 0. If none is left it becomes DO_REMOVE, and index -1 skips the start below.
    if (add || count > 0) {
        channel.operation = add ? DO_ADD : DO_MODIFY;
        channel.is_have_audio = 1;
        const RV_STRING name = add ? (devices.empty() ? RV_STRING() : devices.front()) : DeviceZeroName(true, 256);
        param.cap_dev_index = 0;
        // An empty name leaves the previous one in both the channel and the parameters.
        if (!name.empty()) {
            channel.name = name;
            param.cap_dev_name = name;
        }
    } else {
        channel.operation = DO_REMOVE;
        channel.is_have_audio = 0;
        channel.state = 0;
        param.cap_dev_index = -1;
        param.cap_dev_name.clear();
    }

    bool capturing = false;
    if (param.cap_dev_index >= 0) {
        const int index = param.cap_dev_index;
        // The result of this first start is not used; the second start alone decides whether the
        // microphone counts as working.
        device->StartCapture(index);
        device->StopCapture();
        if (FAILED(device->StartCapture(index))) {
            CVC_LOG_A("AudioCapDeviceChange Start Audio Capture Device %d Failed.\n", index);
            // A microphone that does not capture is announced as none.
            channel.operation = DO_REMOVE;
            channel.is_have_audio = 0;
            channel.state = 0;
        } else {
            device->SetCapVolume(param.cap_volume);
            // A stored volume of 0 also mutes the device; any other volume lifts the mute.
            device->SetCapMute(param.cap_volume == 0 ? TRUE : FALSE);
            channel.is_have_audio = 1;
            channel.cap_dev_index = index;
            capturing = true;
            CVC_LOG_A("AudioCapDeviceChange Start Audio Capture Device %d Success.\n", index);
        }
    }
    // The user manager and the config are updated before the room is told, so code that reacts to
    // the announcement finds the new values in both.
    users->ModifyUser(user.id, user);
    if (data->meeting_config) data->meeting_config->WriteAudioParam(param);
    if (MeetingRoom* room = Room()) room->SetUserAVInfo(user.id, &user.audio_channel, nullptr, 0);
    // A presenter who gains a working microphone is put on air at once. This follows SetUserAVInfo
    // so that the channel is announced before its broadcast state. A fallback to a remaining
    // microphone, with add false, does not do this.
    if (add && capturing && user.state.presenter == DONE) BroadUserAudio(user.id, true);
}

// Switches playback to device 0 whatever the list says, which is why the device names are ignored.
// The outcome goes to the device and the stored parameters only; the room is not told, unlike for
// a microphone.
void MeetingRoom::MeetingAudioShare::AudioPlayDeviceChange(const RVStringVector& /*devices*/, bool add) {
    MeetingDataContainer* data = Data();
    IAVShareComponent* av = data ? data->GetAVShareComponent() : nullptr;
    if (!av) return;
    AudioParam param;
    if (data->meeting_config) {
        if (const AudioParam* p = data->meeting_config->ReadAudioParam()) param = *p;
    }
    const int count = PlayDeviceCount(data);
    IAudioDevice* device = av->GetAudioDevice();
    if (!device) return;
    device->StopPlay();
    param.play_dev_index = 0;
    if (add || count > 0) {
        ILocalAVDevice* local = LocalAVDevice();
        RV_WCHAR wide[kDeviceNameWide] = {};
        if (local) local->GetPlayDeviceInfo(0, wide, kDeviceNameWide);
        wide[kDeviceNameWide - 1] = 0;
        // Without a name for device 0 playback stays stopped and the stored speaker name is kept.
        if (wide[0] != 0) {
            device->StartPlay(0);
            device->SetPlayVolume(param.play_volume);
            device->SetPlayMute(param.play_volume == 0 ? TRUE : FALSE);
            const RV_STRING name = DeviceZeroName(false, 512);
            if (!name.empty()) param.play_dev_name = name;
        }
    } else {
        param.play_dev_name.clear();
        device->StopPlay();
    }
    if (data->meeting_config) data->meeting_config->WriteAudioParam(param);
}

// Answers another user's request for the local audio settings. The order is the permission check,
// then the reply, then the entry in m_remoteSettingUsers, so a user who is refused is neither
// answered nor remembered.
void MeetingRoom::MeetingAudioShare::OnQueryUserAudioParam(RV_UINT32 src_user, RV_UINT32 dst_user) {
    MeetingDataContainer* data = Data();
    if (!data || !data->GetAVShareComponent()) return;
    if (!RemoteSettingUsers::MayAsk(data, "MeetingAudioShare::OnQueryUserAudioParam", src_user, dst_user,
                                    CONFIG_OTHERS_AUDIO))
        return;
    const RV_UINT32 local = LocalUserID();
    RemoteAudioParam param;
    if (!BuildRemoteAudioParam(data, &param)) return;
    ILocalAVDevice* device = LocalAVDevice();
    // A disabled microphone or speaker is reported with volume 0, as is a missing local device
    // object. Only the reply is changed, not the stored volume.
    if (!device || !device->GetEnableCapDevice()) param.param.cap_volume = 0;
    if (!device || !device->GetEnablePlayDevice()) param.param.play_volume = 0;
    SendAudioParam(local, src_user, param);
    // From now on OnAudioDeviceChange sends this user new settings as well.
    m_remoteSettingUsers.Keep("MeetingAudioShare::OnQueryUserAudioParam", src_user);
}

void MeetingRoom::MeetingAudioShare::OnSendAudioParam(RV_UINT32 src_user, const SessionMsgPtr& payload) {
    TieSessionData<RemoteAudioParam>(payload, [&](RemoteAudioParam& param) {
        Broadcast(m_notifys, [&](IMeetingAudioShareNotify* n) { n->OnSendAudioParam(src_user, param); });
    });
}

void MeetingRoom::MeetingAudioShare::OnSetAudioParam(RV_UINT32 src_user, RV_UINT32 dst_user,
                                                     const SessionMsgPtr& payload) {
    // Listeners get the parameters and the sender but not dst_user. Applying the values is left to
    // them; nothing is written to the config here.
    TieSessionData<AudioParam>(payload, [&](AudioParam& param) {
        Broadcast(m_notifys, [&](IMeetingAudioShareNotify* n) { n->OnSetAudioParam(src_user, param); });
    });
    // Setting the parameters ends the exchange that OnQueryUserAudioParam began, so the sender is
    // no longer sent updates. A message addressed to someone else leaves the list alone.
    if (dst_user == LocalUserID()) RemoveRemoteSettingUsers(src_user);
}

// Reacts to a user's new broadcast state in two independent steps: reception of the sound is
// switched where that applies, and listeners are told in any case.
void MeetingRoom::MeetingAudioShare::OnUserAudioState(const RoomUserInfo* user, RV_BYTE state) {
    if (!user) return;
    MeetingDataContainer* data = Data();
    MeetingUserManager* users = data ? data->user_manager : nullptr;
    const RoomUserInfo* local = users ? users->GetLocalUser() : nullptr;
    const bool private_talk = local && local->private_talk.state == DONE;
    const bool is_local = local && local->id == user->id;
    IAVShareComponent* av = data ? data->GetAVShareComponent() : nullptr;
    // During a private talk, reception is left as it is, and the local user's own sound is not
    // received back.
    if (!private_talk && !is_local && av) av->RecvAudio(user->id, user, state, user->audio_channel.id);
    // Copied out so that the callbacks do not depend on the user record while listeners run.
    const RV_UINT32 id = user->id;
    switch (state) {
        case 0: Broadcast(m_notifys, [&](IMeetingAudioShareNotify* n) { n->OnStopBroadUserAudio(id); }); break;
        case 1: Broadcast(m_notifys, [&](IMeetingAudioShareNotify* n) { n->OnQueryBroadAudio(id); }); break;
        case 2: Broadcast(m_notifys, [&](IMeetingAudioShareNotify* n) { n->OnBroadUserAudio(id); }); break;
        // Other states can still reach RecvAudio above, but no listener hears of them.
        default: break;
    }
}

// A removed user gets no further settings after device changes until a new request is accepted.
void MeetingRoom::MeetingAudioShare::RemoveRemoteSettingUsers(RV_UINT32 user) { m_remoteSettingUsers.Remove(user); }

}  // namespace meetingcore
