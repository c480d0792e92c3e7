/*
 * Declares the user control feature, which needs two collaborators: the data container for the
 * server and the user manager, and the room for its state listeners. Either pointer may be null,
 * and the methods that use them test for that.
 */
#pragma once
// The room's MeetingUserControl feature; lives on the meeting thread like its room.
#include "MeetingCore/IMeetingUserControlAction.h"
#include "room/MeetingRoom.h"

namespace meetingcore {

class MeetingRoom::MeetingUserControl : public IMeetingUserControlAction,
                                        public commonutil::ObjContainer<MeetingDataContainer>,
                                        public commonutil::ObjContainer<MeetingRoom> {
public:
    MeetingUserControl(MeetingDataContainer* data, MeetingRoom* room);
    ~MeetingUserControl() override;
    MeetingUserControl(const MeetingUserControl&) = delete;
    MeetingUserControl& operator=(const MeetingUserControl&) = delete;

    void AddNotify(IMeetingUserControlNotify* it) override;
    void RemoveNotify(IMeetingUserControlNotify* it) override;
    void RemoveAllNotify() override;
    void QueryDeptInfo() override;
    void QueryOfflineUser() override;
    void KickUser(RV_UINT32 dwKickedUserID) override;
    void RequestChairRights(BYTE bChairRights, const RV_STRING& pwd) override;

    // Entry points of the room's dispatch.
    void OnKicked(SessionData* data);             // 6606
    void OnRequestChairRight(SessionData* data);  // 6611
    void OnQueryDeptInfo(SessionData* data);      // 6628

private:
    // Both ObjContainer bases bring a GetObj, so the call must name its base; an unqualified
    // GetObj() would be ambiguous here and in Room().
    MeetingDataContainer* Data() const { return commonutil::ObjContainer<MeetingDataContainer>::GetObj(); }
    MeetingRoom* Room() const { return commonutil::ObjContainer<MeetingRoom>::GetObj(); }

    // Holds user control listeners; user state changes go through the room's separate list
    // instead.
    commonutil::ExcutorContainer<IMeetingUserControlNotify, bool> m_notifys;
};

}  // namespace meetingcore
