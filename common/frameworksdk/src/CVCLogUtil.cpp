#include "frameworksdk/CVCLogUtil.h"

#include <pthread.h>

#include <cstdarg>

#include "IComponentFactory.h"
#include "IWLog.h"
#include "frameworksdk/FrameworkLog.h"
#include "wbaselib/WCharset.h"

namespace {

// The client's log object. Written under the exclusive lock at start-up and
// shut-down; every line holds the shared lock while it writes, so closing
// waits for lines in flight and no line reaches a released object. The lock
// is statically initialised and never destroyed, so threads still logging at
// process exit find it intact.
IWLog* G_OLD_LOG = nullptr;
pthread_rwlock_t g_logLock = PTHREAD_RWLOCK_WRITER_NONRECURSIVE_INITIALIZER_NP;

class SharedLogLock {
public:
    SharedLogLock() { pthread_rwlock_rdlock(&g_logLock); }
    ~SharedLogLock() { pthread_rwlock_unlock(&g_logLock); }
    SharedLogLock(const SharedLogLock&) = delete;
    SharedLogLock& operator=(const SharedLogLock&) = delete;
};

// Swaps the log object under the exclusive lock and returns the old one.
IWLog* ExchangeLog(IWLog* log) {
    pthread_rwlock_wrlock(&g_logLock);
    IWLog* old = G_OLD_LOG;
    G_OLD_LOG = log;
    pthread_rwlock_unlock(&g_logLock);
    return old;
}

}  // namespace

namespace commonutil {

ILogMgr* CVCLogUtil::m_model_log_mrg = nullptr;
RV_INT CVCLogUtil::m_logger_id = 0;

bool CVCLogUtil::Init(IUnknown* factory, const char* szLogName, RV_INT32 nMode) {
    if (factory == nullptr) return false;
    FWReleaseExLogger(ExchangeLog(nullptr));

    IComponentFactory* componentFactory = nullptr;
    HRESULT hr = factory->QueryInterface(IID_IComponentFactory, reinterpret_cast<void**>(&componentFactory));
    IWLog* log = nullptr;
    if (SUCCEEDED(hr) && componentFactory != nullptr) {
        // A name that does not convert opens nothing (FWInitExLogger refuses null).
        wchar_t name[256] = {};
        bool named = szLogName != nullptr && WBASELIB::ConvertUtf8ToUnicode(szLogName, name, 256) > 0;
        hr = FWInitExLogger(componentFactory, named ? name : nullptr, 3, nMode | 6, &log);
        componentFactory->Release();
    } else if (SUCCEEDED(hr)) {
        hr = E_NOINTERFACE;
    }
    if (FAILED(hr)) log = nullptr;
    ExchangeLog(log);
    m_logger_id = 1;
    return SUCCEEDED(hr);
}

void CVCLogUtil::Release(bool /*with_framework*/) {
    m_model_log_mrg = nullptr;
    if (m_logger_id != 0) {
        FWReleaseExLogger(ExchangeLog(nullptr));
        m_logger_id = 0;
    }
}

}  // namespace commonutil

void CVC_LOG_A(const char* format, ...) {
    if (format == nullptr) return;
    SharedLogLock lock;
    if (G_OLD_LOG == nullptr) return;
    va_list args;
    va_start(args, format);
    G_OLD_LOG->FormatWriteA(format, args);
    va_end(args);
}

void CVC_LOG_W(const wchar_t* format, ...) {
    if (format == nullptr) return;
    SharedLogLock lock;
    if (G_OLD_LOG == nullptr) return;
    va_list args;
    va_start(args, format);
    G_OLD_LOG->FormatWriteW(format, args);
    va_end(args);
}
