/*
 * Keeps text features and conditional rules in two maps with separate entries per key, guarded by
 * one mutex. The typed setters turn their value into text and go through Set; the typed getters
 * fetch that text with Lookup and parse it, so a feature written as one type can be read as
 * another when its text fits. LocalGet copies the rules and the source pointer out under the lock,
 * then tests conditions with the lock released. Get and LocalGet both hand text back through
 * CopyOut.
 */
#include "ConfigCenter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plinthstandin {

namespace {

// Size of the stack buffer for one property value; the longest value that can be compared is 1023
// bytes.
constexpr RV_UINT32 kMaxProperty = 1024;

bool ValidKey(const char* key) { return key != nullptr && *key != 0; }

// Copies at most *length bytes (terminated only when shorter) and reports
// the full length.
BOOL CopyOut(const std::string& value, char* buffer, RV_UINT32* length) {
    RV_UINT32 size = *length;
    RV_UINT32 full = static_cast<RV_UINT32>(value.size());
    // "true" with room for 8 copies 5 bytes, terminator included, and reports 4. With room for
    // exactly 4 there is no terminator, so a reported length not below the capacity tells the
    // caller that the text is unterminated or cut.
    if (full < size) {
        std::memcpy(buffer, value.c_str(), full + 1);
    } else {
        std::memcpy(buffer, value.data(), size);
    }
    *length = full;
    return TRUE;
}

}  // namespace

BOOL ConfigCenter::Set(const char* key, const char* value) {
    if (!ValidKey(key) || value == nullptr) return FALSE;
    std::lock_guard<std::mutex> guard(m_lock);
    m_features[key] = value;
    return TRUE;
}

bool ConfigCenter::Lookup(const char* key, std::string* value) {
    if (!ValidKey(key)) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_features.find(key);
    if (found == m_features.end()) return false;
    *value = found->second;
    return true;
}

BOOL ConfigCenter::Get(const char* key, char* buffer, RV_UINT32* length) {
    if (buffer == nullptr || length == nullptr) return FALSE;
    std::string value;
    if (!Lookup(key, &value)) return FALSE;
    return CopyOut(value, buffer, length);
}

BOOL ConfigCenter::Remove(const char* key) {
    if (!ValidKey(key)) return FALSE;
    std::lock_guard<std::mutex> guard(m_lock);
    bool removed = m_features.erase(key) != 0;
    // The erase stands left of || so that it runs even when a feature was removed; the other way
    // round, the key's rules would survive.
    removed = m_rules.erase(key) != 0 || removed;
    return removed ? TRUE : FALSE;
}

BOOL ConfigCenter::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_features.clear();
    m_rules.clear();
    return TRUE;
}

RV_UINT32 ConfigCenter::Size() {
    std::lock_guard<std::mutex> guard(m_lock);
    RV_UINT32 count = static_cast<RV_UINT32>(m_features.size());
    // Counts distinct keys: features a and b with rules for b and c give 3.
    for (const auto& entry : m_rules) {
        if (m_features.find(entry.first) == m_features.end()) ++count;
    }
    return count;
}

BOOL ConfigCenter::SetBool(const char* key, RV_INT32 value) { return Set(key, value != 0 ? "true" : "false"); }

BOOL ConfigCenter::SetInt64(const char* key, RV_INT64 value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(value));
    return Set(key, text);
}

BOOL ConfigCenter::SetDouble(const char* key, double value) {
    char text[64];
    // 17 significant digits let an IEEE double survive the trip to text and back.
    std::snprintf(text, sizeof(text), "%.17g", value);
    return Set(key, text);
}

// A null list is accepted with a count of 0. Such a rule has nothing to fail, so it hides the
// rules added to the key after it.
BOOL ConfigCenter::LocalSet(const char* key, const Condition* conditions, RV_UINT32 count, const char* value) {
    if (!ValidKey(key) || value == nullptr || (conditions == nullptr && count != 0)) return FALSE;
    Rule rule;
    for (RV_UINT32 i = 0; i < count; ++i) {
        // One bad condition rejects the whole rule before the map is touched.
        if (conditions[i].Property == nullptr || conditions[i].Value == nullptr) return FALSE;
        rule.conditions.emplace_back(conditions[i].Property, conditions[i].Value);
    }
    rule.value = value;
    std::lock_guard<std::mutex> guard(m_lock);
    m_rules[key].push_back(std::move(rule));
    return TRUE;
}

bool ConfigCenter::PropertyIs(IGetClientProperty* source, const std::string& name, const std::string& expected) {
    if (source == nullptr) return false;
    char value[kMaxProperty];
    RV_UINT32 length = sizeof(value);
    if (!source->GetPropertyValue(name.c_str(), value, &length)) return false;
    // The check also keeps the read below inside the buffer, since length is used as its size.
    if (length >= sizeof(value)) return false;  // cut: cannot be compared
    return expected == std::string(value, length);
}

BOOL ConfigCenter::LocalGet(const char* key, char* buffer, RV_UINT32* length) {
    if (!ValidKey(key) || buffer == nullptr || length == nullptr) return FALSE;
    std::vector<Rule> rules;
    IGetClientProperty* source = nullptr;
    {
        // The lock is not recursive, so a source that calls back into the centre would deadlock if
        // it were still held. Working on a copy also lets other threads change the rules
        // meanwhile.
        std::lock_guard<std::mutex> guard(m_lock);
        auto found = m_rules.find(key);
        if (found == m_rules.end()) return FALSE;
        rules = found->second;
        source = m_source;
    }
    // Rules are tried in the order they were added, and the first whose conditions all hold gives
    // the value.
    for (const Rule& rule : rules) {
        bool holds = true;
        for (const auto& condition : rule.conditions) {
            if (!PropertyIs(source, condition.first, condition.second)) {
                holds = false;
                break;
            }
        }
        if (holds) return CopyOut(rule.value, buffer, length);
    }
    // No rule held; the plain feature of the same key is not used as a fallback.
    return FALSE;
}

BOOL ConfigCenter::SetPropertySource(IGetClientProperty* source) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_source = source;
    return TRUE;
}

IGetClientProperty* ConfigCenter::GetPropertySource() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_source;
}

BOOL ConfigCenter::GetBool(const char* key, RV_INT32* value) {
    if (value == nullptr) return FALSE;
    std::string text;
    if (!Lookup(key, &text)) return FALSE;
    if (text == "true") {
        *value = 1;
        return TRUE;
    }
    if (text == "false") {
        *value = 0;
        return TRUE;
    }
    // Other text must be a whole number: "7" gives 1, while "True" fails.
    RV_INT64 number = 0;
    if (!GetInt64(key, &number)) return FALSE;
    *value = number != 0 ? 1 : 0;
    return TRUE;
}

BOOL ConfigCenter::GetInt64(const char* key, RV_INT64* value) {
    if (value == nullptr) return FALSE;
    std::string text;
    // Empty text is refused here because strtoll would stop at once on the terminator, which looks
    // like a good parse of 0.
    if (!Lookup(key, &text) || text.empty()) return FALSE;
    errno = 0;
    char* end = nullptr;
    long long number = std::strtoll(text.c_str(), &end, 10);
    // errno catches overflow, and *end catches leftovers: "12ab" stops at 'a' and fails.
    if (errno != 0 || end == nullptr || *end != 0) return FALSE;
    *value = number;
    return TRUE;
}

BOOL ConfigCenter::GetDouble(const char* key, double* value) {
    if (value == nullptr) return FALSE;
    std::string text;
    if (!Lookup(key, &text) || text.empty()) return FALSE;
    errno = 0;
    char* end = nullptr;
    double number = std::strtod(text.c_str(), &end);
    if (errno != 0 || end == nullptr || *end != 0) return FALSE;
    *value = number;
    return TRUE;
}

}  // namespace plinthstandin
