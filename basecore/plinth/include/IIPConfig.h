#pragma once
// The framework's list of local addresses that the program configured.
#include "wbaselib/unknwn.h"

// {BD2ADAB4-34E7-4EBB-B4EA-5AD2CF4129AA}
constexpr _GUID IID_IIPConfig = {0xBD2ADAB4, 0x34E7, 0x4EBB, {0xB4, 0xEA, 0x5A, 0xD2, 0xCF, 0x41, 0x29, 0xAA}};

// The list is text: items separated by ";", each an address optionally
// followed by ":" and more.
struct IIPConfig : public IUnknown {
    // Slot 3. Replaces the list; E_POINTER for null.
    virtual HRESULT SetIPList(const char* szList) = 0;
    // Slot 4. Number of items in the list.
    virtual RV_UINT32 GetIPCount() = 0;
    // Slot 5. Empties the list.
    virtual HRESULT ClearIPList() = 0;
    // Slot 6. Copies the list, terminated, into szBuffer of dwSize bytes;
    // E_POINTER for null, E_OUTOFMEMORY when it does not fit.
    virtual HRESULT GetIPList(char* szBuffer, RV_UINT32 dwSize) = 0;

protected:
    ~IIPConfig() = default;
};
