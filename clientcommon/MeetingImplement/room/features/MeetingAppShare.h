#pragma once
// The room's screen share: hosting and viewing through the meeting's
// app-share component, the local user's sharing state (6509), the shared
// sound on channel 253 and the remote-control requests (peer 6701).
//
// Threads: everything runs on the meeting dispatcher's thread, as the room
// does; no lock of its own.
#include "MeetingCore/IMeetingAppShareAction.h"
#include "room/MeetingRoom.h"

namespace meetingcore {

class MeetingRoom::MeetingAppShare : public IMeetingAppShareAction,
                                     public commonutil::ObjContainer<MeetingDataContainer>,
                                     public commonutil::ObjContainer<MeetingRoom> {
public:
    MeetingAppShare(MeetingDataContainer* data, MeetingRoom* room);
    ~MeetingAppShare() override;
    MeetingAppShare(const MeetingAppShare&) = delete;
    MeetingAppShare& operator=(const MeetingAppShare&) = delete;

    void AddNotify(IMeetingAppShareNotify* it) override;
    void RemoveNotify(IMeetingAppShareNotify* it) override;
    void RemoveAllNotify() override;
    void QueryVncControl(RV_UINT32 src_user, RV_UINT32 dst_user, BYTE bState) override;
    void AllowVncControl(RV_UINT32 dst_user, BYTE bState) override;
    bool OpenVncHost(const VNCHostConfig& config, WBASE_NOTIFY* notify) override;
    void SetVncHost(const VNCHostConfig& config, bool updateSound) override;
    void CloseVncHost() override;
    bool OpenVncView(RV_UINT32 user, BYTE sound, const VNCViewConfig& config, WBASE_NOTIFY* notify,
                     IVNCDataSink* pDataSink) override;
    void SetVncView(const VNCViewConfig& config) override;
    void CloseVncView(RV_UINT32 user) override;
    void RecvAppShareAudio(RV_UINT32 src_user, BYTE audio, bool recv) override;

    // Entry points of the room's dispatch.
    void OnQueryVncControl(RV_UINT32 src_user, RV_UINT32 dst_user, const SessionMsgPtr& payload);  // peer 6701
    void OnUserVncState(RV_UINT32 user, const RoomUserInfo::AppShare& state);  // a user's screen share changed
    void OnUserVncAudioState(RV_UINT32 user, RV_BYTE channel);  // a user's screen-share sound channel changed

private:
    // The local user's sharing state as 6509 (MUS_APP_SHARE, or
    // MUS_APP_SHARE_CONFIG for the sound only). StopVncState: user 0 is the local user.
    void StartVncState(RV_BYTE audio);
    void UpdateVncState(RV_BYTE audio);
    void StopVncState(RV_UINT32 user);
    RV_UINT32 LocalUserID();

    MeetingDataContainer* Data() const { return commonutil::ObjContainer<MeetingDataContainer>::GetObj(); }
    MeetingRoom* Room() const { return commonutil::ObjContainer<MeetingRoom>::GetObj(); }

    commonutil::ExcutorContainer<IMeetingAppShareNotify, bool> m_notifys;
};

}  // namespace meetingcore
