#pragma once
// What the server-link tests share: the pump factory made through the
// stand-in core, a meeting dispatcher on a work-thread pump of its own (the
// meeting thread), a transport that counts the events it hands out and takes
// back, a payload that counts its live copies, and the loopback test server.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "CommonUtil/IPumpFactory.h"
#include "CommonUtil/MessageDispatcher.h"
#include "TamblinTestEnv.h"
#include "TestServer.h"
#include "protocol/SessionData.h"
#include "tinyxml.h"
#include "wbaselib/ComRef.h"

namespace linktest {

// Forwards every call to a real transport and checks that each event it
// hands out comes back exactly once.
class CountingTamblin : public ITamblin2 {
public:
    explicit CountingTamblin(ITamblin2* inner) : m_inner(inner) {}
    virtual ~CountingTamblin() = default;

    size_t Handed() const { return m_handed.load(); }
    size_t Freed() const { return m_freed.load(); }
    size_t Outstanding() const {
        std::lock_guard<std::mutex> g(m_lock);
        return m_out.size();
    }
    size_t BadFrees() const { return m_bad.load(); }

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return m_inner->QueryInterface(riid, ppv); }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Start(BOOL b) override { return m_inner->Start(b); }
    HRESULT Stop() override { return m_inner->Stop(); }
    RV_UINT32 AddUdpListen2(RV_UINT32 ip, RV_UINT16 port, BOOL s) override {
        return m_inner->AddUdpListen2(ip, port, s);
    }
    HRESULT RemoveUdpListen(RV_UINT32 l) override { return m_inner->RemoveUdpListen(l); }
    RV_UINT32 AddTcpListen2(RV_UINT32 ip, RV_UINT16 port, BOOL s) override {
        return m_inner->AddTcpListen2(ip, port, s);
    }
    HRESULT RemoveTcpListen(RV_UINT32 l) override { return m_inner->RemoveTcpListen(l); }
    HRESULT GetAddrLink(char* link, RV_UINT32* size, BOOL tcp, BOOL udp) override {
        return m_inner->GetAddrLink(link, size, tcp, udp);
    }
    HRESULT RegisterApplication(RV_UINT16 app, WBASE_NOTIFY* n, RV_UINT8 sec) override {
        return m_inner->RegisterApplication(app, n, sec);
    }
    HRESULT UnRegisterApplication(RV_UINT16 app) override { return m_inner->UnRegisterApplication(app); }
    RV_UINT32 RegisterRawApplication(SESSIONRAWAPP* a, WBASE_NOTIFY* n) override {
        return m_inner->RegisterRawApplication(a, n);
    }
    HRESULT UnRegisterRawApplication(RV_UINT32 id) override { return m_inner->UnRegisterRawApplication(id); }
    WNET_EVENT* GetRawEvent(RV_UINT32 id) override { return m_inner->GetRawEvent(id); }
    HRESULT FreeRawEvent(RV_UINT32 id, WNET_EVENT* e) override { return m_inner->FreeRawEvent(id, e); }
    RV_UINT16 CreateSession(const char* link, SESSIONTYPE t, RV_UINT16 app, WBASE_NOTIFY* n) override {
        return m_inner->CreateSession(link, t, app, n);
    }
    HRESULT Send(RV_UINT16 s, BYTE* d, RV_UINT32 len) override { return m_inner->Send(s, d, len); }
    HRESULT GetSessionInfo(RV_UINT16 s, SESSIONINFO* i) override { return m_inner->GetSessionInfo(s, i); }
    HRESULT SetSessionNotify(RV_UINT16 s, WBASE_NOTIFY* n) override { return m_inner->SetSessionNotify(s, n); }
    HRESULT SetUserData(RV_UINT16 s, RV_UINT a, RV_UINT b) override { return m_inner->SetUserData(s, a, b); }
    SESSION_EVENT* GetEvent(RV_UINT16 s) override {
        SESSION_EVENT* e = m_inner->GetEvent(s);
        if (e) {
            std::lock_guard<std::mutex> g(m_lock);
            m_out.insert(e);
            ++m_handed;
        }
        return e;
    }
    HRESULT FreeEvent(RV_UINT16 s, SESSION_EVENT* e) override {
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (m_out.erase(e) == 0) {
                ++m_bad;
                return E_FAIL;
            }
            ++m_freed;
        }
        return m_inner->FreeEvent(s, e);
    }
    HRESULT SetSessionTimeout(RV_UINT16 s, RV_UINT32 t) override { return m_inner->SetSessionTimeout(s, t); }
    HRESULT SetSessionParam(RV_UINT16 s, RV_INT32 t, const char* v, RV_INT32 n) override {
        return m_inner->SetSessionParam(s, t, v, n);
    }
    HRESULT GetSessionParam(RV_UINT16 s, RV_INT32 t, char* v, RV_INT32* n) override {
        return m_inner->GetSessionParam(s, t, v, n);
    }
    HRESULT CloseSession(RV_UINT16 s) override { return m_inner->CloseSession(s); }
    HRESULT SetPreferAddr(RV_UINT32 a) override { return m_inner->SetPreferAddr(a); }
    RV_UINT16 CreateSession2(const char* link, SESSIONTYPE t, RV_UINT16 app, WBASE_NOTIFY* n, RV_UINT32 u) override {
        return m_inner->CreateSession2(link, t, app, n, u);
    }
    RV_UINT16 CreateSession3(const char* link, SESSIONTYPE t, RV_UINT16 app, WBASE_NOTIFY* n, RV_UINT32 u,
                             BOOL share) override {
        return m_inner->CreateSession3(link, t, app, n, u, share);
    }
    RV_UINT32 ParseAndSortAddrLink(const char* link, RV_UINT32 mask, RV_UINT32 r, HANDLE h,
                                   SESSIONSRVADDRITEM** items) override {
        return m_inner->ParseAndSortAddrLink(link, mask, r, h, items);
    }
    HRESULT FreeSrvAddrItem(SESSIONSRVADDRITEM* items) override { return m_inner->FreeSrvAddrItem(items); }
    HRESULT InitPacedCtr(BOOL b, RV_UINT32 rate) override { return m_inner->InitPacedCtr(b, rate); }

private:
    ITamblin2* m_inner;
    mutable std::mutex m_lock;
    std::set<SESSION_EVENT*> m_out;
    std::atomic<size_t> m_handed{0};
    std::atomic<size_t> m_freed{0};
    std::atomic<size_t> m_bad{0};
};

// Polls pred until it holds (at most ms); for state that no one signals.
inline bool Eventually(const std::function<bool()>& pred, int ms = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A payload value that counts how many exist.
struct Counted {
    static std::atomic<int>& Live() {
        static std::atomic<int> live{0};
        return live;
    }
    explicit Counted(std::string t) : text(std::move(t)) { ++Live(); }
    Counted(const Counted& o) : text(o.text) { ++Live(); }
    ~Counted() { --Live(); }
    std::string text;
};

// The reader the tests install: the "Value" field as a Counted payload,
// nothing (refused) when the field is missing.
inline std::atomic<int>& ReaderCalls() {
    static std::atomic<int> calls{0};
    return calls;
}
inline meetingcore::SessionMsgPtr ReadCounted(TiXmlElement* cmd) {
    ++ReaderCalls();
    TiXmlElement* field = cmd->FirstChildElement("Value");
    if (!field || !field->Attribute("val")) return meetingcore::SessionMsgPtr();
    return meetingcore::MakeSessionMsg<Counted>(Counted(field->Attribute("val")));
}

// A handler on the meeting dispatcher that records its thread, runs work on
// it and, while held, keeps the meeting thread busy. Links are destroyed on
// the meeting thread (as their owners do): the pump there may be walking its
// handlers.
class MeetingThreadProbe : public commonutil::IMsgHandler {
public:
    static constexpr RV_UINT32 kMsg = 424242;
    explicit MeetingThreadProbe(commonutil::MessageDispatcher* d) : m_dispatcher(d) {
        d->RegistMsgHandler(this);
        d->AddMsgHandler(kMsg, this);
    }
    ~MeetingThreadProbe() override { m_dispatcher->RemoveMsgHandler(this); }

    bool HandleProcess(commonutil::Message* msg) override {
        std::unique_lock<std::mutex> g(m_lock);
        m_thread = std::this_thread::get_id();
        m_entered = true;
        m_cv.notify_all();
        m_cv.wait(g, [this] { return !m_hold; });
        std::function<void()> work = std::move(m_work);
        m_work = nullptr;
        if (work) work();
        m_dispatcher->FreeMsg(msg);
        m_left = true;
        m_cv.notify_all();
        return true;
    }
    // The meeting thread's id.
    std::thread::id Thread() {
        Post(false, nullptr);
        WaitLeft();
        return m_thread;
    }
    // Runs work on the meeting thread and returns when it is done.
    void Run(std::function<void()> work) {
        Post(false, std::move(work));
        WaitLeft();
    }
    // Keeps the meeting thread inside this handler until Release.
    void Hold() {
        Post(true, nullptr);
        std::unique_lock<std::mutex> g(m_lock);
        m_cv.wait_for(g, std::chrono::seconds(10), [this] { return m_entered; });
    }
    // Lets the held meeting thread go, running work there first (what was
    // posted meanwhile is still queued behind it); returns once the handler
    // has left.
    void Release(std::function<void()> work = nullptr) {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_work = std::move(work);
            m_hold = false;
            m_cv.notify_all();
        }
        WaitLeft();
    }

private:
    void Post(bool hold, std::function<void()> work) {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_hold = hold;
            m_work = std::move(work);
            m_entered = false;
            m_left = false;
        }
        m_dispatcher->PostToDispatcher(GetHandlerIdentifier(), kMsg, 0, 0, 0);
    }
    void WaitLeft() {
        std::unique_lock<std::mutex> g(m_lock);
        m_cv.wait_for(g, std::chrono::seconds(10), [this] { return m_left; });
    }
    commonutil::MessageDispatcher* m_dispatcher;
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_hold = false;
    bool m_entered = false;
    bool m_left = false;
    std::function<void()> m_work;
    std::thread::id m_thread;
};

// What a link's handler was given.
struct Delivery {
    int type;
    RV_UINT32 session;
    RV_UINT32 command;
    bool has_payload;
    std::string value;  // a Counted payload's text
    std::thread::id thread;
    meetingcore::SessionMsgPtr payload;  // only in a log that keeps payloads
};

// Everything a link's handler was given, in order, for a test to wait on
// (each wait at most ms, 10 s unless given).
class DeliveryLog {
public:
    // kReadCounted: a Counted payload's text is read and every payload is
    // dropped, so a test sees the payloads go; kKeep: payloads are kept as given.
    enum class Payloads { kReadCounted, kKeep };
    explicit DeliveryLog(Payloads payloads = Payloads::kReadCounted) : m_payloads(payloads) {}

    meetingcore::SessionEventHandler Handler() {
        return [this](int type, meetingcore::SessionData* data) { Record(type, data); };
    }
    void Record(int type, meetingcore::SessionData* data) {
        Delivery d{type, data->session, data->command, data->msg != nullptr, "", std::this_thread::get_id(), nullptr};
        if (m_payloads == Payloads::kKeep) {
            d.payload = data->msg;
        } else {
            meetingcore::TieSessionData<Counted>(data->msg, [&](Counted& c) { d.value = c.text; });
        }
        std::lock_guard<std::mutex> g(m_lock);
        m_deliveries.push_back(d);
        m_cv.notify_all();
    }
    bool WaitFor(const std::function<bool(const std::vector<Delivery>&)>& pred, int ms = 10000) {
        std::unique_lock<std::mutex> g(m_lock);
        return m_cv.wait_for(g, std::chrono::milliseconds(ms), [&] { return pred(m_deliveries); });
    }
    bool WaitForType(int type, int ms = 10000) {
        return WaitFor(
            [type](const std::vector<Delivery>& v) {
                for (const Delivery& d : v)
                    if (d.type == type) return true;
                return false;
            },
            ms);
    }
    // The first command `id` whose payload satisfies pred, waiting for it;
    // null after the wait when none came.
    meetingcore::SessionMsgPtr Wait(RV_UINT32 id,
                                    const std::function<bool(const meetingcore::SessionMsgPtr&)>& pred = nullptr) {
        meetingcore::SessionMsgPtr found;
        WaitFor([&](const std::vector<Delivery>& v) {
            for (const Delivery& d : v) {
                if (IsCommand(d, id) && (!pred || pred(d.payload))) {
                    found = d.payload;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    // Waits for the count-th command `id`, with or without payload.
    bool WaitCommand(RV_UINT32 id, size_t count = 1) {
        return WaitFor([&](const std::vector<Delivery>& v) { return CountIn(v, id) >= count; });
    }
    size_t Count(RV_UINT32 id) {
        std::lock_guard<std::mutex> g(m_lock);
        return CountIn(m_deliveries, id);
    }
    std::vector<Delivery> All() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_deliveries;
    }
    // The received commands alone (SESSION_EVENT_DATA), in order.
    std::vector<Delivery> Commands() {
        std::lock_guard<std::mutex> g(m_lock);
        std::vector<Delivery> commands;
        for (const Delivery& d : m_deliveries)
            if (d.type == SESSION_EVENT_DATA) commands.push_back(d);
        return commands;
    }

private:
    static bool IsCommand(const Delivery& d, RV_UINT32 id) { return d.type == SESSION_EVENT_DATA && d.command == id; }
    static size_t CountIn(const std::vector<Delivery>& v, RV_UINT32 id) {
        size_t n = 0;
        for (const Delivery& d : v) n += IsCommand(d, id);
        return n;
    }

    const Payloads m_payloads;
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::vector<Delivery> m_deliveries;
};

// The pump factory, the meeting thread with its dispatcher, the client's
// counting transport and the test server on its own transport.
class LinkEnv {
public:
    LinkEnv() {
        void* out = nullptr;
        EXPECT_EQ(S_OK,
                  tamtest::Framework::Factory()->CreateComponent(CLSID_PumpFactory, IID_MsgPumpFactory, nullptr, &out));
        m_factory.Reset(static_cast<threadpump::IMsgPumpFactory*>(out));
        if (m_factory) {
            EXPECT_TRUE(m_factory->CreateMsgPump(commonutil::PA_WORK_THREAD, &m_meeting_pump));
        }
        if (m_meeting_pump) meeting.SetMsgPump(m_meeting_pump, nullptr);
        m_client.Reset(tamtest::CreateTamblin());
        if (m_client) {
            EXPECT_EQ(S_OK, m_client->Start(TRUE));
            client = std::make_unique<CountingTamblin>(m_client.Get());
        }
        m_server_tamblin.Reset(tamtest::CreateTamblin());
        server.SetLog([this](const std::string& line) {
            std::lock_guard<std::mutex> g(m_log_lock);
            m_log.push_back(line);
        });
        for (int i = 0; i < 20 && m_server_tamblin; ++i) {
            if (server.Start(m_server_tamblin.Get(), tamtest::FreePort())) break;
        }
    }
    ~LinkEnv() {
        server.Stop();
        meeting.StopDispatch();
        if (m_factory && m_meeting_pump) m_factory->DestroyMsgPump(&m_meeting_pump);
        if (m_client) m_client->Stop();
    }
    bool Ready() const { return m_factory && m_meeting_pump && client && server.Port() != 0; }
    threadpump::IMsgPumpFactory* Factory() const { return m_factory.Get(); }
    std::vector<std::string> ServerLog() {
        std::lock_guard<std::mutex> g(m_log_lock);
        return m_log;
    }

    commonutil::MessageDispatcher meeting;
    std::unique_ptr<CountingTamblin> client;
    testserver::TestServer server;

private:
    WBASELIB::ComRef<threadpump::IMsgPumpFactory> m_factory;
    commonutil::IMsgPump* m_meeting_pump = nullptr;
    WBASELIB::ComRef<ITamblin2> m_client;
    WBASELIB::ComRef<ITamblin2> m_server_tamblin;
    std::mutex m_log_lock;
    std::vector<std::string> m_log;
};

}  // namespace linktest
