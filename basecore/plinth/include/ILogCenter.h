#pragma once
// The framework's log centre: registers named loggers and their writers.
#include "ILogMgr.h"
#include "wbaselib/unknwn.h"

// {E67F5F27-CB02-D0B6-62E2-500AB0C5B0D6}
constexpr _GUID IID_ILogCenter = {0xE67F5F27, 0xCB02, 0xD0B6, {0x62, 0xE2, 0x50, 0x0A, 0xB0, 0xC5, 0xB0, 0xD6}};

struct ILogCenter : public IUnknown {
    // 3. The centre's log manager (not counted; valid while the framework is).
    virtual ILogMgr* GetLogMgr() = 0;
    // 4. Registers the logger `name`; its id, 0 on failure.
    virtual RV_INT32 RegisterLogger(const RV_CHAR* name, RV_INT32 mode, RV_INT32 level, RV_INT32 flags) = 0;
    virtual HRESULT UnregisterLogger(RV_INT32 id) = 0;                             // 5
    virtual HRESULT AddLogWriter(const RV_CHAR* name, ILogWriter* writer) = 0;     // 6: not owned
    virtual HRESULT RemoveLogWriter(const RV_CHAR* name, ILogWriter* writer) = 0;  // 7

protected:
    ~ILogCenter() = default;
};
