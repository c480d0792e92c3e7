/*
 * Two atomic flags in each object and two process-wide counters tell an orderly end from another:
 * UnInit counts only when Stop came before it, and the destructor then adds the object to the
 * orderly total.
 */
#include "MeetingManager.h"

namespace meetingmanager {

namespace {
std::atomic<int> g_live_objects{0};
std::atomic<RV_INT32> g_orderly_shutdowns{0};
}  // namespace

RV_INT32 MeetingManager::LiveObjectCount() { return g_live_objects.load(); }
RV_INT32 MeetingManager::OrderlyShutdownCount() { return g_orderly_shutdowns.load(); }

MeetingManager::MeetingManager() : Component(g_live_objects) {}

MeetingManager::~MeetingManager() {
    if (m_uninited_after_stop) ++g_orderly_shutdowns;
}

void* MeetingManager::Face(REFIID riid) {
    return riid == IID_MeetingManager ? static_cast<meetingcore::IMeetingManager*>(this) : nullptr;
}

void MeetingManager::Stop() { m_stopped = true; }

void MeetingManager::UnInit() {
    if (m_stopped) m_uninited_after_stop = true;
}

}  // namespace meetingmanager
