#pragma once
// Claims traffic that reaches the transport's listening sockets but is not
// session traffic: a raw application registers a byte pattern and receives
// every datagram and every TCP connection whose data begins with it.
//
// Threads: registration and event retrieval on user threads, matching on
// the component's working threads. Lock order: m_RawAppLock, then an
// application's own lock.
#include <map>
#include <memory>

#include "config/TransportPools.h"
#include "raw/RawApplication.h"

// Raw application ids start above every session id, so that a socket's user
// value tells a raw application's socket from a session's.
constexpr RV_UINT32 kRawAppIDBase = 0x10000;

class CRawAppManager {
public:
    CRawAppManager() = default;
    // Release() if the component did not.
    ~CRawAppManager();
    CRawAppManager(const CRawAppManager&) = delete;
    CRawAppManager& operator=(const CRawAppManager&) = delete;

    // FALSE when either is null; both are borrowed.
    BOOL Init(IWNetwork* pNetwork, NetMsgAllocator* pMsgAllocator);
    // 0 for a null argument or a pattern longer than 32 bytes.
    RV_UINT32 RegisterRawApplication(SESSIONRAWAPP* pApplication, WBASE_NOTIFY* pNotify);
    // S_OK always; an unknown id changes nothing.
    HRESULT UnRegisterRawApplication(RV_UINT32 dwRawAppID);
    // The application's oldest event (the caller owns it until FreeRawEvent), or null.
    WNET_EVENT* GetRawEvent(RV_UINT32 dwRawAppID);
    // Gives an event back to the network layer; the id is not used.
    void FreeRawEvent(RV_UINT32 dwRawAppID, WNET_EVENT* pEvent);

    // Traffic no session takes. TRUE when an application took it (for UDP
    // also when the application had to drop it); *bpFreeEvent FALSE when
    // the event was queued.
    BOOL OnTcpNetworkMsg(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent);
    BOOL OnUdpNetworkMsg(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent);

    // Stops and removes every application.
    void Release();

    RV_INT32 GetUdpRawAppCount();
    RV_INT32 GetTcpRawAppCount();

private:
    void StopApp(RawApplication* pApp);

    RV_INT32 m_lUdpRawAppCount = 0;
    RV_INT32 m_lTcpRawAppCount = 0;
    IWNetwork* m_pNetwork = nullptr;
    NetMsgAllocator* m_pMsgAllocator = nullptr;
    std::map<RV_UINT32, std::unique_ptr<RawApplication>> m_mapRawApp;
    RV_UINT32 m_dwRawAppIDBase = kRawAppIDBase;
    WBASELIB::WLock m_RawAppLock;
};
