/*
 * Forwards the two MeetingChar commands to the meeting server and passes the server's messages on
 * to registered listeners. Nothing is cached here, so a listener learns of a RoomChar at the
 * moment its message is dispatched.
 */
#include "room/features/MeetingRoomChar.h"

#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/MeetingRoomShared.h"
#include "runtime/MeetingDataContainer.h"

namespace meetingcore {

MeetingRoom::MeetingRoomChar::MeetingRoomChar(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::MeetingRoomChar::~MeetingRoomChar() = default;

void MeetingRoom::MeetingRoomChar::AddNotify(IMeetingRoonCharNotify* it) { m_notifys.Add(it); }

void MeetingRoom::MeetingRoomChar::RemoveNotify(IMeetingRoonCharNotify* it) { m_notifys.Remove(it); }

void MeetingRoom::MeetingRoomChar::RemoveAllNotify() { m_notifys.RemoveAll(); }

void MeetingRoom::MeetingRoomChar::SetMeetingChar(const RoomChar& roomchar) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    // Without a data container the request is dropped after the log line; the caller gets no
    // return value to tell it so.
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::SetMeetingChar, roomchar);
}

void MeetingRoom::MeetingRoomChar::CloseMeetingChar() {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::CloseMeetingChar);
}

void MeetingRoom::MeetingRoomChar::OnSetMeetingChar(SessionData* data) {
    // The lambda runs on the RoomChar unpacked from the message, and every listener in the
    // broadcast is given that same object by reference.
    TieSessionData<RoomChar>(data->msg, [this](RoomChar& caption) {
        Broadcast(m_notifys, [&](IMeetingRoonCharNotify* n) { n->OnSetMeetingChar(caption); });
    });
}

void MeetingRoom::MeetingRoomChar::OnCloseMeetingChar(SessionData* /*data*/) {
    Broadcast(m_notifys, [](IMeetingRoonCharNotify* n) { n->OnCloseMeetingChar(); });
}

}  // namespace meetingcore
