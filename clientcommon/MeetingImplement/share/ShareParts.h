#pragma once
// Installs the share layer's per-meeting parts other than the audio/video
// share component: the local video polling and the file-share component.
namespace meetingcore {

struct MeetingPartFactories;

void InstallShareParts(MeetingPartFactories* parts);

}  // namespace meetingcore
