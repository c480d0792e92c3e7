#pragma once
#include "security/ISessionSecurity.h"
#include "session/SessionServerList.h"

// What a connector reports to the session that started it, on the
// connector's own thread.
class IConnectorNotify {
public:
    // The server in SrvItem accepted. The socket is bound to the session id
    // and still delivers to the connector's thread; the security object
    // passes to the session. pSurplus/dwSurplus: stream bytes that followed
    // the answer in the same read (the server's first packets), valid only
    // during the call.
    virtual void OnSessionConnectSucceed(const ServerAddrItem& SrvItem, ISessionSecurity* pSecurity,
                                         RV_UINT8 bProtocolVersion, RV_UINT8 bSecurityType, RV_UINT16 nDstSessionID,
                                         RV_UINT32 sock, RV_UINT32 dwLocalIP, RV_UINT16 wLocalPort,
                                         const BYTE* pSurplus, RV_UINT32 dwSurplus) = 0;
    // No server accepted.
    virtual void OnSessionConnectFailed() = 0;

protected:
    virtual ~IConnectorNotify() = default;
};
