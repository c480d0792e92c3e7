/*
 * Carries the silence command both ways: MeetingSilent sends a local request to the meeting
 * server, and OnMeetingSilent passes the notice dispatched by the room to the registered
 * observers. The two paths share no state, so a local request by itself notifies no observer here.
 */
#include "room/features/MeetingControl.h"

#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/MeetingRoomShared.h"
#include "runtime/MeetingDataContainer.h"

namespace meetingcore {

MeetingRoom::MeetingControl::MeetingControl(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::MeetingControl::~MeetingControl() = default;

void MeetingRoom::MeetingControl::AddNotify(IMeetingControlNotify* it) { m_notifys.Add(it); }

void MeetingRoom::MeetingControl::RemoveNotify(IMeetingControlNotify* it) { m_notifys.Remove(it); }

void MeetingRoom::MeetingControl::RemoveAllNotify() { m_notifys.RemoveAll(); }

void MeetingRoom::MeetingControl::MeetingSilent() {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    // With no data container the request is dropped and the caller is not told.
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::MeetingSilent);
}

void MeetingRoom::MeetingControl::OnMeetingSilent(SessionData* /*data*/) {
    Broadcast(m_notifys, [](IMeetingControlNotify* n) { n->OnMeetingSilent(); });
}

}  // namespace meetingcore
