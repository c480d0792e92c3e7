#include "MeetingManager.h"

namespace meetingmanager {

namespace {
std::atomic<RV_INT32> g_live_objects{0};
std::atomic<RV_INT32> g_orderly_shutdowns{0};
}  // namespace

RV_INT32 MeetingManager::LiveObjectCount() { return g_live_objects.load(); }
RV_INT32 MeetingManager::OrderlyShutdownCount() { return g_orderly_shutdowns.load(); }

MeetingManager::MeetingManager() { ++g_live_objects; }

MeetingManager::~MeetingManager() {
    if (m_uninited_after_stop) ++g_orderly_shutdowns;
    --g_live_objects;
}

HRESULT MeetingManager::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_MeetingManager) {
        *object = static_cast<meetingcore::IMeetingManager*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG MeetingManager::AddRef() { return ++m_refs; }

ULONG MeetingManager::Release() {
    ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
}

void MeetingManager::Stop() { m_stopped = true; }

void MeetingManager::UnInit() {
    if (m_stopped) m_uninited_after_stop = true;
}

}  // namespace meetingmanager
