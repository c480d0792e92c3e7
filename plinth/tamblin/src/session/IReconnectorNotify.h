#pragma once
#include "security/ISessionSecurity.h"
#include "session/SessionServerList.h"

// What a reconnector reports to its session, on the reconnector's thread.
class IReconnectorNotify {
public:
    // The peer took the connection back; wPeerLastRecvSeqnum is the last data
    // sequence number it received. The security object passes to the session.
    virtual void OnSessionReconnectSucceed(const ServerAddrItem& SrvItem, ISessionSecurity* pSecurity,
                                           RV_UINT8 bSecurityType, RV_UINT16 wPeerLastRecvSeqnum, RV_UINT32 sock,
                                           RV_UINT32 dwLocalIP, RV_UINT16 wLocalPort) = 0;
    // The peer refused, or the budget is spent.
    virtual void OnSessionReconnectFailed() = 0;

protected:
    virtual ~IReconnectorNotify() = default;
};
