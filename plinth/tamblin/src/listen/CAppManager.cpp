/*
 * Keeps the application registry in one map, with each access to it made while m_AppLock is held.
 * A registration is screened before the lock is taken, then tested for a duplicate and stored
 * under it. Verification searches the client's offer for the application's own type, so the order
 * of the offer has no say in the type reported back.
 */
#include "listen/CAppManager.h"

#include "log/TamblinLog.h"
#include "security/CSessionSecurityFacroty.h"

using tamblin::TamblinLog;

HRESULT CAppManager::RegisterApplication(RV_UINT16 wApplicationID, WBASE_NOTIFY* pNotify, RV_UINT8 bSecurityType) {
    if (pNotify == nullptr) return E_POINTER;
    if (!CSessionSecurityFacroty::IsSupported(bSecurityType)) return E_FAIL;
    TamblinLog("CAppManager::RegisterApplication, wApplicationID = %u, bSecurityType = %u.\n", wApplicationID,
               bSecurityType);
    WBASELIB::WAutoLock guard(&m_AppLock);
    // The test and the insert share one hold of the lock, so two threads registering the same id
    // cannot both succeed, and the earlier entry stays untouched.
    if (m_mapApplication.count(wApplicationID) != 0) return E_FAIL;
    m_mapApplication[wApplicationID] = Application{wApplicationID, *pNotify, bSecurityType};
    return S_OK;
}

HRESULT CAppManager::UnRegisterApplication(RV_UINT16 wApplicationID) {
    WBASELIB::WAutoLock guard(&m_AppLock);
    m_mapApplication.erase(wApplicationID);
    return S_OK;
}

BOOL CAppManager::VerifySessionReq(RV_UINT16 wAppID, RV_UINT8 bSecurityCount, const RV_UINT8* bSecurityTypes,
                                   RV_UINT8& bSecurityType, WBASE_NOTIFY& AppNotify) {
    WBASELIB::WAutoLock guard(&m_AppLock);
    auto it = m_mapApplication.find(wAppID);
    if (it == m_mapApplication.end()) return FALSE;
    const Application& app = it->second;
    BOOL bMatched = FALSE;
    // A null list counts as an empty offer. With a registered type of 2, the offer {0, 2} matches
    // at i = 1.
    for (RV_UINT32 i = 0; bSecurityTypes != nullptr && i < bSecurityCount; ++i) {
        TamblinLog("Match client bSecurityTypes[%d] = %d", static_cast<int>(i), bSecurityTypes[i]);
        if (bSecurityTypes[i] == app.bSecurityType) {
            bMatched = TRUE;
            break;
        }
    }
    // Copied out under the lock, so the caller's values do not depend on the entry surviving a
    // later unregister.
    bSecurityType = app.bSecurityType;
    AppNotify = app.Notify;
    TamblinLog("Verify security type = %d, app id = %d, security count = %d.\n", app.bSecurityType, wAppID,
               bSecurityCount);
    return bMatched;
}

void CAppManager::Release() {
    WBASELIB::WAutoLock guard(&m_AppLock);
    m_mapApplication.clear();
}
