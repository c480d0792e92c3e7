/*
 * Builds a tree of pumps in which each child is a handler subscribed at its parent under its own
 * identifier. A repeater wraps a post and hands the wrapper to its parent; delivery runs the other
 * way, each HandleProcess removing one wrapper and calling the handlers inside. Subscription
 * changes from other threads only enter a mutex-guarded queue, which the delivering thread applies
 * to its table before each lookup, so the table needs no lock. Pumps must be registered before
 * they get a parent, since identifier 0 cannot be subscribed.
 */
#include "CommonUtil/MsgPump.h"

#include <algorithm>

namespace commonutil {

namespace {
constexpr RV_UINT32 kMessageQueueSize = 1000;
constexpr RV_UINT32 kPoolGrowth = 100;
}  // namespace

// ---- OperateQueue ----

void MsgPump::OperateQueue::AddHandler(RV_UINT32 msg_id, IMsgHandler* handler) {
    std::lock_guard<std::mutex> guard(operate_mutex);
    operate_queue.push_back({ADD, msg_id, handler});
    // Lifts an earlier disable at once. A REMOVE still pending stays ahead of this ADD in the
    // queue, so the old subscriptions go first and the new one survives.
    if (handler) disable_handler_set.erase(handler->GetHandlerIdentifier());
}

void MsgPump::OperateQueue::RemoveHandler(RV_UINT32 msg_id, IMsgHandler* handler) {
    std::lock_guard<std::mutex> guard(operate_mutex);
    // Earlier changes would be wiped by the clear anyway; an ADD queued after it still takes
    // effect.
    if (msg_id == 0 && !handler) operate_queue.clear();
    operate_queue.push_back({REMOVE, msg_id, handler});
}

void MsgPump::OperateQueue::RemoveHandler(IMsgHandler* handler) {
    std::lock_guard<std::mutex> guard(operate_mutex);
    // The removal undoes every earlier pending ADD of this handler anyway.
    // Dropping them means no later delivery reads a handler whose owner
    // destroyed it after removing it (a pump taken off its parent, say).
    operate_queue.remove_if(
        [handler](const MsgHandlerOperateItem& item) { return item.operate == ADD && item.handler == handler; });
    operate_queue.push_back({REMOVE, 0, handler});
    // Keyed by identifier, not address, so a new handler later placed at the same address is not
    // disabled by this entry.
    if (handler) disable_handler_set.insert(handler->GetHandlerIdentifier());
}

void MsgPump::OperateQueue::RemoveMsg(RV_UINT32 msg_id) {
    std::lock_guard<std::mutex> guard(operate_mutex);
    operate_queue.push_back({REMOVE, msg_id, nullptr});
}

bool MsgPump::OperateQueue::Pop(MsgHandlerOperateItem& item) {
    std::lock_guard<std::mutex> guard(operate_mutex);
    if (operate_queue.empty()) return false;
    item = operate_queue.front();
    operate_queue.pop_front();
    return true;
}

bool MsgPump::OperateQueue::IsWillValid(IMsgHandler* handler) {
    // Despite the name, true tells the caller to skip the handler.
    if (!handler) return true;
    RV_UINT32 id = handler->GetHandlerIdentifier();
    if (id == 0) return true;
    std::lock_guard<std::mutex> guard(operate_mutex);
    return disable_handler_set.count(id) != 0;
}

// ---- MsgHandlerTable ----

void MsgPump::MsgHandlerTable::InsertHandler(RV_UINT32 msg_id, IMsgHandler* handler) {
    std::list<IMsgHandler*>& handlers = msgid_handler[msg_id];
    // A repeated subscription must not add a second entry, or the handler would be called twice
    // for one message.
    if (std::find(handlers.begin(), handlers.end(), handler) == handlers.end()) handlers.push_back(handler);
    handle_msgid[handler].insert(msg_id);
}

void MsgPump::MsgHandlerTable::RemoveAllHandlerByID(RV_UINT32 msg_id) {
    auto entry = msgid_handler.find(msg_id);
    if (entry == msgid_handler.end()) return;
    for (IMsgHandler* handler : entry->second) {
        auto ids = handle_msgid.find(handler);
        // Both maps must mirror each other. The handler may be left with an empty set, which does
        // no harm to later lookups.
        if (ids != handle_msgid.end()) ids->second.erase(msg_id);
    }
    msgid_handler.erase(entry);
}

void MsgPump::MsgHandlerTable::RemoveAllIDByHandler(IMsgHandler* handler) {
    // The pointer serves only as a key and is never dereferenced, so the handler may be destroyed
    // before its queued removal gets here.
    auto entry = handle_msgid.find(handler);
    if (entry == handle_msgid.end()) return;
    for (RV_UINT32 msg_id : entry->second) {
        auto handlers = msgid_handler.find(msg_id);
        if (handlers != msgid_handler.end()) handlers->second.remove(handler);
    }
    handle_msgid.erase(entry);
}

void MsgPump::MsgHandlerTable::Clear() {
    msgid_handler.clear();
    handle_msgid.clear();
}

// ---- MsgPump ----

MsgPump::MsgPump(PumpAbility ability)
    : IMsgPump(ability), m_msg_queue(kMessageQueueSize), m_msg_allocator(kPoolGrowth) {}

MsgPump::~MsgPump() = default;

bool MsgPump::SetParent(IMsgPumpBase* pump) {
    if (!pump) return false;
    IMsgPump* parent = dynamic_cast<IMsgPump*>(pump);
    if (!parent) return false;
    // Must come before the subscription. With an unchanged parent this queues a removal there and
    // the ADD below follows it; in the opposite order the removal would cancel the new
    // subscription.
    IMsgPumpBase::SetParent(pump);
    return parent->AddMsgHandler(GetHandlerIdentifier(), this);
}

void MsgPump::RemoveSubPump(IMsgPumpBase* pump) {
    if (!pump) return;
    // Casts across to the pump's handler side; a pump without one gives null, which is ignored.
    RemoveMsgHandler(dynamic_cast<IMsgHandler*>(pump));
}

bool MsgPump::PostToPump(unsigned msg_id, unsigned handler_id, Message* param, bool wait) {
    if (m_ability != PA_REPEATER) return false;
    return ForwardToParent(msg_id, handler_id, param, wait);
}

bool MsgPump::ForwardToParent(unsigned msg_id, unsigned handler_id, Message* param, bool wait) {
    IMsgPumpBase* parent = m_parent_pump.load();
    if (!parent) return false;
    Message* wrapper = NewWrapper(msg_id, handler_id, param);
    if (!wrapper) return false;
    RV_UINT32 own = GetHandlerIdentifier();
    // Example: child 660001 gets message 5 for handler 660002. Its wrapper holds 5 and 660002, and
    // is posted to the parent as message 660001 for handler 660001, which is the child's own
    // subscription there.
    if (parent->PostToPump(own, own, wrapper, wait)) return true;
    DeleteMessage(wrapper);
    return false;
}

bool MsgPump::RegistMsgHandler(IMsgHandler* msg_handler) {
    if (!msg_handler || msg_handler->GetHandlerIdentifier() != 0) return true;
    RV_UINT32 id = NewHandlerID();
    // Pairs with the acquire load in GetHandlerIdentifier. An identifier is never replaced once
    // set, because subscriptions and wrappers refer to it.
    msg_handler->m_handler_identifier.store(id, std::memory_order_release);
    return id != 0;
}

bool MsgPump::AddMsgHandler(RV_UINT32 msg_id, IMsgHandler* msg_handler) {
    if (msg_id == 0 || !msg_handler) return false;
    m_operate_queue.AddHandler(msg_id, msg_handler);
    return true;
}

void MsgPump::RemoveMsgHandler(IMsgHandler* msg_handler) {
    if (!msg_handler || msg_handler->GetHandlerIdentifier() == 0) return;
    m_operate_queue.RemoveHandler(msg_handler);
}

void MsgPump::RemoveMsgHandler(RV_UINT32 msg_id) {
    if (msg_id == 0) return;
    m_operate_queue.RemoveMsg(msg_id);
}

void MsgPump::RemoveAllMsgHandler() { m_operate_queue.RemoveHandler(0, nullptr); }

void MsgPump::UpdateMsgHandlerTable() {
    MsgHandlerOperateItem item;
    // Applied strictly in queue order. Message 0 with no handler clears all, a message alone drops
    // its handlers, a handler alone drops its messages.
    while (m_operate_queue.Pop(item)) {
        if (item.operate == ADD) {
            if (item.handler && item.msg_id != 0 && item.handler->GetHandlerIdentifier() != 0)
                m_msg_handler_table.InsertHandler(item.msg_id, item.handler);
        } else if (item.msg_id == 0 && !item.handler) {
            m_msg_handler_table.Clear();
        } else if (!item.handler) {
            m_msg_handler_table.RemoveAllHandlerByID(item.msg_id);
        } else if (item.msg_id == 0) {
            m_msg_handler_table.RemoveAllIDByHandler(item.handler);
        }
    }
}

bool MsgPump::HandleProcess(Message* msg) {
    if (!msg) return true;
    UpdateMsgHandlerTable();
    auto entry = m_msg_handler_table.msgid_handler.find(msg->message);
    if (entry != m_msg_handler_table.msgid_handler.end()) {
        Message* payload = reinterpret_cast<Message*>(msg->userdata);
        const WPARAM target = msg->w;
        for (IMsgHandler* handler : entry->second) {
            if (target != 0 && handler->GetHandlerIdentifier() != target) continue;
            if (m_operate_queue.IsWillValid(handler)) continue;
            // Runs without the queue's mutex, so a handler may subscribe or remove from here.
            // Those changes wait for the next delivery, which keeps this loop's list intact; a
            // nested delivery on the same pump would apply them under the loop.
            handler->HandleProcess(payload);
        }
    }
    // Frees only the wrapper, even when nobody was subscribed. The payload belongs to its
    // receiver; for a child pump it is the child's wrapper, which the child has returned to its
    // own pool.
    DeleteMessage(msg);
    return true;
}

Message* MsgPump::NewMessage() { return m_msg_allocator.Alloc(); }

void MsgPump::DeleteMessage(Message* msg) { m_msg_allocator.Free(msg); }

Message* MsgPump::NewWrapper(unsigned msg_id, unsigned handler_id, Message* param) {
    Message* wrapper = NewMessage();
    if (!wrapper) return nullptr;
    wrapper->message = msg_id;
    wrapper->w = handler_id;
    wrapper->l = 0;
    wrapper->userdata = reinterpret_cast<RV_UINT>(param);
    return wrapper;
}

}  // namespace commonutil
