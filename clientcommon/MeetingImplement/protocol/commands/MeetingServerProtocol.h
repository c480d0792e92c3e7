#pragma once
// Every meeting-server command as one set of static writers and readers:
// MeetingServerProtocol::Login, MeetingServerProtocol::OnUserEnter and so on.
// Each family's fields and payload types are in its own header.
#include "protocol/commands/MeetingCallProtocol.h"
#include "protocol/commands/MeetingChatProtocol.h"
#include "protocol/commands/MeetingGroupRoomProtocol.h"
#include "protocol/commands/MeetingLoginProtocol.h"
#include "protocol/commands/MeetingRemoteAVProtocol.h"
#include "protocol/commands/MeetingRightsProtocol.h"
#include "protocol/commands/MeetingRoomStateProtocol.h"
#include "protocol/commands/MeetingTransferProtocol.h"
#include "protocol/commands/MeetingUserProtocol.h"
#include "protocol/commands/MeetingVideoPollingProtocol.h"
#include "protocol/commands/MeetingVoteProtocol.h"

namespace meetingcore {

class MeetingServerProtocol : public MeetingLoginProtocol,
                              public MeetingRightsProtocol,
                              public MeetingRoomStateProtocol,
                              public MeetingUserProtocol,
                              public MeetingChatProtocol,
                              public MeetingTransferProtocol,
                              public MeetingRemoteAVProtocol,
                              public MeetingVoteProtocol,
                              public MeetingCallProtocol,
                              public MeetingGroupRoomProtocol,
                              public MeetingVideoPollingProtocol {
public:
    MeetingServerProtocol() = delete;
};

}  // namespace meetingcore
