#pragma once
// The room's MeetingPTZCameraControl feature; lives on the meeting thread like its room.
#include "MeetingCore/IMeetingPTZCameraControlAction.h"
#include "room/MeetingRoom.h"

namespace meetingcore {

class MeetingRoom::MeetingPTZCameraControl : public IMeetingPTZCameraControlAction,
                                             public commonutil::ObjContainer<MeetingDataContainer> {
public:
    explicit MeetingPTZCameraControl(MeetingDataContainer* data);
    ~MeetingPTZCameraControl() override;
    MeetingPTZCameraControl(const MeetingPTZCameraControl&) = delete;
    MeetingPTZCameraControl& operator=(const MeetingPTZCameraControl&) = delete;

    void AddNotify(IMeetingPTZCameraControlNotify* it) override;
    void RemoveNotify(IMeetingPTZCameraControlNotify* it) override;
    void RemoveAllNotify() override;
    void ControlCamera(RV_UINT32 src_user, RV_UINT32 dst_user, BYTE bCtrol, BYTE bMediaID) override;
    void QueryCameraParam(RV_UINT32 src_user, RV_UINT32 dst_user) override;
    void SendCameraParam(RV_UINT32 src_user, RV_UINT32 dst_user, const RemotePTZCameraParamList& lsParam) override;
    void SetCameraParam(RV_UINT32 src_user, RV_UINT32 dst_user, const RemotePTZCameraParam& param) override;

    // Entry points of the room's dispatch.
    void OnControlCamera(RV_UINT32 src_user, RV_UINT32 dst_user, const SessionMsgPtr& payload);    // peer 6702
    void OnQueryCameraParam(RV_UINT32 src_user, RV_UINT32 dst_user);                               // peer 6708
    void OnSendCameraParam(RV_UINT32 src_user, RV_UINT32 dst_user, const SessionMsgPtr& payload);  // peer 6709
    void OnSetCameraParam(RV_UINT32 src_user, RV_UINT32 dst_user, const SessionMsgPtr& payload);   // peer 6710

private:
    RV_UINT32 LocalUserID() const;
    // A request that moves or sets up this client's camera needs the sender's right.
    bool SenderMayConfigure(const char* what, RV_UINT32 src_user) const;
    MeetingDataContainer* Data() const { return commonutil::ObjContainer<MeetingDataContainer>::GetObj(); }

    commonutil::ExcutorContainer<IMeetingPTZCameraControlNotify, bool> m_notifys;
};

}  // namespace meetingcore
