#pragma once
// The registry of server applications: who answers session requests for
// which application id, with which security type, told through which target.
// Registration runs on user threads, verification on the working threads.
#include <map>

#include "wbaselib/WLock.h"
#include "wbaselib/wbasemsg.h"

class CAppManager {
public:
    struct Application {
        RV_UINT16 wApplicationID;
        WBASE_NOTIFY Notify;
        RV_UINT8 bSecurityType;
    };

    BOOL Init() { return TRUE; }
    // E_POINTER for a null target, E_FAIL for a security type the transport
    // does not support or an id already registered; the target is copied.
    HRESULT RegisterApplication(RV_UINT16 wApplicationID, WBASE_NOTIFY* pNotify, RV_UINT8 bSecurityType);
    // S_OK whether or not the id was registered.
    HRESULT UnRegisterApplication(RV_UINT16 wApplicationID);
    // TRUE when wAppID is registered and one of the first bSecurityCount
    // offered types equals its registered type. For a registered id the
    // registered type and target are filled in whether or not one matched;
    // for an unknown id both are left as they were.
    BOOL VerifySessionReq(RV_UINT16 wAppID, RV_UINT8 bSecurityCount, const RV_UINT8* bSecurityTypes,
                          RV_UINT8& bSecurityType, WBASE_NOTIFY& AppNotify);
    void Release();

private:
    std::map<RV_UINT16, Application> m_mapApplication;
    WBASELIB::WLock m_AppLock;
};
