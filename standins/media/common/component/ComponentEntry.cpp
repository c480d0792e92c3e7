#include "mediastandin/ComponentEntry.h"

#include "ILogMessage.h"
#include "LogLevel.h"
#include "frameworksdk/FrameworkLog.h"
#include "mediastandin/MediaLog.h"

namespace mediastandin {

namespace {
void WriteTraceLine(const char* line) {
    ILogMgr* mgr = g_rv_log_mgr;
    RV_INT32 id = g_rv_logger_id;
    if (!mgr || id == 0 || mgr->GetLoggerLevel(id) > VeRazizud::LOG_LEVEL_TRACE) return;
    ILogMessage* message = mgr->NewLogMessage(id, VeRazizud::LOG_LEVEL_TRACE, __FILE__, __LINE__);
    if (!message) return;
    message->Stream() << line;
    delete message;  // hands the line to the framework
}
}  // namespace

HRESULT CreateFromTable(const ComponentObject* objects, size_t count, REFCLSID clsid, REFIID riid, IUnknown* outer,
                        IComponentFactory* factory, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (!objects[i].m_ClsID || *objects[i].m_ClsID != clsid || !objects[i].m_lpfnNew) continue;
        int hr = S_OK;
        INonDelegatingUnknown* object = objects[i].m_lpfnNew(outer, factory, &hr);
        if (!object) return FAILED(hr) ? hr : E_OUTOFMEMORY;
        hr = object->NonDelegatingQueryInterface(riid, ppv);
        object->NonDelegatingRelease();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

void BindFrameworkLog(IComponentFactory* factory, const char* logger) {
    if (g_rv_log_mgr) return;
    if (SUCCEEDED(FWInitRVLogger(factory, logger, VeRazizud::LOG_TO_FILE))) SetMediaLogSink(&WriteTraceLine);
}

void UnbindFrameworkLog() {
    SetMediaLogSink(nullptr);
    FWReleaseRVLogger();
}

}  // namespace mediastandin
