#pragma once
// One transport endpoint built from the session manager over the stand-in
// network layer, with everything a UDP session needs beside TCP: a TCP and
// a UDP working thread, the manager thread (timers, the 10 ms KCP pass,
// pending-accept expiry), TCP and UDP listens on 127.0.0.1, and the raw
// applications' manager for traffic no session takes.
#include "ManagerEndpoint.h"
#include "raw/CRawAppManager.h"

namespace reconnecttest {

class TransportEndpoint : public sessiontest::ManagerEndpoint {
public:
    TransportEndpoint() {
        m_raw.Init(Network(), &m_msgPool);
        StartSessions(
            std::make_unique<Worker>(this, true, false), std::make_unique<Worker>(this, false, true),
            [this](RV_UINT32 sock, WNET_EVENT* ev, BOOL* free) { return m_raw.OnTcpNetworkMsg(sock, ev, free); });
        Sessions().SetRawUdp(
            [this](RV_UINT32 sock, WNET_EVENT* ev, BOOL* free) { return m_raw.OnUdpNetworkMsg(sock, ev, free); });
        StartThreads();
    }
    ~TransportEndpoint() override {
        // The threads reach the raw applications: they stop first.
        Shutdown();
        m_raw.Release();
        if (m_udpListen) Network()->UdpClose(m_udpListen);
    }

    // A UDP listen on 127.0.0.1: its port.
    RV_UINT16 ListenUdp() {
        WBASE_NOTIFY notify{};
        UdpWorker().GetThreadMsgNotify(notify, kUdpMsg);
        for (int i = 0; i < 200; ++i) {
            const RV_UINT16 port = RandomPort();
            m_udpListen = Network()->UdpOpen(inet_addr("127.0.0.1"), port, TRUE, &notify, 0);
            if (m_udpListen) return port;
        }
        return 0;
    }

    CRawAppManager& Raw() { return m_raw; }

private:
    NetMsgAllocator m_msgPool{100};
    CRawAppManager m_raw;
    RV_UINT32 m_udpListen = 0;
};

// A server endpoint with a UDP listen and application app (asking for the
// security type given), a client endpoint, and one session between them.
struct UdpPair {
    explicit UdpPair(RV_UINT16 app, RV_UINT8 security = 0) : serverEvents(&server), clientEvents(&client), m_app(app) {
        port = server.ListenUdp();
        server.RegisterApplication(app, serverEvents.Notify(), security);
    }
    // link: "UDP:..." or "KCP:..." (the listen's port or a relay's).
    bool Open(const std::string& link, SESSIONTYPE type) {
        clientId = client.CreateSession(link.c_str(), type, m_app, clientEvents.Notify());
        if (!clientId || !clientEvents.WaitForEvent(clientId, SESSION_EVENT_CREATED, 15000)) return false;
        serverId = serverEvents.WaitForAnySession(SESSION_EVENT_ACCEPTED, 15000);
        return serverId != 0;
    }
    size_t Delivered() { return serverEvents.DataCount(serverId); }
    // The collectors stop draining before the endpoints go and outlive
    // them, since the endpoints' threads call them back.
    ~UdpPair() {
        serverEvents.Stop();
        clientEvents.Stop();
    }
    UdpPair(const UdpPair&) = delete;
    UdpPair& operator=(const UdpPair&) = delete;
    sessiontest::Collector serverEvents;
    sessiontest::Collector clientEvents;
    TransportEndpoint server;
    TransportEndpoint client;
    RV_UINT16 port = 0;
    RV_UINT16 clientId = 0;
    RV_UINT16 serverId = 0;

private:
    RV_UINT16 m_app;
};

inline std::string Link(const char* kind, RV_UINT16 port) {
    return std::string(kind) + ":127.0.0.1:" + std::to_string(port) + ";";
}

}  // namespace reconnecttest
