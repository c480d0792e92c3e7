#pragma once
// The pump implementation: a complete repeater and the base of every other
// pump. Posting, subscribing and removing may come from any thread; delivery
// (HandleProcess) runs on one thread, the one that drives the chain.
#include <list>
#include <map>
#include <mutex>
#include <set>

#include "CommonUtil/IMsgPump.h"
#include "wbaselib/WElementAllocator.h"
#include "wbaselib/WMsgQueue.h"

namespace commonutil {

class MsgPump : public IMsgPump, public IMsgHandler {
public:
    enum Operate {
        REMOVE = 0,
        ADD = 1,
    };

    // A pending change of the subscriptions.
    struct MsgHandlerOperateItem {
        Operate operate;
        RV_UINT32 msg_id;
        IMsgHandler* handler;
    };

    // Pending changes, shared by all threads. Every operation holds the
    // mutex for its whole length and never calls out.
    class OperateQueue {
    public:
        void AddHandler(RV_UINT32 msg_id, IMsgHandler* handler);
        // Both 0: discards every pending change and queues a clear of the table.
        void RemoveHandler(RV_UINT32 msg_id, IMsgHandler* handler);
        // Disables the handler at once; its subscriptions go at the next delivery.
        void RemoveHandler(IMsgHandler* handler);
        void RemoveMsg(RV_UINT32 msg_id);
        // The oldest change; false when none is pending.
        bool Pop(MsgHandlerOperateItem& item);
        // True when the handler must not be called: null, unregistered or disabled.
        bool IsWillValid(IMsgHandler* handler);

    private:
        std::mutex operate_mutex;
        std::set<RV_UINT32> disable_handler_set;
        std::list<MsgHandlerOperateItem> operate_queue;
    };

    // The subscriptions; read and changed only by the delivering thread.
    struct MsgHandlerTable {
        std::map<RV_UINT32, std::list<IMsgHandler*>> msgid_handler;
        std::map<IMsgHandler*, std::set<RV_UINT32>> handle_msgid;

        void InsertHandler(RV_UINT32 msg_id, IMsgHandler* handler);
        void RemoveAllHandlerByID(RV_UINT32 msg_id);
        void RemoveAllIDByHandler(IMsgHandler* handler);
        void Clear();
    };

    typedef WBASELIB::WMsgQueue<Message> MessageQueue;

    explicit MsgPump(PumpAbility ability);
    // Frees the wrappers of this pump; detaches and unsubscribes nothing.
    ~MsgPump() override;

    // Null: false, nothing changes. Otherwise detaches from the former parent
    // and subscribes this pump at `pump` under its own handler identifier.
    bool SetParent(IMsgPumpBase* pump) override;
    void RemoveSubPump(IMsgPumpBase* pump) override;
    // Only a repeater with a parent accepts: the post is wrapped and forwarded
    // to the parent under this pump's identifier. `wait` is passed on.
    bool PostToPump(unsigned msg_id, unsigned handler_id, Message* param, bool wait) override;

    bool RegistMsgHandler(IMsgHandler* msg_handler) override;
    bool AddMsgHandler(RV_UINT32 msg_id, IMsgHandler* msg_handler) override;
    void RemoveMsgHandler(IMsgHandler* msg_handler) override;
    void RemoveMsgHandler(RV_UINT32 msg_id) override;
    void RemoveAllMsgHandler() override;

    // Delivers one wrapper of this pump on the delivering thread, then gives
    // the wrapper back to the pool. Not re-entrant. Always true.
    bool HandleProcess(Message* msg) override;

    Message* NewMessage();
    void DeleteMessage(Message* msg);
    // A wrapper from this pump's pool that carries `param` to `handler_id`
    // under `msg_id` (the form HandleProcess takes); null when the pool is
    // exhausted.
    Message* NewWrapper(unsigned msg_id, unsigned handler_id, Message* param);

    // Wrappers the pool has allocated so far.
    RV_INT32 GetPoolTotal() { return m_msg_allocator.GetTotalCount(); }

protected:
    // Wraps the post and hands it to the parent; false (wrapper back in the
    // pool) without a parent or when the parent refuses.
    bool ForwardToParent(unsigned msg_id, unsigned handler_id, Message* param, bool wait);

private:
    void UpdateMsgHandlerTable();

    OperateQueue m_operate_queue;
    MessageQueue m_msg_queue;
    MsgHandlerTable m_msg_handler_table;
    WBASELIB::WElementAllocator<Message> m_msg_allocator;
};

}  // namespace commonutil
