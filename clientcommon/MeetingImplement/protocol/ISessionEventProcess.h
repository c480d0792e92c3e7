#pragma once
// The parser of a server link's received commands: decides per command id
// whether it is read into a payload, passed without one or refused.
class TiXmlElement;

namespace meetingcore {

struct SessionData;

class ISessionEventProcess {
public:
    virtual ~ISessionEventProcess() = default;
    // On the owning link's work thread. Sets data->command and data->msg;
    // false (the link drops the event) for a null argument, a missing id, a
    // refused id or a reader that yielded nothing.
    virtual bool Process(TiXmlElement* cmd, SessionData* data) = 0;
};

}  // namespace meetingcore
