#include "session/CSessionReconnector.h"

#include <cerrno>

#include "log/TamblinLog.h"

using tamblin::TamblinLog;

CSessionReconnector::~CSessionReconnector() { Stop(); }

BOOL CSessionReconnector::Init(SessionServices* pConfig, IReconnectorNotify* pNotify) {
    if (!pConfig) return FALSE;
    m_pConfig = pConfig;
    m_pNotify = pNotify;
    return TRUE;
}

BOOL CSessionReconnector::Start(ServerAddrList* pSrvList, const ServerAddrItem& CurrentItem, SESSIONTYPE Type,
                                RV_UINT16 wDstApplicationID, RV_UINT16 nSessionID, RV_UINT16 nDstSessionID,
                                RV_UINT8 /*bProtocolVerion*/, RV_UINT8 /*bSecurityType*/, RV_UINT16 wRecvLastSeqnum,
                                RV_UINT32 dwTimeoutValue, RV_UINT32 /*udpSock*/, BOOL /*bShareTcpCon*/) {
    if (!pSrvList) return FALSE;
    Stop();
    m_pSrvList = pSrvList;
    m_CurrentSrvItem = CurrentItem;
    m_nSessionID = nSessionID;
    m_nDstSessionID = nDstSessionID;
    m_dwTimeoutValue = dwTimeoutValue;
    TamblinLog(
        "Start Session Reconnector,sessionid = %d,dst sessionid = %d,dst appid = %d,sessiontype = %d,\t\t recv last "
        "seqnum = %d,TimeoutValue = %d.\n",
        nSessionID, nDstSessionID, wDstApplicationID, static_cast<int>(Type), wRecvLastSeqnum,
        static_cast<int>(dwTimeoutValue));
    if (!StartThread()) {
        TamblinLog("CSessionReconnector thread start failed. session:%d err:%d\n", nSessionID, errno);
        return FALSE;
    }
    return TRUE;
}

void CSessionReconnector::Stop() {
    if (!IsStarted()) return;
    TamblinLog("Start stoping session reconnector,sessionid = %d.\n", m_nSessionID);
    StopThread();
    TamblinLog("Session reconnector stoped,sessionid = %d.\n", m_nSessionID);
}

RV_UINT32 CSessionReconnector::ThreadProcEx() {
    // No reconnection exchange yet: the attempt fails as a silent server would.
    const int result = -2;
    if (IsStopRequested()) return 0;
    TamblinLog("Reconnect server failed,sessionid = %d,dst sessionid = %d,result = %d.\n", m_nSessionID,
               m_nDstSessionID, result);
    if (m_pNotify) m_pNotify->OnSessionReconnectFailed();
    return 0;
}
