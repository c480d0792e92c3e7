#pragma once
// The room's MeetingAudioShare feature; lives on the meeting thread like its room.
#include "MeetingCore/DeviceNotify.h"
#include "MeetingCore/IMeetingAudioShareAction.h"
#include "MeetingCore/UserRecords.h"
#include "room/MeetingRoom.h"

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

private:
    MeetingDataContainer* Data() const { return commonutil::ObjContainer<MeetingDataContainer>::GetObj(); }
    MeetingRoom* Room() const { return commonutil::ObjContainer<MeetingRoom>::GetObj(); }

    commonutil::ExcutorContainer<IMeetingAudioShareNotify, bool> m_notifys;
};

}  // namespace meetingcore
