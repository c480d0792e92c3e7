/*
 * Carries messages from any thread to handlers by filling a pooled record and posting it to the
 * bound pump. A component callback takes the same path: CreateNotify stores the address of a route
 * in the notify record, the component passes it back to OnCallBack, and the route names the
 * dispatcher and handler to post to. Subscriptions are passed on to the pump. Stopping disarms the
 * routes before the pump is let go, so a late callback finds a disarmed route.
 */
#include "CommonUtil/MessageDispatcher.h"

#include <list>
#include <mutex>
#include <shared_mutex>

namespace commonutil {

namespace {

// The routes of every dispatcher in the process. One lock guards them: a
// callback holds it shared while it reads its route and posts, so a
// dispatcher that stops (or is destroyed) waits for callbacks under way and
// is never posted through afterwards.
struct RouteList {
    std::shared_mutex lock;
    std::list<MessageGo> routes;  // never shrinks: targets handed out stay valid
};

RouteList& Routes() {
    // Deliberately never destroyed: a component may still call a stale target
    // while statics are torn down at exit.
    static RouteList* routes = new RouteList();
    return *routes;
}

constexpr RV_UINT32 kPoolGrowth = 100;

}  // namespace

MessageDispatcher::MessageDispatcher() : m_msg_allocator(kPoolGrowth) {}

MessageDispatcher::~MessageDispatcher() { StopDispatch(); }

bool MessageDispatcher::SetMsgPump(IMsgPump* work_pump, IMsgPump* parent_pump) {
    if (!work_pump) return false;
    IMsgPump* expected = nullptr;
    // Binds only while no pump is set. A second call with another pump keeps the first one and
    // puts that one under the new parent.
    m_msg_pump.compare_exchange_strong(expected, work_pump);
    m_parent_pump.store(parent_pump);
    IMsgPump* pump = m_msg_pump.load();
    return pump ? pump->SetParent(parent_pump) : false;
}

void MessageDispatcher::StopDispatch() {
    RouteList& list = Routes();
    IMsgPump* pump = nullptr;
    {
        // Exclusive, so this waits until callbacks that hold the lock shared have finished
        // posting. The pump itself is called after the lock is released.
        std::unique_lock<std::shared_mutex> guard(list.lock);
        for (MessageGo& route : list.routes) {
            if (route.dispatcher != this) continue;
            route.handler = 0;
            route.dispatcher = nullptr;
        }
        // The exchange lets one call get the pump; a repeated stop, such as the destructor's, sees
        // null and returns early.
        pump = m_msg_pump.exchange(nullptr);
    }
    if (!pump) return;
    pump->RemoveAllMsgHandler();
    pump->SetParent(nullptr);
}

bool MessageDispatcher::Post(RV_UINT32 handler_id, RV_UINT32 msg, WPARAM w, LPARAM l, RV_UINT reserved, bool wait) {
    IMsgPump* pump = m_msg_pump.load();
    if (!pump) return false;
    Message* message = AllocMsg();
    if (!message) return false;
    message->message = msg;
    message->w = w;
    message->l = l;
    message->userdata = reserved;
    // After a successful post the receiver may already have given the message back, so it must not
    // be touched here. After a refusal it is still ours.
    if (pump->PostToPump(msg, handler_id, message, wait)) return true;
    FreeMsg(message);
    return false;
}

bool MessageDispatcher::PostToDispatcher(RV_UINT32 handler_id, RV_UINT32 msg, WPARAM w, LPARAM l, RV_UINT reserved) {
    return Post(handler_id, msg, w, l, reserved, false);
}

bool MessageDispatcher::SendToDispatcher(RV_UINT32 handler_id, RV_UINT32 msg, WPARAM w, LPARAM l, RV_UINT reserved) {
    return Post(handler_id, msg, w, l, reserved, true);
}

bool MessageDispatcher::RegistMsgHandler(IMsgHandler* msg_handler) {
    IMsgPump* pump = m_msg_pump.load();
    return pump ? pump->RegistMsgHandler(msg_handler) : false;
}

bool MessageDispatcher::AddMsgHandler(RV_UINT32 msg, IMsgHandler* msg_handler) {
    IMsgPump* pump = m_msg_pump.load();
    if (msg == 0 || !pump) return false;
    return pump->AddMsgHandler(msg, msg_handler);
}

bool MessageDispatcher::AddMsgHandler(RV_UINT32 msg, IMsgHandler* msg_handler, WBASE_NOTIFY* notify) {
    // The identifier is copied into the route now. An unregistered handler yields 0 and thus a
    // route that stays disarmed even if the handler is registered later.
    CreateNotify(msg, msg_handler ? msg_handler->GetHandlerIdentifier() : 0, notify);
    return AddMsgHandler(msg, msg_handler);
}

void MessageDispatcher::RemoveMsgHandler(IMsgHandler* msg_handler) {
    IMsgPump* pump = m_msg_pump.load();
    if (pump) pump->RemoveMsgHandler(msg_handler);
}

void MessageDispatcher::RemoveMsgHandler(RV_UINT32 msg_id) {
    IMsgPump* pump = m_msg_pump.load();
    if (pump) pump->RemoveMsgHandler(msg_id);
}

void MessageDispatcher::RemoveAllMsgHandler() {
    IMsgPump* pump = m_msg_pump.load();
    if (pump) pump->RemoveAllMsgHandler();
}

MessageGo* MessageDispatcher::NewMessageGo(RV_UINT32 handler) {
    RouteList& list = Routes();
    std::unique_lock<std::shared_mutex> guard(list.lock);
    list.routes.push_front({handler, this});
    // Read under the same lock, because another thread's push_front would change what front()
    // returns.
    return &list.routes.front();
}

void MessageDispatcher::CreateNotify(RV_UINT32 msg, RV_UINT32 handler, WBASE_NOTIFY* notify) {
    if (!notify) return;
    notify->nNotifyMode = WBASE_NOTIFYMODE_CALLBACK;
    notify->pCallback = &MessageDispatcher::OnCallBack;
    notify->nMsgID = msg;
    notify->dwUserData = reinterpret_cast<RV_UINT>(NewMessageGo(handler));
}

Message* MessageDispatcher::AllocMsg() {
    Message* msg = m_msg_allocator.Alloc();
    if (msg) m_outstanding.fetch_add(1);
    return msg;
}

void MessageDispatcher::FreeMsg(Message* msg) {
    if (!msg) return;
    m_outstanding.fetch_sub(1);
    m_msg_allocator.Free(msg);
}

BOOL MessageDispatcher::OnCallBack(UINT msg, WPARAM w, LPARAM l, RV_UINT reserved, RV_UINT user_data) {
    if (user_data == 0 || msg == 0) return 0;
    RouteList& list = Routes();
    // Shared, so several component threads can post at once. It is held across the post, so
    // nothing the post runs on this thread may create a route or stop a dispatcher: both need the
    // lock exclusively and would wait for this very callback.
    std::shared_lock<std::shared_mutex> guard(list.lock);
    const MessageGo* route = reinterpret_cast<const MessageGo*>(user_data);
    if (route->handler == 0 || !route->dispatcher) return 0;
    return route->dispatcher->PostToDispatcher(route->handler, msg, w, l, reserved) ? 1 : 0;
}

}  // namespace commonutil
