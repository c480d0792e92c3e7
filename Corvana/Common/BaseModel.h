#pragma once
// Base of the screen models: holds the meeting the model works on (not owned).
#include "CommonUtil/ObjContainer.h"

namespace meetingcore {
class IMeetingApplication;
}

template <class Obj>
class BaseModel : public commonutil::ObjContainer<Obj> {
public:
    virtual ~BaseModel() = default;
    // False leaves the model unusable; GUI thread.
    virtual bool InitModel(meetingcore::IMeetingApplication* meeting) = 0;
    // Unregisters from the engine and forgets the meeting.
    virtual void Release() = 0;
};
