#pragma once
// The protocol layer's creators for the runtime's hooks: the server links
// (front link over a FrontServerEventProcess, meeting link over a
// MeetingServerEventProcess) bound to the application's transport and pump
// factory, and the command readers installed into the event-process tables.

namespace meetingcore {

struct MeetingPartFactories;

void InstallProtocolParts(MeetingPartFactories* parts);

}  // namespace meetingcore
