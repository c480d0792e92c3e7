/*
 * Turns feature lists written as JSON into settings of the framework's configuration centre, and
 * serves the terminal's properties back to it. ReloadFeature picks the default and stored texts
 * and passes them to two loaders: local rules carry conditions and go through LocalSet, net
 * entries are plain switches and go through Set. The other accessors check their arguments and
 * forward to the centre. Init has to succeed in obtaining the centre first, since without it the
 * loaders parse their text but store nothing. The feature loading logs under the name
 * AppComponent, not ConfigChannel.
 */
#include "runtime/ConfigChannel.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "IComponentFactory.h"
#include "MeetingCore/IAppConfig.h"
#include "frameworksdk/CVCLogUtil.h"
#include "wbaselib/ComRef.h"

namespace meetingcore {

namespace {

// The first read of a stored list offers 5120 bytes; if the database refuses, the second offers
// 5120 * 5 = 25600.
constexpr RV_UINT32 kStoredFeatureSize = 5120;
constexpr RV_UINT32 kStoredFeatureGrowth = 5;

bool HasKey(const char* key) { return key && key[0] != '\0'; }

// The text of a rule's value; empty when it has none that converts.
std::string RuleValueText(const rapidjson::Value& rule) {
    if (!rule.IsObject()) return std::string();
    auto it = rule.FindMember("value");
    if (it == rule.MemberEnd()) return std::string();
    const rapidjson::Value& v = it->value;
    if (v.IsString()) return std::string(v.GetString(), v.GetStringLength());
    if (v.IsBool()) return v.GetBool() ? "true" : "false";
    // A value of 7 gives "7", and 0.5 gives "0.500000" because %f writes six decimals. An integer
    // beyond the signed 32-bit range, such as 3000000000, passes none of these tests and ends as
    // an empty text, so its rule is skipped.
    if (v.IsInt()) return std::to_string(v.GetInt());
    if (v.IsFloat()) {
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(v.GetFloat()));
        return buffer;
    }
    return std::string();
}

struct ConditionData {
    std::string property;
    std::string value;
};

// False when a condition's value is not a text: such a rule is not stored,
// since dropping only that condition would widen the rule.
bool CollectConditions(const rapidjson::Value& conditions, std::vector<ConditionData>* out) {
    for (auto m = conditions.MemberBegin(); m != conditions.MemberEnd(); ++m) {
        if (!m->value.IsString()) return false;
        out->push_back({std::string(m->name.GetString(), m->name.GetStringLength()),
                        std::string(m->value.GetString(), m->value.GetStringLength())});
    }
    return true;
}

// The stored list under `key` into buffer; one retry with five times the
// size. The buffer always keeps a zero byte past what the database may write,
// so the list reads as a terminated text whatever the database returns.
bool ReadStoredFeature(ILocalDBInterface* db, const char* key, std::vector<char>* buffer, RV_UINT32* size) {
    auto read = [&](RV_UINT32 capacity) {
        // Refills the whole buffer with zeros, so nothing of a longer list read earlier can trail
        // behind a shorter one.
        buffer->assign(static_cast<size_t>(capacity) + 1, '\0');
        RV_UINT32 length = capacity;
        if (!db->ReadCustomValueFromDB(key, buffer->data(), &length)) return false;
        *size = length;
        return true;
    };
    if (read(*size)) return true;
    *size *= kStoredFeatureGrowth;
    return read(*size);
}

// Parses a feature list's text into doc. False for no text, and for a text
// that is not JSON, which logs parse_error as its line.
bool ParseFeatureList(const char* text, RV_INT32 size, rapidjson::Document* doc, const char* parse_error) {
    if (size <= 0 || !text) return false;
    // Parsing stops at the zero byte and not after size bytes, so the text must be terminated;
    // size serves only to turn away an empty list.
    doc->Parse(text);
    if (!doc->HasParseError()) return true;
    CVC_LOG_A("%s\n", parse_error);
    return false;
}

}  // namespace

ConfigChannel::ConfigChannel() = default;

ConfigChannel::~ConfigChannel() { UnInit(); }

bool ConfigChannel::Init(IComponentFactory* factory) {
    if (!factory) return false;
    // A repeated Init keeps the centre already held. Asking again would take a second reference,
    // while UnInit gives back just one.
    if (m_config_center) return true;
    WBASELIB::ComRef<IConfigCenter> center;  // released here when the call fails but hands one back
    HRESULT hr = factory->QueryInterface(IID_IConfigCenter, center.PutVoid());
    if (FAILED(hr) || !center) {
        CVC_LOG_A("ConfigChannel::Init failed,hr = %08x.\n", static_cast<unsigned>(hr));
        return false;
    }
    // The reference moves from the ComRef to the raw member, and from here UnInit is what releases
    // it.
    m_config_center = center.Detach();
    return m_config_center->SetPropertySource(this) != FALSE;
}

void ConfigChannel::UnInit() {
    if (!m_config_center) return;
    // The source is withdrawn first, so the centre is no longer registered with a channel that may
    // be going away. Clear needs m_config_center still set, so it comes before the release. The
    // null at the end turns a second UnInit, such as the destructor's, into a no-op.
    m_config_center->SetPropertySource(nullptr);
    Clear();
    m_config_center->Release();
    m_config_center = nullptr;
}

RV_BOOL ConfigChannel::LocalSet(const char* key, Condition* listCond, RV_UINT32 condNum, const char* val) {
    if (!m_config_center || !HasKey(key) || !val) return FALSE;
    CVC_LOG_A("ConfigChannel::LocalSet %s,%s,condNum:%d.\n", key, val, static_cast<int>(condNum));
    return m_config_center->LocalSet(key, listCond, condNum, val);
}

RV_BOOL ConfigChannel::LocalGet(const char* key, char* val, RV_UINT32* valLen) {
    if (!m_config_center || !HasKey(key) || !val || !valLen) return FALSE;
    return m_config_center->LocalGet(key, val, valLen);
}

RV_BOOL ConfigChannel::Set(char* key, char* val) {
    if (!m_config_center || !HasKey(key) || !val) return FALSE;
    CVC_LOG_A("ConfigChannel::Set %s,%s.\n", key, val);
    return m_config_center->Set(key, val);
}

RV_BOOL ConfigChannel::Get(char* key, char* val, RV_UINT32* len) {
    if (!m_config_center || !HasKey(key) || !val || !len) return FALSE;
    return m_config_center->Get(key, val, len);
}

RV_BOOL ConfigChannel::Remove(const char* key) {
    if (!m_config_center || !HasKey(key)) return FALSE;
    CVC_LOG_A("ConfigChannel::Remove %s.\n", key);
    return m_config_center->Remove(key);
}

RV_BOOL ConfigChannel::Clear() {
    if (!m_config_center) return FALSE;
    CVC_LOG_A("ConfigChannel::Clear.\n");
    return m_config_center->Clear();
}

RV_UINT32 ConfigChannel::Size() { return m_config_center ? m_config_center->Size() : 0; }

RV_BOOL ConfigChannel::GetBool(const char* key, RV_INT32* value) {
    if (!m_config_center || !HasKey(key) || !value) return FALSE;
    return m_config_center->GetBool(key, value);
}

RV_BOOL ConfigChannel::GetInt64(const char* key, RV_INT64* value) {
    if (!m_config_center || !HasKey(key) || !value) return FALSE;
    return m_config_center->GetInt64(key, value);
}

RV_BOOL ConfigChannel::GetDouble(const char* key, double* value) {
    if (!m_config_center || !HasKey(key) || !value) return FALSE;
    return m_config_center->GetDouble(key, value);
}

void ConfigChannel::SetPropertyValue(const TerminalDeviceInfo& info) {
    WBASELIB::WAutoLock guard(&m_property_value_mutex);
    // These keys are the exact names GetPropertyValue looks up, so respelling one makes a question
    // under the present name return FALSE. Until the first call here the map is empty and each
    // lookup fails.
    m_property_value["deciveName"] = info.deviceName;
    m_property_value["osVersion"] = info.osVersion;
    m_property_value["brand"] = info.brand;
    m_property_value["cpuModel"] = info.cpuModel;
    m_property_value["gpuModel"] = info.gpuModel;
    m_property_value["manufacturer"] = info.manufacturer;
    m_property_value["memoryModel"] = info.memoryModel;
    m_property_value["os"] = info.os;
    m_property_value["soundCardModel"] = info.soundCardModel;
    m_property_value["videoCardModel"] = info.videoCardModel;
    m_property_value["camaraModel"] = info.camaraModel;
    m_property_value["microphone"] = info.microphone;
    m_property_value["speaker"] = info.speaker;
}

BOOL ConfigChannel::GetPropertyValue(const RV_CHAR* name, RV_CHAR* value, RV_UINT32* size) {
    if (!name || !value || !size) return FALSE;
    // Held until the copy is done, because text below refers to the string inside the map and
    // SetPropertyValue may replace it.
    WBASELIB::WAutoLock guard(&m_property_value_mutex);
    auto it = m_property_value.find(name);
    if (it == m_property_value.end()) return FALSE;
    const std::string& text = it->second;
    CVC_LOG_A("ConfigChannel::GetPropertyValue k:%s, v:%s, len:%d.\n", name, text.c_str(), static_cast<int>(*size));
    // The terminator goes along only when the value is shorter than the buffer.
    const size_t copy = std::min<size_t>(*size, text.size() + 1);
    // For the seven-character value "Windows", a size of 16 copies 8 bytes with the terminator, a
    // size of 7 copies the letters alone, and a size of 4 copies "Wind". In each case *size comes
    // back as 7, so a caller tells a cut or unterminated result by a returned size not below its
    // capacity.
    std::memcpy(value, text.c_str(), copy);
    *size = static_cast<RV_UINT32>(text.size());
    return TRUE;
}

void ConfigChannel::LoadLocalFeature(const char* text, RV_INT32 size) {
    CVC_LOG_A("AppComponent::LoadLocalFeature size:%d.\n", static_cast<int>(size));
    rapidjson::Document doc;
    if (!ParseFeatureList(text, size, &doc, "AppComponent::LoadLocalFeature objDoc.HasParseError.")) return;
    if (!doc.IsObject()) return;
    for (auto feature = doc.MemberBegin(); feature != doc.MemberEnd(); ++feature) {
        if (!feature->value.IsArray()) continue;
        const std::string code(feature->name.GetString(), feature->name.GetStringLength());
        for (const rapidjson::Value& rule : feature->value.GetArray()) {
            const std::string value = RuleValueText(rule);
            // Skips this rule only; later rules of the same code are still read. A rule that is
            // not an object also has an empty text, so the FindMember below is reached only for
            // objects, as rapidjson requires.
            if (value.empty()) continue;
            auto conditions = rule.FindMember("conditions");
            // A rule with a value but no condition object ends this code's rules.
            if (conditions == rule.MemberEnd() || !conditions->value.IsObject()) break;
            std::vector<ConditionData> data;
            if (!CollectConditions(conditions->value, &data)) {
                CVC_LOG_A("AppComponent::LoadLocalFeature %s: a condition is not a text, rule skipped.\n",
                          code.c_str());
                continue;
            }
            std::vector<Condition> list;
            list.reserve(data.size());
            // The entries borrow the character pointers of data, so data must stay unchanged and
            // alive until LocalSet returns.
            for (const ConditionData& c : data) list.push_back({c.property.c_str(), c.value.c_str()});
            // An entry "A": [{"value": true, "conditions": {"os": "x"}}] becomes LocalSet("A",
            // {os, x}, 1, "true"). An empty conditions object gives a null list with a count of 0.
            // Rules of one code are handed over in the order they are written.
            LocalSet(code.c_str(), list.empty() ? nullptr : list.data(), static_cast<RV_UINT32>(list.size()),
                     value.c_str());
        }
    }
}

void ConfigChannel::LoadNetFeature(const char* text, RV_INT32 size) {
    CVC_LOG_A("AppComponent::LoadNetFeature size:%d.\n", static_cast<int>(size));
    rapidjson::Document doc;
    if (!ParseFeatureList(text, size, &doc, "AppComponent::LoadNetFeature objDoc.HasParseError().")) return;
    if (!doc.IsArray()) {
        CVC_LOG_A("AppComponent::LoadNetFeature !objDoc.IsArray().\n");
        return;
    }
    for (const rapidjson::Value& item : doc.GetArray()) {
        if (!item.IsObject()) continue;
        auto code = item.FindMember("code");
        auto value = item.FindMember("value");
        if (code == item.MemberEnd() || value == item.MemberEnd()) continue;
        // Only real JSON booleans count here: {"code": "A", "value": true} becomes Set("A",
        // "true"), while a value written as the text "true" is passed over. The local list is
        // wider and takes texts and numbers too.
        if (!code->value.IsString() || !value->value.IsBool()) continue;
        std::string key(code->value.GetString(), code->value.GetStringLength());
        // Set takes non-const pointers, which a string literal cannot be passed to, so the two
        // words live in writable arrays.
        char on[] = "true";
        char off[] = "false";
        Set(&key[0], value->value.GetBool() ? on : off);
    }
}

bool ConfigChannel::ReloadFeature(IAppConfig* config, ILocalDBInterface* db, bool local, bool net) {
    if (!local && !net) return false;

    // One size serves both stored lists, as the first read leaves it.
    RV_UINT32 size = kStoredFeatureSize;
    std::vector<char> buffer;
    // The application's default list is loaded whatever is asked; the stored
    // list only when asked.
    using Loader = void (ConfigChannel::*)(const char*, RV_INT32);
    // Loads one kind of list, the default first and the stored one after it, so for a code found
    // in both the centre receives the stored value last. A null config or database just leaves out
    // its own half.
    auto load = [&](bool stored, const char* default_key, const char* kind, const char* stored_key, Loader loader) {
        const char* by_default = config ? config->ReadAppCustomParam(default_key) : nullptr;
        if (by_default && by_default[0] != '\0') {
            CVC_LOG_A("AppComponent::ReloadFeature load app default %s feature : %s.\n", kind, by_default);
            (this->*loader)(by_default, static_cast<RV_INT32>(std::strlen(by_default) + 8));
        }
        if (stored && db && ReadStoredFeature(db, stored_key, &buffer, &size)) {
            (this->*loader)(buffer.data(), static_cast<RV_INT32>(size));
        }
    };
    // With local set and net clear, this loads the default local list, the stored local list and
    // then the default net list; the stored net list is not read.
    load(local, "DefaultLocalFeature", "local", "App.Local.Feature.Data", &ConfigChannel::LoadLocalFeature);
    load(net, "DefaultNetFeature", "net", "App.Net.Feature.Data", &ConfigChannel::LoadNetFeature);
    // True says only that a flag was set. A list that is absent, unreadable or not valid JSON does
    // not change the result.
    return true;
}

}  // namespace meetingcore
