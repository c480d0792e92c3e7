#pragma once
// Carries the client's feature lists into the framework's configuration
// centre and answers the centre's questions about the terminal's properties.
// Lives on the GUI thread; only the property map is reached from the centre's
// side, under m_property_value_mutex.
#include <map>
#include <string>

#include "IConfigCenter.h"
#include "IGetClientProperty.h"
#include "MeetingCore/IConfigChannel.h"
#include "MeetingCore/ILocalDBInterface.h"
#include "MeetingCore/MeetingRecords.h"
#include "wbaselib/WLock.h"

struct IComponentFactory;

namespace meetingcore {

class IAppConfig;

class ConfigChannel : public IConfigChannel, public IGetClientProperty {
public:
    ConfigChannel();
    // Detaches from the centre (UnInit).
    virtual ~ConfigChannel();
    ConfigChannel(const ConfigChannel&) = delete;
    ConfigChannel& operator=(const ConfigChannel&) = delete;

    // Takes the centre from the factory (one reference) and registers this
    // channel as its property source; false for a null factory or a refused
    // interface, else the registration's result.
    bool Init(IComponentFactory* factory);
    // Removes the property source, clears the centre's features and lets it go.
    void UnInit();

    // Forwarding to the centre: false without a centre, with a null or empty
    // key, or with a missing value or buffer.
    RV_BOOL LocalSet(const char* key, Condition* listCond, RV_UINT32 condNum, const char* val) override;
    RV_BOOL LocalGet(const char* key, char* val, RV_UINT32* valLen) override;
    RV_BOOL Set(char* key, char* val) override;
    RV_BOOL Get(char* key, char* val, RV_UINT32* len) override;
    RV_BOOL Remove(const char* key);
    RV_BOOL Clear();
    RV_UINT32 Size();
    RV_BOOL GetBool(const char* key, RV_INT32* value);
    RV_BOOL GetInt64(const char* key, RV_INT64* value);
    RV_BOOL GetDouble(const char* key, double* value);

    // The terminal's properties as the centre reads them.
    void SetPropertyValue(const TerminalDeviceInfo& info);
    // Called by the centre on its thread.
    BOOL GetPropertyValue(const RV_CHAR* name, RV_CHAR* value, RV_UINT32* size) override;

    // A local list: {code: [{"value": v, "conditions": {property: text}}...]}.
    // A size of 0 or less loads nothing; the text is read up to its zero byte.
    void LoadLocalFeature(const char* text, RV_INT32 size);
    // A net list: [{"code": text, "value": bool}...].
    void LoadNetFeature(const char* text, RV_INT32 size);

    // Loads the document's default lists (always) and, when a database is
    // given, the stored lists that the flags ask for. False when neither flag
    // is set.
    bool ReloadFeature(IAppConfig* config, ILocalDBInterface* db, bool local, bool net);

    IConfigCenter* GetConfigCenter() { return m_config_center; }

private:
    WBASELIB::WLock m_property_value_mutex;
    std::map<std::string, std::string> m_property_value;
    IConfigCenter* m_config_center = nullptr;
};

}  // namespace meetingcore
