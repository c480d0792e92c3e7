#pragma once
// The one place that knows every layer of the meeting runtime: it installs
// the creators of the devices, protocol, share and room parts into the
// runtime's hooks (runtime/MeetingPartFactories.h).

namespace meetingcore {

// Fills every hook whose layer is built. On the GUI thread, once, before
// CVApplication::Init; a second call installs the same creators again.
void InstallMeetingParts();

}  // namespace meetingcore
