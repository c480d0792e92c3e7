#pragma once
// The room's audio: broadcast requests, remote audio parameters, receiving
// other users' sound as their broadcast state changes, and re-selecting the
// local microphone or speaker when devices are plugged in or pulled out.
//
// Threads: everything runs on the meeting dispatcher's thread, as the room
// does; no lock of its own.
#include <set>

#include "MeetingCore/DeviceNotify.h"
#include "MeetingCore/IMeetingAudioShareAction.h"
#include "MeetingCore/UserRecords.h"
#include "room/MeetingRoom.h"
#include "room/features/RemoteSettingUsers.h"

namespace meetingcore {

class MeetingRoom::MeetingAudioShare : public IMeetingAudioShareAction,
                                       public commonutil::ObjContainer<MeetingDataContainer>,
                                       public commonutil::ObjContainer<MeetingRoom>,
                                       public IAudioDeviceChangeNotify {
public:
    MeetingAudioShare(MeetingDataContainer* data, MeetingRoom* room);
    ~MeetingAudioShare() override;
    MeetingAudioShare(const MeetingAudioShare&) = delete;
    MeetingAudioShare& operator=(const MeetingAudioShare&) = delete;

    void AddNotify(IMeetingAudioShareNotify* it) override;
    void RemoveNotify(IMeetingAudioShareNotify* it) override;
    void RemoveAllNotify() override;
    void BroadUserAudio(RV_UINT32 user, bool award) override;
    void StopBroadUserAudio(RV_UINT32 user) override;
    void QueryUserAudioParam(RV_UINT32 src_user, RV_UINT32 dst_user) override;
    void SendAudioParam(RV_UINT32 src_user, RV_UINT32 dst_user, const RemoteAudioParam& param) override;
    void SetAudioParam(RV_UINT32 src_user, RV_UINT32 dst_user, const AudioParam& param) override;

    // IAudioDeviceChangeNotify
    void OnAudioDeviceChange(const RVStringVector& add_capture, const RVStringVector& remove_capture,
                             const RVStringVector& add_play, const RVStringVector& remove_play) override;

    // Entry points of the room's dispatch.
    void OnQueryUserAudioParam(RV_UINT32 src_user, RV_UINT32 dst_user);                          // peer 6718
    void OnSendAudioParam(RV_UINT32 src_user, const SessionMsgPtr& payload);                     // peer 6719
    void OnSetAudioParam(RV_UINT32 src_user, RV_UINT32 dst_user, const SessionMsgPtr& payload);  // peer 6735
    void OnUserAudioState(const RoomUserInfo* user, RV_BYTE state);  // a user's audio broadcast changed
    void RemoveRemoteSettingUsers(RV_UINT32 user);                   // a user left: forget its remote settings

    // Remote users that asked for this client's audio parameters are kept at
    // most this many; a further asker is answered but not kept.
    static constexpr size_t kMaxRemoteSettingUsers = RemoteSettingUsers::kMax;

private:
    // Whether a device change switches the device in use.
    void SendAudioNotify(const RVStringVector& devices, bool add, bool capture);
    void AudioCapDeviceChange(const RVStringVector& devices, bool add);
    void AudioPlayDeviceChange(const RVStringVector& devices, bool add);
    RV_UINT32 LocalUserID();
    MeetingDataContainer* Data() const { return commonutil::ObjContainer<MeetingDataContainer>::GetObj(); }
    MeetingRoom* Room() const { return commonutil::ObjContainer<MeetingRoom>::GetObj(); }

    commonutil::ExcutorContainer<IMeetingAudioShareNotify, bool> m_notifys;
    RemoteSettingUsers m_remoteSettingUsers;
};

// True when some name of devices is, byte for byte, the selected capture
// (capture non-zero) or playback device of param.
bool IsUsingAudioDevice(const RVStringVector& devices, const AudioParam* param, int capture);

}  // namespace meetingcore
