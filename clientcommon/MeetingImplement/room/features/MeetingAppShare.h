#pragma once
// The room's MeetingAppShare feature; lives on the meeting thread like its room.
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
    MeetingDataContainer* Data() const { return commonutil::ObjContainer<MeetingDataContainer>::GetObj(); }
    MeetingRoom* Room() const { return commonutil::ObjContainer<MeetingRoom>::GetObj(); }

    commonutil::ExcutorContainer<IMeetingAppShareNotify, bool> m_notifys;
};

}  // namespace meetingcore
