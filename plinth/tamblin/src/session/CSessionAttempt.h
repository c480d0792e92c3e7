#pragma once
// What the connector and the reconnector share: an attempt at one server
// item on their own thread. The attempt's socket (a TCP connection, a UDP
// socket of its own, or the session's shared UDP socket) delivers its events
// as thread messages, and the session hands over the answers that arrive on
// the shared socket; the attempt ends once decided, at its time limit or
// when the thread is stopped.
#include <functional>
#include <vector>

#include "session/SessionServerList.h"
#include "tamblin/SessionDefine.h"
#include "wbaselib/WThread.h"

struct SessionServices;
struct IWBuffer;
struct WNET_EVENT;
class ISessionSecurity;

// Thread messages of a connector or reconnector.
constexpr RV_UINT32 RECONNECTOR_MSG_TCP = 201;     // lParam = a TCP socket with events
constexpr RV_UINT32 RECONNECTOR_MSG_UDP = 202;     // lParam = a UDP socket with events
constexpr RV_UINT32 RECONNECTOR_MSG_ANSWER = 203;  // wParam = WNET_EVENT* handed over, lParam = IWBuffer* or 0

class CSessionAttemptThread : public WBASELIB::WThread {
protected:
    // What one attempt has learnt so far.
    struct AttemptResult {
        BOOL bAbleConnected = FALSE;  // the server answered or took the connection
        BOOL bSucceeded = FALSE;
        BOOL bSockClosed = FALSE;
        ISessionSecurity* pSecurity = nullptr;
        RV_UINT32 dwLocalIP = 0;
        RV_UINT16 wLocalPort = 0;
        std::vector<BYTE> received;  // TCP: stream bytes of the attempt so far
        bool Decided() const { return bSucceeded || bSockClosed; }
    };
    CSessionAttemptThread() = default;
    ~CSessionAttemptThread() override = default;

    // FALSE for a null configuration, which stays borrowed.
    BOOL SetServices(SessionServices* pConfig) {
        m_pConfig = pConfig;
        return pConfig != nullptr;
    }
    static bool IsUdpItem(const ServerAddrItem& item);
    // 0 when the item's kind has no socket or the network refuses one.
    RV_UINT32 OpenSocket(const ServerAddrItem& item);
    void CloseSocket(const ServerAddrItem& item, RV_UINT32 sock);
    // Sends the request (datagrams: again after every wake-up, one may be
    // lost; a stream once connected) and hands each event of the attempt's
    // socket but a close, which decides the attempt, to onEvent until
    // the result is decided, dwLimitMs have passed or the thread is stopped.
    // Then reports whether the server was reachable, unless the stop came
    // during a wait. FALSE when stopped during a wait.
    BOOL WaitForAnswer(const ServerAddrItem& item, RV_UINT32 sock, IWBuffer* pRequest, RV_UINT32 dwWaitMs,
                       RV_UINT32 dwLimitMs, AttemptResult& result, const std::function<void(WNET_EVENT*)>& onEvent);
    void OnAttemptEvent(const ServerAddrItem& item, WNET_EVENT* pEvent, IWBuffer* pRequest, AttemptResult& result,
                        const std::function<void(WNET_EVENT*)>& onEvent);
    // Gives back every event still waiting in the queue (answers handed over).
    void DropQueuedAnswers();

    // What the attempts are for: the session, its kind and its server list.
    void SetTarget(ServerAddrList* pSrvList, SESSIONTYPE type, RV_UINT16 wDstAppID, RV_UINT16 nSessionID,
                   RV_UINT32 udpSock, BOOL bShareTcpCon) {
        m_pSrvList = pSrvList;
        m_SessionType = type;
        m_wDstAppID = wDstAppID;
        m_nSessionID = nSessionID;
        m_exUdpSock = udpSock;
        m_bShareTcpCon = bShareTcpCon;
    }

    SessionServices* m_pConfig = nullptr;
    ServerAddrList* m_pSrvList = nullptr;  // the session's
    SESSIONTYPE m_SessionType = SESSIONTYPE_RELIABLE;
    RV_UINT16 m_wDstAppID = 0;
    RV_UINT16 m_nSessionID = 0;
    RV_UINT32 m_exUdpSock = 0;  // the session's shared UDP socket, or 0
    BOOL m_bShareTcpCon = FALSE;
};
