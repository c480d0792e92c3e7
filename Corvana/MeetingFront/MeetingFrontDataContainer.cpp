/*
 * Binds the container to a meeting and keeps its status flags, one byte each.
 */
#include "MeetingFront/MeetingFrontDataContainer.h"

bool MeetingFrontDataContainer::Init(meetingcore::IMeetingApplication* meeting) {
    SetObj(meeting);
    SetStatus(IS_NEVER_ENTER_ROOM, true);
    return true;
}

void MeetingFrontDataContainer::Release() { SetObj(nullptr); }

void MeetingFrontDataContainer::SetStatus(StatusData status, bool value) {
    const size_t index = static_cast<size_t>(status);
    // Example: setting status 3 in a table of one grows it to four, with entries 1 and 2 at zero.
    if (index >= m_status_data.size()) m_status_data.resize(index + 1, 0);
    m_status_data[index] = value ? 1 : 0;
}

bool MeetingFrontDataContainer::CheckStatus(StatusData status) const {
    const size_t index = static_cast<size_t>(status);
    // A status beyond the table reads as false.
    return index < m_status_data.size() && m_status_data[index] != 0;
}
