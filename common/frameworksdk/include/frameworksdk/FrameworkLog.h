#pragma once
// The log entry points: log objects and named loggers opened through the
// framework's factory. Exported under these plain names by the libraries that
// carry them. They run at start-up and shut-down; the globals are written
// only then and read by log lines on any thread.
#include "IComponentFactory.h"
#include "ILogCenter.h"
#include "ILogMgr.h"
#include "ILogWriter.h"
#include "IWLog.h"
#include "wbaselib/wintypes.h"

extern "C" {

// The library-wide log object of FWInitLogger; null while none is open.
extern IWLog* g_pFrameLog;
// The log centre held by FWInitRVLogger (one reference), its log manager and
// the id of the logger registered there; null / 0 while none is open.
extern ILogCenter* g_rv_log_center;
extern ILogMgr* g_rv_log_mgr;
extern RV_INT32 g_rv_logger_id;

// A new log object in *pFrameLog (one reference for the caller). E_FAIL for a
// null factory or name; otherwise the allocator's failure code, or S_OK.
HRESULT FWInitExLogger(IComponentFactory* pFactory, const WCHAR* wszLogName, RV_INT32 nLevel, RV_INT32 nMode,
                       IWLog** pFrameLog);
HRESULT FWInitExLogger2(IComponentFactory* pFactory, const WCHAR* wszLogName, RV_INT32 nLevel, RV_INT32 nMode,
                        BOOL bEncrypt, IWLog** pFrameLog);
// Releases the object; nothing for null. S_OK.
HRESULT FWReleaseExLogger(IWLog* pFrameLog);

// Open into g_pFrameLog; S_OK without effect when it is already open.
HRESULT FWInitLogger(IComponentFactory* pFactory, const WCHAR* wszLogName, RV_INT32 nLevel, RV_INT32 nMode);
HRESULT FWInitLogger2(IComponentFactory* pFactory, const WCHAR* wszLogName, RV_INT32 nLevel, RV_INT32 nMode,
                      BOOL bEncrypt);
HRESULT FWReleaseLogger();

// Registers the named logger at the log centre (trace level). E_FAIL for a
// null factory or name or while a centre is held; the factory's code when it
// has no centre; E_INVALIDARG when the centre refuses the logger.
HRESULT FWInitRVLogger(IComponentFactory* pFactory, const RV_CHAR* szLogName, RV_INT32 nMode);
// Unregisters the logger and drops the centre. S_OK.
HRESULT FWReleaseRVLogger();

// Attach / detach a writer (not owned) to the named logger; E_FAIL for a null
// factory or name, else the centre's code.
HRESULT FWAddLogWriter(IComponentFactory* pFactory, const RV_CHAR* szLogName, ILogWriter* pLogWriter);
HRESULT FWRemoveLogWriter(IComponentFactory* pFactory, const RV_CHAR* szLogName, ILogWriter* pLogWriter);

}  // extern "C"
