#pragma once
// The feature channel. Its conditions and the terminal properties that they
// read are the configuration centre's own types.
#include "IConfigCenter.h"
#include "IGetClientProperty.h"
#include "MeetingCore/MeetingTypes.h"

namespace meetingcore {

using ::Condition;
using ::IGetClientProperty;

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

}  // namespace meetingcore
