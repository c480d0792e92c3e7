#include "room/features/MeetingVoteShare.h"

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

MeetingRoom::MeetingVoteShare::MeetingVoteShare(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::MeetingVoteShare::~MeetingVoteShare() = default;

void MeetingRoom::MeetingVoteShare::AddNotify(IMeetingVoteShareNotify* it) {
    m_notifys.Add(it);
}

void MeetingRoom::MeetingVoteShare::RemoveNotify(IMeetingVoteShareNotify* it) {
    m_notifys.Remove(it);
}

void MeetingRoom::MeetingVoteShare::RemoveAllNotify() {
    m_notifys.RemoveAll();
}

void MeetingRoom::MeetingVoteShare::StartVote(RV_UINT32 /*src_user*/, const UintList& /*dst_user*/,
                                              const VoteInfo& /*info*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingVoteShare::StopVote(RV_UINT32 /*src_user*/, RV_UINT32 /*vote*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingVoteShare::CloseVote(RV_UINT32 /*src_user*/, RV_UINT32 /*vote*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingVoteShare::BroadVoteResult(RV_UINT32 /*src_user*/, const UintList& /*dst_user*/,
                                                    const VoteInfo& /*info*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingVoteShare::SendVoteResult(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/, RV_UINT32 /*vote*/,
                                                   RV_BOOL /*is_giveup*/, const VoteItemResultList& /*result*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingVoteShare::OnStartVote(RV_UINT32 /*src_user*/, const SessionMsgPtr& /*payload*/) {}

void MeetingRoom::MeetingVoteShare::OnStopVote(RV_UINT32 /*src_user*/, const SessionMsgPtr& /*payload*/) {}

void MeetingRoom::MeetingVoteShare::OnCloseVote(RV_UINT32 /*src_user*/, const SessionMsgPtr& /*payload*/) {}

void MeetingRoom::MeetingVoteShare::OnBroadVoteResult(RV_UINT32 /*src_user*/, const SessionMsgPtr& /*payload*/) {}

void MeetingRoom::MeetingVoteShare::OnSendVoteResult(RV_UINT32 /*src_user*/, const SessionMsgPtr& /*payload*/) {}

}  // namespace meetingcore
