#pragma once
// How the framework's configuration centre asks the program for a terminal
// property (device name, OS, camera model...).
#include "wbaselib/wintypes.h"

struct IGetClientProperty {
    // Slot 0. Copies at most *size bytes of the value of `name` into `value`
    // (terminated only when shorter), sets *size to the value's full length
    // and returns TRUE; FALSE for an unknown name.
    virtual BOOL GetPropertyValue(const RV_CHAR* name, RV_CHAR* value, RV_UINT32* size) = 0;

protected:
    ~IGetClientProperty() = default;
};
