#pragma once
// The framework core's component factory: the one object through which every
// framework service is reached and every component is created.
#include "wbaselib/unknwn.h"

// {F9C9B576-DE20-47F0-AEC1-2217F2483A25}
constexpr _GUID IID_IComponentFactory = {0xF9C9B576, 0xDE20, 0x47F0, {0xAE, 0xC1, 0x22, 0x17, 0xF2, 0x48, 0x3A, 0x25}};
// {AB7DA4AA-3107-4347-A257-A4DCEFB66580}: the class of the framework core itself.
constexpr _GUID CLSID_FrameWork = {0xAB7DA4AA, 0x3107, 0x4347, {0xA2, 0x57, 0xA4, 0xDC, 0xEF, 0xB6, 0x65, 0x80}};

// QueryInterface answers the framework services (network layer, buffer and
// timer allocators, address configuration, configuration centre, log allocator
// and log centre); each answer carries one reference for the caller.
struct IComponentFactory : public IUnknown {
    // Slot 3. Creates the component of class `clsid` and hands out its
    // interface `iid` in *ppv with one reference. A negative result is
    // failure and leaves *ppv null.
    virtual HRESULT CreateComponent(REFCLSID clsid, REFIID iid, IUnknown* pUnkOuter, void** ppv) = 0;

protected:
    ~IComponentFactory() = default;
};
