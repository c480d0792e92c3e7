/*
 * Runs one recording at a time and keeps the received streams bound to it. OnRecvMedia maintains
 * the stream list even while nothing is recorded. StartRecord makes a back end and sets this
 * object as data sink for the listed streams, after which OnMediaData passes their data to the
 * back end. StopRecord resets the sink and deletes the back end; the other calls test
 * m_recorder_instance and do without it when it is null. SetParam has to come before StartRecord.
 */
#include "share/MeetingRecorder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "MeetingCore/IMeetingConfig.h"
#include "MeetingCore/IMeetingDataContainer.h"
#include "frameworksdk/CVCLogUtil.h"
#include "share/StandardMeetingRecorder.h"

namespace meetingcore {

namespace {

// Indexed by record_quality - 1, so the order matters; a further row also needs the upper bound in
// RecordQualityOf raised.
constexpr RecordQualityRow s_record_quality[] = {
    {6, 500000},
    {10, 1000000},
    {15, 1500000},
};
constexpr size_t kMaxRecordName = 256;

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Makes the folder and every missing parent; failures show at the start.
void CheckRecordPath(const std::string& folder) {
    // Starts at 1 so that a leading slash is not taken for an empty name. "/a/b" makes "/a" at i =
    // 2 and "/a/b" at i = 4; for folders that exist mkdir just fails.
    for (size_t i = 1; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == '/') mkdir(folder.substr(0, i).c_str(), 0755);
    }
}

}  // namespace

RecordQualityRow RecordQualityOf(int record_quality) {
    // Quality 2 gives index 1, the row with 10 and 1000000; 0 gives -1 and 5 gives 4, and both
    // fall back to index 0.
    const int index = record_quality - 1;
    return s_record_quality[index >= 0 && index <= 2 ? index : 0];
}

std::string MakeRecordFileName(const RecordParam& param, const std::tm& local) {
    std::string folder = param.record_path;
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    char base[kMaxRecordName];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. Numbers are not padded:
    // minute 7 is written as 7, not 07.
    const int n = std::snprintf(base, sizeof(base), "%s/%d-%d-%d-%d-%d-%d", folder.c_str(), local.tm_year + 1900,
                                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    // snprintf returns the length it needed, so 256 or more means that the name was cut off.
    if (n < 0 || static_cast<size_t>(n) >= sizeof(base)) return std::string();
    std::string ext;
    switch (param.record_type) {
        case RecordParam::RECORDTYPE_WMA: ext = ".wma"; break;
        case RecordParam::RECORDTYPE_MP4: ext = ".mp4"; break;
        case RecordParam::RECORDTYPE_WMV: ext = ".wmv"; break;
        default: break;
    }
    // Two recordings in one second must not share a file.
    std::string name = base + ext;
    // Each try is built from base again, giving "(1)" and then "(2)", not "(1)(2)".
    for (int i = 1; Exists(name); ++i) name = std::string(base) + "(" + std::to_string(i) + ")" + ext;
    // Checked again because the extension and the number come on top of the length tested before.
    return name.size() < kMaxRecordName ? name : std::string();
}

// ---- MeetingRecordStreamManager ----

bool MeetingRecordStreamManager::OnRecvMedia(DWORD user, BYTE type, BYTE id, BOOL recv, DWORD user_data) {
    WBASELIB::WAutoLock lock(&m_lock);
    for (auto it = m_lsMediaStream.begin(); it != m_lsMediaStream.end(); ++it) {
        // User, type and id identify a stream; user_data is not compared, so a repeated arrival
        // keeps the value stored first.
        if (it->dwUserID != user || it->bMediaType != type || it->bMediaID != id) continue;
        if (recv) return false;
        m_lsMediaStream.erase(it);
        return true;
    }
    if (!recv) return false;
    MediaStream stream;
    stream.dwUserID = user;
    stream.dwUserData = user_data;
    stream.bMediaType = type;
    stream.bMediaID = id;
    m_lsMediaStream.push_back(stream);
    return true;
}

void MeetingRecordStreamManager::Clear() {
    WBASELIB::WAutoLock lock(&m_lock);
    m_lsMediaStream.clear();
}

// ---- MeetingRecorder ----

MeetingRecorder::~MeetingRecorder() { StopRecord(); }

void MeetingRecorder::SetParam(IMeetingDataContainer* data, AVShareUtilPtr avutil, IAudioDevice* device) {
    m_meeting_data = data;
    m_avutil = std::move(avutil);
    m_audio_device = device;
}

int MeetingRecorder::StartRecord() {
    // Stopped before m_lock is taken below; the back end in use would otherwise be overwritten and
    // leak.
    if (m_recorder_instance) StopRecord();
    IMeetingConfig* config = m_meeting_data ? m_meeting_data->GetMeetingConfig() : nullptr;
    if (config) {
        if (const RecordParam* param = config->ReadRecordParam()) CheckRecordPath(param->record_path);
    }
    int result = 0;
    {
        WBASELIB::WAutoLock lock(&m_lock);
        auto* instance = new StandardMeetingRecorder();
        m_recorder_instance = instance;
        // The choice may have been made while no back end existed, so it is handed over before
        // Init.
        instance->SelectPlayDataSource(m_record_system_play);
        instance->Init(&m_record_stream_manager, m_meeting_data, m_audio_device);
        result = instance->StartRecord() ? 1 : 0;
        // Copied, so that the path can still be asked for after StopRecord has deleted the back
        // end.
        if (result == 1) m_strRecordFilePath = instance->GetRecordFilePath();
    }
    if (result != 1) {
        // Deletes the back end that failed to start, so the state reads as RECORDSTATE_NONE again.
        StopRecord();
    } else if (m_avutil) {
        // Streams that arrived before this recording are bound here; later ones are bound by
        // OnRecvMedia. The lock keeps the list still while it is walked.
        m_record_stream_manager.Lock();
        for (const MediaStream& s : m_record_stream_manager.GetMediaStreamList()) {
            AVMPCall::SetDataSink(m_avutil, s.dwUserID, s.dwUserData, s.bMediaType, s.bMediaID, this);
        }
        m_record_stream_manager.UnLock();
    }
    return result;
}

void MeetingRecorder::StopRecord() {
    // The sink is reset before m_lock is taken. OnMediaData needs that lock too, so data still
    // arriving waits and then finds no back end.
    if (m_avutil) AVMPCall::SetDataSink(m_avutil, 0, 0, 0, 0, nullptr);
    WBASELIB::WAutoLock lock(&m_lock);
    if (!m_recorder_instance) return;
    m_recorder_instance->StopRecord();
    m_recorder_instance->Release();
    delete m_recorder_instance;
    m_recorder_instance = nullptr;
}

void MeetingRecorder::PauseRecord() {
    if (m_recorder_instance) m_recorder_instance->PauseRecord();
}

void MeetingRecorder::RestoreRecord() {
    if (m_recorder_instance) m_recorder_instance->RestoreRecord();
}

int MeetingRecorder::GetRecordState() {
    return m_recorder_instance ? m_recorder_instance->GetRecordState() : RecordParam::RECORDSTATE_NONE;
}

void MeetingRecorder::OnWndStateChanged() {
    if (m_recorder_instance) m_recorder_instance->OnWndStateChanged();
}

void MeetingRecorder::OnChatMsg(DWORD dwSrcUserID, DWORD dwDstUserID, DWORD dwColor, LPCTSTR lpszMsg) {
    if (m_recorder_instance) m_recorder_instance->OnChatMsg(dwSrcUserID, dwDstUserID, dwColor, lpszMsg);
}

void MeetingRecorder::OnRecvMedia(DWORD dwUserID, BYTE bMediaType, BYTE bMediaID, BOOL bRecv, DWORD dwUserData) {
    // A repeated arrival or the end of an unlisted stream stops here and changes neither the sink
    // nor the back end.
    if (!m_record_stream_manager.OnRecvMedia(dwUserID, bMediaType, bMediaID, bRecv, dwUserData)) return;
    if (m_avutil) {
        // A stream that ends gets a null sink, which unbinds this object from it.
        AVMPCall::SetDataSink(m_avutil, dwUserID, dwUserData, bMediaType, bMediaID, bRecv ? this : nullptr);
    }
    if (m_recorder_instance) m_recorder_instance->OnRecvMedia(dwUserID, bMediaType, bMediaID, bRecv);
}

DWORD MeetingRecorder::GetRecordSeconds() { return m_recorder_instance ? m_recorder_instance->GetRecordSeconds() : 0; }

void MeetingRecorder::SelectPlayDataSource(bool system_play) {
    // Remembered for later recordings as well as passed to the one under way.
    m_record_system_play = system_play;
    if (m_recorder_instance) m_recorder_instance->SelectPlayDataSource(system_play);
}

RV_INT32 MeetingRecorder::OnMediaData(BYTE bMediaType, BYTE bMediaID, BYTE* pbData, RV_UINT32 dwDataLen,
                                      RV_UINT32 dwUserID, RV_UINT dwUserData) {
    // Held for the whole call, so StopRecord cannot delete the back end while it handles the data.
    WBASELIB::WAutoLock lock(&m_lock);
    if (m_recorder_instance) {
        m_recorder_instance->OnMediaData(bMediaType, bMediaID, pbData, dwDataLen, dwUserID,
                                         static_cast<DWORD>(dwUserData));
    }
    return 0;
}

}  // namespace meetingcore
