#include "CWTamblin.h"

#include <new>
#include <string>
#include <vector>

#include "IWNetwork.h"
#include "log/TamblinLog.h"
#include "protocol/SessionProtocol.h"
#include "wbaselib/WNetUtil.h"
#include "wbaselib/WTime.h"

using tamblin::TamblinLog;

namespace {
constexpr RV_UINT32 kManagerWaitMs = 10;
constexpr RV_UINT32 kListenCheckMs = 9999;

std::string IpText(RV_UINT32 ip) {
    char text[16];
    WBASELIB::IPToString(ip, text);
    return text;
}
}  // namespace

INonDelegatingUnknown* CWTamblin::CreateInstance(IUnknown* pUnkOuter, IComponentFactory* pFactory, int* phr) {
    if (phr == nullptr) return nullptr;
    CWTamblin* p = new (std::nothrow) CWTamblin(pUnkOuter, pFactory, phr);
    if (p == nullptr) {
        *phr = E_OUTOFMEMORY;
        return nullptr;
    }
    if (FAILED(*phr)) {
        delete p;
        return nullptr;
    }
    return static_cast<INonDelegatingUnknown*>(p);
}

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
    Stop();
    TamblinLog("Tamblin Destruction,this = %p.\n", static_cast<void*>(this));
}

HRESULT CWTamblin::QueryInterface(REFIID riid, void** ppv) { return m_pUnknown->QueryInterface(riid, ppv); }

ULONG CWTamblin::AddRef() { return m_pUnknown->AddRef(); }

ULONG CWTamblin::Release() { return m_pUnknown->Release(); }

HRESULT CWTamblin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_ITamblin) return GetComponentInterface(static_cast<ITamblin*>(this), ppv);
    if (riid == IID_ITamblin2) return GetComponentInterface(static_cast<ITamblin2*>(this), ppv);
    return CFrameUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CWTamblin::OnTimer(RV_UINT32 /*dwTimerID*/) { return E_FAIL; }

HRESULT CWTamblin::Start(BOOL bRunServer) {
    HRESULT hr = m_GlobalConfig.Init(m_pComponentFactory, bRunServer);
    if (FAILED(hr)) return hr;
    IWNetwork* network = m_GlobalConfig.m_pNetwork;
    m_WorkingThreadMgr.Start(network, this, &m_GlobalConfig.m_NetMsgAllocator);
    m_AppManager.Init();
    m_ListenManager.Init(network, m_pComponentFactory);
    StartThread();
    TamblinLog("Tamblin Started.\n");
    return hr;
}

HRESULT CWTamblin::Stop() {
    m_ListenManager.Release();
    m_AppManager.Release();
    StopThread();
    m_WorkingThreadMgr.Stop();
    m_GlobalConfig.Release();
    TamblinLog("Tamblin Stoped.\n");
    return S_OK;
}

RV_UINT32 CWTamblin::ThreadProcEx() {
    RV_UINT32 tListen = WBASELIB::GetTickCount();
    while (!IsStopRequested()) {
        Thread_MSG msg;
        if (WaitForThreadMsg(kManagerWaitMs, &msg) == WBASELIB::WAIT_THREAD_EXIT) break;
        while (!IsStopRequested() && PeekMessage(&msg)) {
        }
        RV_UINT32 now = WBASELIB::GetTickCount();
        if (now - tListen > kListenCheckMs) {
            m_ListenManager.CheckAbnormalListenSock();
            tListen = now;
        }
    }
    return 0;
}

RV_UINT32 CWTamblin::AddUdpListen(RV_UINT32 dwBindIP, RV_UINT16 wBindPort) {
    return AddUdpListen2(dwBindIP, wBindPort, TRUE);
}

RV_UINT32 CWTamblin::AddUdpListen2(RV_UINT32 dwBindIP, RV_UINT16 wBindPort, BOOL bServer) {
    if (m_GlobalConfig.m_pNetwork == nullptr) return 0;
    WBASE_NOTIFY notify;
    m_WorkingThreadMgr.GetUdpNotify(notify);
    return m_ListenManager.AddUdpListen(dwBindIP, wBindPort, notify, bServer);
}

HRESULT CWTamblin::RemoveUdpListen(RV_UINT32 uListen) {
    if (m_GlobalConfig.m_pNetwork == nullptr) return E_POINTER;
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

RV_UINT32 CWTamblin::RegisterRawApplication(SESSIONRAWAPP*, WBASE_NOTIFY*) { return 0; }
HRESULT CWTamblin::UnRegisterRawApplication(RV_UINT32) { return E_NOTIMPL; }
WNET_EVENT* CWTamblin::GetRawEvent(RV_UINT32) { return nullptr; }
HRESULT CWTamblin::FreeRawEvent(RV_UINT32, WNET_EVENT*) { return E_NOTIMPL; }
RV_UINT16 CWTamblin::CreateSession(const char*, SESSIONTYPE, RV_UINT16, WBASE_NOTIFY*) { return 0; }
HRESULT CWTamblin::Send(RV_UINT16, BYTE*, RV_UINT32) { return E_NOTIMPL; }
HRESULT CWTamblin::GetSessionInfo(RV_UINT16, SESSIONINFO*) { return E_NOTIMPL; }
HRESULT CWTamblin::SetSessionNotify(RV_UINT16, WBASE_NOTIFY*) { return E_NOTIMPL; }
HRESULT CWTamblin::SetUserData(RV_UINT16, RV_UINT, RV_UINT) { return E_NOTIMPL; }
SESSION_EVENT* CWTamblin::GetEvent(RV_UINT16) { return nullptr; }
HRESULT CWTamblin::FreeEvent(RV_UINT16, SESSION_EVENT*) { return E_NOTIMPL; }
HRESULT CWTamblin::SetSessionTimeout(RV_UINT16, RV_UINT32) { return E_NOTIMPL; }
HRESULT CWTamblin::SetSessionParam(RV_UINT16, RV_INT32, const char*, RV_INT32) { return E_NOTIMPL; }
HRESULT CWTamblin::GetSessionParam(RV_UINT16, RV_INT32, char*, RV_INT32*) { return E_NOTIMPL; }
HRESULT CWTamblin::CloseSession(RV_UINT16) { return E_NOTIMPL; }
RV_UINT16 CWTamblin::CreateSession2(const char*, SESSIONTYPE, RV_UINT16, WBASE_NOTIFY*, RV_UINT32) { return 0; }
RV_UINT16 CWTamblin::CreateSession3(const char*, SESSIONTYPE, RV_UINT16, WBASE_NOTIFY*, RV_UINT32, BOOL) {
    return 0;
}

HRESULT CWTamblin::SetPreferAddr(RV_UINT32 dwPreferAddr) {
    m_GlobalConfig.m_ServerSelector.SetPreferAddr(dwPreferAddr);
    return S_OK;
}

RV_UINT32 CWTamblin::ParseAndSortAddrLink(const char* szServerAddrLink, RV_UINT32 dwAddrTypeMask, RV_UINT32,
                                          HANDLE, SESSIONSRVADDRITEM** ppSrvAddrItem) {
    if (szServerAddrLink == nullptr || ppSrvAddrItem == nullptr) return 0;
    std::vector<ServerAddrItem> list;
    if (!m_GlobalConfig.m_ServerSelector.ParseAndSortServer(szServerAddrLink, list, dwAddrTypeMask, TRUE)) return 0;
    SESSIONSRVADDRITEM* items = new (std::nothrow) SESSIONSRVADDRITEM[list.size() + 1];
    if (items == nullptr) return 0;
    for (size_t i = 0; i < list.size(); ++i) items[i] = list[i].addr;
    *ppSrvAddrItem = items;
    return static_cast<RV_UINT32>(list.size());
}

HRESULT CWTamblin::FreeSrvAddrItem(SESSIONSRVADDRITEM* pSrvAddrItem) {
    delete[] pSrvAddrItem;
    return S_OK;
}

HRESULT CWTamblin::InitPacedCtr(BOOL bPacedCtr, RV_UINT32 bitrate) {
    TamblinLog("InitPacedCtr,bPacedCtr = %d,bitrate = %d.\n", bPacedCtr, static_cast<int>(bitrate));
    if (m_GlobalConfig.m_pNetwork == nullptr) return E_POINTER;
    return m_GlobalConfig.m_pNetwork->InitPacedCtr(bPacedCtr, bitrate);
}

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

BOOL CWTamblin::OnUdpNetworkMsg(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) {
    if (bpFreeEvent != nullptr) *bpFreeEvent = TRUE;
    if (pEvent == nullptr) return TRUE;
    if (pEvent->nEventType == WNET_UDP_CLOSED) {
        TamblinLog("Udp Sock Closed,sock = %d,BindIP = %s,BindPort = %d.\n", static_cast<int>(sock),
                   IpText(pEvent->dwLocalIP).c_str(), pEvent->wLocalPort);
        if (pEvent->dwUserData != 0) {
            CloseSessionOtherSocket(sock, FALSE);
        } else {
            TamblinLog("Listen sock closed.\n");
            BOOL bServer = TRUE;
            m_ListenManager.OnUdpSockClosed(sock, bServer);
        }
        return TRUE;
    }
    if (pEvent->nEventType != WNET_UDP_DATA) return TRUE;
    const BYTE* p = pEvent->pData;
    if (p == nullptr || pEvent->nDataLen <= 4) {
        TamblinLog("OnUdpRecvComplete,error data,sessionid = %d,sock = %d,datalen = %d.\n", 0,
                   static_cast<int>(sock), pEvent->nDataLen);
        return TRUE;
    }
    if (tamblin::ReadU16(p) != static_cast<RV_UINT32>(pEvent->nDataLen)) return TRUE;
    const RV_UINT8 type = p[tamblin::kOffTypeVersion] >> tamblin::kTypeShift;
    if (type == tamblin::SESSION_PACKET_PING && pEvent->nDataLen == static_cast<RV_INT32>(tamblin::kPingSize)) {
        m_GlobalConfig.m_MsgWriter.WriteSessionPingRep(sock, tamblin::ReadU32(p + tamblin::kOffPingDestIp),
                                                       tamblin::ReadU32(p + tamblin::kOffPingTimeStamp),
                                                       pEvent->dwDestIP, pEvent->wDestPort);
    }
    return TRUE;
}

BOOL CWTamblin::OnTcpNetworkMsg(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) {
    if (bpFreeEvent != nullptr) *bpFreeEvent = TRUE;
    if (pEvent == nullptr) return TRUE;
    switch (pEvent->nEventType) {
        case WNET_TCP_ACCEPTED:
            TamblinLog("Tcp Accept,sock = %d,LocalIP = %s,LocalPort = %d,RemoteIP = %s,RemotePort = %d.\n",
                       static_cast<int>(sock), IpText(pEvent->dwLocalIP).c_str(), pEvent->wLocalPort,
                       IpText(pEvent->dwDestIP).c_str(), pEvent->wDestPort);
            break;
        case WNET_TCP_LISTEN_FAILED:
            TamblinLog("Tcp Listern Failed,sock = %d,Bind IP = %s,Bind Port = %d.\n", static_cast<int>(sock),
                       IpText(pEvent->dwLocalIP).c_str(), pEvent->wLocalPort);
            m_ListenManager.OnTcpListenFail(sock);
            break;
        case WNET_TCP_SEND_COMPLETE:
        case WNET_TCP_DATA:
        case WNET_TCP_CLOSED:
            // No session owns a socket yet.
            CloseSessionOtherSocket(sock, TRUE);
            break;
        default:
            break;
    }
    return TRUE;
}
