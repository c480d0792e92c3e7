/*
 * Declares the vote feature of a room, which has two faces: the IMeetingVoteShareAction methods
 * send vote steps out, and the On... methods take the same steps from other users and raise them
 * on the observers. Both sides share only the data container and the observer list.
 */
#pragma once
// The room's MeetingVoteShare feature; lives on the meeting thread like its room.
#include "MeetingCore/IMeetingVoteShareAction.h"
#include "room/MeetingRoom.h"

namespace meetingcore {

// Nested in MeetingRoom, so the class name has to be declared inside the room's own class before
// this definition compiles.
class MeetingRoom::MeetingVoteShare : public IMeetingVoteShareAction,
                                      public commonutil::ObjContainer<MeetingDataContainer> {
public:
    explicit MeetingVoteShare(MeetingDataContainer* data);
    ~MeetingVoteShare() override;
    MeetingVoteShare(const MeetingVoteShare&) = delete;
    MeetingVoteShare& operator=(const MeetingVoteShare&) = delete;

    void AddNotify(IMeetingVoteShareNotify* it) override;
    void RemoveNotify(IMeetingVoteShareNotify* it) override;
    void RemoveAllNotify() override;
    void StartVote(RV_UINT32 src_user, const UintList& dst_user, const VoteInfo& info) override;
    void StopVote(RV_UINT32 src_user, RV_UINT32 vote) override;
    void CloseVote(RV_UINT32 src_user, RV_UINT32 vote) override;
    void BroadVoteResult(RV_UINT32 src_user, const UintList& dst_user, const VoteInfo& info) override;
    // Of the five steps this one alone addresses a single user; starting and broadcasting take a
    // list, stopping and closing name no receiver.
    void SendVoteResult(RV_UINT32 src_user, RV_UINT32 dst_user, RV_UINT32 vote, RV_BOOL is_giveup,
                        const VoteItemResultList& result) override;

    // Entry points of the room's dispatch.
    void OnStartVote(RV_UINT32 src_user, const SessionMsgPtr& payload);        // peer 6739
    void OnStopVote(RV_UINT32 src_user, const SessionMsgPtr& payload);         // peer 6740
    void OnCloseVote(RV_UINT32 src_user, const SessionMsgPtr& payload);        // peer 6741
    // TerminalInvite lists the same number for OnCallInvitation, but not as a peer message, so the
    // number alone does not identify a handler.
    void OnBroadVoteResult(RV_UINT32 src_user, const SessionMsgPtr& payload);  // peer 6742
    void OnSendVoteResult(RV_UINT32 src_user, const SessionMsgPtr& payload);   // peer 6743

private:
    // Source of the sender id in outgoing messages, used in place of the src_user arguments.
    RV_UINT32 LocalUserID() const;
    MeetingDataContainer* Data() const { return commonutil::ObjContainer<MeetingDataContainer>::GetObj(); }

    // Observers reached by the On... handlers; the outgoing methods do not touch this list.
    commonutil::ExcutorContainer<IMeetingVoteShareNotify, bool> m_notifys;
};

}  // namespace meetingcore
