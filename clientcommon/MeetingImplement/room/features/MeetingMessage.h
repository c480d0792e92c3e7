/*
 * Declares the room's chat feature, which faces two ways: the interface overrides are called by
 * users of the room, and the On... methods are called by the room's dispatch when a server notice
 * comes in. Both sides meet in the listener container, which the first side fills and the second
 * broadcasts to.
 */
#pragma once
// The room's MeetingMessage feature; lives on the meeting thread like its room.
#include "MeetingCore/IMeetingMessageAction.h"
#include "room/MeetingRoom.h"

namespace meetingcore {

class MeetingRoom::MeetingMessage : public IMeetingMessageAction,
                                    public commonutil::ObjContainer<MeetingDataContainer> {
public:
    explicit MeetingMessage(MeetingDataContainer* data);
    ~MeetingMessage() override;
    MeetingMessage(const MeetingMessage&) = delete;
    MeetingMessage& operator=(const MeetingMessage&) = delete;

    void AddNotify(IMeetingMessageNotify* it) override;
    void RemoveNotify(IMeetingMessageNotify* it) override;
    void RemoveAllNotify() override;
    void CheckChatMsg(const ChatMsgInfo& msg, RV_BOOL bCheck) override;
    void SendChatMsg(const ChatMsgInfo& msg) override;

    // Entry points of the room's dispatch.
    void OnChatMsg(SessionData* data);           // 6612
    void OnSysMsg(SessionData* data);            // 6618 (does nothing)
    void OnChatCheckeResult(SessionData* data);  // 6629

private:
    // Fetches the container anew on each call; the result can be null, so the sending methods test
    // it first.
    MeetingDataContainer* Data() const { return commonutil::ObjContainer<MeetingDataContainer>::GetObj(); }

    commonutil::ExcutorContainer<IMeetingMessageNotify, bool> m_notifys;
};

}  // namespace meetingcore
