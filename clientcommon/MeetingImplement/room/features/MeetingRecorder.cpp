#include "room/features/MeetingRecorder.h"

#include <string>
#include <type_traits>
#include <utility>

#include "frameworksdk/CVCLogUtil.h"
#include "room/RolePermissionEngine.h"
#include "runtime/MeetingDataContainer.h"

#if __has_include("share/AVShareComponent.h")
#include "share/AVShareComponent.h"
#define RECORDER_HAS_AV_SHARE_COMPONENT 1
#endif

namespace meetingcore {

// The recording lives in the AV share component. Its record operations are
// used where the component offers them; where it does not (or the share
// layer is not built) every call gives the value of a meeting without one.
#ifdef RECORDER_HAS_AV_SHARE_COMPONENT
namespace recorder_detail {

template <class T, class = void>
struct HasRecordOps : std::false_type {};

template <class T>
struct HasRecordOps<T, std::void_t<decltype(std::declval<T&>().StartRecord()), decltype(std::declval<T&>().StopRecord()),
                                   decltype(std::declval<T&>().PauseRestoreRecord()),
                                   decltype(std::declval<T&>().GetRecordState()),
                                   decltype(std::declval<T&>().GetRecordFilePath()),
                                   decltype(std::declval<T&>().GetRecordSeconds()),
                                   decltype(std::declval<T&>().SelectPlayDataSource(true))>> : std::true_type {};

inline const char* Text(const char* text, std::string*) { return text ? text : ""; }
inline const char* Text(const std::string& text, std::string* keep) {
    *keep = text;
    return keep->c_str();
}

template <class T>
int Start(T* av) {
    if constexpr (HasRecordOps<T>::value) {
        return static_cast<int>(av->StartRecord());
    } else {
        (void)av;
        return 0;
    }
}
template <class T>
void Stop(T* av) {
    if constexpr (HasRecordOps<T>::value) av->StopRecord();
    (void)av;
}
template <class T>
void PauseRestore(T* av) {
    if constexpr (HasRecordOps<T>::value) av->PauseRestoreRecord();
    (void)av;
}
template <class T>
int State(T* av) {
    if constexpr (HasRecordOps<T>::value) {
        return static_cast<int>(av->GetRecordState());
    } else {
        (void)av;
        return 0;
    }
}
template <class T>
const char* FilePath(T* av, std::string* keep) {
    if constexpr (HasRecordOps<T>::value) {
        return Text(av->GetRecordFilePath(), keep);
    } else {
        (void)av;
        (void)keep;
        return "";
    }
}
template <class T>
RV_UINT32 Seconds(T* av) {
    if constexpr (HasRecordOps<T>::value) {
        return static_cast<RV_UINT32>(av->GetRecordSeconds());
    } else {
        (void)av;
        return 0;
    }
}
template <class T>
void SelectPlay(T* av, bool select) {
    if constexpr (HasRecordOps<T>::value) av->SelectPlayDataSource(select);
    (void)av;
    (void)select;
}

}  // namespace recorder_detail
#else
namespace recorder_detail {
// Without the share layer a meeting has no recording component.
inline int Start(AVShareComponent*) { return 0; }
inline void Stop(AVShareComponent*) {}
inline void PauseRestore(AVShareComponent*) {}
inline int State(AVShareComponent*) { return 0; }
inline const char* FilePath(AVShareComponent*, std::string*) { return ""; }
inline RV_UINT32 Seconds(AVShareComponent*) { return 0; }
inline void SelectPlay(AVShareComponent*, bool) {}
}  // namespace recorder_detail
#endif

MeetingRoom::MeetingRecorder::MeetingRecorder(MeetingDataContainer* data, MeetingRoom* room)
    : commonutil::ObjContainer<MeetingDataContainer>(data), commonutil::ObjContainer<MeetingRoom>(room) {}

MeetingRoom::MeetingRecorder::~MeetingRecorder() = default;

void MeetingRoom::MeetingRecorder::AddNotify(IMeetingRecorderNotify* it) {
    m_notifys.Add(it);
}

void MeetingRoom::MeetingRecorder::RemoveNotify(IMeetingRecorderNotify* it) {
    m_notifys.Remove(it);
}

void MeetingRoom::MeetingRecorder::RemoveAllNotify() {
    m_notifys.RemoveAll();
}

int MeetingRoom::MeetingRecorder::StartRecord() {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    RolePermissionEngine* engine = data ? data->role_permission_engine : nullptr;
    // Recording the meeting is a right of the local user (0).
    if (!engine || !engine->CheckUserPermission(OPERATE_MEETING_RECORD, RV_UINT32(0))) {
        CVC_LOG_A("MeetingRecorder::StartRecord no right to record, refused.\n");
        return 0;
    }
    AVShareComponent* av = data->av_share;
    if (!av) return 0;
    return recorder_detail::Start(av);
}

void MeetingRoom::MeetingRecorder::StopRecord() {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data && data->av_share) recorder_detail::Stop(data->av_share);
}

void MeetingRoom::MeetingRecorder::PauseRestoreRecord() {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data && data->av_share) recorder_detail::PauseRestore(data->av_share);
}

int MeetingRoom::MeetingRecorder::GetRecordState() {
    MeetingDataContainer* data = Data();
    return data && data->av_share ? recorder_detail::State(data->av_share) : 0;
}

LPCTSTR MeetingRoom::MeetingRecorder::GetRecordFilePath() {
    MeetingDataContainer* data = Data();
    if (!data || !data->av_share) return "";
    return recorder_detail::FilePath(data->av_share, &m_file_path);
}

RV_UINT32 MeetingRoom::MeetingRecorder::GetRecordSeconds() {
    MeetingDataContainer* data = Data();
    return data && data->av_share ? recorder_detail::Seconds(data->av_share) : 0;
}

void MeetingRoom::MeetingRecorder::SelectPlayDataSource(bool bSelect) {
    MeetingDataContainer* data = Data();
    if (data && data->av_share) recorder_detail::SelectPlay(data->av_share, bSelect);
}

}  // namespace meetingcore
