#pragma once
// Base of every class that receives pump messages.
#include <atomic>

#include "CommonUtil/IHandler.h"
#include "CommonUtil/Message.h"

namespace commonutil {

class MsgPump;

class IMsgHandler : public IHandler<Message*> {
public:
    IMsgHandler() = default;
    // Unsubscribes nothing: the owner removes the handler from every pump first.
    ~IMsgHandler() override = default;
    IMsgHandler(const IMsgHandler&) = delete;
    IMsgHandler& operator=(const IMsgHandler&) = delete;

    // 0 until a pump registers the handler, then its process-wide identifier.
    RV_UINT32 GetHandlerIdentifier() const { return m_handler_identifier.load(std::memory_order_acquire); }

protected:
    friend class MsgPump;

    std::atomic<RV_UINT32> m_handler_identifier{0};
    std::atomic<bool> m_is_valid{false};
};

// The process-wide handler identifier counter, 660000 at start: returns the
// current value and advances it by one.
RV_UINT32 NewHandlerID();
// Sets the counter.
void InitHandler(RV_UINT32 id);

}  // namespace commonutil
