#pragma once
// Support for the session tests: an endpoint (one transport instance with a
// listening port and its applications) and an event collector that drains
// sessions on a thread of its own, as a server link does, and records what
// each session received.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tamblin/SessionDefine.h"
#include "wbaselib/wbasemsg.h"

namespace sessiontest {

struct Received {
    RV_INT32 type;
    std::vector<BYTE> data;
};

// What the transport needs of an endpoint in these tests.
class IEndpoint {
public:
    virtual ~IEndpoint() = default;
    // Whether the endpoint came up; one that did not takes no listen.
    virtual bool Started() const { return true; }
    // Listens on 127.0.0.1 at a free port and returns it (0 on failure).
    virtual RV_UINT16 Listen() = 0;
    virtual HRESULT RegisterApplication(RV_UINT16 app, WBASE_NOTIFY* notify, RV_UINT8 security) = 0;
    virtual RV_UINT16 CreateSession(const char* link, SESSIONTYPE type, RV_UINT16 app, WBASE_NOTIFY* notify) = 0;
    virtual HRESULT Send(RV_UINT16 id, const BYTE* data, RV_UINT32 len) = 0;
    virtual HRESULT GetSessionInfo(RV_UINT16 id, SESSIONINFO* info) = 0;
    virtual SESSION_EVENT* GetEvent(RV_UINT16 id) = 0;
    virtual HRESULT FreeEvent(RV_UINT16 id, SESSION_EVENT* ev) = 0;
    virtual HRESULT SetSessionParam(RV_UINT16 id, RV_INT32 type, const char* value, RV_INT32 size) = 0;
    virtual HRESULT CloseSession(RV_UINT16 id) = 0;
};

// Drains every session whose queue turned non-empty, on its own thread, and
// keeps what arrived. The notify callback only wakes that thread.
class Collector {
public:
    explicit Collector(IEndpoint* endpoint) : m_endpoint(endpoint), m_thread([this] { Run(); }) {}
    ~Collector() { Stop(); }
    // Ends the draining: from here on the endpoint is not called any more,
    // while its threads may still call the notify target. Run it before the
    // endpoint goes; the collector itself must outlive the endpoint.
    void Stop() {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

    WBASE_NOTIFY* Notify() {
        m_notify.nNotifyMode = 5;
        m_notify.nMsgID = 10000;
        m_notify.pCallback = &Collector::Callback;
        m_notify.dwUserData = reinterpret_cast<RV_UINT>(this);
        return &m_notify;
    }

    // While paused, sessions are not drained (a slow reader). A pause takes
    // hold before it returns: an event being fetched is recorded first and
    // no further one is fetched.
    void SetPaused(bool paused) {
        std::unique_lock<std::mutex> g(m_lock);
        m_paused = paused;
        m_wake.notify_all();
        if (paused) m_changed.wait(g, [this] { return !m_draining; });
    }
    // Drains this many events of the session at most, then pauses.
    void DrainOnly(RV_UINT16 id, size_t count) {
        std::lock_guard<std::mutex> g(m_lock);
        m_budget[id] = count;
        m_pending.insert(id);
        m_paused = false;
        m_wake.notify_all();
    }
    // Runs on the collector's thread for every event, before it is recorded.
    void OnEvent(std::function<void(RV_UINT16 id, const SESSION_EVENT& ev)> f) {
        std::lock_guard<std::mutex> g(m_lock);
        m_onEvent = std::move(f);
    }

    // Waits until pred(events of id) holds; false on timeout.
    bool WaitFor(RV_UINT16 id, const std::function<bool(const std::vector<Received>&)>& pred, int ms = 10000) {
        std::unique_lock<std::mutex> g(m_lock);
        return m_changed.wait_for(g, std::chrono::milliseconds(ms), [&] { return pred(m_events[id]); });
    }
    bool WaitForEvent(RV_UINT16 id, RV_INT32 type, int ms = 10000) {
        return WaitFor(
            id,
            [type](const std::vector<Received>& v) {
                return std::any_of(v.begin(), v.end(), [type](const Received& r) { return r.type == type; });
            },
            ms);
    }
    // Waits for the first session that sees an event of this type (an accepted one).
    RV_UINT16 WaitForAnySession(RV_INT32 type, int ms = 10000) {
        std::unique_lock<std::mutex> g(m_lock);
        RV_UINT16 found = 0;
        m_changed.wait_for(g, std::chrono::milliseconds(ms), [&] {
            for (auto& e : m_events) {
                if (m_taken.count(e.first)) continue;
                for (auto& r : e.second) {
                    if (r.type == type) {
                        found = e.first;
                        return true;
                    }
                }
            }
            return false;
        });
        if (found) m_taken.insert(found);
        return found;
    }
    std::vector<Received> Events(RV_UINT16 id) {
        std::lock_guard<std::mutex> g(m_lock);
        return m_events[id];
    }
    std::vector<std::vector<BYTE>> Data(RV_UINT16 id) {
        std::lock_guard<std::mutex> g(m_lock);
        std::vector<std::vector<BYTE>> out;
        for (auto& r : m_events[id]) {
            if (r.type == SESSION_EVENT_DATA) out.push_back(r.data);
        }
        return out;
    }
    size_t DataCount(RV_UINT16 id) {
        std::lock_guard<std::mutex> g(m_lock);
        size_t n = 0;
        for (auto& r : m_events[id]) n += r.type == SESSION_EVENT_DATA;
        return n;
    }
    size_t Count(RV_UINT16 id, RV_INT32 type) {
        std::lock_guard<std::mutex> g(m_lock);
        size_t n = 0;
        for (auto& r : m_events[id]) n += r.type == type;
        return n;
    }
    // Keep only the byte count of data events (stress runs).
    void SetKeepData(bool keep) { m_keepData = keep; }
    int NotifyCalls() const { return m_notifyCalls.load(); }

private:
    static BOOL Callback(UINT, WPARAM, LPARAM l, RV_UINT, RV_UINT user) {
        auto* self = reinterpret_cast<Collector*>(user);
        ++self->m_notifyCalls;
        {
            std::lock_guard<std::mutex> g(self->m_lock);
            self->m_pending.insert(static_cast<RV_UINT16>(l));
        }
        self->m_wake.notify_all();
        return TRUE;
    }

    void Run() {
        std::unique_lock<std::mutex> g(m_lock);
        for (;;) {
            m_wake.wait(g, [this] { return m_stop || (!m_paused && !m_pending.empty()); });
            if (m_stop) return;
            m_draining = true;
            std::set<RV_UINT16> ids;
            ids.swap(m_pending);
            for (RV_UINT16 id : ids) {
                for (;;) {
                    if (m_paused) {
                        m_pending.insert(id);
                        break;
                    }
                    auto b = m_budget.find(id);
                    if (b != m_budget.end() && b->second == 0) {
                        m_budget.erase(b);
                        m_paused = true;
                        m_pending.insert(id);
                        break;
                    }
                    auto onEvent = m_onEvent;
                    g.unlock();
                    SESSION_EVENT* ev = m_endpoint->GetEvent(id);
                    Received r{0, {}};
                    if (ev) {
                        if (onEvent) onEvent(id, *ev);
                        r.type = ev->nEventType;
                        if (ev->nEventType == SESSION_EVENT_DATA && ev->dwDataLen > 0) {
                            if (m_keepData) {
                                r.data.assign(ev->pbData, ev->pbData + ev->dwDataLen);
                            } else {
                                r.data.assign(1, static_cast<BYTE>(ev->dwDataLen & 0xFF));
                            }
                        }
                        m_endpoint->FreeEvent(id, ev);
                    }
                    g.lock();
                    if (!ev) break;
                    if (b != m_budget.end()) --b->second;
                    m_events[id].push_back(std::move(r));
                    m_changed.notify_all();
                }
            }
            m_draining = false;
            m_changed.notify_all();
        }
    }

    IEndpoint* m_endpoint;
    WBASE_NOTIFY m_notify{};
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_changed;
    std::set<RV_UINT16> m_pending;
    std::set<RV_UINT16> m_taken;
    std::map<RV_UINT16, std::vector<Received>> m_events;
    std::map<RV_UINT16, size_t> m_budget;
    std::function<void(RV_UINT16, const SESSION_EVENT&)> m_onEvent;
    std::atomic<int> m_notifyCalls{0};
    bool m_paused = false;
    bool m_draining = false;  // between taking the pending ids and handling the last
    bool m_stop = false;
    std::atomic<bool> m_keepData{true};
    std::thread m_thread;
};

// An endpoint with its collector, in the order their threads need: the
// collector outlives the endpoint (whose threads call it back) and stops
// calling the endpoint before the endpoint goes.
template <class Endpoint>
struct Drained {
    Drained() : events(&endpoint) {}
    ~Drained() { events.Stop(); }
    Collector events;
    Endpoint endpoint;
};

// The application a pair's server registers.
constexpr RV_UINT16 kPairApp = 20;

inline std::string TcpLink(RV_UINT16 port);

// A server and a client endpoint with their collectors. The collectors
// outlive both endpoints (whose threads call them back) and stop draining
// before they go.
template <class Endpoint>
struct EndpointPair {
    explicit EndpointPair(RV_UINT8 security = 0) : serverEvents(&server), clientEvents(&client) {
        if (!server.Started() || !client.Started()) return;
        port = server.Listen();
        server.RegisterApplication(kPairApp, serverEvents.Notify(), security);
    }
    ~EndpointPair() {
        serverEvents.Stop();
        clientEvents.Stop();
    }
    EndpointPair(const EndpointPair&) = delete;
    EndpointPair& operator=(const EndpointPair&) = delete;
    // Opens one session: the client's id once created and the server's
    // once accepted; false when either does not come.
    bool Open(RV_UINT16& clientId, RV_UINT16& serverId, RV_UINT16 app = kPairApp) {
        clientId = client.CreateSession(TcpLink(port).c_str(), SESSIONTYPE_RELIABLE, app, clientEvents.Notify());
        if (!clientId || !clientEvents.WaitForEvent(clientId, SESSION_EVENT_CREATED)) return false;
        serverId = serverEvents.WaitForAnySession(SESSION_EVENT_ACCEPTED);
        return serverId != 0;
    }
    Collector serverEvents;
    Collector clientEvents;
    Endpoint server;
    Endpoint client;
    RV_UINT16 port = 0;
};

inline size_t CountData(const std::vector<Received>& v) {
    return static_cast<size_t>(
        std::count_if(v.begin(), v.end(), [](const Received& r) { return r.type == SESSION_EVENT_DATA; }));
}

inline std::vector<BYTE> Pattern(size_t n, unsigned seed) {
    std::vector<BYTE> v(n);
    std::mt19937 rng(seed);
    for (auto& b : v) b = static_cast<BYTE>(rng());
    return v;
}

inline std::string TcpLink(RV_UINT16 port) { return "TCP:127.0.0.1:" + std::to_string(port) + ";"; }

// Sends, waiting for room on E_PENDING; false on any other failure or when
// no room comes within the time.
inline bool SendAll(IEndpoint& ep, RV_UINT16 id, const std::vector<BYTE>& data, int ms = 20000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const HRESULT hr = ep.Send(id, data.data(), static_cast<RV_UINT32>(data.size()));
        if (hr == S_OK) return true;
        if (hr != E_PENDING || std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Sends numbered messages until the session says E_PENDING; how many went
// (limit + 1 on any other failure).
inline size_t SendUntilPending(IEndpoint& ep, RV_UINT16 id, size_t size, size_t limit) {
    for (size_t i = 0; i < limit; ++i) {
        const auto m = Pattern(size, static_cast<unsigned>(i));
        const HRESULT hr = ep.Send(id, m.data(), static_cast<RV_UINT32>(m.size()));
        if (hr == E_PENDING) return i;
        if (hr != S_OK) return limit + 1;
    }
    return limit;
}

// Whether the session received exactly the numbered messages SendUntilPending
// and its followers sent, in order.
inline bool AllArrivedInOrder(Collector& col, RV_UINT16 id, size_t count, size_t size) {
    if (!col.WaitFor(
            id, [&](const std::vector<Received>& v) { return CountData(v) >= count; }, 30000))
        return false;
    const auto got = col.Data(id);
    if (got.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (got[i] != Pattern(size, static_cast<unsigned>(i))) return false;
    }
    return true;
}

}  // namespace sessiontest
