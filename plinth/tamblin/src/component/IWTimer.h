#pragma once
// A timer target of the framework's kind. The transport runs its own timer
// service, so nothing drives this face.
#include "wbaselib/wintypes.h"

class IWTimer {
public:
    virtual HRESULT OnTimer(RV_UINT32 dwTimerID) = 0;

protected:
    ~IWTimer() = default;
};
