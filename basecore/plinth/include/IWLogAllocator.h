#pragma once
// Makes the framework's log objects.
#include "IWLog.h"

// {19B9932D-1068-4ADD-A642-0B95EBF338A9}
constexpr _GUID IID_IWLogAllocator = {0x19B9932D, 0x1068, 0x4ADD, {0xA6, 0x42, 0x0B, 0x95, 0xEB, 0xF3, 0x38, 0xA9}};

struct IWLogAllocator : public IUnknown {
    // 3. A new log object named `wszLogName` in *ppLog with one reference;
    // lines below `nLevel` are dropped, `nMode` holds VeRazizud::LogMode bits.
    virtual HRESULT CreateLog(const WCHAR* wszLogName, RV_INT32 nLevel, RV_INT32 nMode, IWLog** ppLog) = 0;
    // 4. The same; `bEncrypt` asks for an encrypted file.
    virtual HRESULT CreateLog2(const WCHAR* wszLogName, RV_INT32 nLevel, RV_INT32 nMode, BOOL bEncrypt,
                               IWLog** ppLog) = 0;

protected:
    ~IWLogAllocator() = default;
};
