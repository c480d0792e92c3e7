#pragma once
// The feature channel and the terminal properties that feature conditions read.
#include "MeetingCore/MeetingTypes.h"

namespace meetingcore {

// One condition of a local feature value: a terminal property and the value it must have.
struct Condition {
    const char* Property = nullptr;
    const char* Value = nullptr;
};

class IConfigChannel {
public:
    // Sets a local feature value under condNum conditions.
    virtual RV_BOOL LocalSet(const char* key, Condition* listCond, RV_UINT32 condNum, const char* val) = 0;
    // *valLen gives the size of val and receives the length.
    virtual RV_BOOL LocalGet(const char* key, char* val, RV_UINT32* valLen) = 0;
    // Network feature values.
    virtual RV_BOOL Set(char* key, char* val) = 0;
    virtual RV_BOOL Get(char* key, char* val, RV_UINT32* len) = 0;

protected:
    ~IConfigChannel() = default;
};

class IGetClientProperty {
public:
    // *valLen gives the size of val and receives the length.
    virtual BOOL GetPropertyValue(const char* key, char* val, RV_UINT32* valLen) = 0;

protected:
    ~IGetClientProperty() = default;
};

}  // namespace meetingcore
