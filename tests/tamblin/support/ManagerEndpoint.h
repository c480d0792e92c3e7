#pragma once
// The plumbing every endpoint built straight from the session manager over
// the stand-in network layer shares: the manager's services, the registered
// applications, a manager thread (timers and the per-tick pass) and working
// threads that hand socket events to the manager. The endpoints themselves
// choose their threads, listens and raw-traffic hand-offs.
#include <arpa/inet.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <random>

#include "SessionTestSupport.h"
#include "StandinNetwork.h"
#include "TransportFakes.h"
#include "protocol/CMsgWriter.h"
#include "session/CSessionManager.h"
#include "session/SessionServices.h"
#include "session/SessionTimings.h"
#include "wbaselib/WThread.h"

namespace sessiontest {

class ManagerEndpoint : public IEndpoint {
public:
    static constexpr UINT kTcpMsg = 201;
    static constexpr UINT kUdpMsg = 202;
    static constexpr UINT kTimerMsg = 210;
    static constexpr UINT kWakeMsg = 211;

    ManagerEndpoint() : m_net(CreateStandinNetwork()), m_manager(this) {
        tamblin::LoadSessionTimings();
        m_writer.Init(m_net, &m_allocator);
        m_config.m_pNetwork = m_net;
        m_config.m_pMemoryAllocator = &m_allocator;
        m_config.m_pMsgWriter = &m_writer;
        m_config.m_pEventAllocator = &m_events;
        m_config.m_bRunServer = TRUE;
        m_config.wakeManager = [this] { WBASELIB::WThread::PostThreadMessage(&m_manager, kWakeMsg, 0, 0); };
    }
    ~ManagerEndpoint() override {
        Shutdown();
        if (m_listen) m_net->TcpCloseListen(m_listen);
        m_net->Release();
    }
    ManagerEndpoint(const ManagerEndpoint&) = delete;
    ManagerEndpoint& operator=(const ManagerEndpoint&) = delete;

    RV_UINT16 Listen() override {
        WBASE_NOTIFY notify{};
        m_tcp->GetThreadMsgNotify(notify, kTcpMsg);
        for (int i = 0; i < 200; ++i) {
            const RV_UINT16 port = RandomPort();
            m_listen = m_net->TcpListen(inet_addr("127.0.0.1"), port, &notify);
            if (m_listen) return port;
        }
        return 0;
    }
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
    IWNetwork* Network() { return m_net; }

protected:
    // Takes the events of the sockets that name it and hands them on: TCP
    // events, UDP events or both, as the endpoint splits its work.
    class Worker : public WBASELIB::WThread {
    public:
        Worker(ManagerEndpoint* owner, bool tcp, bool udp) : m_owner(owner), m_tcp(tcp), m_udp(udp) {}
        ~Worker() override { StopThread(); }
        RV_UINT32 ThreadProcEx() override {
            while (!IsStopRequested()) {
                Thread_MSG msg{};
                if (WaitForThreadMsg(WBASELIB::WAIT_INFINITE, &msg) != WBASELIB::WAIT_THREAD_MSG) continue;
                do {
                    const RV_UINT32 sock = static_cast<RV_UINT32>(msg.lParam);
                    if (m_tcp && msg.message == kTcpMsg) {
                        while (WNET_EVENT* ev = m_owner->m_net->TcpGetEvent(sock, 0)) {
                            BOOL free = TRUE;
                            m_owner->m_sessions.OnTcpNetworkMsg(sock, ev, &free);
                            if (free) m_owner->m_net->TcpFreeEvent(sock, ev);
                        }
                    } else if (m_udp && msg.message == kUdpMsg) {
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
        ManagerEndpoint* m_owner;
        bool m_tcp;
        bool m_udp;
    };

    static RV_UINT16 RandomPort() {
        static std::mt19937 rng(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
        return static_cast<RV_UINT16>(20000 + rng() % 30000);
    }

    // Starts the manager with the working threads as its targets; without
    // a UDP thread the TCP one is the UDP target too. The threads run only
    // once the endpoint calls StartThreads.
    void StartSessions(std::unique_ptr<Worker> tcp, std::unique_ptr<Worker> udp, CSessionManager::RawTcpFn rawTcp) {
        m_tcp = std::move(tcp);
        m_udp = std::move(udp);
        CSessionManager::Targets t;
        m_tcp->GetThreadMsgNotify(t.tcp, kTcpMsg);
        (m_udp ? m_udp.get() : m_tcp.get())->GetThreadMsgNotify(t.udp, kUdpMsg);
        m_manager.GetThreadMsgNotify(t.timer, kTimerMsg);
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
            std::move(rawTcp));
    }
    void StartThreads() {
        m_tcp->StartThread();
        if (m_udp) m_udp->StartThread();
        m_manager.StartThread();
    }
    // Stops the threads, then the sessions; an endpoint that owns more that
    // the threads reach calls it before letting that go.
    void Shutdown() {
        if (m_shutDown) return;
        m_shutDown = true;
        m_manager.StopThread();
        if (m_tcp) m_tcp->StopThread();
        if (m_udp) m_udp->StopThread();
        m_sessions.Stop();
    }
    // The working thread that takes UDP events (the TCP one without a UDP thread).
    Worker& UdpWorker() { return m_udp ? *m_udp : *m_tcp; }

private:
    class ManagerThread : public WBASELIB::WThread {
    public:
        explicit ManagerThread(ManagerEndpoint* owner) : m_owner(owner) {}
        ~ManagerThread() override { StopThread(); }
        // As the component's manager thread: ticks every 10 ms while they
        // have work, sleeps until the next due item otherwise.
        RV_UINT32 ThreadProcEx() override {
            while (!IsStopRequested()) {
                Thread_MSG msg{};
                if (WaitForThreadMsg(m_owner->m_sessions.NextTickWait(10), &msg) == WBASELIB::WAIT_THREAD_MSG) {
                    do {
                        if (msg.message == kTimerMsg) {
                            m_owner->m_sessions.OnSessionTimer(static_cast<RV_UINT16>(msg.lParam),
                                                               static_cast<RV_UINT32>(msg.wParam));
                        }
                    } while (PeekMessage(&msg, nullptr, 0, 0, 1));
                }
                m_owner->m_sessions.OnManagerTick();
            }
            m_owner->m_sessions.FreeSessionList();
            return 0;
        }

    private:
        ManagerEndpoint* m_owner;
    };

    IWNetwork* m_net;
    fakes::HeapAllocator m_allocator;
    CMsgWriter m_writer;
    WBASELIB::WElementAllocator<SESSION_EVENT2> m_events{100};
    SessionServices m_config;
    CSessionManager m_sessions;
    std::unique_ptr<Worker> m_tcp;
    std::unique_ptr<Worker> m_udp;
    ManagerThread m_manager;
    RV_UINT32 m_listen = 0;
    bool m_shutDown = false;
    std::mutex m_appLock;
    std::map<RV_UINT16, std::pair<RV_UINT8, WBASE_NOTIFY>> m_apps;
};

}  // namespace sessiontest
