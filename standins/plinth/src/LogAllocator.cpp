/*
 * Builds log objects that share one file set; CreateLog does the work and CreateLog2 only adds the
 * encryption check before it.
 */
#include "LogAllocator.h"

#include <new>

#include "FileLog.h"
#include "TextFormat.h"

namespace plinthstandin {

HRESULT LogAllocator::CreateLog(const WCHAR* wszLogName, RV_INT32 nLevel, RV_INT32 nMode, IWLog** ppLog) {
    if (ppLog == nullptr) return E_POINTER;
    *ppLog = nullptr;
    // The out pointer is already cleared, so this and later failures leave it null.
    if (wszLogName == nullptr) return E_POINTER;
    std::string name = WideToUtf8(wszLogName);
    if (name.empty()) return E_INVALIDARG;
    FileLog* log = new (std::nothrow) FileLog(m_files, name, nLevel, nMode);
    if (log == nullptr) return E_OUTOFMEMORY;
    *ppLog = log;
    return S_OK;
}

HRESULT LogAllocator::CreateLog2(const WCHAR* wszLogName, RV_INT32 nLevel, RV_INT32 nMode, BOOL bEncrypt,
                                 IWLog** ppLog) {
    if (bEncrypt) {
        // CreateLog's null check has not run on this path.
        if (ppLog != nullptr) *ppLog = nullptr;
        return E_NOTIMPL;
    }
    return CreateLog(wszLogName, nLevel, nMode, ppLog);
}

}  // namespace plinthstandin
