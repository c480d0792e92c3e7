#pragma once
// Received commands of the entrance server: only 1100 is read.
#include "protocol/ISessionEventProcess.h"

namespace meetingcore {

class EntranceServerEventProcess : public ISessionEventProcess {
public:
    bool Process(TiXmlElement* cmd, SessionData* data) override;
};

}  // namespace meetingcore
