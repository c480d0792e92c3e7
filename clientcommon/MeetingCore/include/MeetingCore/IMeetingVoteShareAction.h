#pragma once
// Votes, carried as peer messages.
#include "MeetingCore/CollaborationRecords.h"
#include "MeetingCore/IAction.h"
#include "MeetingCore/INotify.h"

namespace meetingcore {

class IMeetingVoteShareNotify : public INotify {
public:
    virtual void OnStartVote(RV_UINT32 /*src_user*/, const VoteInfo& /*info*/) {}
    virtual void OnStopVote(RV_UINT32 /*src_user*/, RV_UINT32 /*vote*/) {}
    virtual void OnCloseVote(RV_UINT32 /*src_user*/, RV_UINT32 /*vote*/) {}
    virtual void OnBroadVoteResult(RV_UINT32 /*src_user*/, const VoteInfo& /*info*/) {}
    virtual void OnSendVoteResult(RV_UINT32 /*src_user*/, RV_UINT32 /*vote*/, RV_BOOL /*is_giveup*/,
                                  const VoteItemResultList& /*result*/) {}
};

class IMeetingVoteShareAction : public IAction {
public:
    // A null observer is ignored; one already listed is made effective again.
    virtual void AddNotify(IMeetingVoteShareNotify* it) = 0;
    // Marks it removed; it is erased before the next notification.
    virtual void RemoveNotify(IMeetingVoteShareNotify* it) = 0;
    virtual void RemoveAllNotify() = 0;
    virtual void StartVote(RV_UINT32 src_user, const UintList& dst_user, const VoteInfo& info) = 0;
    virtual void StopVote(RV_UINT32 src_user, RV_UINT32 vote) = 0;
    virtual void CloseVote(RV_UINT32 src_user, RV_UINT32 vote) = 0;
    virtual void BroadVoteResult(RV_UINT32 src_user, const UintList& dst_user, const VoteInfo& info) = 0;
    // A participant's answers (or abstention) to the vote's creator.
    virtual void SendVoteResult(RV_UINT32 src_user, RV_UINT32 dst_user, RV_UINT32 vote, RV_BOOL is_giveup,
                                const VoteItemResultList& result) = 0;
};

}  // namespace meetingcore
