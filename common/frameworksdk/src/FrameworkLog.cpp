/*
 * Opens logs by asking the framework's factory for one of two interfaces: the log allocator, which
 * creates log objects, or the log centre, which registers named loggers and their writers. Two
 * templates check the arguments, hold the interface for the length of one call and run the
 * operation passed in. FWInitRVLogger fetches the centre itself, because it keeps that reference
 * until FWReleaseRVLogger. The globals are changed without a lock, so opening and closing must not
 * overlap.
 */
#include "frameworksdk/FrameworkLog.h"

#include "IWLogAllocator.h"
#include "wbaselib/ComRef.h"

extern "C" {

IWLog* g_pFrameLog = nullptr;
ILogCenter* g_rv_log_center = nullptr;
ILogMgr* g_rv_log_mgr = nullptr;
RV_INT32 g_rv_logger_id = 0;

}  // extern "C"

namespace {

// The factory's log allocator, held in *out; a failure leaves *out empty.
HRESULT QueryAllocator(IComponentFactory* pFactory, WBASELIB::ComRef<IWLogAllocator>* out) {
    IWLogAllocator* allocator = nullptr;
    HRESULT hr = pFactory->QueryInterface(IID_IWLogAllocator, reinterpret_cast<void**>(&allocator));
    if (FAILED(hr)) return hr;
    // A success code without an object is turned into a failure, so callers need to test only the
    // code.
    if (allocator == nullptr) return E_NOINTERFACE;
    out->Reset(allocator);
    return hr;
}

// On success the caller owns the reference in *ppCenter and must release it or keep it.
HRESULT QueryCenter(IComponentFactory* pFactory, ILogCenter** ppCenter) {
    *ppCenter = nullptr;
    HRESULT hr = pFactory->QueryInterface(IID_ILogCenter, reinterpret_cast<void**>(ppCenter));
    if (SUCCEEDED(hr) && *ppCenter == nullptr) hr = E_NOINTERFACE;
    return hr;
}

// Calls create with the factory's log allocator; S_OK for any success code.
template <class Create>
HRESULT CreateWithAllocator(IComponentFactory* pFactory, const WCHAR* wszLogName, Create create) {
    if (pFactory == nullptr || wszLogName == nullptr) return E_FAIL;
    WBASELIB::ComRef<IWLogAllocator> allocator;
    HRESULT hr = QueryAllocator(pFactory, &allocator);
    if (FAILED(hr)) return hr;
    // The allocator is released on return, after create has run. Codes such as S_FALSE are
    // reported as S_OK.
    hr = create(allocator.Get());
    return FAILED(hr) ? hr : S_OK;
}

// Calls change with the factory's log centre and returns its code.
template <class Change>
HRESULT WithCenter(IComponentFactory* pFactory, const RV_CHAR* szLogName, Change change) {
    if (pFactory == nullptr || szLogName == nullptr) return E_FAIL;
    ILogCenter* raw = nullptr;
    HRESULT hr = QueryCenter(pFactory, &raw);
    if (FAILED(hr)) return hr;
    // Takes over the reference from QueryCenter, so it is dropped once change has returned. Unlike
    // CreateWithAllocator, other success codes reach the caller unchanged.
    WBASELIB::ComRef<ILogCenter> center(raw);
    return change(center.Get());
}

}  // namespace

extern "C" {

HRESULT FWInitExLogger(IComponentFactory* pFactory, const WCHAR* wszLogName, RV_INT32 nLevel, RV_INT32 nMode,
                       IWLog** pFrameLog) {
    return CreateWithAllocator(pFactory, wszLogName, [&](IWLogAllocator* allocator) {
        return allocator->CreateLog(wszLogName, nLevel, nMode, pFrameLog);
    });
}

HRESULT FWInitExLogger2(IComponentFactory* pFactory, const WCHAR* wszLogName, RV_INT32 nLevel, RV_INT32 nMode,
                        BOOL bEncrypt, IWLog** pFrameLog) {
    return CreateWithAllocator(pFactory, wszLogName, [&](IWLogAllocator* allocator) {
        return allocator->CreateLog2(wszLogName, nLevel, nMode, bEncrypt, pFrameLog);
    });
}

HRESULT FWReleaseExLogger(IWLog* pFrameLog) {
    if (pFrameLog != nullptr) pFrameLog->Release();
    return S_OK;
}

HRESULT FWInitLogger(IComponentFactory* pFactory, const WCHAR* wszLogName, RV_INT32 nLevel, RV_INT32 nMode) {
    // The pointer doubles as the open flag, shared with FWInitLogger2: whichever runs first
    // decides the name, level and mode until FWReleaseLogger.
    if (g_pFrameLog != nullptr) return S_OK;
    return FWInitExLogger(pFactory, wszLogName, nLevel, nMode, &g_pFrameLog);
}

HRESULT FWInitLogger2(IComponentFactory* pFactory, const WCHAR* wszLogName, RV_INT32 nLevel, RV_INT32 nMode,
                      BOOL bEncrypt) {
    if (g_pFrameLog != nullptr) return S_OK;
    return FWInitExLogger2(pFactory, wszLogName, nLevel, nMode, bEncrypt, &g_pFrameLog);
}

HRESULT FWReleaseLogger() {
    IWLog* log = g_pFrameLog;
    // Cleared before the release, so that later readers find null instead of a released object. A
    // second call passes null on and does nothing.
    g_pFrameLog = nullptr;
    FWReleaseExLogger(log);
    return S_OK;
}

HRESULT FWInitRVLogger(IComponentFactory* pFactory, const RV_CHAR* szLogName, RV_INT32 nMode) {
    // A held centre blocks a second registration, which would overwrite the id needed to
    // unregister the first logger.
    if (pFactory == nullptr || szLogName == nullptr || g_rv_log_center != nullptr) return E_FAIL;
    ILogCenter* center = nullptr;
    HRESULT hr = QueryCenter(pFactory, &center);
    if (FAILED(hr)) return hr;
    ILogMgr* mgr = center->GetLogMgr();
    RV_INT32 id = center->RegisterLogger(szLogName, nMode, 2, 0);
    // Id 0 means refused. Nothing has been published yet, so dropping the centre is the whole
    // clean-up.
    if (id == 0) {
        center->Release();
        return E_INVALIDARG;
    }
    // The reference from QueryCenter moves into the global here, so the success path does not
    // release it.
    g_rv_log_center = center;
    g_rv_logger_id = id;
    // Log lines test the manager last-written, so it is published last.
    g_rv_log_mgr = mgr;
    return S_OK;
}

HRESULT FWReleaseRVLogger() {
    ILogCenter* center = g_rv_log_center;
    RV_INT32 id = g_rv_logger_id;
    // The manager is cleared first, the reverse of the order in which FWInitRVLogger publishes the
    // three.
    g_rv_log_mgr = nullptr;
    g_rv_logger_id = 0;
    g_rv_log_center = nullptr;
    if (center != nullptr) {
        // Unregistering needs the centre, so its reference is dropped afterwards.
        if (id != 0) center->UnregisterLogger(id);
        center->Release();
    }
    return S_OK;
}

HRESULT FWAddLogWriter(IComponentFactory* pFactory, const RV_CHAR* szLogName, ILogWriter* pLogWriter) {
    // The centre is held just for this call, independently of the one in g_rv_log_center, so
    // FWInitRVLogger need not have run.
    return WithCenter(pFactory, szLogName,
                      [&](ILogCenter* center) { return center->AddLogWriter(szLogName, pLogWriter); });
}

HRESULT FWRemoveLogWriter(IComponentFactory* pFactory, const RV_CHAR* szLogName, ILogWriter* pLogWriter) {
    return WithCenter(pFactory, szLogName,
                      [&](ILogCenter* center) { return center->RemoveLogWriter(szLogName, pLogWriter); });
}

}  // extern "C"
