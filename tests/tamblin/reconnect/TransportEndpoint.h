/*
 * Runs sessions end to end inside the test process. The network layer posts a message naming a
 * socket to one of two workers, which empties that socket's events into the session manager; two
 * callbacks lead from there to the raw applications. A third thread feeds timer messages and
 * regular ticks to the same session manager. Registered applications sit in a map under its own
 * lock, because tests write it while incoming sessions look it up. Threads start before the
 * session manager and are stopped before it, and the network goes last.
 */
#pragma once
// One transport endpoint built from the session manager over the stand-in
// network layer, with everything a UDP session needs beside TCP: a TCP and
// a UDP working thread, the manager thread (timers, the 10 ms KCP pass,
// pending-accept expiry), TCP and UDP listens on 127.0.0.1, and the raw
// applications' manager for traffic no session takes.
#include <arpa/inet.h>

#include <chrono>
#include <map>
#include <mutex>
#include <random>

#include "../TransportFakes.h"
#include "../sessions/SessionTestSupport.h"
#include "StandinNetwork.h"
#include "protocol/CMsgWriter.h"
#include "raw/CRawAppManager.h"
#include "session/CSessionManager.h"
#include "session/SessionServices.h"
#include "session/SessionTimings.h"
#include "wbaselib/WThread.h"

namespace reconnecttest {

class TransportEndpoint : public sessiontest::IEndpoint {
public:
    // The workers receive a pointer to an endpoint that is still being built. They only store it,
    // and their threads start in the body, when the members they use exist.
    TransportEndpoint() : m_net(CreateStandinNetwork()), m_tcp(this, true), m_udp(this, false), m_manager(this) {
        tamblin::LoadSessionTimings();
        m_writer.Init(m_net, &m_allocator);
        m_config.m_pNetwork = m_net;
        m_config.m_pMemoryAllocator = &m_allocator;
        m_config.m_pMsgWriter = &m_writer;
        m_config.m_pEventAllocator = &m_events;
        m_config.m_bRunServer = TRUE;
        m_raw.Init(m_net, &m_msgPool);
        m_tcp.StartThread();
        m_udp.StartThread();
        m_manager.StartThread();
        CSessionManager::Targets t;
        // The numbers 201, 202 and 210 must match those tested in the thread procedures below; a
        // message with another number is dropped without a sound.
        m_tcp.GetThreadMsgNotify(t.tcp, 201);
        m_udp.GetThreadMsgNotify(t.udp, 202);
        m_manager.GetThreadMsgNotify(t.timer, 210);
        m_sessions.Start(
            &m_config, t,
            [this](RV_UINT16 app, RV_UINT8 count, RV_UINT8* types, RV_UINT8& security, WBASE_NOTIFY& notify) {
                std::lock_guard<std::mutex> g(m_appLock);
                auto it = m_apps.find(app);
                if (it == m_apps.end()) return FALSE;
                security = it->second.first;
                notify = it->second.second;
                for (RV_UINT8 i = 0; i < count; ++i) {
                    if (types[i] == security) return TRUE;
                }
                return FALSE;
            },
            [this](RV_UINT32 sock, WNET_EVENT* ev, BOOL* free) { return m_raw.OnTcpNetworkMsg(sock, ev, free); });
        // The callback reaches into the raw manager, which therefore has to stay usable until the
        // sessions are stopped.
        m_sessions.SetRawUdp(
            [this](RV_UINT32 sock, WNET_EVENT* ev, BOOL* free) { return m_raw.OnUdpNetworkMsg(sock, ev, free); });
    }
    // Threads stop first so that none can call into the session manager while it shuts down. The
    // raw manager and the listens still need the network, hence its release at the very end.
    ~TransportEndpoint() override {
        m_manager.StopThread();
        m_tcp.StopThread();
        m_udp.StopThread();
        m_sessions.Stop();
        m_raw.Release();
        if (m_listen) m_net->TcpCloseListen(m_listen);
        if (m_udpListen) m_net->UdpClose(m_udpListen);
        m_net->Release();
    }

    // Tries up to 200 random ports and returns 0 if none can be had. The endpoint keeps one TCP
    // listen, which the destructor closes.
    RV_UINT16 Listen() override {
        WBASE_NOTIFY notify{};
        m_tcp.GetThreadMsgNotify(notify, 201);
        for (int i = 0; i < 200; ++i) {
            const RV_UINT16 port = RandomPort();
            m_listen = m_net->TcpListen(inet_addr("127.0.0.1"), port, &notify);
            if (m_listen) return port;
        }
        return 0;
    }
    // A UDP listen on 127.0.0.1: its port.
    RV_UINT16 ListenUdp() {
        WBASE_NOTIFY notify{};
        m_udp.GetThreadMsgNotify(notify, 202);
        for (int i = 0; i < 200; ++i) {
            const RV_UINT16 port = RandomPort();
            m_udpListen = m_net->UdpOpen(inet_addr("127.0.0.1"), port, TRUE, &notify, 0);
            if (m_udpListen) return port;
        }
        return 0;
    }
    // Copies the notify structure, so the caller's may go away afterwards; it must not be null.
    // Registering the same application again replaces its entry.
    HRESULT RegisterApplication(RV_UINT16 app, WBASE_NOTIFY* notify, RV_UINT8 security) override {
        std::lock_guard<std::mutex> g(m_appLock);
        m_apps[app] = {security, *notify};
        return S_OK;
    }
    RV_UINT16 CreateSession(const char* link, SESSIONTYPE type, RV_UINT16 app, WBASE_NOTIFY* notify) override {
        return m_sessions.CreateSession3(link, type, app, notify, 0, FALSE);
    }
    HRESULT Send(RV_UINT16 id, const BYTE* data, RV_UINT32 len) override { return m_sessions.Send(id, data, len); }
    HRESULT GetSessionInfo(RV_UINT16 id, SESSIONINFO* info) override { return m_sessions.GetSessionInfo(id, info); }
    SESSION_EVENT* GetEvent(RV_UINT16 id) override { return m_sessions.GetEvent(id); }
    HRESULT FreeEvent(RV_UINT16 id, SESSION_EVENT* ev) override { return m_sessions.FreeEvent(id, ev); }
    HRESULT SetSessionParam(RV_UINT16 id, RV_INT32 type, const char* value, RV_INT32 size) override {
        return m_sessions.SetSessionParam(id, type, value, size);
    }
    HRESULT CloseSession(RV_UINT16 id) override { return m_sessions.CloseSession(id); }

    CSessionManager& Sessions() { return m_sessions; }
    CRawAppManager& Raw() { return m_raw; }
    IWNetwork* Network() { return m_net; }

private:
    static RV_UINT16 RandomPort() {
        // Static, so endpoints made in one process continue a single sequence instead of each
        // seeding its own. Results lie between 20000 and 49999 and fit in 16 bits: a draw of 65000
        // gives 25000.
        static std::mt19937 rng(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
        return static_cast<RV_UINT16>(20000 + rng() % 30000);
    }

    // Takes the events of the sockets that name it and hands them on.
    class Worker : public WBASELIB::WThread {
    public:
        Worker(TransportEndpoint* owner, bool tcp) : m_owner(owner), m_tcp(tcp) {}
        // Stopping here and not in the base class matters: once this destructor ends, the thread
        // could no longer reach this class's ThreadProcEx or members.
        ~Worker() override { StopThread(); }
        RV_UINT32 ThreadProcEx() override {
            while (!IsStopRequested()) {
                Thread_MSG msg{};
                // The timeout bounds how long a stop request can go unnoticed on an idle thread.
                if (WaitForThreadMsg(50, &msg) != WBASELIB::WAIT_THREAD_MSG) continue;
                do {
                    const RV_UINT32 sock = static_cast<RV_UINT32>(msg.lParam);
                    if (m_tcp && msg.message == 201) {
                        // The message names only the socket, so it is read until empty; a further
                        // message for it then finds nothing.
                        while (WNET_EVENT* ev = m_owner->m_net->TcpGetEvent(sock, 0)) {
                            // Stays TRUE unless the session manager keeps the event, in which case
                            // it must not be freed here.
                            BOOL free = TRUE;
                            m_owner->m_sessions.OnTcpNetworkMsg(sock, ev, &free);
                            if (free) m_owner->m_net->TcpFreeEvent(sock, ev);
                        }
                    } else if (!m_tcp && msg.message == 202) {
                        while (WNET_EVENT* ev = m_owner->m_net->UdpGetEvent(sock, 0)) {
                            BOOL free = TRUE;
                            m_owner->m_sessions.OnUdpNetworkMsg(sock, ev, &free);
                            if (free) m_owner->m_net->UdpFreeEvent(sock, ev);
                        }
                    }
                } while (PeekMessage(&msg, nullptr, 0, 0, 1));
            }
            return 0;
        }

    private:
        TransportEndpoint* m_owner;
        bool m_tcp;
    };
    class ManagerThread : public WBASELIB::WThread {
    public:
        explicit ManagerThread(TransportEndpoint* owner) : m_owner(owner) {}
        ~ManagerThread() override { StopThread(); }
        RV_UINT32 ThreadProcEx() override {
            while (!IsStopRequested()) {
                Thread_MSG msg{};
                // Returns early when a message arrives, so the tick below runs about every 10 ms
                // when idle and more often while timers fire.
                if (WaitForThreadMsg(10, &msg) == WBASELIB::WAIT_THREAD_MSG) {
                    do {
                        if (msg.message == 210) {
                            m_owner->m_sessions.OnSessionTimer(static_cast<RV_UINT16>(msg.lParam),
                                                               static_cast<RV_UINT32>(msg.wParam));
                        }
                    } while (PeekMessage(&msg, nullptr, 0, 0, 1));
                }
                m_owner->m_sessions.OnManagerTick();
            }
            // Runs on this thread after its last tick, so no tick can meet a list that is being
            // freed. The destructor stops this thread before it stops the session manager.
            m_owner->m_sessions.FreeSessionList();
            return 0;
        }

    private:
        TransportEndpoint* m_owner;
    };

    IWNetwork* m_net;
    fakes::HeapAllocator m_allocator;
    CMsgWriter m_writer;
    WBASELIB::WElementAllocator<SESSION_EVENT2> m_events{100};
    NetMsgAllocator m_msgPool{100};
    // The session manager is given this structure's address, so it is declared before it and
    // outlives it.
    SessionServices m_config;
    CSessionManager m_sessions;
    CRawAppManager m_raw;
    Worker m_tcp;
    Worker m_udp;
    ManagerThread m_manager;
    RV_UINT32 m_listen = 0;
    RV_UINT32 m_udpListen = 0;
    std::mutex m_appLock;
    // Maps an application to its security type and a copy of its notify target.
    std::map<RV_UINT16, std::pair<RV_UINT8, WBASE_NOTIFY>> m_apps;
};

}  // namespace reconnecttest
