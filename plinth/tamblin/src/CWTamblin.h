#pragma once
// The transport component: the one object the library creates, reached
// through ITamblin2 (or the older ITamblin). It owns the configuration, the
// working threads, the listen, application and raw-application managers,
// the sessions (CSessionManager: ids, pools, maps, queues, free list) and
// the manager thread, and routes every socket event to its owner.
//
// Threads: Start, Stop and Release on the owner's thread; the session API
// on any user thread; the working threads call the INetworkMsgCallback
// face; the manager thread runs the session timers (message 210), the
// periodic checks and the delayed freeing of closed sessions.
#include <atomic>

#include "component/CFrameUnknown.h"
#include "component/IWTimer.h"
#include "config/CGlobalConfig.h"
#include "listen/CAppManager.h"
#include "listen/CListenManager.h"
#include "listen/CWorkingThreadManager.h"
#include "listen/INetworkMsgCallback.h"
#include "raw/CRawAppManager.h"
#include "session/CSessionManager.h"
#include "tamblin/ITamblin2.h"
#include "wbaselib/WThread.h"

class CWTamblin : public ITamblin,
                  public ITamblin2,
                  public CFrameUnknown,
                  public WBASELIB::WThread,
                  public IWTimer,
                  public INetworkMsgCallback {
public:
    // The creator of the component table: null for a null phr; otherwise
    // the new object's non-delegating face, or null (with the failure in
    // *phr) when it could not be made.
    static INonDelegatingUnknown* CreateInstance(IUnknown* pUnkOuter, IComponentFactory* pFactory, int* phr);

    // IUnknown, on both faces: forwarded to the controlling unknown.
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Start(BOOL bRunServer) override;
    HRESULT Stop() override;
    RV_UINT32 AddUdpListen(RV_UINT32 dwBindIP, RV_UINT16 wBindPort) override;
    RV_UINT32 AddUdpListen2(RV_UINT32 dwBindIP, RV_UINT16 wBindPort, BOOL bServer) override;
    HRESULT RemoveUdpListen(RV_UINT32 uListen) override;
    RV_UINT32 AddTcpListen(RV_UINT32 dwBindIP, RV_UINT16 wBindPort) override;
    RV_UINT32 AddTcpListen2(RV_UINT32 dwBindIP, RV_UINT16 wBindPort, BOOL bServer) override;
    HRESULT RemoveTcpListen(RV_UINT32 uListen) override;
    HRESULT GetAddrLink(char* lpszLink, RV_UINT32* pdwSize, BOOL bTcp, BOOL bUdp) override;
    HRESULT RegisterApplication(RV_UINT16 wApplicationID, WBASE_NOTIFY* pNotify, RV_UINT8 bSecurityType) override;
    HRESULT UnRegisterApplication(RV_UINT16 wApplicationID) override;
    RV_UINT32 RegisterRawApplication(SESSIONRAWAPP* pApplication, WBASE_NOTIFY* pNotify) override;
    HRESULT UnRegisterRawApplication(RV_UINT32 dwRawAppID) override;
    WNET_EVENT* GetRawEvent(RV_UINT32 dwRawAppID) override;
    HRESULT FreeRawEvent(RV_UINT32 dwRawAppID, WNET_EVENT* pEvent) override;
    RV_UINT16 CreateSession(const char* szServerAddrLink, SESSIONTYPE Type, RV_UINT16 wDstApplicationID,
                            WBASE_NOTIFY* pNotify) override;
    HRESULT Send(RV_UINT16 nSessionID, BYTE* pbData, RV_UINT32 dwDataLen) override;
    HRESULT GetSessionInfo(RV_UINT16 nSessionID, SESSIONINFO* pInfo) override;
    HRESULT SetSessionNotify(RV_UINT16 nSessionID, WBASE_NOTIFY* pNotify) override;
    HRESULT SetUserData(RV_UINT16 nSessionID, RV_UINT dwUserData1, RV_UINT dwUserData2) override;
    SESSION_EVENT* GetEvent(RV_UINT16 nSessionID) override;
    HRESULT FreeEvent(RV_UINT16 nSessionID, SESSION_EVENT* pEvent) override;
    HRESULT SetSessionTimeout(RV_UINT16 nSessionID, RV_UINT32 dwTimeout) override;
    HRESULT SetSessionParam(RV_UINT16 nSessionID, RV_INT32 nParamType, const char* pValue,
                            RV_INT32 nValueSize) override;
    HRESULT GetSessionParam(RV_UINT16 nSessionID, RV_INT32 nParamType, char* pValue, RV_INT32* pValueSize) override;
    HRESULT CloseSession(RV_UINT16 nSessionID) override;
    HRESULT SetPreferAddr(RV_UINT32 dwPreferAddr) override;
    RV_UINT16 CreateSession2(const char* szServerAddrLink, SESSIONTYPE Type, RV_UINT16 wDstApplicationID,
                             WBASE_NOTIFY* pNotify, RV_UINT32 uUdpListen) override;
    RV_UINT16 CreateSession3(const char* szServerAddrLink, SESSIONTYPE Type, RV_UINT16 wDstApplicationID,
                             WBASE_NOTIFY* pNotify, RV_UINT32 uUdpListen, BOOL bShareTCP) override;
    RV_UINT32 ParseAndSortAddrLink(const char* szServerAddrLink, RV_UINT32 dwAddrTypeMask, RV_UINT32 dwReserved,
                                   HANDLE hReserved, SESSIONSRVADDRITEM** ppSrvAddrItem) override;
    HRESULT FreeSrvAddrItem(SESSIONSRVADDRITEM* pSrvAddrItem) override;
    HRESULT InitPacedCtr(BOOL bPacedCtr, RV_UINT32 bitrate) override;

    // Runs Stop.
    ~CWTamblin() override;
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    HRESULT OnTimer(RV_UINT32 dwTimerID) override;

    // Working threads: one socket event at a time.
    BOOL OnUdpNetworkMsg(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) override;
    BOOL OnTcpNetworkMsg(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) override;

protected:
    // The manager thread.
    RV_UINT32 ThreadProcEx() override;

private:
    CWTamblin(IUnknown* pUnkOuter, IComponentFactory* pFactory, int* phr);

    void CloseSessionOtherSocket(RV_UINT32 sock, BOOL bTcp);
    void OnUdpSockClosedEvent(RV_UINT32 sock, WNET_EVENT* pEvent);

    CGlobalConfig m_GlobalConfig;
    CWorkingThreadManager m_WorkingThreadMgr;
    CAppManager m_AppManager;
    CListenManager m_ListenManager;
    CRawAppManager m_RawAppManager;
    CSessionManager m_Sessions;
    // Start succeeded and Stop has not run since (owner's thread only).
    BOOL m_bStarted = FALSE;
    // A wake-up message is queued for the manager thread.
    std::atomic<bool> m_bManagerWakePosted{false};
};
