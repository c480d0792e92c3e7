/*
 * Builds and reads the vote and quick roll call messages that users exchange through the transfer
 * command. Writers first get the "msg" element from AddTransFrame, which handles addressing and
 * the sub-message id, and then add their fields to it; readers are given that element directly. A
 * vote is started with its questions, answered with selections, stopped or closed by id, and its
 * result sent with the same body plus counts. A roll call is tied together by a GUID that start,
 * stop and acknowledgement repeat.
 */
#include "protocol/commands/MeetingVoteProtocol.h"

#include <tinyxml.h>

#include "protocol/commands/CommandFields.h"
#include "protocol/commands/CommandIds.h"
#include "protocol/commands/MeetingTransferProtocol.h"

namespace meetingcore {

using namespace cmdfield;

namespace {

// The vote body; with_result adds the counts and the options' "Count".
void AddVoteBody(TiXmlElement* msg, const VoteInfo& vote, RV_INT32 remem, bool with_result) {
    // The remem value comes as a parameter because the callers differ: StartVote passes the vote's
    // own setting, BroadVoteResult always 0.
    AddInt(msg, "ID", vote.id);
    AddInt(msg, "Creator", vote.create_user_id);
    AddText(msg, "Name", vote.name);
    AddText(msg, "Desc", vote.desc);
    AddInt(msg, "Dura", vote.duration_minute);
    AddInt(msg, "Remem", remem);
    if (with_result) {
        AddInt(msg, "UserCount", vote.all_user_count);
        AddInt(msg, "Voted", vote.voted_user_count);
        AddInt(msg, "Giveup", vote.giveup_user_count);
    }
    // Neither items nor options are written with an id or index, so the receiver has just their
    // order and text to go by. The order of both lists must therefore be kept.
    for (const VoteItem& item : vote.vote_item_list) {
        TiXmlElement* group = AddGroup(msg, "Item");
        AddInt(group, "Type", item.type);
        AddText(group, "Cont", item.content);
        for (const VoteOption& option : item.option_list) {
            TiXmlElement* opt = AddGroup(group, "Opt");
            AddText(opt, "Text", option.text);
            if (with_result) AddInt(opt, "Count", option.voted_count);
        }
    }
}

// Mirror of AddVoteBody; with_result must match the writer's, or the counts are left unread. None
// of the head fields is required, so a vote is returned even for an almost empty element. The
// caller must rule out a null msg, which is dereferenced here.
VoteInfo ReadVoteBody(TiXmlElement* msg, bool with_result) {
    VoteInfo vote;
    ReadInt(msg, "ID", &vote.id, 0);
    ReadInt(msg, "Creator", &vote.create_user_id, 0);
    ReadInt(msg, "Dura", &vote.duration_minute, 0);
    ReadText(msg, "Name", &vote.name);
    ReadText(msg, "Desc", &vote.desc);
    ReadInt(msg, "Remem", &vote.remem_name_vote, 0);
    if (with_result) {
        ReadInt(msg, "UserCount", &vote.all_user_count, 0);
        ReadInt(msg, "Voted", &vote.voted_user_count, 0);
        ReadInt(msg, "Giveup", &vote.giveup_user_count, 0);
    }
    for (TiXmlElement* e = msg->FirstChildElement("Item"); e; e = e->NextSiblingElement("Item")) {
        VoteItem item;
        // Skips an item without type or text and goes on with the next, so one bad item does not
        // cost the whole vote.
        if (!ReadInt(e, "Type", &item.type, 0) || !ReadNonEmpty(e, "Cont", &item.content)) continue;
        for (TiXmlElement* o = e->FirstChildElement("Opt"); o; o = o->NextSiblingElement("Opt")) {
            VoteOption option;
            // Options without text are left out, and later ones move up: from "A", "" and "C" the
            // list holds A at 0 and C at 1.
            if (!ReadNonEmpty(o, "Text", &option.text)) continue;
            // The local selection is never part of the message, so each option starts unselected.
            // The count stays 0 unless a result is being read.
            option.is_local_sel = 0;
            option.voted_count = 0;
            if (with_result) ReadInt(o, "Count", &option.voted_count, 0);
            item.option_list.push_back(std::move(option));
        }
        // An item whose options were all skipped offers nothing to choose and is dropped too.
        if (!item.option_list.empty()) vote.vote_item_list.push_back(std::move(item));
    }
    return vote;
}

// Shared by stop and close, whose messages consist of the vote id alone; without it the message is
// refused.
SessionMsgPtr ReadVoteId(TiXmlElement* msg) {
    RV_UINT32 id = 0;
    if (!ReadInt(msg, "ID", &id, 0)) return SessionMsgPtr();
    return MakeSessionMsg<RV_UINT32>(id);
}

// Shared by the stop and acknowledgement of a roll call, which carry nothing but its GUID.
SessionMsgPtr ReadRollCallGuid(TiXmlElement* msg) {
    GUID roll_call = GUID_NULL;
    if (!ReadGuid(msg, "GUID", &roll_call)) return SessionMsgPtr();
    return MakeSessionMsg<GUID>(roll_call);
}

}  // namespace

bool MeetingVoteProtocol::StartVote(TiXmlElement* cmd, RV_UINT32 src_user, const UintList& dst_users,
                                    const VoteInfo& vote) {
    TiXmlElement* msg = MeetingTransferProtocol::AddTransFrame(cmd, src_user, dst_users, cmdid::SUB_START_VOTE);
    // Without a frame there is nowhere to put the fields. The other writers here make the same
    // check before adding theirs.
    if (!msg) return false;
    AddVoteBody(msg, vote, vote.remem_name_vote, false);
    return true;
}

SessionMsgPtr MeetingVoteProtocol::OnStartVote(TiXmlElement* msg) {
    if (!msg) return SessionMsgPtr();
    return MakeSessionMsg<VoteInfo>(ReadVoteBody(msg, false));
}

bool MeetingVoteProtocol::StopVote(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 vote_id) {
    // 0u selects the overload with a single destination, and destination 0 addresses everybody, as
    // in the water mark query. Starting a vote names its users in a list instead.
    TiXmlElement* msg = MeetingTransferProtocol::AddTransFrame(cmd, src_user, 0u, cmdid::SUB_STOP_VOTE);
    if (!msg) return false;
    AddInt(msg, "ID", vote_id);
    return true;
}

SessionMsgPtr MeetingVoteProtocol::OnStopVote(TiXmlElement* msg) { return ReadVoteId(msg); }

bool MeetingVoteProtocol::CloseVote(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 vote_id) {
    TiXmlElement* msg = MeetingTransferProtocol::AddTransFrame(cmd, src_user, 0u, cmdid::SUB_CLOSE_VOTE);
    if (!msg) return false;
    AddInt(msg, "ID", vote_id);
    return true;
}

SessionMsgPtr MeetingVoteProtocol::OnCloseVote(TiXmlElement* msg) { return ReadVoteId(msg); }

bool MeetingVoteProtocol::BroadVoteResult(TiXmlElement* cmd, RV_UINT32 src_user, const UintList& dst_users,
                                          const VoteInfo& vote) {
    TiXmlElement* msg = MeetingTransferProtocol::AddTransFrame(cmd, src_user, dst_users, cmdid::SUB_BROAD_VOTE_RESULT);
    if (!msg) return false;
    // Passes 0 for remem whatever the vote holds, so a receiver of the result cannot learn that
    // setting from it.
    AddVoteBody(msg, vote, 0, true);
    return true;
}

SessionMsgPtr MeetingVoteProtocol::OnBroadVoteResult(TiXmlElement* msg) {
    if (!msg) return SessionMsgPtr();
    return MakeSessionMsg<VoteInfo>(ReadVoteBody(msg, true));
}

bool MeetingVoteProtocol::SendVoteResult(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user, RV_UINT32 vote_id,
                                         RV_INT32 give_up, const VoteItemResultList& results) {
    TiXmlElement* msg = MeetingTransferProtocol::AddTransFrame(cmd, src_user, dst_user, cmdid::SUB_SEND_VOTE_RESULT);
    if (!msg) return false;
    AddInt(msg, "ID", vote_id);
    AddInt(msg, "Giveup", give_up);
    // Selections are sent only when the user did not give up; otherwise results is ignored, even
    // if it is filled.
    if (give_up == 0) {
        for (const VoteItemResult& result : results) {
            TiXmlElement* ret = AddGroup(msg, "Ret");
            AddInt(ret, "Item", result.item);
            for (RV_INT32 sel : result.option_sel_list) AddInt(ret, "Sel", sel);
        }
    }
    return true;
}

SessionMsgPtr MeetingVoteProtocol::OnSendVoteResult(TiXmlElement* msg) {
    RV_UINT32 id = 0;
    if (!ReadInt(msg, "ID", &id, 0)) return SessionMsgPtr();
    // A message without Giveup counts as given up, so its Ret elements are not read. Selections
    // are taken only when the sender states 0.
    RV_INT32 give_up = 1;
    ReadInt(msg, "Giveup", &give_up, 1);
    VoteItemResultList results;
    if (give_up == 0) {
        for (TiXmlElement* e = msg->FirstChildElement("Ret"); e; e = e->NextSiblingElement("Ret")) {
            VoteItemResult result;
            // -1 marks a missing item, because 0 is accepted as a value.
            ReadInt(e, "Item", &result.item, -1);
            for (TiXmlElement* s = e->FirstChildElement("Sel"); s; s = s->NextSiblingElement("Sel")) {
                RV_UINT32 sel = 0;
                if (ReadAttrInt(s, "val", &sel, 0)) result.option_sel_list.push_back(static_cast<RV_INT32>(sel));
            }
            // An answer needs both an item and at least one selection. A result sent with an empty
            // option_sel_list therefore disappears on reading, while the other answers remain.
            if (result.item != -1 && !result.option_sel_list.empty()) results.push_back(std::move(result));
        }
    }
    return MakeSessionMsg<RV_UINT32, RV_INT32, VoteItemResultList>(id, give_up, std::move(results));
}

bool MeetingVoteProtocol::StartQuickRollCall(TiXmlElement* cmd, RV_UINT32 src_user, const UintList& dst_users,
                                             const GUID& roll_call, RV_UINT32 duration) {
    // Tested before the frame is built, so a roll call without users is refused and leaves cmd
    // untouched.
    if (dst_users.empty()) return false;
    TiXmlElement* msg =
        MeetingTransferProtocol::AddTransFrame(cmd, src_user, dst_users, cmdid::SUB_START_QUICK_ROLL_CALL);
    if (!msg) return false;
    AddGuid(msg, "GUID", roll_call);
    AddInt(msg, "Duration", duration);
    return true;
}

SessionMsgPtr MeetingVoteProtocol::OnStartQuickRollCall(TiXmlElement* msg) {
    GUID roll_call = GUID_NULL;
    // The GUID is required because stop and acknowledgement refer to it; a missing duration is
    // passed on as 0.
    if (!ReadGuid(msg, "GUID", &roll_call)) return SessionMsgPtr();
    RV_UINT32 duration = 0;
    ReadInt(msg, "Duration", &duration, 0);
    return MakeSessionMsg<GUID, RV_UINT32>(roll_call, duration);
}

bool MeetingVoteProtocol::StopQuickRollCall(TiXmlElement* cmd, RV_UINT32 src_user, const UintList& dst_users,
                                            const GUID& roll_call) {
    TiXmlElement* msg =
        MeetingTransferProtocol::AddTransFrame(cmd, src_user, dst_users, cmdid::SUB_STOP_QUICK_ROLL_CALL);
    if (!msg) return false;
    AddGuid(msg, "GUID", roll_call);
    return true;
}

SessionMsgPtr MeetingVoteProtocol::OnStopQuickRollCall(TiXmlElement* msg) { return ReadRollCallGuid(msg); }

// Answers a single user, unlike start and stop, which go to a list. The GUID must be the one
// received in the start message, so that the answer can be matched to its roll call.
bool MeetingVoteProtocol::QuickRollCallAck(TiXmlElement* cmd, RV_UINT32 src_user, RV_UINT32 dst_user,
                                           const GUID& roll_call) {
    TiXmlElement* msg = MeetingTransferProtocol::AddTransFrame(cmd, src_user, dst_user, cmdid::SUB_QUICK_ROLL_CALL_ACK);
    if (!msg) return false;
    AddGuid(msg, "GUID", roll_call);
    return true;
}

SessionMsgPtr MeetingVoteProtocol::OnQuickRollCallAck(TiXmlElement* msg) { return ReadRollCallGuid(msg); }

}  // namespace meetingcore
