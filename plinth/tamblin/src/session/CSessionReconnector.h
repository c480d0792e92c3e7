#pragma once
// The opened session's way back after a lost connection. The session owns at
// most one and starts it from OnDisconnect; until the reconnection exchange
// is built this one reports failure at once, so the session closes itself
// (SESSION_EVENT_CLOSED) instead of waiting for nothing.
#include "session/IReconnectorNotify.h"
#include "session/SessionServerList.h"
#include "wbaselib/WThread.h"

struct SessionServices;

class CSessionReconnector : public WBASELIB::WThread {
public:
    CSessionReconnector() = default;
    ~CSessionReconnector() override;

    BOOL Init(SessionServices* pConfig, IReconnectorNotify* pNotify);
    BOOL Start(ServerAddrList* pSrvList, const ServerAddrItem& CurrentItem, SESSIONTYPE Type,
               RV_UINT16 wDstApplicationID, RV_UINT16 nSessionID, RV_UINT16 nDstSessionID, RV_UINT8 bProtocolVerion,
               RV_UINT8 bSecurityType, RV_UINT16 wRecvLastSeqnum, RV_UINT32 dwTimeoutValue, RV_UINT32 udpSock,
               BOOL bShareTcpCon);
    // Joins the thread; never on the reconnector's own thread.
    void Stop();

    RV_UINT32 ThreadProcEx() override;

private:
    SessionServices* m_pConfig = nullptr;
    IReconnectorNotify* m_pNotify = nullptr;
    RV_UINT32 m_dwTimeoutValue = 45000;
    RV_UINT16 m_nSessionID = 0;
    RV_UINT16 m_nDstSessionID = 0;
    ServerAddrItem m_CurrentSrvItem{};
    ServerAddrList* m_pSrvList = nullptr;
};
