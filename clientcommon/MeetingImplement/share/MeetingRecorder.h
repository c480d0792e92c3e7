#pragma once
// The meeting's local recording: MeetingRecorder (embedded in the audio/video
// share component) makes a StandardMeetingRecorder back end per recording,
// which drives the outside screen recorder and feeds it the sound mixed by
// the outside audio group from the local audio device's capture and
// playback sinks.
//
// Threads: start, stop, pause and the queries run on the meeting thread;
// OnMediaData on the media session's thread, under m_lock, which also
// guards making and deleting the back end. The stream list has its own lock.
#include <ctime>
#include <list>
#include <string>

#include "MeetingCore/AVParamRecords.h"
#include "MeetingCore/IMeetingRecorder.h"
#include "avcore/IMultiAVMP.h"
#include "share/AVShareUtil.h"
#include "wbaselib/WLock.h"

struct IAudioDevice;

namespace meetingcore {

class IMeetingDataContainer;

struct MediaStream {
    DWORD dwUserID = 0;
    DWORD dwUserData = 0;
    BYTE bMediaType = 0;  // 1 audio, 2 video
    BYTE bMediaID = 0;
};
typedef std::list<MediaStream> MediaStreamList;

// The received streams that are to be recorded.
class MeetingRecordStreamManager {
public:
    // True when the list changed.
    bool OnRecvMedia(DWORD user, BYTE type, BYTE id, BOOL recv, DWORD user_data);
    void Clear();
    void Lock() { m_lock.Lock(); }
    void UnLock() { m_lock.UnLock(); }
    // Only between Lock and UnLock.
    MediaStreamList& GetMediaStreamList() { return m_lsMediaStream; }

private:
    WBASELIB::WLock m_lock;
    MediaStreamList m_lsMediaStream;
};

// One recording's back end.
class MeetingRecorderInstance {
public:
    virtual ~MeetingRecorderInstance() = default;
    virtual void OnWndStateChanged() = 0;
    virtual void OnRecvMedia(DWORD user, BYTE type, BYTE id, BOOL recv) = 0;
    virtual void OnChatMsg(DWORD src, DWORD dst, DWORD color, LPCTSTR text) = 0;
    virtual int GetRecordState() = 0;
    virtual void StopRecord() = 0;
    virtual BOOL StartRecord() = 0;
    virtual void PauseRecord() = 0;
    virtual void RestoreRecord() = 0;
    virtual DWORD GetRecordSeconds() = 0;
    virtual LPCTSTR GetRecordFilePath() = 0;
    virtual void SelectPlayDataSource(bool system_play) = 0;
    virtual void Release() = 0;
    virtual BOOL Init(MeetingRecordStreamManager* streams, IMeetingDataContainer* data, IAudioDevice* device) = 0;
    virtual LONG OnMediaData(BYTE type, BYTE id, BYTE* data, RV_UINT32 length, DWORD user, DWORD user_data) = 0;
};

// Frame rate and video bit rate of a record quality.
struct RecordQualityRow {
    int frame_rate;
    int bit_rate;
};
// The row of record_quality (1-3); any other value gives the low row.
RecordQualityRow RecordQualityOf(int record_quality);

// The file name of a recording started at `local` in param's folder: one
// trailing backslash of the folder dropped, "%s/%d-%d-%d-%d-%d-%d" and the
// type's extension; a name that exists already gets "(1)", "(2)"... before
// the extension. Empty when it does not fit 256 bytes.
std::string MakeRecordFileName(const RecordParam& param, const std::tm& local);

class MeetingRecorder : public IMediaDataSink, public IMeetingRecorder {
public:
    MeetingRecorder() = default;
    // StopRecord.
    virtual ~MeetingRecorder();
    MeetingRecorder(const MeetingRecorder&) = delete;
    MeetingRecorder& operator=(const MeetingRecorder&) = delete;

    void SetParam(IMeetingDataContainer* data, AVShareUtilPtr avutil, IAudioDevice* device);

    // IMeetingRecorder: 1 started, 0 failed.
    int StartRecord() override;
    void StopRecord() override;
    void PauseRecord() override;
    void RestoreRecord() override;
    int GetRecordState() override;
    void OnWndStateChanged() override;
    void OnChatMsg(DWORD dwSrcUserID, DWORD dwDstUserID, DWORD dwColor, LPCTSTR lpszMsg) override;
    void OnRecvMedia(DWORD dwUserID, BYTE bMediaType, BYTE bMediaID, BOOL bRecv, DWORD dwUserData) override;
    LPCTSTR GetRecordFilePath() override { return m_strRecordFilePath.c_str(); }
    DWORD GetRecordSeconds() override;
    virtual void SelectPlayDataSource(bool system_play);

    // IMediaDataSink (the session's thread): 0.
    RV_INT32 OnMediaData(BYTE bMediaType, BYTE bMediaID, BYTE* pbData, RV_UINT32 dwDataLen, RV_UINT32 dwUserID,
                         RV_UINT dwUserData) override;

private:
    WBASELIB::WLock m_lock;
    IMeetingDataContainer* m_meeting_data = nullptr;
    AVShareUtilPtr m_avutil;
    IAudioDevice* m_audio_device = nullptr;
    MeetingRecorderInstance* m_recorder_instance = nullptr;  // owned
    MeetingRecordStreamManager m_record_stream_manager;
    std::string m_strRecordFilePath;
    bool m_record_system_play = false;
};

}  // namespace meetingcore
