#pragma once
// One link from the client to one server over one transport session: the
// session id, the framing of its XML commands and a private work thread that
// drains the session's events.
//
// Threads:
// - work thread (the link's own work pump): message 10000, the drain with
//   GetEvent/FreeEvent, unframing, the event process and the post of 1003.
// - meeting thread (the pump of the dispatcher given to Init): message 1003,
//   the handler call and the deletion of the SessionData; Create, Closed and
//   SetSessionEventHandler are called there.
// - any thread: SendSessionData / SendData (the pack's lock serialises them
//   with the receive side).
// Locks: m_handler_lock guards the handler, m_pending_lock the posted data,
// the gate's lock the deliveries in flight; none is held while calling out.
// The pack has its own lock. Release may run on another thread than the
// meeting thread: it waits for a delivery in flight there.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <type_traits>
#include <utility>

#include "CXmlMsgIOPack.h"
#include "CommonUtil/IMsgHandler.h"
#include "CommonUtil/IPumpFactory.h"
#include "CommonUtil/MessageDispatcher.h"
#include "protocol/SessionData.h"
#include "tamblin/SessionDefine.h"
#include "tinyxml.h"

struct ITamblin2;

namespace meetingcore {

class ISessionEventProcess;

// Posted by the transport's notify callback to the link's work pump; l = session id.
constexpr RV_UINT32 MSG_SESSION_NOTIFY = 10000;
// Posted by the link to the meeting dispatcher for its own handler id;
// w = session event type, l = the SessionData*.
constexpr RV_UINT32 MSG_SESSION_EVENT = 1003;

class ServerMsgProcessor : public commonutil::IMsgHandler {
public:
    // Takes ownership of process (deleted by the destructor).
    explicit ServerMsgProcessor(ISessionEventProcess* process);
    // Release, then the event process goes. Does not close an open session:
    // owners call Closed first.
    ~ServerMsgProcessor() override;
    ServerMsgProcessor(const ServerMsgProcessor&) = delete;
    ServerMsgProcessor& operator=(const ServerMsgProcessor&) = delete;

    // Binds the link to the transport and the pump factory (neither owned,
    // no reference added), creates its work pump and subscribes it to 1003
    // on meeting_dispatcher (not owned; it must outlive the link). False,
    // nothing kept, when any is null or the work pump cannot be made.
    bool Init(ITamblin2* tamblin, threadpump::IMsgPumpFactory* pump_factory,
              commonutil::MessageDispatcher* meeting_dispatcher);

    // Closes any current session, installs handler and opens a session to
    // `link` for the server application app_id. The new session id, 0 when
    // the transport refused at once; the outcome follows as 4097 or 4098.
    RV_UINT32 Create(const char* link, SESSIONTYPE type, RV_UINT16 app_id, SessionEventHandler handler);
    // Drops the handler and closes the current session, if any.
    void Closed();
    RV_UINT32 GetSessionID() const { return m_session_id.load(std::memory_order_acquire); }
    void SetSessionEventHandler(SessionEventHandler handler);

    // Sends a finished command element on the current session; true only
    // when the transport accepted it (E_PENDING is false, nothing queued).
    bool SendData(TiXmlElement* cmd);

    // Builds one command with a writer (see SessionDataWriter) and sends it:
    // false, the writer not called, without a session or transport; false
    // when the writer has nothing to send.
    template <class Writer, class... Args>
    bool SendSessionData(Writer&& writer, Args&&... args) {
        static_assert(IsSessionDataWriter<Writer, Args...>, "a writer takes the element and its arguments");
        if (GetSessionID() == 0 || !m_tamblin2) return false;
        TiXmlElement cmd("cmd");
        if (!std::invoke(std::forward<Writer>(writer), &cmd, std::forward<Args>(args)...)) return false;
        return SendData(&cmd);
    }

    // Unframes and parses one received body into cmd.
    bool ParseSessionData(RV_UINT8* data, RV_UINT32 length, TiXmlElement* cmd);

    // Messages 10000 (work thread) and 1003 (meeting thread); false only for null.
    bool HandleProcess(commonutil::Message* msg) override;

    // Cuts the handler off for good (a delivery in flight on another thread
    // is waited for, see CutOff), detaches the link from both dispatchers,
    // stops and destroys the work pump, and deletes every SessionData posted
    // but not yet delivered. Safe to call again.
    void Release();

    void InitTestUserEnter() {}

    // SessionData posted to the meeting thread and not yet delivered.
    size_t PendingCount() const;

private:
    void DrainSession(RV_UINT16 session);
    void Deliver(commonutil::Message* msg);

    // The deliveries in flight on the meeting thread, shared with them so
    // that one whose handler deletes the link still has it to leave.
    struct DeliveryGate {
        // Counts a delivery in; true when handlers are cut off.
        bool Enter();
        void Leave();
        bool IsCutOff();
        // No handler is called after this returns: later deliveries only
        // free their data, and one in flight on another thread has ended.
        void CutOff();

        std::mutex lock;
        std::condition_variable done;
        int deliveries = 0;
        std::thread::id thread;  // of the latest delivery
        bool cut_off = false;
    };
    void PostEvent(int type, SessionData* data);

    ITamblin2* m_tamblin2 = nullptr;
    threadpump::IMsgPumpFactory* m_pump_factory = nullptr;
    commonutil::IMsgPump* m_work_pump = nullptr;  // created by the factory, destroyed through it
    commonutil::MessageDispatcher m_dispatcher;   // over m_work_pump; owns the transport's notify routes
    commonutil::MessageDispatcher* m_meeting_dispatcher = nullptr;
    std::atomic<RV_UINT32> m_session_id{0};
    std::unique_ptr<ISessionEventProcess> m_session_event_process;
    CXmlMsgIOPack m_session_msg_pack;

    // Also guards the meeting dispatcher as deliveries read it.
    mutable std::mutex m_handler_lock;
    SessionEventHandler m_msg_handler;
    const std::shared_ptr<DeliveryGate> m_gate = std::make_shared<DeliveryGate>();

    // Every SessionData between its post and its delivery, so one that is
    // never delivered is still deleted.
    mutable std::mutex m_pending_lock;
    std::set<SessionData*> m_pending;
};

}  // namespace meetingcore
