#pragma once
// The command id of a received element, shared by the event processes.
#include "wbaselib/rvtypes.h"

class TiXmlElement;

namespace meetingcore {

// The attribute "id" read as a 32-bit number (so an id beyond 16 bits is not
// folded onto a listed one); false when the element or the attribute is missing.
bool ReadCommandId(TiXmlElement* cmd, RV_UINT32* id);

}  // namespace meetingcore
