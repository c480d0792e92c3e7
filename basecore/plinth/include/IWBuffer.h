#pragma once
// A reference-counted byte buffer of the framework: a fixed capacity, a data
// length within it and one pointer-sized user value.
#include "wbaselib/unknwn.h"

// {BE715D07-A80A-45AB-84E5-BEC729223813}
constexpr _GUID IID_IWBuffer = {0xBE715D07, 0xA80A, 0x45AB, {0x84, 0xE5, 0xBE, 0xC7, 0x29, 0x22, 0x38, 0x13}};

struct IWBuffer : public IUnknown {
    // Slots 3 and 4: a value the holder keeps with the buffer (0 when new).
    virtual RV_UINT GetUserData() = 0;
    virtual void SetUserData(RV_UINT uData) = 0;
    // Slots 5 and 6. Setting a length beyond the capacity gives E_INVALIDARG.
    virtual RV_UINT32 GetDataLen() = 0;
    virtual HRESULT SetDataLen(RV_UINT32 dwLen) = 0;
    // Slot 7.
    virtual RV_UINT32 GetCapacity() = 0;
    // Slot 8. Writable up to the capacity.
    virtual BYTE* GetBuffer() = 0;
    // Slot 9. Puts the bytes before the current data (the data moves up);
    // E_OUTOFMEMORY when they do not fit, E_POINTER for null data with a length.
    virtual HRESULT WriteHead(const BYTE* pData, RV_UINT32 dwLen) = 0;
    // Slot 10. Puts the bytes after the current data; E_OUTOFMEMORY when they
    // do not fit (the buffer is left as it was).
    virtual HRESULT Append(const BYTE* pData, RV_UINT32 dwLen) = 0;

protected:
    ~IWBuffer() = default;
};
