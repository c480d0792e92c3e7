#pragma once
// Helpers of the network layer tests: a notify target that records what it is
// told, an owning handle for the layer, loopback addresses and free ports.
#include <arpa/inet.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include "NotifyRecorder.h"
#include "StandinNetwork.h"

namespace nettest {

inline RV_UINT32 Loopback() { return htonl(INADDR_LOOPBACK); }

// Records every (wParam, lParam) that the layer's I/O thread reports
// (message 201 unless a target names another).
class NotifySink : public notifytest::NotifyRecorder {
public:
    NotifySink() : NotifyRecorder(201) {}
};

// Owns one reference to a layer.
class Network {
public:
    Network() : m_net(CreateStandinNetwork()) {}
    ~Network() { Reset(); }
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;
    IWNetwork* operator->() const { return m_net; }
    IWNetwork* get() const { return m_net; }
    void Reset() {
        if (m_net) m_net->Release();
        m_net = nullptr;
    }

private:
    IWNetwork* m_net;
};

// Waits for the socket's next event, polling between notes; null on timeout.
inline WNET_EVENT* WaitEvent(IWNetwork* net, RV_UINT32 sock, bool tcp, NotifySink& sink, int ms = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        size_t seen = sink.Count();
        WNET_EVENT* ev = tcp ? net->TcpGetEvent(sock, 0) : net->UdpGetEvent(sock, 0);
        if (ev) return ev;
        if (std::chrono::steady_clock::now() >= deadline) return nullptr;
        sink.WaitBeyond(seen, 10);
    }
}

inline void FreeEvent(IWNetwork* net, WNET_EVENT* ev, bool tcp) {
    if (tcp)
        net->TcpFreeEvent(ev->sock, ev);
    else
        net->UdpFreeEvent(ev->sock, ev);
}

// A first port to try, different in every test process: test processes run
// side by side, and a datagram still in flight to a port one of them just
// closed must not reach another that binds the same port next.
inline RV_UINT16 RandomBasePort() {
    static std::mt19937 gen(std::random_device{}());
    return static_cast<RV_UINT16>(20000 + gen() % 20000);
}

// A listening socket on 127.0.0.1 at a free port.
inline RV_UINT32 ListenAnywhere(IWNetwork* net, const WBASE_NOTIFY* target, RV_UINT16& port) {
    RV_UINT16 base = RandomBasePort();
    for (int i = 0; i < 2000; ++i) {
        port = static_cast<RV_UINT16>(base + i);
        RV_UINT32 s = net->TcpListen(Loopback(), port, target);
        if (s) return s;
    }
    return 0;
}

inline RV_UINT32 UdpAnywhere(IWNetwork* net, const WBASE_NOTIFY* target, RV_UINT16& port) {
    RV_UINT16 base = RandomBasePort();
    for (int i = 0; i < 2000; ++i) {
        port = static_cast<RV_UINT16>(base + i);
        RV_UINT32 s = net->UdpOpen(Loopback(), port, FALSE, target, 0);
        if (s) return s;
    }
    return 0;
}

}  // namespace nettest
