#pragma once
// The meeting model's own type names and container names.
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "wbaselib/guiddef.h"
#include "wbaselib/rvtypes.h"
#include "wbaselib/wintypes.h"

namespace meetingcore {

typedef VeRazizud::RV_UINT8 RV_BYTE;
typedef VeRazizud::RV_INT32 RV_BOOL;  // 32-bit: 0 false, non-zero true
// Byte strings holding UTF-8 text.
typedef std::string RV_STRING;
typedef std::string RV_STRINGA;

typedef std::list<RV_STRING> RVStringList;
typedef std::vector<RV_STRING> RVStringVector;
typedef std::map<RV_STRING, RV_STRING> RVStringMap;
// Ordered, despite its name.
typedef std::set<RV_STRING> RVStringHashSet;
typedef std::list<VeRazizud::RV_UINT32> UintList;
typedef std::list<VeRazizud::RV_UINT32> DwordList;

// The byte states of participants and of the room: DONE means active.
enum GloagValue : RV_BYTE {
    NONE = 0,
    WAITING = 1,
    DONE = 2,
};

}  // namespace meetingcore
