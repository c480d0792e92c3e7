// The component-library face of the meeting manager stand-in: the entry CVDll,
// the table the framework core creates it through, and the live-object count
// for tests.
#include "MeetingManager.h"
#include "standinentry/StandinEntry.h"

namespace {
ComponentObject g_classes[] = {
    {"MeetingManager", &CLSID_MeetingManager, nullptr, &standinentry::New<meetingmanager::MeetingManager>},
};
}  // namespace

STANDIN_COMPONENT_ENTRIES(g_classes, meetingmanager::MeetingManager::LiveObjectCount)

// Test seam: meeting managers alive in the process.
extern "C" STANDIN_ENTRY_EXPORT int StandinMeetingManagerLiveObjects() {
    return meetingmanager::MeetingManager::LiveObjectCount();
}

// Test seam: meeting managers freed after Stop and then UnInit.
extern "C" STANDIN_ENTRY_EXPORT int StandinMeetingManagerOrderlyShutdowns() {
    return meetingmanager::MeetingManager::OrderlyShutdownCount();
}
