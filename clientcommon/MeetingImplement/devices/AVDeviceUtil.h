#pragma once
// The names of the local cameras, microphones and speakers in the terminal
// description, where feature conditions find them.
#include "MeetingCore/ClientRecords.h"

namespace meetingcore {

class IAppComponent;

class AVDeviceUtil {
public:
    // Fills camaraModel, microphone and speaker ("name;" per device); nothing
    // for a null argument or without a local device hub.
    static void GetTerminalAVDeviceInfo(IAppComponent* app, TerminalDeviceInfo* info);
};

}  // namespace meetingcore
