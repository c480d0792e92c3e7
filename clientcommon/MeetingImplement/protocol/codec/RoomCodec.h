#pragma once
// XML codecs of the room records: configuration, information, the default
// audio/video setting and the organisation tree. Each reads "val" of named
// children; a missing child or value stores the field's default.
#include "MeetingCore/RoomRecords.h"
#include "MeetingCore/UserRecords.h"

class TiXmlElement;

namespace meetingcore {

// One DeptNodeInfo (node_type 1) per child `name` of e, in document order,
// appended to out. Nothing when an argument is null.
void GetNote(TiXmlElement* e, const char* name, DeptNodeList* out);

// From the child "RoomConfig" of e; every field takes its default when the
// child is missing. media_bitrate follows video_bitrate. Nothing for null.
void GetRoomConfig(TiXmlElement* e, RoomConfig* out);

// Name, company, room states and start time (now less the server's elapsed
// time when "StartTime" and "CurTime" are given), then GetRoomConfig into
// config. Nothing when e or out is null; config may be null.
void GetRoomInfo(TiXmlElement* e, RoomInfo* out, RoomConfig* config);

// "UseSetting" and, when it is not 0, the video codec, size, mode, quality
// and bit rate. info is not used. Nothing when e or out is null.
void GetAVSeting(TiXmlElement* e, RoomInfo* info, RoomDefaultAVConfig* out);

}  // namespace meetingcore
