/*
 * Declares a reference-counted service whose state is two maps and one plain pointer under a
 * single mutex. The getters return TRUE only when they have written their result. Lookup is the
 * read path shared by the plain and typed getters, and PropertyIs tests one condition of a rule
 * for LocalGet.
 */
#pragma once
// The framework's configuration centre: plain features by key, conditional
// rules evaluated against the program's property source, typed reads. Any
// thread; the property source is called without the centre's lock held.
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "IConfigCenter.h"
#include "RefCounted.h"

namespace plinthstandin {

class ConfigCenter : public RefCounted<IConfigCenter> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return AnswerQuery(riid, IID_IConfigCenter, ppv); }
    BOOL Set(const char* key, const char* value) override;
    BOOL Get(const char* key, char* buffer, RV_UINT32* length) override;
    BOOL Remove(const char* key) override;
    BOOL Clear() override;
    RV_UINT32 Size() override;
    BOOL SetBool(const char* key, RV_INT32 value) override;
    BOOL SetInt64(const char* key, RV_INT64 value) override;
    BOOL SetDouble(const char* key, double value) override;
    BOOL LocalSet(const char* key, const Condition* conditions, RV_UINT32 count, const char* value) override;
    BOOL LocalGet(const char* key, char* buffer, RV_UINT32* length) override;
    BOOL SetPropertySource(IGetClientProperty* source) override;
    IGetClientProperty* GetPropertySource() override;
    BOOL GetBool(const char* key, RV_INT32* value) override;
    BOOL GetInt64(const char* key, RV_INT64* value) override;
    BOOL GetDouble(const char* key, double* value) override;

private:
    struct Rule {
        // Property name and expected value; all pairs must match, and an empty list holds without
        // asking the source.
        std::vector<std::pair<std::string, std::string>> conditions;
        std::string value;
    };

    // Takes m_lock itself, so it must not be called with the lock held.
    bool Lookup(const char* key, std::string* value);
    bool PropertyIs(IGetClientProperty* source, const std::string& name, const std::string& expected);

    std::mutex m_lock;
    std::map<std::string, std::string> m_features;
    // Each vector keeps the order of adding, which decides the winning rule.
    std::map<std::string, std::vector<Rule>> m_rules;
    // No reference is taken; the source must stay alive while LocalGet may be using it.
    IGetClientProperty* m_source = nullptr;
};

}  // namespace plinthstandin
