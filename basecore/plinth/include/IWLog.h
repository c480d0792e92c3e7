#pragma once
// A log object of the framework: takes printf-style lines and writes each as
// one whole line. Safe to call from any thread.
#include <cstdarg>

#include "wbaselib/unknwn.h"

// {EC7A7194-3073-4C0B-B57E-DBB4852E2D67}
constexpr _GUID IID_IWLog = {0xEC7A7194, 0x3073, 0x4C0B, {0xB5, 0x7E, 0xDB, 0xB4, 0x85, 0x2E, 0x2D, 0x67}};

struct IWLog : public IUnknown {
    // 3 and 4. Formats and writes one line (a newline is added when missing).
    virtual HRESULT FormatWriteA(const char* format, va_list args) = 0;
    virtual HRESULT FormatWriteW(const wchar_t* format, va_list args) = 0;

protected:
    ~IWLog() = default;
};
