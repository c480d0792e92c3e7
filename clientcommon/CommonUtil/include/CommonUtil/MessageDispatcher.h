#pragma once
// Posts messages to handlers on the thread that drives its pump, forwards
// subscriptions to that pump, and turns callbacks from components (notify
// mode 5) into posts. Bound to one pump, which it does not own.
#include <atomic>

#include "CommonUtil/IMsgPump.h"
#include "wbaselib/WElementAllocator.h"
#include "wbaselib/wbasemsg.h"

namespace commonutil {

class MessageDispatcher;

// One route from a callback target to a handler; handler 0 or a null
// dispatcher means disarmed. Routes never move and live until the program ends.
struct MessageGo {
    RV_UINT32 handler;
    MessageDispatcher* dispatcher;
};

class MessageDispatcher {
public:
    MessageDispatcher();
    // StopDispatch, then the pool is freed: messages still queued or held by
    // receivers become invalid.
    ~MessageDispatcher();
    MessageDispatcher(const MessageDispatcher&) = delete;
    MessageDispatcher& operator=(const MessageDispatcher&) = delete;

    // The first non-null pump stays; the pump is put under `parent_pump`.
    // False for a null work pump, else the result of the pump's SetParent.
    bool SetMsgPump(IMsgPump* work_pump, IMsgPump* parent_pump);
    // Disarms the callback routes this dispatcher created, drops every
    // subscription at the pump's next delivery and forgets the pump.
    void StopDispatch();

    // Takes a message from the pool and posts it without waiting; handler_id
    // 0 reaches every handler subscribed to msg. The receiver owns the
    // message and gives it back with FreeMsg. False without a pump or when
    // the pump refuses (the message is then back in the pool).
    bool PostToDispatcher(RV_UINT32 handler_id, RV_UINT32 msg, WPARAM w, LPARAM l, RV_UINT reserved);
    // As PostToDispatcher with the pump's wait flag set.
    bool SendToDispatcher(RV_UINT32 handler_id, RV_UINT32 msg, WPARAM w, LPARAM l, RV_UINT reserved);

    bool RegistMsgHandler(IMsgHandler* msg_handler);
    bool AddMsgHandler(RV_UINT32 msg, IMsgHandler* msg_handler);
    // Fills `notify` as a callback target for the handler (which must be
    // registered already), then subscribes it.
    bool AddMsgHandler(RV_UINT32 msg, IMsgHandler* msg_handler, WBASE_NOTIFY* notify);
    void RemoveMsgHandler(IMsgHandler* msg_handler);
    void RemoveMsgHandler(RV_UINT32 msg_id);
    void RemoveAllMsgHandler();

    // A new armed route {handler, this}; its address is stable.
    MessageGo* NewMessageGo(RV_UINT32 handler);
    // Fills `notify` in callback mode with a new route to `handler`.
    void CreateNotify(RV_UINT32 msg, RV_UINT32 handler, WBASE_NOTIFY* notify);

    IMsgPump* GetParentPump() const { return m_parent_pump.load(); }

    Message* AllocMsg();
    // Null is ignored; each message at most once, to the dispatcher it came from.
    void FreeMsg(Message* msg);

    // The target of every callback route; runs on the component's thread and
    // only posts. 0 for a disarmed route, a null route or message 0.
    static BOOL OnCallBack(UINT msg, WPARAM w, LPARAM l, RV_UINT reserved, RV_UINT user_data);

    // Messages the pool has allocated so far / messages handed out and not given back.
    RV_INT32 GetPoolTotal() { return m_msg_allocator.GetTotalCount(); }
    RV_INT32 GetOutstandingMsgCount() const { return m_outstanding.load(); }

private:
    bool Post(RV_UINT32 handler_id, RV_UINT32 msg, WPARAM w, LPARAM l, RV_UINT reserved, bool wait);

    std::atomic<IMsgPump*> m_msg_pump{nullptr};
    std::atomic<IMsgPump*> m_parent_pump{nullptr};
    WBASELIB::WElementAllocator<Message> m_msg_allocator;
    std::atomic<RV_INT32> m_outstanding{0};
};

}  // namespace commonutil
