/*
 * Ties command ids to the functions that turn a received XML command into a session message,
 * separately for the entrance, front and meeting-server links. The meeting-server pairs sit in a
 * constant table that InstallCommandReaders walks, while the few entrance and front pairs are set
 * one by one. The result is the combined answer of the three reader tables, so a caller can tell
 * at start-up whether an id and its table disagree.
 */
#include "protocol/commands/CommandReaders.h"

#include "protocol/MeetingServerEventProcess.h"
#include "protocol/SessionReaderTable.h"
#include "protocol/commands/CommandIds.h"
#include "protocol/commands/EntranceServerProtocol.h"
#include "protocol/commands/FrontServerProtocol.h"
#include "protocol/commands/MeetingServerProtocol.h"

namespace meetingcore {

namespace {

// One row of the meeting-server table. The 16-bit id constants widen without loss, so brace
// initialisation accepts them.
struct ReaderEntry {
    RV_UINT32 id;
    SessionMsgReader reader;
};

// Replies and notices whose content has to be read. 6614, 6617 and 6650 have no row because they
// carry no payload, 6618 and 6620 because they never reach the room, and 6631 because its reader
// is set separately in InstallCommandReaders.
const ReaderEntry kMeetingReaders[] = {
    {cmdid::MS_LOGIN_REPLY, &MeetingServerProtocol::OnLogin},
    {cmdid::MS_USER_ENTER, &MeetingServerProtocol::OnUserEnter},
    {cmdid::MS_OFFLINE_USER, &MeetingServerProtocol::OnOutLineUser},
    {cmdid::MS_KNOCK_USER, &MeetingServerProtocol::OnKnockUser},
    {cmdid::MS_USER_LEAVE, &MeetingServerProtocol::OnUserLeave},
    {cmdid::MS_KICK_USER_NOTICE, &MeetingServerProtocol::OnKickUser},
    {cmdid::MS_CLOSE_ROOM_NOTICE, &MeetingServerProtocol::OnCloseRoom},
    {cmdid::MS_USER_AV_INFO, &MeetingServerProtocol::OnUpdateUserAVInfo},
    {cmdid::MS_USER_STATE, &MeetingServerProtocol::OnSetUserState},
    {cmdid::MS_MEETING_STATE, &MeetingServerProtocol::OnSetMeetingState},
    {cmdid::MS_CHAIR_RIGHTS_REPLY, &MeetingServerProtocol::OnRequestChairRights},
    {cmdid::MS_CHAT_MSG, &MeetingServerProtocol::OnSendChatMsg},
    {cmdid::MS_ROOM_WND_STATE, &MeetingServerProtocol::OnSendRoomWndState},
    {cmdid::MS_MEETING_CHAR, &MeetingServerProtocol::OnSetMeetingChar},
    {cmdid::MS_FILE_OFFER, &MeetingServerProtocol::OnSendFile},
    {cmdid::MS_ROOM_DATA, &MeetingServerProtocol::OnUpdateRoomData},
    {cmdid::MS_VIDEO_OSD_PARAM, &MeetingServerProtocol::OnSetVideoOSDParam},
    {cmdid::MS_GROUP_ROOM_CREATED, &MeetingServerProtocol::OnCreateGroupRoom},
    {cmdid::MS_GROUP_ROOM_ENTER, &MeetingServerProtocol::OnEnterGroupRoom},
    {cmdid::MS_GROUP_ROOM_CLOSED, &MeetingServerProtocol::OnCloseGroupRoom},
    {cmdid::MS_MAIN_ROOM_ENTER, &MeetingServerProtocol::OnEnterMainRoom},
    {cmdid::MS_DEPT_INFO_REPLY, &MeetingServerProtocol::OnQueryDeptInfo},
    {cmdid::MS_CHAT_CHECKED, &MeetingServerProtocol::OnCheckChatMsg},
    {cmdid::MS_OPERATE_RIGHTS_REPLY, &MeetingServerProtocol::OnOperateRights},
    {cmdid::MS_ROLE_PERMISSION_CHANGED, &MeetingServerProtocol::OnSetRolePermission},
    {cmdid::MS_VIDEO_POLLING_STATE, &MeetingServerProtocol::OnVideoPollingState},
    {cmdid::MS_ROOM_CONFIG_REPLY, &MeetingServerProtocol::OnQueryRoomConfig},
    {cmdid::MS_USER_PERMISSION_CHANGED, &MeetingServerProtocol::OnSetUserPermission},
    {cmdid::MS_TRANS_DATA, &MeetingServerProtocol::OnTransDataMsg},
    {cmdid::MS_CALL_INVITATION_REPLY, &MeetingServerProtocol::OnCallInvitation},
    {cmdid::MS_HANGUP_REPLY, &MeetingServerProtocol::OnHangup},
    {cmdid::MS_CALL_STATE, &MeetingServerProtocol::OnCallInvitationState},
};

}  // namespace

// Each result is joined with &=, which does not short-circuit: one refused id turns the answer
// false, yet the remaining readers are still set. After false the tables are therefore filled
// except for the refused ids.
bool InstallCommandReaders() {
    bool all = true;
    all &= EntranceServerReaders().SetReader(cmdid::ENTRANCE_QUERY_CONFIG_SERVER_REPLY,
                                             &EntranceServerProtocol::OnQueryConfigServer);
    all &= FrontServerReaders().SetReader(cmdid::FRONT_USER_LOGIN_REPLY, &FrontServerProtocol::OnUserLogin);
    all &= FrontServerReaders().SetReader(cmdid::FRONT_QUERY_ROOM_LIST_REPLY, &FrontServerProtocol::OnQueryRoomList);
    all &= FrontServerReaders().SetReader(cmdid::FRONT_LOGIN_ROOM_REPLY, &FrontServerProtocol::OnLoginRoom);
    for (const ReaderEntry& entry : kMeetingReaders) all &= MeetingServerReaders().SetReader(entry.id, entry.reader);
    // 6631 bypasses the table and has a setter of its own that returns nothing, so it has no part
    // in the result.
    MeetingServerEventProcess::SetRolePermissionReader(&MeetingServerProtocol::OnRolePermissionInfo);
    return all;
}

}  // namespace meetingcore
