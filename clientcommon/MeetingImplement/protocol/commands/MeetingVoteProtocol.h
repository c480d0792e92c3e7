/*
 * Declares the command writers and message readers for votes and quick roll calls, all static and
 * without shared state. Each writer takes the command element, the sending user and its values,
 * and reports success as a bool. Its partner with the On prefix takes a received element and
 * returns the values as a SessionMsgPtr, in one of the payload types defined first. A handler
 * unpacks such a payload by naming the same value types in the same order.
 */
#pragma once
// Meeting server: votes (6700 sub-messages 6739-6743) and quick roll calls (6721-6723).
#include "MeetingCore/CollaborationRecords.h"
#include "protocol/SessionData.h"

class TiXmlElement;

namespace meetingcore {

typedef SessionMsgSingleData<VoteInfo> VoteData;                                      // 6739, 6742
// Stop and close share this id-only payload, so only the message number tells them apart.
typedef SessionMsgSingleData<RV_UINT32> VoteIdData;                                   // 6740, 6741
// The give-up value comes before the answers, since it decides whether any were written.
typedef SessionMsgMultiData<RV_UINT32, RV_INT32, VoteItemResultList> VoteResultData;  // 6743: id, given up, answers
typedef SessionMsgMultiData<GUID, RV_UINT32> QuickRollCallStartData;                  // 6721: roll call, duration
typedef SessionMsgSingleData<GUID> QuickRollCallData;                                 // 6722, 6723

class MeetingVoteProtocol {
public:
    static bool StartVote(TiXmlElement* cmd, RV_UINT32 src_user, const UintList& dst_users, const VoteInfo& vote);
    static SessionMsgPtr OnStartVote(TiXmlElement* msg);
    static bool StopVote(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 vote_id);
    static SessionMsgPtr OnStopVote(TiXmlElement* msg);
    static bool CloseVote(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 vote_id);
    static SessionMsgPtr OnCloseVote(TiXmlElement* msg);
    // Takes the whole vote, as StartVote does, rather than a bare id.
    static bool BroadVoteResult(TiXmlElement* cmd, RV_UINT32 src_user, const UintList& dst_users, const VoteInfo& vote);
    static SessionMsgPtr OnBroadVoteResult(TiXmlElement* msg);
    // The answers are written only when give_up is 0.
    static bool SendVoteResult(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user, RV_UINT32 vote_id,
                               RV_INT32 give_up, const VoteItemResultList& results);
    static SessionMsgPtr OnSendVoteResult(TiXmlElement* msg);
    // False for no destination.
    static bool StartQuickRollCall(TiXmlElement* cmd, RV_UINT32 src_user, const UintList& dst_users,
                                   const GUID& roll_call, RV_UINT32 duration);
    static SessionMsgPtr OnStartQuickRollCall(TiXmlElement* msg);
    static bool StopQuickRollCall(TiXmlElement* cmd, RV_UINT32 src_user, const UintList& dst_users,
                                  const GUID& roll_call);
    static SessionMsgPtr OnStopQuickRollCall(TiXmlElement* msg);
    // Goes to a single user; the GUID tells which roll call is being answered.
    static bool QuickRollCallAck(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user, const GUID& roll_call);
    static SessionMsgPtr OnQuickRollCallAck(TiXmlElement* msg);
};

}  // namespace meetingcore
