#pragma once
// XML codecs of audio and video parameters. Readers given a null element
// store every default; device names and started_capture are not carried.
#include "MeetingCore/AVParamRecords.h"

class TiXmlElement;

namespace meetingcore {

void GetAudioParam(TiXmlElement* e, AudioParam* out);
// Fourteen fields from "CapDevId" to "AudioEngine". Nothing for null.
void SetAudioParam(TiXmlElement* e, const AudioParam& param);

// Sets wnd_auto_adjust to 1; "AutoAdjust" is ignored.
void GetVideoParam(TiXmlElement* e, VideoParam* out);
// Seventeen fields from "EncoderID" to "VideoModal", then "AutoAdjust" (1
// unless the modal is MODAL_CUSTOM). Nothing for null.
void SetVideoParam(TiXmlElement* e, const VideoParam& param);

}  // namespace meetingcore
