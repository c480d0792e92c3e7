#pragma once
// The opening side's search for a server: on its own thread it parses and
// sorts the session's address link, then tries the servers in order, each
// with one request and up to the connect-attempt wait for the answer, and
// reports once to its session (IConnectorNotify) unless it is stopped.
//
// The socket of an attempt delivers its events to this thread until the
// attempt is decided; from then on the thread takes none of its events, so
// whatever the server sent after its answer stays with the socket (or, when
// it came in the same read, is handed to the session with the report).
#include <string>
#include <vector>

#include "session/CSessionAttempt.h"
#include "session/IConnectorNotify.h"

class CSessionConnector : public CSessionAttemptThread {
public:
    CSessionConnector() = default;
    ~CSessionConnector() override;

    // FALSE for a null configuration. Both are borrowed.
    BOOL Init(SessionServices* pConfig, IConnectorNotify* pNotify) {
        m_pNotify = pNotify;
        return SetServices(pConfig);
    }
    // pSrvList is the session's list, filled here. FALSE for null arguments
    // or a thread that cannot start.
    BOOL Start(const char* szServerAddr, ServerAddrList* pSrvList, SESSIONTYPE Type, RV_UINT16 wDstApplicationID,
               RV_UINT16 nSessionID, RV_UINT32 udpSock, BOOL bShareTcpCon);
    // Joins the thread; never call it on the connector's own thread.
    void Stop();

    RV_UINT32 ThreadProcEx() override;

private:
    // bSucceeded: the server accepted the session.
    struct ConnectResultInfo : AttemptResult {
        RV_UINT8 bProtocolVersion = 0;
        RV_UINT8 bSecurityType = 0;
        RV_UINT16 nDstSessionID = 0;
        RV_UINT32 dwRemoteIP = 0;
        RV_UINT16 wRemotePort = 0;
    };

    BOOL ConnnectServerItem(const ServerAddrItem& item);
    void ProcessEvent(WNET_EVENT* pEvent, ConnectResultInfo& info);
    void ProcessAnswer(ConnectResultInfo& info);

    IConnectorNotify* m_pNotify = nullptr;
    std::string m_strServerAddr;
};
