#pragma once
// Installs the command readers of the three servers into the event-process
// tables (protocol/SessionReaderTable.h, the 6631 reader of
// MeetingServerEventProcess), the entrance-server creator into the runtime's
// hooks, and lets the client-describing writers read the running
// application's configuration and transport. On the GUI thread, once, before
// CVApplication::Init; a second call installs the same again.
namespace meetingcore {

void InstallProtocolCommands();

}  // namespace meetingcore
