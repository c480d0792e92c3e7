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
        if (m_tamblin.Get()) m_started = m_tamblin->Start(TRUE);
    }
    ~ComponentEndpoint() override {
        if (m_tamblin.Get()) m_tamblin->Stop();
    }
    ComponentEndpoint(const ComponentEndpoint&) = delete;
    ComponentEndpoint& operator=(const ComponentEndpoint&) = delete;

    bool Started() const override { return m_tamblin.Get() && m_started == S_OK; }
    ITamblin2* operator->() const { return m_tamblin.Get(); }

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
    WBASELIB::ComRef<ITamblin2> m_tamblin;
    HRESULT m_started = E_FAIL;
};

using sessiontest::CountData;
constexpr RV_UINT16 kApp = sessiontest::kPairApp;

using ComponentPair = sessiontest::EndpointPair<ComponentEndpoint>;

}  // namespace comptest
