#pragma once
// A reliable session between two session-manager endpoints through the
// scriptable TCP relay.
#include "LocalEndpoint.h"
#include "TcpRelay.h"

namespace reconnecttest {

struct RelayedPair {
    explicit RelayedPair(RV_UINT16 app) : serverEvents(&server), clientEvents(&client), m_app(app) {
        port = server.Listen();
        server.RegisterApplication(app, serverEvents.Notify(), 0);
        relay.Start(port);
    }
    bool Open() {
        clientId = client.CreateSession(sessiontest::TcpLink(relay.Port()).c_str(), SESSIONTYPE_RELIABLE, m_app,
                                        clientEvents.Notify());
        if (!clientId || !clientEvents.WaitForEvent(clientId, SESSION_EVENT_CREATED)) return false;
        serverId = serverEvents.WaitForAnySession(SESSION_EVENT_ACCEPTED);
        return serverId != 0;
    }
    // The collectors stop draining before the endpoints go and outlive
    // them, since the endpoints' threads call them back.
    ~RelayedPair() {
        serverEvents.Stop();
        clientEvents.Stop();
    }
    RelayedPair(const RelayedPair&) = delete;
    RelayedPair& operator=(const RelayedPair&) = delete;
    sessiontest::Collector serverEvents;
    sessiontest::Collector clientEvents;
    sessiontest::LocalEndpoint server;
    sessiontest::LocalEndpoint client;
    tamblin_test::TcpRelay relay;
    RV_UINT16 port = 0;
    RV_UINT16 clientId = 0;
    RV_UINT16 serverId = 0;

private:
    RV_UINT16 m_app;
};

}  // namespace reconnecttest
