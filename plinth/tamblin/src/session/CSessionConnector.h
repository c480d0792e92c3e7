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

#include "session/IConnectorNotify.h"
#include "session/SessionServerList.h"
#include "wbaselib/WThread.h"

struct SessionServices;
struct WNET_EVENT;

class CSessionConnector : public WBASELIB::WThread {
public:
    CSessionConnector() = default;
    ~CSessionConnector() override;

    // FALSE for a null configuration. Both are borrowed.
    BOOL Init(SessionServices* pConfig, IConnectorNotify* pNotify);
    // pSrvList is the session's list, filled here. FALSE for null arguments
    // or a thread that cannot start.
    BOOL Start(const char* szServerAddr, ServerAddrList* pSrvList, SESSIONTYPE Type, RV_UINT16 wDstApplicationID,
               RV_UINT16 nSessionID, RV_UINT32 udpSock, BOOL bShareTcpCon);
    // Joins the thread; never call it on the connector's own thread.
    void Stop();

    RV_UINT32 ThreadProcEx() override;

private:
    struct ConnectResultInfo {
        BOOL bAbleConnected = FALSE;
        BOOL bSessionCreated = FALSE;
        BOOL bSockClosed = FALSE;
        ISessionSecurity* pSecurity = nullptr;
        RV_UINT8 bProtocolVersion = 0;
        RV_UINT8 bSecurityType = 0;
        RV_UINT16 nDstSessionID = 0;
        RV_UINT32 dwRemoteIP = 0;
        RV_UINT32 dwLocalIP = 0;
        RV_UINT16 wRemotePort = 0;
        RV_UINT16 wLocalPort = 0;
        std::vector<BYTE> received;  // stream bytes of the attempt so far
    };

    BOOL ConnnectServerItem(const ServerAddrItem& item);
    void ProcessEvent(RV_UINT32 sock, WNET_EVENT* pEvent, ConnectResultInfo& info);
    void ProcessAnswer(ConnectResultInfo& info);

    BOOL m_bShareTcpCon = FALSE;
    RV_UINT32 m_exUdpSock = 0;
    SessionServices* m_pConfig = nullptr;
    IConnectorNotify* m_pNotify = nullptr;
    std::string m_strServerAddr;
    SESSIONTYPE m_SessionType = SESSIONTYPE_RELIABLE;
    RV_UINT16 m_wDstAppID = 0;
    RV_UINT16 m_nSessionID = 0;
    ServerAddrList* m_pSrvList = nullptr;
};
