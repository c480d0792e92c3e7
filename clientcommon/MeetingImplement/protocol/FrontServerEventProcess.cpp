/*
 * Reads a command's id, passes the XML to PrintXml and lets the reader table fill data; a null
 * argument or unreadable id is refused before printing.
 */
#include "protocol/FrontServerEventProcess.h"

#include "protocol/SessionData.h"
#include "protocol/SessionEventProcessUtil.h"
#include "protocol/SessionReaderTable.h"
#include "util/MeetingImplementUtil.h"

namespace meetingcore {

bool FrontServerEventProcess::Process(TiXmlElement* cmd, SessionData* data) {
    RV_UINT32 id = 0;
    if (!cmd || !data || !ReadCommandId(cmd, &id)) return false;
    MeetingImplementUtil::PrintXml(cmd, MeetingImplementUtil::debug_flag_ == 0);
    return FrontServerReaders().Dispatch(id, cmd, data);
}

}  // namespace meetingcore
