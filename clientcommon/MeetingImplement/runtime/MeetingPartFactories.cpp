/*
 * Keeps the process's single hook table in a function-local static, built on first use.
 */
#include "runtime/MeetingPartFactories.h"

namespace meetingcore {

MeetingPartFactories& MeetingParts() {
    static MeetingPartFactories parts;
    return parts;
}

void ResetMeetingParts() { MeetingParts() = MeetingPartFactories(); }

}  // namespace meetingcore
