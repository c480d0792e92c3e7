#pragma once
// Meeting server: video polling (6534 with "VideoPolling", the polling half
// of 6634, 6533/6633), the video overlay (6622) and the server's audio and
// video mixing (6520, 6521). Intervals travel in milliseconds and are held in
// seconds.
#include "MeetingCore/AVParamRecords.h"
#include "MeetingCore/CollaborationRecords.h"
#include "protocol/SessionData.h"

class TiXmlElement;

namespace meetingcore {

typedef SessionMsgMultiData<RV_INT32, VideoPollingParamList> VideoPollingListData;  // end flag, lists
typedef SessionMsgSingleData<VideoPollingState> VideoPollingStateNotice;            // 6633
typedef SessionMsgSingleData<VideoOSDParam> VideoOSDParamNotice;                    // 6622

class MeetingVideoPollingProtocol {
public:
    // 6534 "VideoPolling" 1.
    static bool QueryVideoPolling(TiXmlElement* cmd);
    // The polling half of 6634; empty without "VideoPolling" and "VideoPollingEnd".
    static SessionMsgPtr OnQueryVideoPolling(TiXmlElement* cmd);
    // 6533
    static bool SetVideoPollingParam(TiXmlElement* cmd, VideoPollingParam::Operate operate,
                                     const VideoPollingParam& param);
    static SessionMsgPtr OnVideoPollingState(TiXmlElement* cmd);
    // 6622: "DateTime" and "UserName" required.
    static SessionMsgPtr OnSetVideoOSDParam(TiXmlElement* cmd);
    // 6520
    static bool QueryAVMixParam(TiXmlElement* cmd);
    // 6521
    static bool SetAVMixParam(TiXmlElement* cmd, RV_INT32 use_default, const AudioMixParam& audio,
                              const VideoMixParam& video);
};

}  // namespace meetingcore
