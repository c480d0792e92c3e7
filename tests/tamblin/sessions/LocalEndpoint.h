/*
 * Runs a complete session endpoint inside the test process, with a CSessionManager wired to a
 * network, allocators and a message writer of its own. The network posts messages to TcpWorker,
 * which fetches the socket events and passes them to the sessions, while ManagerThread delivers
 * timer messages and the regular tick. Calls from a test go straight to the session manager on the
 * caller's thread. The sessions must be started before the two threads and the threads stopped
 * before the sessions.
 */
#pragma once
// An endpoint built straight from the session classes over the stand-in
// network layer: its own TCP working thread and manager thread.
#include <arpa/inet.h>

#include "../TransportFakes.h"
#include "SessionTestSupport.h"
#include "StandinNetwork.h"
#include "protocol/CMsgWriter.h"
#include "session/SessionServices.h"
#include "session/SessionTimings.h"
#include "session/CSessionManager.h"
#include "timer/TimerManager.h"
#include "wbaselib/WThread.h"

namespace sessiontest {

class LocalEndpoint : public IEndpoint {
public:
    // The session timings are loaded before anything starts, so a test that changes them through
    // the environment has to do so before it builds the endpoint.
    LocalEndpoint() : m_net(CreateStandinNetwork()), m_tcp(this), m_manager(this) {
        tamblin::LoadSessionTimings();
        m_writer.Init(m_net, &m_allocator);
        m_config.m_pNetwork = m_net;
        m_config.m_pMemoryAllocator = &m_allocator;
        m_config.m_pMsgWriter = &m_writer;
        m_config.m_pEventAllocator = &m_events;
        m_config.m_bRunServer = TRUE;
        CSessionManager::Targets t;
        // The ids 201 and 210 are the ones the two thread loops below compare against, so they
        // must match.
        m_tcp.GetThreadMsgNotify(t.tcp, 201);
        m_tcp.GetThreadMsgNotify(t.udp, 202);
        m_manager.GetThreadMsgNotify(t.timer, 210);
        m_sessions.Start(
            &m_config, t,
            [this](RV_UINT16 app, RV_UINT8 count, RV_UINT8* types, RV_UINT8& security, WBASE_NOTIFY& notify) {
                std::lock_guard<std::mutex> g(m_appLock);
                auto it = m_apps.find(app);
                if (it == m_apps.end()) return FALSE;
                // Both outputs are set before the offer is checked, so they are filled even on a
                // refusal. With security type 2 registered, an offer of 0, 1, 2 is accepted and an
                // offer of 0, 1 is not.
                security = it->second.first;
                notify = it->second.second;
                for (RV_UINT8 i = 0; i < count; ++i) {
                    if (types[i] == security) return TRUE;
                }
                return FALSE;
            },
            nullptr);
        // The sessions are ready before their threads run.
        m_tcp.StartThread();
        m_manager.StartThread();
    }
    // The manager thread goes first because it frees the session list as it ends. The network is
    // released last, since the TCP worker, the sessions and the listening socket use it until
    // then.
    ~LocalEndpoint() override {
        m_manager.StopThread();
        m_tcp.StopThread();
        m_sessions.Stop();
        if (m_listen) m_net->TcpCloseListen(m_listen);
        m_net->Release();
    }

    RV_UINT16 Listen() override {
        WBASE_NOTIFY notify{};
        m_tcp.GetThreadMsgNotify(notify, 201);
        std::mt19937 rng(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
        for (int i = 0; i < 200; ++i) {
            // Picks from 20000 to 49999. A port that cannot be opened costs one of 200 tries, and
            // 0 is returned when all of them fail.
            const RV_UINT16 port = static_cast<RV_UINT16>(20000 + rng() % 30000);
            m_listen = m_net->TcpListen(inet_addr("127.0.0.1"), port, &notify);
            if (m_listen) return port;
        }
        return 0;
    }
    HRESULT RegisterApplication(RV_UINT16 app, WBASE_NOTIFY* notify, RV_UINT8 security) override {
        std::lock_guard<std::mutex> g(m_appLock);
        // The notify structure is copied, so the caller's need not stay alive. Registering the
        // same application again replaces its entry.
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

private:
    class TcpWorker : public WBASELIB::WThread {
    public:
        explicit TcpWorker(LocalEndpoint* owner) : m_owner(owner) {}
        // Stops the thread while this class is still whole, because the running thread uses
        // m_owner and the overridden ThreadProcEx.
        ~TcpWorker() override { StopThread(); }
        RV_UINT32 ThreadProcEx() override {
            while (!IsStopRequested()) {
                Thread_MSG msg{};
                // The limited wait lets the loop see a stop request even when no message comes.
                if (WaitForThreadMsg(50, &msg) != WBASELIB::WAIT_THREAD_MSG) continue;
                do {
                    if (msg.message == 201) {
                        const RV_UINT32 sock = static_cast<RV_UINT32>(msg.lParam);
                        // Takes events until the socket has none left, so one message can serve
                        // several events and a later message that finds nothing does no harm.
                        while (WNET_EVENT* ev = m_owner->m_net->TcpGetEvent(sock, 0)) {
                            // The sessions may clear this flag to keep the event; otherwise it
                            // goes back to the network here.
                            BOOL free = TRUE;
                            m_owner->m_sessions.OnTcpNetworkMsg(sock, ev, &free);
                            if (free) m_owner->m_net->TcpFreeEvent(sock, ev);
                        }
                    }
                } while (PeekMessage(&msg, nullptr, 0, 0, 1));
            }
            return 0;
        }

    private:
        LocalEndpoint* m_owner;
    };
    class ManagerThread : public WBASELIB::WThread {
    public:
        explicit ManagerThread(LocalEndpoint* owner) : m_owner(owner) {}
        ~ManagerThread() override { StopThread(); }
        RV_UINT32 ThreadProcEx() override {
            while (!IsStopRequested()) {
                Thread_MSG msg{};
                if (WaitForThreadMsg(10, &msg) == WBASELIB::WAIT_THREAD_MSG) {
                    do {
                        if (msg.message == 210) {
                            m_owner->m_sessions.OnSessionTimer(static_cast<RV_UINT16>(msg.lParam),
                                                               static_cast<RV_UINT32>(msg.wParam));
                        }
                    } while (PeekMessage(&msg, nullptr, 0, 0, 1));
                }
                // Runs on every pass, with or without a message, so the tick does not depend on
                // timer traffic.
                m_owner->m_sessions.OnManagerTick();
            }
            // Done on this thread after its last tick, so no timer or tick call from it can
            // follow.
            m_owner->m_sessions.FreeSessionList();
            return 0;
        }

    private:
        LocalEndpoint* m_owner;
    };

    IWNetwork* m_net;
    fakes::HeapAllocator m_allocator;
    CMsgWriter m_writer;
    WBASELIB::WElementAllocator<SESSION_EVENT2> m_events{100};
    // Holds pointers to the allocators and the writer above. They are declared before m_sessions
    // and so outlive it.
    SessionServices m_config;
    CSessionManager m_sessions;
    TcpWorker m_tcp;
    ManagerThread m_manager;
    RV_UINT32 m_listen = 0;
    // The lock and the map are destroyed before the thread members, which is why the destructor
    // body has to stop the threads itself.
    std::mutex m_appLock;
    std::map<RV_UINT16, std::pair<RV_UINT8, WBASE_NOTIFY>> m_apps;
};

}  // namespace sessiontest
