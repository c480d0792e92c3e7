/*
 * Owns the client's meetings from creation to teardown and brings up the configuration and
 * components they depend on. Start-up runs PreInit, which loads the configuration and binds the
 * components, and then Init. Created meetings are appended to one list that lookup, iteration and
 * teardown share. Teardown takes that list from the back, because a group room uses its main
 * room's container, and the components are released only once the list is empty.
 */
#include "runtime/CVApplication.h"

#include <algorithm>
#include <vector>

#include "MeetingCore/ClientRecords.h"
#include "frameworksdk/CVCLogUtil.h"
#include "frameworksdk/DebugLevel.h"
#include "runtime/MeetingApplication.h"
#include "runtime/MeetingConfig.h"
#include "util/MeetingImplementUtil.h"
#include "util/PointerReleaseUtil.h"

namespace meetingcore {

// The component is given the address of m_app_config, which is declared before it in the class and
// so is built first and destroyed last. Keep that member order.
CVApplication::CVApplication() : m_app_component(&m_app_config) {}

CVApplication::~CVApplication() {
    // OnObjectDestroy normally emptied the list; whatever is left goes newest first.
    DestroyAllMeetings();
}

IAppConfig* CVApplication::GetConfig() { return &m_app_config; }

IAppComponent* CVApplication::GetComponent() { return &m_app_component; }

void CVApplication::OnObjectDestroy() {
    // Meetings left without UnInit hold pumps of the factory that Release
    // frees: they go first.
    DestroyAllMeetings();
    m_app_component.Release();
}

bool CVApplication::PreInit(const char* config_text, const char* component_path, const char* user_data_path) {
    m_app_config.SetUserDataPath(user_data_path);
    // Loaded before the debug level and the binding, so a text that fails to load leaves both
    // untouched. A null text is loaded as an empty one.
    if (!m_app_config.LoadConfig(config_text ? config_text : "")) return false;
    MeetingImplementUtil::debug_flag_ = commonutil::GetDebugLevel(m_app_config.GetUserDataPath());
    return m_app_component.PreInit(component_path, m_app_config.GetUserDataPath());
}

bool CVApplication::Init() {
    if (!m_app_component.Init()) return false;
    const ClientConfig* config = m_app_config.ReadClientConfig();
    CVC_LOG_A("CVApplication::Init ClientVision: %s,ClientProductID: %s,lsDefServer:%d. \n",
              config ? config->client_version.c_str() : "", config ? config->product_id.c_str() : "",
              config ? static_cast<int>(config->default_server_list.size()) : 0);
    return true;
}

bool CVApplication::CreateMeeting(commonutil::IMsgPump* pump, IMeetingApplication* main_meeting,
                                  IMeetingApplication** meeting_app) {
    CVC_LOG_A("%s()\n", "CreateMeeting");
    if (!meeting_app) return false;
    auto* meeting = new MeetingApplication();
    // Only a created meeting reaches the list and the caller; after a failure *meeting_app is
    // unchanged. The cast is unchecked, so main_meeting must be null or a MeetingApplication.
    if (!meeting->Create(pump, static_cast<MeetingApplication*>(main_meeting))) {
        delete meeting;
        return false;
    }
    *meeting_app = meeting;
    m_meeting_apps.push_back(meeting);
    return true;
}

bool CVApplication::GetMeeting(RV_UINT32 id, IMeetingApplication** meeting_app) {
    CVC_LOG_A("%s()\n", "GetMeeting");
    if (id == 0 || !meeting_app) return false;
    for (MeetingApplication* meeting : m_meeting_apps) {
        // The container, its configuration or the room record may each be absent; such a meeting
        // is passed over and the search goes on.
        MeetingDataContainer* data = meeting->GetDataContainer();
        MeetingConfig* config = data ? data->meeting_config : nullptr;
        const RoomInfo* room = config ? config->ReadRoomInfo() : nullptr;
        if (room && room->id == id) {
            *meeting_app = meeting;
            return true;
        }
    }
    return false;
}

void CVApplication::DestoryMeeting(IMeetingApplication* meeting_app) {
    CVC_LOG_A("%s()\n", "DestoryMeeting");
    auto found = std::find(m_meeting_apps.begin(), m_meeting_apps.end(), meeting_app);
    if (meeting_app && found != m_meeting_apps.end()) {
        MeetingApplication* meeting = *found;
        // Its group rooms use its container: they go first, newest first.
        std::vector<MeetingApplication*> group_rooms;
        // Gathered in a separate vector because removing entries while walking the list would
        // invalidate the loop's iterator. With main room A, its group rooms B and C and an
        // unrelated D, the order is C, B, A, and D stays.
        for (MeetingApplication* other : m_meeting_apps) {
            if (other->GetMainMeetingApplication() == meeting) group_rooms.push_back(other);
        }
        for (auto it = group_rooms.rbegin(); it != group_rooms.rend(); ++it) {
            m_meeting_apps.remove(*it);
            DestroyMeetingApplication(*it);
        }
        m_meeting_apps.remove(meeting);
        DestroyMeetingApplication(meeting);
    }
    CVC_LOG_A("CVApplication::DestoryMeeting over.\n");
}

void CVApplication::UnInit() {
    CVC_LOG_A("%s()\n", "UnInit");
    // Newest first: a main room outlives the group rooms made after it.
    DestroyAllMeetings();
    PointerReleaseUtil::DestroyInstance();
    CVC_LOG_A("CVApplication::UnInit over.\n");
}

void CVApplication::ForEachMeetingApplication(const std::function<void(MeetingApplication*)>& fn) {
    if (!fn) return;
    // fn must not destroy the meeting it is given: that would erase the list node this loop stands
    // on.
    for (MeetingApplication* meeting : m_meeting_apps) fn(meeting);
}

void CVApplication::DestroyAllMeetings() {
    while (!m_meeting_apps.empty()) {
        MeetingApplication* meeting = m_meeting_apps.back();
        // Taken off the list before its teardown, so GetMeeting and ForEachMeetingApplication
        // cannot reach a half-destroyed meeting.
        m_meeting_apps.pop_back();
        DestroyMeetingApplication(meeting);
    }
}

void CVApplication::DestroyMeetingApplication(MeetingApplication* meeting) {
    meeting->Destroy();
    delete meeting;
}

}  // namespace meetingcore
