/*
 * Collects text in one stream through the Fill overloads and hands it to the manager from the
 * destructor, so a message can be built in several steps and goes out once, complete, when it is
 * deleted.
 */
#include "LogMessage.h"

#include "LiveObjects.h"
#include "LogMgr.h"
#include "TextFormat.h"

namespace plinthstandin {

LogMessage::LogMessage(LogMgr* mgr, RV_INT32 id, RV_INT32 level, const char* /*file*/, RV_INT32 /*line*/)
    : m_mgr(mgr), m_id(id), m_level(level) {
    LiveObjects::Add();
}

LogMessage::~LogMessage() {
    m_mgr->Publish(m_id, m_level, m_text.str());
    LiveObjects::Remove();
}

void LogMessage::Fill(const char* fmt, va_list args) { m_text << FormatNarrow(fmt, args); }

void LogMessage::Fill(const wchar_t* fmt, va_list args) { m_text << FormatWide(fmt, args); }

void LogMessage::Fill(IPrintableObject& object) { object.PrintTo(m_text); }

}  // namespace plinthstandin
