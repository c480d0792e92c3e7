#pragma once
// Installs the audio/video share component's creator hook.
namespace meetingcore {

struct MeetingPartFactories;

// av_share: a new AVShareComponent with Init(dispatcher, container) run (null
// when Init fails); device_change: the component's operation of the change.
void InstallAVSharePart(MeetingPartFactories* parts);

}  // namespace meetingcore
