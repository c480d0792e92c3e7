#pragma once
// The room's MeetingControl feature; lives on the meeting thread like its room.
#include "MeetingCore/IMeetingControlAction.h"
#include "room/MeetingRoom.h"

namespace meetingcore {

class MeetingRoom::MeetingControl : public IMeetingControlAction,
                                    public commonutil::ObjContainer<MeetingDataContainer> {
public:
    explicit MeetingControl(MeetingDataContainer* data);
    ~MeetingControl() override;
    MeetingControl(const MeetingControl&) = delete;
    MeetingControl& operator=(const MeetingControl&) = delete;

    void AddNotify(IMeetingControlNotify* it) override;
    void RemoveNotify(IMeetingControlNotify* it) override;
    void RemoveAllNotify() override;
    void MeetingSilent() override;

    // Entry points of the room's dispatch.
    void OnMeetingSilent(SessionData* data);  // 6614

private:
    MeetingDataContainer* Data() const { return commonutil::ObjContainer<MeetingDataContainer>::GetObj(); }

    commonutil::ExcutorContainer<IMeetingControlNotify, bool> m_notifys;
};

}  // namespace meetingcore
