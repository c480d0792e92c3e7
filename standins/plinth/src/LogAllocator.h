#pragma once
// Makes the framework's log objects, all writing into one log file set.
#include <memory>

#include "IWLogAllocator.h"
#include "LogFileSet.h"
#include "RefCounted.h"

namespace plinthstandin {

class LogAllocator : public RefCounted<IWLogAllocator> {
public:
    explicit LogAllocator(std::shared_ptr<LogFileSet> files) : m_files(std::move(files)) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return AnswerQuery(riid, IID_IWLogAllocator, ppv); }
    // E_POINTER for a null name or out pointer; E_INVALIDARG for a name that
    // is not text.
    HRESULT CreateLog(const WCHAR* wszLogName, RV_INT32 nLevel, RV_INT32 nMode, IWLog** ppLog) override;
    // The stand-in writes no encrypted files: asking for one gives E_NOTIMPL.
    HRESULT CreateLog2(const WCHAR* wszLogName, RV_INT32 nLevel, RV_INT32 nMode, BOOL bEncrypt, IWLog** ppLog) override;

private:
    std::shared_ptr<LogFileSet> m_files;
};

}  // namespace plinthstandin
