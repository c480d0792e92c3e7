/*
 * Carries votes in both directions between the meeting server protocol and the registered
 * observers. An outgoing step logs its name, fetches the data container and hands the matching
 * MeetingServerProtocol method to room_detail::Send with the local user as sender; without a
 * container it ends there. An incoming step unpacks the payload with TieSessionData and passes the
 * values, plus the sender's id, to the observers in m_notifys through Broadcast. No vote is
 * remembered between calls, so the order of start, stop and close rests with the callers.
 */
#include "room/features/MeetingVoteShare.h"

#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/MeetingRoomShared.h"
#include "room/MeetingUserManager.h"
#include "runtime/MeetingDataContainer.h"

namespace meetingcore {

MeetingRoom::MeetingVoteShare::MeetingVoteShare(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::MeetingVoteShare::~MeetingVoteShare() = default;

void MeetingRoom::MeetingVoteShare::AddNotify(IMeetingVoteShareNotify* it) { m_notifys.Add(it); }

void MeetingRoom::MeetingVoteShare::RemoveNotify(IMeetingVoteShareNotify* it) { m_notifys.Remove(it); }

void MeetingRoom::MeetingVoteShare::RemoveAllNotify() { m_notifys.RemoveAll(); }

// Gives 0 when the container or its user manager is absent, so callers need no null check of their
// own.
RV_UINT32 MeetingRoom::MeetingVoteShare::LocalUserID() const {
    MeetingDataContainer* data = Data();
    return data && data->user_manager ? data->user_manager->GetLocalUserID() : 0;
}

// Every vote step is a peer message naming the local user as its sender.
void MeetingRoom::MeetingVoteShare::StartVote(RV_UINT32 /*src_user*/, const UintList& dst_user, const VoteInfo& info) {
    CVC_LOG_A("%s()\n", __func__);
    // The container pointer is tested before meeting_server is read from it, and every sender here
    // follows the same pattern.
    MeetingDataContainer* data = Data();
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::StartVote, LocalUserID(), dst_user, info);
}

// The sender argument stays unnamed because only the interface needs it: if a caller passes 7
// while the local user is 12, the message names 12.
void MeetingRoom::MeetingVoteShare::StopVote(RV_UINT32 /*src_user*/, RV_UINT32 vote) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::StopVote, LocalUserID(), vote);
}

void MeetingRoom::MeetingVoteShare::CloseVote(RV_UINT32 /*src_user*/, RV_UINT32 vote) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::CloseVote, LocalUserID(), vote);
}

// Sends a complete VoteInfo to a list of users, whereas SendVoteResult returns one user's answers
// to a single user.
void MeetingRoom::MeetingVoteShare::BroadVoteResult(RV_UINT32 /*src_user*/, const UintList& dst_user,
                                                    const VoteInfo& info) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) {
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::BroadVoteResult, LocalUserID(), dst_user, info);
    }
}

void MeetingRoom::MeetingVoteShare::SendVoteResult(RV_UINT32 /*src_user*/, RV_UINT32 dst_user, RV_UINT32 vote,
                                                   RV_BOOL is_giveup, const VoteItemResultList& result) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) {
        // The flag is reduced to exactly 1 or 0 and sent as RV_INT32, the type OnSendVoteResult
        // unpacks; the two must change together.
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::SendVoteResult, LocalUserID(), dst_user, vote,
                          static_cast<RV_INT32>(is_giveup ? 1 : 0), result);
    }
}

// The sender's id comes from the dispatch and not from the payload, which holds only the VoteInfo.
// Both lambdas capture by reference, so they must run before this method returns and cannot be
// queued for later.
void MeetingRoom::MeetingVoteShare::OnStartVote(RV_UINT32 src_user, const SessionMsgPtr& payload) {
    TieSessionData<VoteInfo>(payload, [&](VoteInfo& info) {
        Broadcast(m_notifys, [&](IMeetingVoteShareNotify* n) { n->OnStartVote(src_user, info); });
    });
}

void MeetingRoom::MeetingVoteShare::OnStopVote(RV_UINT32 src_user, const SessionMsgPtr& payload) {
    // The payload of a stop is the bare vote id, matching the single value StopVote sends after
    // the user id.
    TieSessionData<RV_UINT32>(payload, [&](RV_UINT32& vote) {
        Broadcast(m_notifys, [&](IMeetingVoteShareNotify* n) { n->OnStopVote(src_user, vote); });
    });
}

void MeetingRoom::MeetingVoteShare::OnCloseVote(RV_UINT32 src_user, const SessionMsgPtr& payload) {
    TieSessionData<RV_UINT32>(payload, [&](RV_UINT32& vote) {
        Broadcast(m_notifys, [&](IMeetingVoteShareNotify* n) { n->OnCloseVote(src_user, vote); });
    });
}

void MeetingRoom::MeetingVoteShare::OnBroadVoteResult(RV_UINT32 src_user, const SessionMsgPtr& payload) {
    TieSessionData<VoteInfo>(payload, [&](VoteInfo& info) {
        Broadcast(m_notifys, [&](IMeetingVoteShareNotify* n) { n->OnBroadVoteResult(src_user, info); });
    });
}

void MeetingRoom::MeetingVoteShare::OnSendVoteResult(RV_UINT32 src_user, const SessionMsgPtr& payload) {
    // The type list fixes the order and width in which the payload is read: vote id, give-up flag,
    // answers. It mirrors the arguments SendVoteResult passes after the two user ids.
    TieSessionData<RV_UINT32, RV_INT32, VoteItemResultList>(
        payload, [&](RV_UINT32& vote, RV_INT32& is_giveup, VoteItemResultList& result) {
            Broadcast(m_notifys,
                      [&](IMeetingVoteShareNotify* n) { n->OnSendVoteResult(src_user, vote, is_giveup, result); });
        });
}

}  // namespace meetingcore
