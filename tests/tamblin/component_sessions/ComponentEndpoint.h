#pragma once
// One transport instance created through the stand-in core (CreateComponent
// by class id), started in server mode, with a TCP listen on 127.0.0.1, and
// a pair of them with their event collectors.
#include "SessionTestSupport.h"
#include "TamblinTestEnv.h"

namespace comptest {

using sessiontest::Collector;
using sessiontest::IEndpoint;
using sessiontest::Received;

class ComponentEndpoint : public IEndpoint {
public:
    ComponentEndpoint() : m_tamblin(tamtest::CreateTamblin()) {
        if (m_tamblin.get()) m_started = m_tamblin->Start(TRUE);
    }
    ~ComponentEndpoint() override {
        if (m_tamblin.get()) m_tamblin->Stop();
    }
    ComponentEndpoint(const ComponentEndpoint&) = delete;
    ComponentEndpoint& operator=(const ComponentEndpoint&) = delete;

    bool Started() const { return m_tamblin.get() && m_started == S_OK; }
    ITamblin2* operator->() const { return m_tamblin.get(); }

    // TCP and UDP on one port, as a server listens: the UDP side answers
    // the opening side's session pings, so its server sort need not wait.
    RV_UINT16 Listen() override {
        for (int i = 0; i < 20; ++i) {
            const RV_UINT16 port = tamtest::FreePort();
            if (port && m_tamblin->AddTcpListen2(tamtest::Loopback(), port, TRUE) != 0) {
                m_tamblin->AddUdpListen2(tamtest::Loopback(), port, TRUE);
                return port;
            }
        }
        return 0;
    }
    HRESULT RegisterApplication(RV_UINT16 app, WBASE_NOTIFY* notify, RV_UINT8 security) override {
        return m_tamblin->RegisterApplication(app, notify, security);
    }
    RV_UINT16 CreateSession(const char* link, SESSIONTYPE type, RV_UINT16 app, WBASE_NOTIFY* notify) override {
        return m_tamblin->CreateSession(link, type, app, notify);
    }
    HRESULT Send(RV_UINT16 id, const BYTE* data, RV_UINT32 len) override {
        return m_tamblin->Send(id, const_cast<BYTE*>(data), len);
    }
    HRESULT GetSessionInfo(RV_UINT16 id, SESSIONINFO* info) override { return m_tamblin->GetSessionInfo(id, info); }
    SESSION_EVENT* GetEvent(RV_UINT16 id) override { return m_tamblin->GetEvent(id); }
    HRESULT FreeEvent(RV_UINT16 id, SESSION_EVENT* ev) override { return m_tamblin->FreeEvent(id, ev); }
    HRESULT SetSessionParam(RV_UINT16 id, RV_INT32 type, const char* value, RV_INT32 size) override {
        return m_tamblin->SetSessionParam(id, type, value, size);
    }
    HRESULT CloseSession(RV_UINT16 id) override { return m_tamblin->CloseSession(id); }

private:
    tamtest::Ref<ITamblin2> m_tamblin;
    HRESULT m_started = E_FAIL;
};

constexpr RV_UINT16 kApp = 20;

// A server and a client instance. The collectors outlive both endpoints
// (whose threads call them back) and stop draining before they go.
struct ComponentPair {
    explicit ComponentPair(RV_UINT8 security = 0) : serverEvents(&server), clientEvents(&client) {
        if (!server.Started() || !client.Started()) return;
        port = server.Listen();
        server.RegisterApplication(kApp, serverEvents.Notify(), security);
    }
    ~ComponentPair() {
        serverEvents.Stop();
        clientEvents.Stop();
    }
    // Opens one session: the client's id once created and the server's
    // once accepted; false when either does not come.
    bool Open(RV_UINT16& clientId, RV_UINT16& serverId, RV_UINT16 app = kApp) {
        clientId = client.CreateSession(sessiontest::TcpLink(port).c_str(), SESSIONTYPE_RELIABLE, app,
                                        clientEvents.Notify());
        if (!clientId || !clientEvents.WaitForEvent(clientId, SESSION_EVENT_CREATED)) return false;
        serverId = serverEvents.WaitForAnySession(SESSION_EVENT_ACCEPTED);
        return serverId != 0;
    }
    Collector serverEvents;
    Collector clientEvents;
    ComponentEndpoint server;
    ComponentEndpoint client;
    RV_UINT16 port = 0;
};

inline size_t CountData(const std::vector<Received>& v) {
    return static_cast<size_t>(
        std::count_if(v.begin(), v.end(), [](const Received& r) { return r.type == SESSION_EVENT_DATA; }));
}

}  // namespace comptest
