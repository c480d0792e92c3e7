#pragma once
// The framework's configuration centre: feature values by code, plain or
// chosen by conditions on the terminal's properties.
#include "IGetClientProperty.h"
#include "wbaselib/unknwn.h"

// {99DF8337-2157-4758-8C09-6C085FEF54EE}
constexpr _GUID IID_IConfigCenter = {0x99DF8337, 0x2157, 0x4758, {0x8C, 0x09, 0x6C, 0x08, 0x5F, 0xEF, 0x54, 0xEE}};

// One condition of a conditional feature: the property `Property` must have
// the value `Value`. The texts belong to the caller.
struct Condition {
    const char* Property;
    const char* Value;
};

// Results are 32-bit booleans. A get copies at most *length bytes of the
// value (terminated only when shorter) and sets *length to its full length.
struct IConfigCenter : public IUnknown {
    virtual BOOL Set(const char* key, const char* value) = 0;                // 3
    virtual BOOL Get(const char* key, char* buffer, RV_UINT32* length) = 0;  // 4
    virtual BOOL Remove(const char* key) = 0;                                // 5
    virtual BOOL Clear() = 0;                                                // 6
    virtual RV_UINT32 Size() = 0;                                            // 7
    virtual BOOL SetBool(const char* key, RV_INT32 value) = 0;               // 8
    virtual BOOL SetInt64(const char* key, RV_INT64 value) = 0;              // 9
    virtual BOOL SetDouble(const char* key, double value) = 0;               // 10
    // 11. Adds a rule for `key`: `value` holds when every condition holds
    // (no conditions: always). Rules are tried in the order they were set.
    virtual BOOL LocalSet(const char* key, const Condition* conditions, RV_UINT32 count, const char* value) = 0;
    // 12. The value of the first rule of `key` whose conditions hold, as the
    // property source reports the properties.
    virtual BOOL LocalGet(const char* key, char* buffer, RV_UINT32* length) = 0;
    // 13. Not owned; null removes the source.
    virtual BOOL SetPropertySource(IGetClientProperty* source) = 0;
    virtual IGetClientProperty* GetPropertySource() = 0;  // 14
    // 15-17. Typed reads of a plain feature; FALSE when it is missing or does
    // not read as that type ("true"/"false" and integers read as booleans).
    virtual BOOL GetBool(const char* key, RV_INT32* value) = 0;
    virtual BOOL GetInt64(const char* key, RV_INT64* value) = 0;
    virtual BOOL GetDouble(const char* key, double* value) = 0;

protected:
    ~IConfigCenter() = default;
};
