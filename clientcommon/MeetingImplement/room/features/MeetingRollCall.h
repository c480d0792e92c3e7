/*
 * Declares the quick roll call feature, with the outgoing half as interface overrides and the
 * incoming half as handlers for the room's dispatch. The object keeps its listeners but no state
 * of a roll call, so users of the interface have to remember the GUID themselves.
 */
#pragma once
// The room's MeetingRollCall feature; lives on the meeting thread like its room.
#include "MeetingCore/IMeetingRollCallAction.h"
#include "room/MeetingRoom.h"

namespace meetingcore {

class MeetingRoom::MeetingRollCall : public IMeetingRollCallAction,
                                     public commonutil::ObjContainer<MeetingDataContainer> {
public:
    explicit MeetingRollCall(MeetingDataContainer* data);
    ~MeetingRollCall() override;
    MeetingRollCall(const MeetingRollCall&) = delete;
    MeetingRollCall& operator=(const MeetingRollCall&) = delete;

    void AddNotify(IMeetingRollCallNotify* it) override;
    void RemoveNotify(IMeetingRollCallNotify* it) override;
    void RemoveAllNotify() override;
    // The implementation ignores src_user here and in the two methods below, and puts in the local
    // user's ID.
    void StartQuickRollCall(RV_UINT32 src_user, const UintList& dst_user, const GUID& guid,
                            RV_UINT32 duration) override;
    void QuickRollCallAck(RV_UINT32 src_user, RV_UINT32 dst_user, const GUID& guid) override;
    void StopQuickRollCall(RV_UINT32 src_user, const UintList& dst_user, const GUID& guid) override;

    // Entry points of the room's dispatch.
    void OnStartQuickRollCall(RV_UINT32 src_user, const SessionMsgPtr& payload);                    // peer 6721
    void OnStopQuickRollCall(RV_UINT32 src_user, const SessionMsgPtr& payload);                     // peer 6722
    // The payload holds just the GUID; both user IDs are handed over by the dispatch.
    void OnQuickRollCallAck(RV_UINT32 src_user, RV_UINT32 dst_user, const SessionMsgPtr& payload);  // peer 6723

private:
    RV_UINT32 LocalUserID() const;
    // May return null, in which case the send methods do nothing and LocalUserID gives 0.
    MeetingDataContainer* Data() const { return commonutil::ObjContainer<MeetingDataContainer>::GetObj(); }

    commonutil::ExcutorContainer<IMeetingRollCallNotify, bool> m_notifys;
};

}  // namespace meetingcore
