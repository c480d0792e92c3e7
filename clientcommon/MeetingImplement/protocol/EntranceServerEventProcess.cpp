/*
 * Reads the id of a received command, logs it and lets the reader table fill data; a null argument
 * or an unreadable id is refused before that.
 */
#include "protocol/EntranceServerEventProcess.h"

#include "frameworksdk/CVCLogUtil.h"
#include "protocol/SessionData.h"
#include "protocol/SessionEventProcessUtil.h"
#include "protocol/SessionReaderTable.h"

namespace meetingcore {

bool EntranceServerEventProcess::Process(TiXmlElement* cmd, SessionData* data) {
    RV_UINT32 id = 0;
    if (!cmd || !data || !ReadCommandId(cmd, &id)) return false;
    CVC_LOG_A("EntranceServerEventProcess::Process cmd:%u.\n", id);
    return EntranceServerReaders().Dispatch(id, cmd, data);
}

}  // namespace meetingcore
