#pragma once
// The video parameters of the local channels when a meeting is entered:
// chosen from the room's server-side setting, the local database or the
// application's defaults, clamped to the room and applied to the cameras.
// Run on the meeting thread.
namespace meetingcore {

class IMeetingApplication;
class IMeetingDataContainer;
class ILocalDBInterface;

// Fills, clamps and applies the parameters of all 64 local channels; a null
// meeting does nothing.
void LoadRoomVideoParam(IMeetingApplication* meeting, ILocalDBInterface* db);
// The room's RoomDefaultAVConfig asks for the server's setting.
bool IsSetVideoParamInBoss(IMeetingApplication* meeting);
bool LoadVideoParamFromBoss(IMeetingApplication* meeting);
// The last recorded start was by the same user in the same room.
bool IsSameUserAndRoom(IMeetingApplication* meeting);
// Nothing is read without a database.
void LoadVideoParamFromLocalDB(IMeetingApplication* meeting, ILocalDBInterface* db);
bool LoadVideoParamFromApp(IMeetingApplication* meeting);
// Clamps every channel to the room configuration.
void CorrectVideoParamByProduct(IMeetingDataContainer* container);

}  // namespace meetingcore
