#pragma once
// The inner face of a component that can be aggregated: it counts and answers
// for the object itself, while the IUnknown faces forward to the controlling
// unknown (the outer object when aggregated).
#include "wbaselib/unknwn.h"

struct INonDelegatingUnknown {
    virtual HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG NonDelegatingAddRef() = 0;
    virtual ULONG NonDelegatingRelease() = 0;

protected:
    ~INonDelegatingUnknown() = default;
};
