#pragma once
// Installs the readers of the entrance, front and meeting-server commands
// into the event-process tables (protocol/SessionReaderTable.h) and the 6631
// reader of MeetingServerEventProcess. Once at start-up, before any link
// receives; a second call installs the same readers again.
namespace meetingcore {

// False when a table refused a reader (an id it does not read).
bool InstallCommandReaders();

}  // namespace meetingcore
