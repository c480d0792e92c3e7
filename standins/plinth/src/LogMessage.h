#pragma once
// One message of a named logger; deleting it publishes the text.
#include <sstream>
#include <string>

#include "ILogMessage.h"
#include "wbaselib/rvtypes.h"

namespace plinthstandin {

class LogMgr;

class LogMessage : public ILogMessage {
public:
    // `mgr` must outlive the message (it belongs to the log centre).
    LogMessage(LogMgr* mgr, RV_INT32 id, RV_INT32 level, const char* file, RV_INT32 line);
    ~LogMessage() override;
    LogMessage(const LogMessage&) = delete;
    LogMessage& operator=(const LogMessage&) = delete;

    void Fill(const char* fmt, va_list args) override;
    void Fill(const wchar_t* fmt, va_list args) override;
    void Fill(IPrintableObject& object) override;
    std::ostream& Stream() override { return m_text; }

private:
    LogMgr* m_mgr;
    RV_INT32 m_id;
    RV_INT32 m_level;
    std::ostringstream m_text;
};

}  // namespace plinthstandin
