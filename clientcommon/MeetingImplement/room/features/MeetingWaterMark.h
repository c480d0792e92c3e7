/*
 * Declares the watermark feature of a room. The IMeetingWaterMarkAction methods send to the
 * server, the On... methods bring messages in and raise them on the observers, and no watermark
 * setting is stored in between.
 */
#pragma once
// The room's MeetingWaterMark feature; lives on the meeting thread like its room.
#include "MeetingCore/IMeetingWaterMarkAction.h"
#include "room/MeetingRoom.h"

namespace meetingcore {

// Defined outside MeetingRoom but nested in it, so the room's class must already declare the name.
class MeetingRoom::MeetingWaterMark : public IMeetingWaterMarkAction,
                                      public commonutil::ObjContainer<MeetingDataContainer> {
public:
    explicit MeetingWaterMark(MeetingDataContainer* data);
    ~MeetingWaterMark() override;
    MeetingWaterMark(const MeetingWaterMark&) = delete;
    MeetingWaterMark& operator=(const MeetingWaterMark&) = delete;

    void AddNotify(IMeetingWaterMarkNotify* it) override;
    void RemoveNotify(IMeetingWaterMarkNotify* it) override;
    void RemoveAllNotify() override;
    void QueryWaterMarkAbility(RV_UINT32 dwUserID) override;
    // Answers an ability query; dwUserID is the receiver, while dwSrcID has no effect on the
    // message.
    void WaterMarkAbilityAck(RV_UINT32 dwSrcID, RV_UINT32 dwUserID) override;
    void SetWaterMark(RV_BOOL is_enable, RV_INT32 time) override;

    // Entry points of the room's dispatch.
    void OnSetWaterMark(const SessionMsgPtr& payload);  // room data 6619 of type 6750
    // Both ability handlers take just the sender's id, since these messages are handled without a
    // payload.
    void OnQueryWaterMarkAbility(RV_UINT32 src_user);   // peer 6748
    void OnWaterMarkAbilityAck(RV_UINT32 src_user);     // peer 6749

private:
    RV_UINT32 LocalUserID() const;
    MeetingDataContainer* Data() const { return commonutil::ObjContainer<MeetingDataContainer>::GetObj(); }

    // Filled through AddNotify and read by the incoming handlers only.
    commonutil::ExcutorContainer<IMeetingWaterMarkNotify, bool> m_notifys;
};

}  // namespace meetingcore
