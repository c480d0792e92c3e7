/*
 * Carries chat messages between the room's callers and the meeting server in both directions.
 * Outgoing calls look up the data container and send a command through its meeting server, or do
 * nothing when the container is null. Incoming notices are unpacked from the session message and
 * broadcast to the listeners held in m_notifys, so a listener has to be added before a notice
 * arrives to hear of it.
 */
#include "room/features/MeetingMessage.h"

#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/MeetingRoomShared.h"
#include "runtime/MeetingDataContainer.h"

namespace meetingcore {

MeetingRoom::MeetingMessage::MeetingMessage(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::MeetingMessage::~MeetingMessage() = default;

void MeetingRoom::MeetingMessage::AddNotify(IMeetingMessageNotify* it) { m_notifys.Add(it); }

void MeetingRoom::MeetingMessage::RemoveNotify(IMeetingMessageNotify* it) { m_notifys.Remove(it); }

void MeetingRoom::MeetingMessage::RemoveAllNotify() { m_notifys.RemoveAll(); }

void MeetingRoom::MeetingMessage::CheckChatMsg(const ChatMsgInfo& msg, RV_BOOL bCheck) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) {
        // The flag travels as an RV_INT32, the same type in which OnChatCheckeResult reads its
        // result.
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::CheckChatMsg, msg,
                          static_cast<RV_INT32>(bCheck));
    }
}

void MeetingRoom::MeetingMessage::SendChatMsg(const ChatMsgInfo& msg) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::SendChatMsg, msg);
}

void MeetingRoom::MeetingMessage::OnChatMsg(SessionData* data) {
    TieSessionData<ChatMsgInfo>(data->msg, [this](ChatMsgInfo& msg) {
        Broadcast(m_notifys, [&](IMeetingMessageNotify* n) { n->OnChatMsg(msg); });
    });
}

void MeetingRoom::MeetingMessage::OnSysMsg(SessionData* /*data*/) {}

void MeetingRoom::MeetingMessage::OnChatCheckeResult(SessionData* data) {
    // The template list gives the types and order of the unpacked values: serial, check_user,
    // result. It has to stay in step with the message, and data must not be null because it is
    // read without a test.
    TieSessionData<RV_UINT32, RV_UINT32, RV_INT32>(
        data->msg, [this](RV_UINT32& serial, RV_UINT32& check_user, RV_INT32& result) {
            Broadcast(m_notifys, [&](IMeetingMessageNotify* n) {
                n->OnChatCheckeResult(serial, check_user, static_cast<BOOL>(result));
            });
        });
}

}  // namespace meetingcore
