#pragma once
// The join of a group room inside a running main meeting: the room is
// allocated already, so only the meeting-server half of the join runs,
// entered at LS_ROOM_ALLOCED in automatic mode. The front-server operations
// are refused; Cancel and Done only return to LS_ROOM_ALLOCED (leaving the
// group room on the server is the room's work). Same threads as the base.
#include "room/StartupMeeting.h"

namespace meetingcore {

class SwitchMeeting : public StartupMeeting {
public:
    SwitchMeeting(MeetingDataContainer* meeting_data, commonutil::MessageDispatcher* dispatcher);
    ~SwitchMeeting() override = default;

    // Refused: false.
    bool SetStartupServerInfo(const RV_STRING& server, const RV_UINT32 port) override;
    bool SetStartupServerInfo(const RV_STRING& link) override;
    // Refused: LPE_EXCEPTION.
    LPE ConnectServer(const RV_STRING& acount, const RV_STRING& password) override;
    LPE ConnectServer(const LoginParam& param, bool auto_startup) override;
    LPE QueryRoomList() override;
    LPE WillStartup(const RV_UINT32 id, const RV_STRINGA& node, RV_UINT32 room_app) override;
    // The base's meeting login from the group room's stored records.
    LPE Startup(const RV_STRING& room_psd) override;
    // Back to LS_ROOM_ALLOCED: nothing sent, no link closed, no step told.
    void Cancel() override;
    void Done() override;
};

}  // namespace meetingcore
