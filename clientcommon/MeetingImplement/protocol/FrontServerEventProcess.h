#pragma once
// Received commands of the front server: 30001, 30003 and 30005 are read.
#include "protocol/ISessionEventProcess.h"

namespace meetingcore {

class FrontServerEventProcess : public ISessionEventProcess {
public:
    bool Process(TiXmlElement* cmd, SessionData* data) override;
};

}  // namespace meetingcore
