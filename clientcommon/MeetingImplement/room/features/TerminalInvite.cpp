/*
 * Invites terminals into a meeting by call, hangs them up and reports how the calls go. Requests
 * are passed to the meeting server through room_detail::Send if a data container exists, and they
 * return nothing to the caller. Outcomes arrive separately in the On... handlers, which unpack the
 * session message and raise it on the observers in m_notifys. No list of running calls is kept
 * here.
 */
#include "room/features/TerminalInvite.h"

#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/MeetingRoomShared.h"
#include "runtime/MeetingDataContainer.h"

namespace meetingcore {

MeetingRoom::TerminalInvite::TerminalInvite(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::TerminalInvite::~TerminalInvite() = default;

void MeetingRoom::TerminalInvite::AddNotify(ITerminalInviteNotify* it) { m_notifys.Add(it); }

void MeetingRoom::TerminalInvite::RemoveNotify(ITerminalInviteNotify* it) { m_notifys.Remove(it); }

void MeetingRoom::TerminalInvite::RemoveAllNotify() { m_notifys.RemoveAll(); }

// Unlike the vote messages, an invitation carries no sender id: the call type and the list are all
// that is handed over.
void MeetingRoom::TerminalInvite::CallInvitation(CallType type, const CallUserInfoList& call_list) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::CallInvitation, type, call_list);
}

// Takes a list of users, while OnHangup reports one user per message, so a request and its reports
// need not match one to one.
void MeetingRoom::TerminalInvite::Hangup(CallType type, const CallUserInfoList& call_list) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::Hangup, type, call_list);
}

// No command brings the call list back, so OnQueryCallList is never raised.
void MeetingRoom::TerminalInvite::QueryCallList(RV_INT32 user, RV_INT32 room, CallType type) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::QueryCallList, user, room, type);
}

// The message is read straight from data, so data must not be null; the same holds for the other
// two handlers.
void MeetingRoom::TerminalInvite::OnCallInvitation(SessionData* data) {
    // One result value covers the complete list of users in the message.
    TieSessionData<CallType, RV_INT32, CallUserInfoList>(
        data->msg, [this](CallType& type, RV_INT32& result, CallUserInfoList& users) {
            Broadcast(m_notifys, [&](ITerminalInviteNotify* n) { n->OnCallInvitation(type, result, users); });
        });
}

void MeetingRoom::TerminalInvite::OnHangup(SessionData* data) {
    TieSessionData<CallType, RV_INT32, CallUserInfo>(
        data->msg, [this](CallType& type, RV_INT32& result, CallUserInfo& user) {
            Broadcast(m_notifys, [&](ITerminalInviteNotify* n) { n->OnHangup(type, result, user); });
        });
}

void MeetingRoom::TerminalInvite::OnCallState(SessionData* data) {
    // Four values are read in this order: call type, state, cause and number. The number is text,
    // and the call is identified by it instead of by a CallUserInfo.
    TieSessionData<CallType, RV_INT32, RV_INT32, RV_STRING>(
        data->msg, [this](CallType& type, RV_INT32& state, RV_INT32& cause, RV_STRING& number) {
            Broadcast(m_notifys, [&](ITerminalInviteNotify* n) {
                // The state travels signed but the observer takes it unsigned, so a received -1
                // would show up as 4294967295.
                n->OnCallState(type, static_cast<RV_UINT32>(state), cause, number);
            });
        });
}

}  // namespace meetingcore
