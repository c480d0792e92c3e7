#pragma once
// The application's components, alive as long as the application object.
// Returned components carry no new reference.
#include "MeetingCore/ClientRecords.h"
#include "wbaselib/unknwn.h"

struct IComponentFactory;
struct IWNetwork;
struct ITamblin2;

namespace meetingcore {

class ILocalDBInterface;
class ILocalAVDevice;
class IAudioTest;
class IEntranceServerAction;
class ICheckUpdateAction;
class IAVEnvComponent;
class IAVMonitorData;

class IAppComponent {
public:
    // Null intf: no local database.
    virtual RV_BOOL InitDeviceFeature(ILocalDBInterface* intf) = 0;
    virtual RV_BOOL ReloadFeature(ILocalDBInterface* intf, bool local, bool net) = 0;
    virtual RV_BOOL EnableDevice(const TerminalDeviceInfo& device) = 0;
    virtual IComponentFactory* GetComponentFactory() = 0;
    virtual IWNetwork* GetNetwork() = 0;
    virtual ITamblin2* GetTamblin() = 0;
    virtual IUnknown* GetMsgPumpFactory() = 0;
    virtual IUnknown* GetDatabaseManager() = 0;
    // Created on the first call; null when that fails (the next call tries again).
    virtual IUnknown* GetWebRequest() = 0;
    virtual ILocalDBInterface* GetLocalDBInterface() = 0;
    virtual ILocalAVDevice* GetLocalAVDevice() = 0;
    // Null before EnableDevice.
    virtual IAudioTest* GetAudioTestInterface() = 0;
    // Created on the first call and kept.
    virtual IEntranceServerAction* GetEntranceServerAction() = 0;
    virtual ICheckUpdateAction* GetCheckUpdateAction() = 0;
    virtual IAVEnvComponent* GetAVEncComponent() = 0;
    virtual IAVMonitorData* GetAVMonitor() = 0;

protected:
    ~IAppComponent() = default;
};

}  // namespace meetingcore
