#pragma once
// The element pools that the transport configuration owns and lends out.
#include "tamblin/SessionDefine.h"
#include "wbaselib/WElementAllocator.h"
#include "wbaselib/wbasemsg.h"

// Session event records (grow by 100).
typedef WBASELIB::WElementAllocator<SESSION_EVENT2> SessionEventAllocator;
// Records for the message queues of the component's threads (grow by 100).
typedef WBASELIB::WElementAllocator<WBASE_MSG> NetMsgAllocator;
