/*
 * Joins the transport's managers into one object: interface calls are checked or adapted and
 * passed to the session, listen, application and raw-application managers, while socket events
 * come in through OnTcpNetworkMsg and OnUdpNetworkMsg. A manager thread handles session timers,
 * listen checks and session ticks. The managers share one global config, whose network pointer
 * also tells several calls whether the component is usable yet. Start wires the managers before
 * any thread can call them, and Stop shuts off new work and the threads before it ends the
 * sessions, so the order matters in both.
 */
#include "CWTamblin.h"

#include <new>
#include <string>
#include <vector>

#include <mutex>

#include "IWNetwork.h"
#include "log/TamblinLog.h"
#include "protocol/SessionProtocol.h"
#include "session/SessionTimings.h"
#include "timer/TimerManager.h"
#include "wbaselib/WNetUtil.h"
#include "wbaselib/WTime.h"

using tamblin::TamblinLog;

namespace {
constexpr RV_UINT32 kManagerWaitMs = 10;
// Compared with "greater than", so the check becomes due once 10000 ms have passed.
constexpr RV_UINT32 kListenCheckMs = 9999;
constexpr RV_UINT32 kMsgSessionTimer = 210;
// Work for the manager's ticks began: it plans its sleep again.
constexpr RV_UINT32 kMsgManagerWake = 211;

// The timer service is process-wide: it goes with the last started
// instance's Stop, so that another instance's timers stay valid.
std::mutex g_startedLock;
// Counts started instances, not constructed ones; guarded by g_startedLock.
int g_startedCount = 0;

void CountStarted() {
    std::lock_guard<std::mutex> g(g_startedLock);
    ++g_startedCount;
}

// With two started instances, the first call takes the count from 2 to 1 and leaves the timer
// service alone; the second takes it to 0 and destroys it.
void ReleaseStarted() {
    bool last = false;
    {
        std::lock_guard<std::mutex> g(g_startedLock);
        last = --g_startedCount == 0;
    }
    if (last) TimerManager::Destory();
}

}  // namespace

// Reports failure twice, as a null return and as a code in *phr; with a null phr there is nowhere
// to put the code, so nothing is created. The object is returned as INonDelegatingUnknown, the
// face CPDllCreateComponent2 counts references on.
INonDelegatingUnknown* CWTamblin::CreateInstance(IUnknown* pUnkOuter, IComponentFactory* pFactory, int* phr) {
    if (phr == nullptr) return nullptr;
    CWTamblin* p = new (std::nothrow) CWTamblin(pUnkOuter, pFactory, phr);
    if (p == nullptr) {
        *phr = E_OUTOFMEMORY;
        return nullptr;
    }
    // A constructor has no return value, so its verdict is read from *phr. Deleting here runs the
    // destructor and with it Stop, which therefore has to work on an object that was never
    // started.
    if (FAILED(*phr)) {
        delete p;
        return nullptr;
    }
    return static_cast<INonDelegatingUnknown*>(p);
}

// Only checks the factory and acquires nothing else; the network and the threads wait for Start,
// which passes the factory on to the config and the listen manager.
CWTamblin::CWTamblin(IUnknown* pUnkOuter, IComponentFactory* pFactory, int* phr)
    : CFrameUnknown("Tamblin", pUnkOuter, pFactory) {
    if (pFactory == nullptr) {
        *phr = E_POINTER;
        return;
    }
    *phr = S_OK;
    TamblinLog("Tamblin Construction,this = %p.\n", static_cast<void*>(this));
}

CWTamblin::~CWTamblin() {
    // Ends the threads while the members they use still exist, for an owner that releases the
    // object without calling Stop.
    Stop();
    TamblinLog("Tamblin Destruction,this = %p.\n", static_cast<void*>(this));
}

// The three IUnknown methods go through m_pUnknown instead of answering here; this class's own
// interfaces are added in NonDelegatingQueryInterface.
HRESULT CWTamblin::QueryInterface(REFIID riid, void** ppv) { return m_pUnknown->QueryInterface(riid, ppv); }

ULONG CWTamblin::AddRef() { return m_pUnknown->AddRef(); }

ULONG CWTamblin::Release() { return m_pUnknown->Release(); }

// Each cast picks the matching base, and the two are not interchangeable: slot 12 is CreateSession
// in ITamblin but RegisterRawApplication in ITamblin2, so the wrong face would call the wrong
// method. Other ids are left to the base class.
HRESULT CWTamblin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_ITamblin) return GetComponentInterface(static_cast<ITamblin*>(this), ppv);
    if (riid == IID_ITamblin2) return GetComponentInterface(static_cast<ITamblin2*>(this), ppv);
    return CFrameUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// Timer expiries are not taken here; they reach the manager thread as kMsgSessionTimer messages.
HRESULT CWTamblin::OnTimer(RV_UINT32 /*dwTimerID*/) { return E_FAIL; }

HRESULT CWTamblin::Start(BOOL bRunServer) {
    // A repeated Start succeeds without effect, even when bRunServer differs from the first call.
    if (m_bStarted) return S_OK;
    tamblin::LoadSessionTimings();
    // Comes before any thread or manager is started, so a failure returns with m_bStarted still
    // unset and nothing running.
    HRESULT hr = m_GlobalConfig.Init(m_pComponentFactory, bRunServer);
    if (FAILED(hr)) return hr;
    IWNetwork* network = m_GlobalConfig.m_pNetwork;
    CSessionManager::Targets targets;
    m_WorkingThreadMgr.GetNotify(targets.tcp, targets.udp);
    // Expiries are posted to this object's own thread, so they are handled in turn with the
    // manager ticks and never beside them.
    GetThreadMsgNotify(targets.timer, kMsgSessionTimer);
    m_bManagerWakePosted = false;
    m_GlobalConfig.wakeManager = [this] {
        // exchange returns the previous value, so only the first caller posts. Ten wakes before
        // the thread takes the message leave one message in the queue.
        if (!m_bManagerWakePosted.exchange(true)) PostThreadMessage(this, kMsgManagerWake, 0, 0);
    };
    // The sessions are ready before the first socket event can reach them.
    m_Sessions.Start(
        &m_GlobalConfig, targets,
        [this](RV_UINT16 wAppID, RV_UINT8 bCount, RV_UINT8* pTypes, RV_UINT8& bSecurityType, WBASE_NOTIFY& notify) {
            return m_AppManager.VerifySessionReq(wAppID, bCount, pTypes, bSecurityType, notify);
        },
        [this](RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) {
            return m_RawAppManager.OnTcpNetworkMsg(sock, pEvent, bpFreeEvent);
        });
    m_Sessions.SetRawUdp([this](RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) {
        return m_RawAppManager.OnUdpNetworkMsg(sock, pEvent, bpFreeEvent);
    });
    m_AppManager.Init();
    m_RawAppManager.Init(network, &m_GlobalConfig.m_NetMsgAllocator);
    m_ListenManager.Init(network, m_pComponentFactory);
    // The workers are given this object as the receiver of socket events, so every manager those
    // events can reach is initialised above.
    m_WorkingThreadMgr.Start(network, this, &m_GlobalConfig.m_NetMsgAllocator);
    StartThread();
    CountStarted();
    // Paired with CountStarted: Stop lowers the count only while this flag is set.
    m_bStarted = TRUE;
    TamblinLog("Tamblin Started.\n");
    return hr;
}

// Runs every step whether or not Start succeeded, and may be called again, as the destructor does
// after an explicit Stop.
HRESULT CWTamblin::Stop() {
    // No new connection or request from here on.
    m_ListenManager.Release();
    m_AppManager.Release();
    m_RawAppManager.Release();
    // The manager thread frees the free list on its way out; then no timer
    // expiry, no socket event and no freeing runs beside the sessions' end.
    StopThread();
    m_WorkingThreadMgr.Stop();
    // Every session closed and pooled object gone, queued events discarded,
    // ids reset; the timers of the pooled sessions are freed here too.
    m_Sessions.Stop();
    // The sessions hold a pointer to this config, so it is released only after they have ended.
    m_GlobalConfig.Release();
    // Keeps the count balanced: Stop followed by the destructor's Stop lowers it once, not twice.
    if (m_bStarted) {
        m_bStarted = FALSE;
        ReleaseStarted();
    }
    TamblinLog("Tamblin Stoped.\n");
    return S_OK;
}

// The manager thread's loop: work out the sleep, wait for a message or the timeout, handle the
// queued messages, check the listeners when due, then tick the sessions.
RV_UINT32 CWTamblin::ThreadProcEx() {
    RV_UINT32 tListen = WBASELIB::GetTickCount();
    while (!IsStopRequested()) {
        // Ticks every 10 ms only while they have work; otherwise sleeps until
        // the next due item (the listen check at the latest), and whatever
        // starts work for the ticks wakes it.
        const RV_UINT32 sinceListen = WBASELIB::GetTickCount() - tListen;
        // Time left until the listen check: 10000 right after a check, 4000 when 6000 ms have
        // passed, 0 once it is overdue. The unsigned subtraction stays correct when the tick
        // counter wraps.
        RV_UINT32 wait = sinceListen > kListenCheckMs ? 0 : kListenCheckMs + 1 - sinceListen;
        const RV_UINT32 tick = m_Sessions.NextTickWait(kManagerWaitMs);
        if (tick < wait) wait = tick;
        Thread_MSG msg;
        const RV_UINT32 r = WaitForThreadMsg(wait, &msg);
        if (r == WBASELIB::WAIT_THREAD_EXIT) break;
        if (r == WBASELIB::WAIT_THREAD_MSG) {
            // Empties the queue before ticking, so a burst of messages costs one tick; a stop
            // request ends the draining early.
            do {
                if (msg.message == kMsgSessionTimer) {
                    m_Sessions.OnSessionTimer(static_cast<RV_UINT16>(msg.lParam), static_cast<RV_UINT32>(msg.wParam));
                } else if (msg.message == kMsgManagerWake) {
                    // Cleared before the tick and the next sleep calculation, so work that begins
                    // from here on can post a fresh wake. Without this the thread would be woken
                    // once and never again.
                    m_bManagerWakePosted = false;
                }
            } while (!IsStopRequested() && PeekMessage(&msg, nullptr, 0, 0, 1));
        }
        RV_UINT32 now = WBASELIB::GetTickCount();
        if (now - tListen > kListenCheckMs) {
            m_ListenManager.CheckAbnormalListenSock();
            tListen = now;
        }
        // Skips the tick when a stop was requested while messages or listeners were being handled.
        if (IsStopRequested()) break;
        m_Sessions.OnManagerTick();
    }
    // Runs on this thread after the last tick, so the freeing cannot overlap with OnManagerTick.
    m_Sessions.FreeSessionList();
    return 0;
}

RV_UINT32 CWTamblin::AddUdpListen(RV_UINT32 dwBindIP, RV_UINT16 wBindPort) {
    return AddUdpListen2(dwBindIP, wBindPort, TRUE);
}

RV_UINT32 CWTamblin::AddUdpListen2(RV_UINT32 dwBindIP, RV_UINT16 wBindPort, BOOL bServer) {
    // Before a successful Start there is no network, and 0 is the failure value of a listen
    // handle.
    if (m_GlobalConfig.m_pNetwork == nullptr) return 0;
    WBASE_NOTIFY notify;
    m_WorkingThreadMgr.GetUdpNotify(notify);
    return m_ListenManager.AddUdpListen(dwBindIP, wBindPort, notify, bServer);
}

HRESULT CWTamblin::RemoveUdpListen(RV_UINT32 uListen) {
    if (m_GlobalConfig.m_pNetwork == nullptr) return E_POINTER;
    BOOL bServer = TRUE;
    // The socket is looked up before the handle is removed. Sessions are told only for a client
    // listen, because they may be using that socket; a server listen skips this step.
    const RV_UINT32 sock = m_ListenManager.GetUdpListenSock(uListen, bServer);
    if (sock != 0 && !bServer) m_Sessions.OnClientUdpListenSockClosed(sock);
    return m_ListenManager.RemoveUdpListen(uListen);
}

RV_UINT32 CWTamblin::AddTcpListen(RV_UINT32 dwBindIP, RV_UINT16 wBindPort) {
    return AddTcpListen2(dwBindIP, wBindPort, TRUE);
}

RV_UINT32 CWTamblin::AddTcpListen2(RV_UINT32 dwBindIP, RV_UINT16 wBindPort, BOOL bServer) {
    if (m_GlobalConfig.m_pNetwork == nullptr) return 0;
    WBASE_NOTIFY notify;
    m_WorkingThreadMgr.GetTcpNotify(notify);
    return m_ListenManager.AddTcpListen(dwBindIP, wBindPort, notify, bServer);
}

// Unlike the UDP form, this has no session step: the listen is removed directly.
HRESULT CWTamblin::RemoveTcpListen(RV_UINT32 uListen) {
    if (m_GlobalConfig.m_pNetwork == nullptr) return E_POINTER;
    return m_ListenManager.RemoveTcpListen(uListen);
}

HRESULT CWTamblin::GetAddrLink(char* lpszLink, RV_UINT32* pdwSize, BOOL bTcp, BOOL bUdp) {
    return m_ListenManager.GetAddrLink(lpszLink, pdwSize, bTcp, bUdp);
}

HRESULT CWTamblin::RegisterApplication(RV_UINT16 wApplicationID, WBASE_NOTIFY* pNotify, RV_UINT8 bSecurityType) {
    return m_AppManager.RegisterApplication(wApplicationID, pNotify, bSecurityType);
}

HRESULT CWTamblin::UnRegisterApplication(RV_UINT16 wApplicationID) {
    return m_AppManager.UnRegisterApplication(wApplicationID);
}

RV_UINT32 CWTamblin::RegisterRawApplication(SESSIONRAWAPP* pApplication, WBASE_NOTIFY* pNotify) {
    return m_RawAppManager.RegisterRawApplication(pApplication, pNotify);
}

HRESULT CWTamblin::UnRegisterRawApplication(RV_UINT32 dwRawAppID) {
    return m_RawAppManager.UnRegisterRawApplication(dwRawAppID);
}

WNET_EVENT* CWTamblin::GetRawEvent(RV_UINT32 dwRawAppID) { return m_RawAppManager.GetRawEvent(dwRawAppID); }

HRESULT CWTamblin::FreeRawEvent(RV_UINT32 dwRawAppID, WNET_EVENT* pEvent) {
    // The caller gets S_OK whatever id or event was passed.
    m_RawAppManager.FreeRawEvent(dwRawAppID, pEvent);
    return S_OK;
}

// The plain form: no UDP listen to send through and no shared TCP connection.
RV_UINT16 CWTamblin::CreateSession(const char* szServerAddrLink, SESSIONTYPE Type, RV_UINT16 wDstApplicationID,
                                   WBASE_NOTIFY* pNotify) {
    return CreateSession3(szServerAddrLink, Type, wDstApplicationID, pNotify, 0, FALSE);
}

RV_UINT16 CWTamblin::CreateSession2(const char* szServerAddrLink, SESSIONTYPE Type, RV_UINT16 wDstApplicationID,
                                    WBASE_NOTIFY* pNotify, RV_UINT32 uUdpListen) {
    return CreateSession3(szServerAddrLink, Type, wDstApplicationID, pNotify, uUdpListen, FALSE);
}

RV_UINT16 CWTamblin::CreateSession3(const char* szServerAddrLink, SESSIONTYPE Type, RV_UINT16 wDstApplicationID,
                                    WBASE_NOTIFY* pNotify, RV_UINT32 uUdpListen, BOOL bShareTCP) {
    RV_UINT32 udpSock = 0;
    // The listen handle is translated to its socket only for unreliable sessions. For the other
    // types uUdpListen is ignored and the session manager receives 0.
    if (Type == SESSIONTYPE_UNRELIABLE && uUdpListen != 0) {
        BOOL bServer = TRUE;
        udpSock = m_ListenManager.GetUdpListenSock(uUdpListen, bServer);
    }
    return m_Sessions.CreateSession3(szServerAddrLink, Type, wDstApplicationID, pNotify, udpSock, bShareTCP);
}

HRESULT CWTamblin::Send(RV_UINT16 nSessionID, BYTE* pbData, RV_UINT32 dwDataLen) {
    return m_Sessions.Send(nSessionID, pbData, dwDataLen);
}

HRESULT CWTamblin::GetSessionInfo(RV_UINT16 nSessionID, SESSIONINFO* pInfo) {
    return m_Sessions.GetSessionInfo(nSessionID, pInfo);
}

HRESULT CWTamblin::SetSessionNotify(RV_UINT16 nSessionID, WBASE_NOTIFY* pNotify) {
    return m_Sessions.SetSessionNotify(nSessionID, pNotify);
}

HRESULT CWTamblin::SetUserData(RV_UINT16 nSessionID, RV_UINT dwUserData1, RV_UINT dwUserData2) {
    return m_Sessions.SetUserData(nSessionID, dwUserData1, dwUserData2);
}

SESSION_EVENT* CWTamblin::GetEvent(RV_UINT16 nSessionID) { return m_Sessions.GetEvent(nSessionID); }

HRESULT CWTamblin::FreeEvent(RV_UINT16 nSessionID, SESSION_EVENT* pEvent) {
    return m_Sessions.FreeEvent(nSessionID, pEvent);
}

HRESULT CWTamblin::SetSessionTimeout(RV_UINT16 nSessionID, RV_UINT32 dwTimeout) {
    return m_Sessions.SetSessionTimeout(nSessionID, dwTimeout);
}

HRESULT CWTamblin::SetSessionParam(RV_UINT16 nSessionID, RV_INT32 nParamType, const char* pValue, RV_INT32 nValueSize) {
    return m_Sessions.SetSessionParam(nSessionID, nParamType, pValue, nValueSize);
}

HRESULT CWTamblin::GetSessionParam(RV_UINT16 nSessionID, RV_INT32 nParamType, char* pValue, RV_INT32* pValueSize) {
    return m_Sessions.GetSessionParam(nSessionID, nParamType, pValue, pValueSize);
}

HRESULT CWTamblin::CloseSession(RV_UINT16 nSessionID) { return m_Sessions.CloseSession(nSessionID); }

HRESULT CWTamblin::SetPreferAddr(RV_UINT32 dwPreferAddr) {
    // Stored in the same server selector that ParseAndSortAddrLink uses; it needs no network, so
    // it can be set before Start.
    m_GlobalConfig.m_ServerSelector.SetPreferAddr(dwPreferAddr);
    return S_OK;
}

// The two unnamed parameters are ignored. On a null argument, a failed parse or lack of memory it
// returns 0 and leaves *ppSrvAddrItem unwritten, so callers should initialise that pointer to
// null.
RV_UINT32 CWTamblin::ParseAndSortAddrLink(const char* szServerAddrLink, RV_UINT32 dwAddrTypeMask, RV_UINT32, HANDLE,
                                          SESSIONSRVADDRITEM** ppSrvAddrItem) {
    if (szServerAddrLink == nullptr || ppSrvAddrItem == nullptr) return 0;
    std::vector<ServerAddrItem> list;
    if (!m_GlobalConfig.m_ServerSelector.ParseAndSortServer(szServerAddrLink, list, dwAddrTypeMask, TRUE)) return 0;
    // One spare item keeps the array from having zero length. Three addresses allocate four items
    // and return 3; the last is uninitialised and must not be read.
    SESSIONSRVADDRITEM* items = new (std::nothrow) SESSIONSRVADDRITEM[list.size() + 1];
    if (items == nullptr) return 0;
    for (size_t i = 0; i < list.size(); ++i) items[i] = list[i].addr;
    *ppSrvAddrItem = items;
    return static_cast<RV_UINT32>(list.size());
}

HRESULT CWTamblin::FreeSrvAddrItem(SESSIONSRVADDRITEM* pSrvAddrItem) {
    // Matches the new[] in ParseAndSortAddrLink, so only arrays from there may be passed; null is
    // harmless.
    delete[] pSrvAddrItem;
    return S_OK;
}

HRESULT CWTamblin::InitPacedCtr(BOOL bPacedCtr, RV_UINT32 bitrate) {
    TamblinLog("InitPacedCtr,bPacedCtr = %d,bitrate = %d.\n", bPacedCtr, static_cast<int>(bitrate));
    if (m_GlobalConfig.m_pNetwork == nullptr) return E_POINTER;
    return m_GlobalConfig.m_pNetwork->InitPacedCtr(bPacedCtr, bitrate);
}

// TCP and UDP sockets are closed through different network calls, so bTcp must describe the socket
// correctly.
void CWTamblin::CloseSessionOtherSocket(RV_UINT32 sock, BOOL bTcp) {
    IWNetwork* network = m_GlobalConfig.m_pNetwork;
    if (network == nullptr) return;
    if (bTcp) {
        network->TcpClose(sock);
    } else {
        network->UdpClose(sock);
    }
    TamblinLog("CloseSessionOtherSocket,sock = %d,tcp = %d.\n", static_cast<int>(sock), bTcp);
}

void CWTamblin::OnUdpSockClosedEvent(RV_UINT32 sock, WNET_EVENT* pEvent) {
    TamblinLog("Udp Sock Closed,sock = %d,BindIP = %s,BindPort = %d.\n", static_cast<int>(sock),
               WBASELIB::WIPText(pEvent->dwLocalIP).text, pEvent->wLocalPort);
    // Non-zero user data marks a socket that belongs to a session: the sessions are told first,
    // then the socket is closed. Zero means a listen socket, handled below.
    if (pEvent->dwUserData != 0) {
        m_Sessions.OnUdpSockClosed(sock, pEvent->dwUserData);
        CloseSessionOtherSocket(sock, FALSE);
        return;
    }
    TamblinLog("Listen sock closed.\n");
    BOOL bServer = TRUE;
    // bServer is filled in by the call on its left, so the order of the two conditions matters.
    // Sessions hear of it only when the socket was a known client listen.
    if (m_ListenManager.OnUdpSockClosed(sock, bServer) && !bServer) m_Sessions.OnClientUdpListenSockClosed(sock);
}

BOOL CWTamblin::OnUdpNetworkMsg(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) {
    BOOL freeEvent = TRUE;
    // A caller may pass no flag; the local one then stands in, so the code below can write through
    // the pointer without testing it.
    if (bpFreeEvent == nullptr) bpFreeEvent = &freeEvent;
    *bpFreeEvent = TRUE;
    if (pEvent == nullptr) return TRUE;
    // Socket closure is handled here because it may concern the listen manager as well as the
    // sessions.
    if (pEvent->nEventType == WNET_UDP_CLOSED) {
        OnUdpSockClosedEvent(sock, pEvent);
        return TRUE;
    }
    // Pings, requests, pending accepts, datagrams for sessions, and the
    // rest for the raw applications.
    return m_Sessions.OnUdpNetworkMsg(sock, pEvent, bpFreeEvent);
}

BOOL CWTamblin::OnTcpNetworkMsg(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) {
    BOOL freeEvent = TRUE;
    if (bpFreeEvent == nullptr) bpFreeEvent = &freeEvent;
    *bpFreeEvent = TRUE;
    if (pEvent == nullptr) return TRUE;
    // A failed listen has no session behind it, so it goes to the listen manager; other TCP events
    // go on to the sessions, which may change the free flag set above.
    if (pEvent->nEventType == WNET_TCP_LISTEN_FAILED) {
        TamblinLog("Tcp Listern Failed,sock = %d,Bind IP = %s,Bind Port = %d.\n", static_cast<int>(sock),
                   WBASELIB::WIPText(pEvent->dwLocalIP).text, pEvent->wLocalPort);
        m_ListenManager.OnTcpListenFail(sock);
        return TRUE;
    }
    return m_Sessions.OnTcpNetworkMsg(sock, pEvent, bpFreeEvent);
}
