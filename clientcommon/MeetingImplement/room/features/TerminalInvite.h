/*
 * Declares the call feature of a room: ITerminalInviteAction methods send call requests, and the
 * three On... handlers deliver the server's reports to the observers. Request and report are
 * linked by their contents alone, as no call record is held.
 */
#pragma once
// The room's TerminalInvite feature; lives on the meeting thread like its room.
#include "MeetingCore/ITerminalInviteAction.h"
#include "room/MeetingRoom.h"

namespace meetingcore {

// The container is its only link to the room's surroundings; no user manager is consulted, because
// these requests name no local sender.
class MeetingRoom::TerminalInvite : public ITerminalInviteAction,
                                    public commonutil::ObjContainer<MeetingDataContainer> {
public:
    explicit TerminalInvite(MeetingDataContainer* data);
    ~TerminalInvite() override;
    TerminalInvite(const TerminalInvite&) = delete;
    TerminalInvite& operator=(const TerminalInvite&) = delete;

    void AddNotify(ITerminalInviteNotify* it) override;
    void RemoveNotify(ITerminalInviteNotify* it) override;
    void RemoveAllNotify() override;
    void CallInvitation(CallType type, const CallUserInfoList& call_list) override;
    void Hangup(CallType type, const CallUserInfoList& call_list) override;
    void QueryCallList(RV_INT32 user, RV_INT32 room, CallType type) override;

    // Entry points of the room's dispatch.
    void OnCallInvitation(SessionData* data);  // 6742
    // These handlers take the whole SessionData where the peer handlers of other features take a
    // sender id and payload.
    void OnHangup(SessionData* data);          // 6744
    void OnCallState(SessionData* data);       // 6745

private:
    MeetingDataContainer* Data() const { return commonutil::ObjContainer<MeetingDataContainer>::GetObj(); }

    // Observers of call results and state changes, reached through Broadcast.
    commonutil::ExcutorContainer<ITerminalInviteNotify, bool> m_notifys;
};

}  // namespace meetingcore
