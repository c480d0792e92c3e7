/*
 * Logs payload type mismatches out of line, so the header's unpacking template needs no logging
 * include.
 */
#include "protocol/SessionData.h"

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {
namespace session_data_detail {

void ReportTypeMismatch(const char* asked) {
    CVC_LOG_A("TieSessionData: the payload is not a %s.\n", asked ? asked : "");
}

}  // namespace session_data_detail
}  // namespace meetingcore
