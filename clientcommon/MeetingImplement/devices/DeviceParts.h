#pragma once
// The devices layer's creators for the runtime's hooks: the local device hub,
// the audio test, the screen-share component and the terminal device names.

namespace meetingcore {

struct MeetingPartFactories;

void InstallDeviceParts(MeetingPartFactories* parts);

}  // namespace meetingcore
