/*
 * Links one transport session to the meeting's dispatcher. A session notification runs
 * DrainSession on the work thread, which parses the waiting events and posts each kept one as
 * MSG_SESSION_EVENT; Deliver then hands it to the session handler. Init must succeed before Create
 * can open a session. A posted payload stays in m_pending until delivery or Release takes it out,
 * and whoever removes it there must delete it. The gate keeps Release from finishing while a
 * handler runs on another thread.
 */
#include "protocol/ServerMsgProcessor.h"

#include "frameworksdk/CVCLogUtil.h"
#include "protocol/ISessionEventProcess.h"
#include "protocol/SessionEventProcessUtil.h"
#include "tamblin/ITamblin2.h"
#include "util/MeetingImplementUtil.h"

namespace meetingcore {

ServerMsgProcessor::ServerMsgProcessor(ISessionEventProcess* process) : m_session_event_process(process) {}

ServerMsgProcessor::~ServerMsgProcessor() { Release(); }

bool ServerMsgProcessor::Init(ITamblin2* tamblin, threadpump::IMsgPumpFactory* pump_factory,
                              commonutil::MessageDispatcher* meeting_dispatcher) {
    if (!tamblin || !pump_factory || !meeting_dispatcher) return false;
    // A second Init would overwrite the running pump, which Release could then no longer destroy.
    if (m_work_pump) {
        CVC_LOG_A("ServerMsgProcessor::Init already initialised.\n");
        return false;
    }
    commonutil::IMsgPump* pump = nullptr;
    if (!pump_factory->CreateMsgPump(commonutil::PA_WORK_THREAD, &pump) || !pump) {
        CVC_LOG_A("ServerMsgProcessor::Init no work pump.\n");
        return false;
    }
    m_tamblin2 = tamblin;
    // Pack type 1 makes the pack allocate its buffers; without them nothing could be sent or read.
    m_session_msg_pack.Init(tamblin, 1);
    m_pump_factory = pump_factory;
    m_work_pump = pump;
    // Without a parent the pump reports false; the binding itself holds.
    m_dispatcher.SetMsgPump(m_work_pump, nullptr);
    m_meeting_dispatcher = meeting_dispatcher;
    m_meeting_dispatcher->RegistMsgHandler(this);
    m_meeting_dispatcher->AddMsgHandler(MSG_SESSION_EVENT, this);
    return true;
}

// Closes the previous session first, so the link holds one at a time. The handler is stored before
// the session is created, so that an early event already finds it. Returns 0 if Init has not
// succeeded.
RV_UINT32 ServerMsgProcessor::Create(const char* link, SESSIONTYPE type, RV_UINT16 app_id,
                                     SessionEventHandler handler) {
    Closed();
    {
        std::lock_guard<std::mutex> guard(m_handler_lock);
        if (!m_gate->IsCutOff()) m_msg_handler = std::move(handler);
    }
    RV_UINT16 session = 0;
    if (m_tamblin2 && m_work_pump) {
        WBASE_NOTIFY notify{};
        m_dispatcher.AddMsgHandler(MSG_SESSION_NOTIFY, this, &notify);
        session = m_tamblin2->CreateSession(link, type, app_id, &notify);
    }
    m_session_id.store(session, std::memory_order_release);
    CVC_LOG_A("ServerMsgProcessor::Create2 link:%s, type:%d ,appid:%d, session:%d.\n", link ? link : "",
              static_cast<int>(type), static_cast<int>(app_id), static_cast<int>(session));
    return session;
}

// Events already posted still reach Deliver, which frees them and calls whatever handler is set by
// then.
void ServerMsgProcessor::Closed() {
    CVC_LOG_A("%s()\n", "Closed");
    {
        std::lock_guard<std::mutex> guard(m_handler_lock);
        m_msg_handler = nullptr;
    }
    // The exchange lets only one of several concurrent callers see the id, so the session is
    // closed once.
    RV_UINT32 session = m_session_id.exchange(0, std::memory_order_acq_rel);
    if (session != 0 && m_tamblin2) m_tamblin2->CloseSession(static_cast<RV_UINT16>(session));
}

void ServerMsgProcessor::SetSessionEventHandler(SessionEventHandler handler) {
    std::lock_guard<std::mutex> guard(m_handler_lock);
    // Release cuts the gate before it clears the handler under this lock: a handler stored before
    // the cut is cleared there, and one that comes later is refused here.
    if (!m_gate->IsCutOff()) m_msg_handler = std::move(handler);
}

bool ServerMsgProcessor::SendData(TiXmlElement* cmd) {
    RV_UINT32 id = 0;
    if (!cmd || !ReadCommandId(cmd, &id)) return false;
    const RV_UINT32 session = GetSessionID();
    CVC_LOG_A("ServerMsgProcessor::SendData session:%u, Command:%u.\n", session, id);
    if (MeetingImplementUtil::debug_flag_ != 0) MeetingImplementUtil::PrintXml(cmd, true);
    return m_session_msg_pack.Output(*cmd, static_cast<RV_UINT16>(session)) == S_OK;
}

bool ServerMsgProcessor::ParseSessionData(RV_UINT8* data, RV_UINT32 length, TiXmlElement* cmd) {
    if (!cmd) return false;
    if (!m_session_msg_pack.Input(data, length, *cmd)) {
        CVC_LOG_A("FrontServerProtocol::ProcessSessionData: cann't En Data.\n");
        return false;
    }
    if (MeetingImplementUtil::debug_flag_ != 0) MeetingImplementUtil::PrintXml(cmd, true);
    return true;
}

// Each message is freed through the dispatcher it came by: notifications through m_dispatcher,
// session events inside Deliver through the meeting dispatcher.
bool ServerMsgProcessor::HandleProcess(commonutil::Message* msg) {
    if (!msg) return false;
    switch (msg->message) {
        case MSG_SESSION_NOTIFY:
            DrainSession(static_cast<RV_UINT16>(msg->l));
            m_dispatcher.FreeMsg(msg);
            break;
        case MSG_SESSION_EVENT: Deliver(msg); break;
        default: m_dispatcher.FreeMsg(msg); break;
    }
    return true;
}

void ServerMsgProcessor::DrainSession(RV_UINT16 session) {
    if (!m_meeting_dispatcher || !m_session_event_process || !m_tamblin2) return;
    // Runs until the queue is empty, so one notification may cover several events. Data events are
    // dropped if parsing or processing fails; other types are posted with just the session. Each
    // event goes back to the transport either way.
    while (SESSION_EVENT* event = m_tamblin2->GetEvent(session)) {
        std::unique_ptr<SessionData> data(new SessionData());
        data->session = event->nSessionID;
        bool keep = true;
        if (event->nEventType == SESSION_EVENT_DATA) {
            TiXmlElement cmd("cmd");
            keep = ParseSessionData(event->pbData, event->dwDataLen, &cmd) &&
                   m_session_event_process->Process(&cmd, data.get());
        }
        if (keep) PostEvent(event->nEventType, data.release());
        m_tamblin2->FreeEvent(event->nSessionID, event);
    }
}

void ServerMsgProcessor::PostEvent(int type, SessionData* data) {
    {
        std::lock_guard<std::mutex> guard(m_pending_lock);
        // Has to precede the post, because Deliver may run on the other thread before the post
        // returns and would not find the payload. After a successful post data must not be touched
        // here.
        m_pending.insert(data);
    }
    if (m_meeting_dispatcher->PostToDispatcher(GetHandlerIdentifier(), MSG_SESSION_EVENT, static_cast<WPARAM>(type),
                                               reinterpret_cast<LPARAM>(data), 0))
        return;
    CVC_LOG_A("ServerMsgProcessor::PostEvent session:%u, type:%d not posted.\n", data->session, type);
    bool owned = false;
    {
        std::lock_guard<std::mutex> guard(m_pending_lock);
        // Deletes only if the entry was still there; otherwise someone else has taken the payload
        // over.
        owned = m_pending.erase(data) > 0;
    }
    if (owned) delete data;
}

void ServerMsgProcessor::Deliver(commonutil::Message* msg) {
    SessionData* data = reinterpret_cast<SessionData*>(msg->l);
    const int type = static_cast<int>(msg->w);
    // Held by the delivery itself: a handler may delete this link.
    const std::shared_ptr<DeliveryGate> gate = m_gate;
    // Entered before the handler is copied: either CutOff sees this delivery and waits for it, or
    // the delivery sees the cut and takes no handler.
    const bool cut_off = gate->Enter();
    // A copy: the handler may close, re-create or re-handle this link.
    SessionEventHandler handler;
    commonutil::MessageDispatcher* dispatcher = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_handler_lock);
        if (!cut_off) handler = m_msg_handler;
        dispatcher = m_meeting_dispatcher;
    }
    bool owned = false;
    {
        std::lock_guard<std::mutex> guard(m_pending_lock);
        // A payload no longer in the set was already taken by Release; its pointer is then only
        // compared, not followed.
        owned = m_pending.erase(data) > 0;
    }
    // Freed before the handler runs, since the handler may delete this link. From there on only
    // locals are used.
    if (dispatcher) dispatcher->FreeMsg(msg);
    if (owned) {
        // The payload is deleted when the handler returns, so the handler must not keep the
        // pointer.
        std::unique_ptr<SessionData> hold(data);
        if (handler) handler(type, data);
    }
    gate->Leave();
}

// Counts the delivery even after the cut, so that each Enter is matched by one Leave.
bool ServerMsgProcessor::DeliveryGate::Enter() {
    std::lock_guard<std::mutex> guard(lock);
    ++deliveries;
    thread = std::this_thread::get_id();
    return cut_off;
}

void ServerMsgProcessor::DeliveryGate::Leave() {
    std::lock_guard<std::mutex> guard(lock);
    if (--deliveries == 0) done.notify_all();
}

bool ServerMsgProcessor::DeliveryGate::IsCutOff() {
    std::lock_guard<std::mutex> guard(lock);
    return cut_off;
}

void ServerMsgProcessor::DeliveryGate::CutOff() {
    std::unique_lock<std::mutex> guard(lock);
    cut_off = true;
    // A delivery in flight on another thread may be inside the owner's
    // handler: it ends first. On the delivering thread (a handler tearing
    // its own link down) there is nothing to wait for.
    if (deliveries > 0 && thread != std::this_thread::get_id()) {
        // Waiting gives up the lock, which Leave needs to count down; the condition guards against
        // waking too early.
        done.wait(guard, [this] { return deliveries == 0; });
    }
}

// The order matters: first no new handler call can start and a running one has ended, then the
// dispatchers let go of this object, then the work thread stops, and only then is the meeting
// dispatcher cleared, since the drain uses it without a lock.
void ServerMsgProcessor::Release() {
    m_gate->CutOff();
    {
        std::lock_guard<std::mutex> guard(m_handler_lock);
        m_msg_handler = nullptr;
    }
    if (m_meeting_dispatcher) m_meeting_dispatcher->RemoveMsgHandler(this);
    m_dispatcher.StopDispatch();
    // Joins the work thread: no drain runs or posts after this.
    if (m_pump_factory && m_work_pump) m_pump_factory->DestroyMsgPump(&m_work_pump);
    m_work_pump = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_handler_lock);
        m_meeting_dispatcher = nullptr;
    }
    // What is left was posted but not delivered. It is swapped out so that the deletes run outside
    // the lock.
    std::set<SessionData*> left;
    {
        std::lock_guard<std::mutex> guard(m_pending_lock);
        left.swap(m_pending);
    }
    for (SessionData* data : left) delete data;
}

size_t ServerMsgProcessor::PendingCount() const {
    std::lock_guard<std::mutex> guard(m_pending_lock);
    return m_pending.size();
}

}  // namespace meetingcore
