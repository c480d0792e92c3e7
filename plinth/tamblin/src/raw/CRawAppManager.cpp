/*
 * Offers traffic that no session takes to the registered applications, comparing the start of the
 * data with each pattern. A TCP connection is matched on a data event and then claimed, which
 * stores the application's id as the socket's user value; datagrams are matched one by one.
 * Registration, matching, event retrieval and removal all hold m_RawAppLock, so an application
 * cannot be destroyed while another thread uses it here. Init must come before a TCP application
 * is registered.
 */
#include "raw/CRawAppManager.h"

#include "log/TamblinLog.h"

CRawAppManager::~CRawAppManager() { Release(); }

BOOL CRawAppManager::Init(IWNetwork* pNetwork, NetMsgAllocator* pMsgAllocator) {
    if (!pNetwork || !pMsgAllocator) return FALSE;
    m_pNetwork = pNetwork;
    m_pMsgAllocator = pMsgAllocator;
    return TRUE;
}

RV_UINT32 CRawAppManager::RegisterRawApplication(SESSIONRAWAPP* pApplication, WBASE_NOTIFY* pNotify) {
    // The length test must precede construction, because the constructor copies dwFlagLen bytes
    // into a fixed array.
    if (!pApplication || !pNotify || pApplication->dwFlagLen > SESSION_RAWAPP_FLAG_MAX) return 0;
    auto app = std::make_unique<RawApplication>(*pApplication, *pNotify, m_pNetwork);
    WBASELIB::WAutoLock guard(&m_RawAppLock);
    // The id is known before the thread can see any event.
    app->dwRawAppID = m_dwRawAppIDBase;
    // On failure the unique_ptr destroys the application, and neither the id nor the counts have
    // moved yet.
    if (app->bSupportTCP && !(m_pNetwork && app->Start(m_pMsgAllocator))) return 0;
    ++m_dwRawAppIDBase;
    if (app->bSupportUDP) ++m_lUdpRawAppCount;
    if (app->bSupportTCP) ++m_lTcpRawAppCount;
    const RV_UINT32 id = app->dwRawAppID;
    m_mapRawApp.emplace(id, std::move(app));
    return id;
}

// Call under m_RawAppLock. The counts fall by the same flags that raised them, so an application
// taking both protocols leaves both counts.
void CRawAppManager::StopApp(RawApplication* pApp) {
    if (pApp->bSupportUDP) --m_lUdpRawAppCount;
    if (pApp->bSupportTCP) --m_lTcpRawAppCount;
    pApp->Stop();
}

HRESULT CRawAppManager::UnRegisterRawApplication(RV_UINT32 dwRawAppID) {
    WBASELIB::WAutoLock guard(&m_RawAppLock);
    auto it = m_mapRawApp.find(dwRawAppID);
    if (it == m_mapRawApp.end()) return S_OK;
    StopApp(it->second.get());
    // Erasing runs the destructor, which calls Stop again; that second call finds no sockets or
    // events left.
    m_mapRawApp.erase(it);
    return S_OK;
}

WNET_EVENT* CRawAppManager::GetRawEvent(RV_UINT32 dwRawAppID) {
    WBASELIB::WAutoLock guard(&m_RawAppLock);
    auto it = m_mapRawApp.find(dwRawAppID);
    return it == m_mapRawApp.end() ? nullptr : it->second->TakeEvent();
}

void CRawAppManager::FreeRawEvent(RV_UINT32, WNET_EVENT* pEvent) {
    if (!pEvent || !m_pNetwork) return;
    if (pEvent->nEventType == WNET_UDP_DATA || pEvent->nEventType == WNET_UDP_CLOSED)
        m_pNetwork->UdpFreeEvent(pEvent->sock, pEvent);
    else
        m_pNetwork->TcpFreeEvent(pEvent->sock, pEvent);
}

BOOL CRawAppManager::OnTcpNetworkMsg(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) {
    *bpFreeEvent = TRUE;
    if (!pEvent) return FALSE;
    WBASELIB::WAutoLock guard(&m_RawAppLock);
    if (m_lTcpRawAppCount < 1) return FALSE;
    // Ids start at 0x10000, so a larger value than 0xFFFF names a claimed connection and needs no
    // matching. If that application is gone, a data event falls through to the patterns below.
    if (pEvent->dwUserData > 0xFFFF) {
        auto it = m_mapRawApp.find(static_cast<RV_UINT32>(pEvent->dwUserData));
        if (it != m_mapRawApp.end()) return it->second->OnTcpNetworkMsg(sock, pEvent, bpFreeEvent);
    }
    if (pEvent->nEventType != WNET_TCP_DATA) return FALSE;
    // The map is walked by rising id, so when two patterns both fit, the lower id wins.
    for (auto& entry : m_mapRawApp) {
        RawApplication* app = entry.second.get();
        if (!app->bSupportTCP || !app->Matches(pEvent->pData, pEvent->nDataLen)) continue;
        // Claiming first means the socket is already recorded for Stop when the user hears of its
        // first event.
        app->Claim(sock);
        return app->OnTcpNetworkMsg(sock, pEvent, bpFreeEvent);
    }
    return FALSE;
}

BOOL CRawAppManager::OnUdpNetworkMsg(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) {
    *bpFreeEvent = TRUE;
    if (!pEvent || pEvent->nEventType != WNET_UDP_DATA) return FALSE;
    WBASELIB::WAutoLock guard(&m_RawAppLock);
    if (m_lUdpRawAppCount < 1) return FALSE;
    for (auto& entry : m_mapRawApp) {
        RawApplication* app = entry.second.get();
        if (!app->bSupportUDP || !app->Matches(pEvent->pData, pEvent->nDataLen)) continue;
        return app->OnUdpNetworkMsg(sock, pEvent, bpFreeEvent);
    }
    return FALSE;
}

// m_dwRawAppIDBase is not reset, so later registrations do not start again at the removed ids.
void CRawAppManager::Release() {
    WBASELIB::WAutoLock guard(&m_RawAppLock);
    for (auto& entry : m_mapRawApp) entry.second->Stop();
    m_mapRawApp.clear();
    m_lUdpRawAppCount = 0;
    m_lTcpRawAppCount = 0;
}

RV_INT32 CRawAppManager::GetUdpRawAppCount() {
    WBASELIB::WAutoLock guard(&m_RawAppLock);
    return m_lUdpRawAppCount;
}

RV_INT32 CRawAppManager::GetTcpRawAppCount() {
    WBASELIB::WAutoLock guard(&m_RawAppLock);
    return m_lTcpRawAppCount;
}
