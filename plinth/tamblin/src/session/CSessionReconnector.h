#pragma once
// The opened session's way back after a lost connection: on its own thread
// it sends reconnect requests to the server the session was using, one
// attempt after another within the session's reconnection budget, until the
// peer takes the connection back, refuses, or the budget is spent, and
// reports once to its session (IReconnectorNotify) unless it is stopped.
//
// The session owns at most one, starts it from OnDisconnect and stops it
// (joining the thread) when it is established again, at the next
// disconnection or at Close; never on this thread.
#include "session/CSessionAttempt.h"
#include "session/IReconnectorNotify.h"

class CSessionReconnector : public CSessionAttemptThread {
public:
    CSessionReconnector() = default;
    // Stops the thread when it still runs.
    ~CSessionReconnector() override;

    // FALSE for a null configuration. Both are borrowed.
    BOOL Init(SessionServices* pConfig, IReconnectorNotify* pNotify) {
        m_pNotify = pNotify;
        return SetServices(pConfig);
    }
    // FALSE for a null list or a thread that cannot start. CurrentItem is the
    // server to go back to; dwTimeoutValue the budget in ms.
    BOOL Start(ServerAddrList* pSrvList, const ServerAddrItem& CurrentItem, SESSIONTYPE Type,
               RV_UINT16 wDstApplicationID, RV_UINT16 nSessionID, RV_UINT16 nDstSessionID, RV_UINT8 bProtocolVerion,
               RV_UINT8 bSecurityType, RV_UINT16 wRecvLastSeqnum, RV_UINT32 dwTimeoutValue, RV_UINT32 udpSock,
               BOOL bShareTcpCon);
    // Joins the thread; never on the reconnector's own thread.
    void Stop();

    RV_UINT32 ThreadProcEx() override;

    // Results of one attempt.
    static constexpr int kReconnected = 0;
    static constexpr int kRefused = -1;
    static constexpr int kNoAnswer = -2;
    static constexpr int kNoRequest = -3;

private:
    // bSucceeded: the peer took the connection back.
    struct ReconnectResultInfo : AttemptResult {
        BOOL bReject = FALSE;
        RV_UINT16 wPeerRecvLastSeqnum = 0;
    };

    int ReconnectServerItem(ServerAddrItem& item);
    void ProcessEvent(WNET_EVENT* pEvent, ReconnectResultInfo& info);
    void ProcessAnswer(const BYTE* p, RV_UINT32 len, const WNET_EVENT* pEvent, ReconnectResultInfo& info);

    IReconnectorNotify* m_pNotify = nullptr;
    RV_UINT32 m_dwTimeoutValue = 45000;
    RV_UINT16 m_nDstSessionID = 0;
    RV_UINT8 m_bProtocolVersion = 3;
    RV_UINT8 m_bSecurityType = 0;
    RV_UINT16 m_wRecvLastSeqnum = 0;
    RV_UINT32 m_dwSingleTimetout = 0;
    ServerAddrItem m_CurrentSrvItem{};
};
