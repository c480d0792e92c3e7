/*
 * Controls the recording of the meeting by handing each call to the AV share component found
 * through the data container. The component is looked up anew on each call, so no recording state
 * is kept here. StartRecord is the one call that asks the role-permission engine first; the others
 * need just the component to be present.
 */
#include "room/features/MeetingRecorder.h"

#include "frameworksdk/CVCLogUtil.h"
#include "room/RolePermissionEngine.h"
#include "runtime/MeetingDataContainer.h"
#include "share/AVShareComponent.h"

namespace meetingcore {

// The recording lives in the meeting's AV share component; a meeting without
// one answers as if nothing were recorded.
MeetingRoom::MeetingRecorder::MeetingRecorder(MeetingDataContainer* data, MeetingRoom* room)
    : commonutil::ObjContainer<MeetingDataContainer>(data), commonutil::ObjContainer<MeetingRoom>(room) {}

MeetingRoom::MeetingRecorder::~MeetingRecorder() = default;

void MeetingRoom::MeetingRecorder::AddNotify(IMeetingRecorderNotify* it) { m_notifys.Add(it); }

void MeetingRoom::MeetingRecorder::RemoveNotify(IMeetingRecorderNotify* it) { m_notifys.Remove(it); }

void MeetingRoom::MeetingRecorder::RemoveAllNotify() { m_notifys.RemoveAll(); }

// Returns 0 both when the right is missing and when there is no AV share component, so a caller
// can tell the two apart only by the log line. Without an engine the right counts as missing.
int MeetingRoom::MeetingRecorder::StartRecord() {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    RolePermissionEngine* engine = data ? data->role_permission_engine : nullptr;
    // Recording the meeting is a right of the local user (0).
    if (!engine || !engine->CheckUserPermission(OPERATE_MEETING_RECORD, RV_UINT32(0))) {
        CVC_LOG_A("MeetingRecorder::StartRecord no right to record, refused.\n");
        return 0;
    }
    // data needs no second test: a non-null engine can only have come from a non-null container.
    AVShareComponent* av = data->av_share;
    return av ? static_cast<int>(av->StartRecord()) : 0;
}

void MeetingRoom::MeetingRecorder::StopRecord() {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data && data->av_share) data->av_share->StopRecord();
}

void MeetingRoom::MeetingRecorder::PauseRestoreRecord() {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data && data->av_share) data->av_share->PauseRestoreRecord();
}

int MeetingRoom::MeetingRecorder::GetRecordState() {
    MeetingDataContainer* data = Data();
    return data && data->av_share ? data->av_share->GetRecordState() : 0;
}

LPCTSTR MeetingRoom::MeetingRecorder::GetRecordFilePath() {
    MeetingDataContainer* data = Data();
    LPCTSTR path = data && data->av_share ? data->av_share->GetRecordFilePath() : nullptr;
    // Callers get an empty string in place of null, whether the component is absent or has no path
    // to give, so they can use the result as text without a test.
    return path ? path : "";
}

RV_UINT32 MeetingRoom::MeetingRecorder::GetRecordSeconds() {
    MeetingDataContainer* data = Data();
    return data && data->av_share ? static_cast<RV_UINT32>(data->av_share->GetRecordSeconds()) : 0;
}

void MeetingRoom::MeetingRecorder::SelectPlayDataSource(bool bSelect) {
    MeetingDataContainer* data = Data();
    if (data && data->av_share) data->av_share->SelectPlayDataSource(bSelect);
}

}  // namespace meetingcore
