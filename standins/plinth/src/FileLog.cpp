/*
 * Formats each call into text and passes it to the shared file set under the log's own name. Both
 * format methods end in Write, which returns S_OK even when the mode keeps the line out of the
 * file.
 */
#include "FileLog.h"

#include "LogLevel.h"
#include "TextFormat.h"

namespace plinthstandin {

FileLog::FileLog(std::shared_ptr<LogFileSet> files, const std::string& name, RV_INT32 level, RV_INT32 mode)
    : m_files(std::move(files)), m_name(name), m_level(level), m_mode(mode) {}

HRESULT FileLog::FormatWriteA(const char* format, va_list args) {
    if (format == nullptr) return E_POINTER;
    return Write(FormatNarrow(format, args));
}

HRESULT FileLog::FormatWriteW(const wchar_t* format, va_list args) {
    if (format == nullptr) return E_POINTER;
    return Write(FormatWide(format, args));
}

HRESULT FileLog::Write(const std::string& text) {
    if ((m_mode & VeRazizud::LOG_TO_FILE) != 0) m_files->WriteLine(m_name, text);
    return S_OK;
}

}  // namespace plinthstandin
