#pragma once
// The room layer's creators for the runtime's per-meeting hooks of the user
// manager and the role-permission engine.

namespace meetingcore {

struct MeetingPartFactories;

// Fills parts->user_manager and parts->role_engine (create runs the engine's
// Init with the meeting; update_permission takes the awards of room entry).
void InstallRoomEngineParts(MeetingPartFactories* parts);

}  // namespace meetingcore
