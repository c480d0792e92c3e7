#pragma once
// The framework's buffer allocator.
#include "IWBuffer.h"

// {122CF2D6-086D-4E0A-AB0A-C5DDBADB40B9}
constexpr _GUID IID_IMemoryAllocator = {0x122CF2D6, 0x086D, 0x4E0A, {0xAB, 0x0A, 0xC5, 0xDD, 0xBA, 0xDB, 0x40, 0xB9}};

struct IMemoryAllocator : public IUnknown {
    // Slot 3. A new empty buffer of `dwCapacity` bytes in *ppBuffer with one
    // reference for the caller; on failure a negative result and *ppBuffer null.
    virtual HRESULT AllocBuffer(RV_UINT32 dwCapacity, IWBuffer** ppBuffer) = 0;

protected:
    ~IMemoryAllocator() = default;
};
