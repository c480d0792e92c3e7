/*
 * Hands out handler identifiers from one atomic counter, which concurrent registrations advance
 * without a lock.
 */
#include "CommonUtil/IMsgHandler.h"

namespace commonutil {

namespace {
std::atomic<RV_UINT32> msg_handler_id{660000};
}

RV_UINT32 NewHandlerID() { return msg_handler_id.fetch_add(1); }

void InitHandler(RV_UINT32 id) { msg_handler_id.store(id); }

}  // namespace commonutil
