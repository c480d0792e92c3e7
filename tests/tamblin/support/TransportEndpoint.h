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
        StartSessions(std::make_unique<Worker>(this, true, false), std::make_unique<Worker>(this, false, true),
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

}  // namespace reconnecttest
