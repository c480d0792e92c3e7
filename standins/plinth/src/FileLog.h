#pragma once
// A framework log object: each formatted call becomes one whole line in the
// file of its name. Any thread.
#include <memory>
#include <string>

#include "IWLog.h"
#include "LogFileSet.h"
#include "RefCounted.h"

namespace plinthstandin {

class FileLog : public RefCounted<IWLog> {
public:
    // The level is kept; formatted lines carry no level and are always taken.
    // Lines reach the file only with VeRazizud::LOG_TO_FILE in `mode`; the
    // console and debugger bits have no output here.
    FileLog(std::shared_ptr<LogFileSet> files, const std::string& name, RV_INT32 level, RV_INT32 mode);

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return AnswerQuery(riid, IID_IWLog, ppv); }
    HRESULT FormatWriteA(const char* format, va_list args) override;
    HRESULT FormatWriteW(const wchar_t* format, va_list args) override;

private:
    HRESULT Write(const std::string& text);

    std::shared_ptr<LogFileSet> m_files;
    std::string m_name;
    RV_INT32 m_level;
    RV_INT32 m_mode;
};

}  // namespace plinthstandin
