#pragma once
// The client's own video pollings (VP_LOCAL): each running polling shows one
// user of its list at its screen position and moves on every `interval`
// seconds to the next listed user who is in the room. A thread of its own
// steps the rotations every 500 ms; changes reach the observer on the
// meeting thread through message 1008.
//
// Threads: OperateVP, QueryVPList, StartWorking, StopWorking and
// HandleProcess run on the meeting dispatcher's thread, ProcessVP on the
// polling thread; m_mutex (recursive) guards every table. The observer is
// called on the meeting thread with m_mutex held and may call OperateVP or
// QueryVPList from inside the call. The polling thread sleeps a step at a
// time on m_thread_wake; StopThread clears the flag under m_thread_lock
// (never held with m_mutex), wakes it and joins it.
#include <atomic>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "CommonUtil/IMsgHandler.h"
#include "MeetingCore/CollaborationRecords.h"
#include "MeetingCore/DeviceNotify.h"
#include "wbaselib/WLock.h"

namespace commonutil {
class MessageDispatcher;
}

namespace meetingcore {

class MeetingDataContainer;

// Message of the polling on the meeting dispatcher.
constexpr RV_UINT32 MEETING_MSG_LOCAL_VIDEO_POLLING = 1008;

enum LocalVideoPollingMsgType {
    LVPMT_QUERY_LIST = 0,
    LVPMT_UPDATE_STATE = 1,
};

class MeetingLocalVideoPolling : public commonutil::IMsgHandler {
public:
    struct VPTimeData {
        RV_INT32 sleep_time = 0;  // ms until the next step
        VideoPollingState current;
        bool stop_queued = false;  // the STOP state waits in m_need_changed_vp
    };
    enum UpdateReturn {
        UR_NONE = 0,
        UR_UPDATE = 1,
        UR_SLEEP = 2,
    };
    static constexpr RV_BYTE kStateDeleted = 1;
    static constexpr RV_BYTE kStateRunning = 2;

    // run_thread false: StartWorking starts no thread and the owner steps the
    // rotations with ProcessVP (tests).
    explicit MeetingLocalVideoPolling(bool run_thread = true);
    // StopWorking.
    ~MeetingLocalVideoPolling() override;
    MeetingLocalVideoPolling(const MeetingLocalVideoPolling&) = delete;
    MeetingLocalVideoPolling& operator=(const MeetingLocalVideoPolling&) = delete;

    // E_FAIL when either is null.
    HRESULT Init(MeetingDataContainer* data, commonutil::MessageDispatcher* dispatcher);
    // False for a null observer, without a dispatcher or when the handler or
    // its route for 1008 cannot be registered (nothing stays registered).
    bool StartWorking(IMeetingLocalVideoPollingNotify* notify);
    // Tables emptied under the lock; the thread is joined after the lock is left.
    void StopWorking();
    // The list arrives as OnQueryLocalVPList.
    void QueryVPList();
    void OperateVP(VideoPollingParam::Operate op, const VideoPollingParam& param);
    void UpdateSleepVP(RV_UINT32 user, bool entered);
    // One rotation step of `elapsed` ms (the polling thread's, every 500 ms).
    void ProcessVP(RV_INT32 elapsed);
    void ProcessSleepVP();

    bool HandleProcess(commonutil::Message* msg) override;

private:
    void InsertRunning(const VideoPollingParam& param);
    UpdateReturn UpdateVPState(const VideoPollingParam* param, VideoPollingState* state);
    void StartThread();
    void StopThread();
    void ThreadLoop();

    MeetingDataContainer* m_meeting_data = nullptr;
    commonutil::MessageDispatcher* m_dispatcher = nullptr;
    IMeetingLocalVideoPollingNotify* m_notify = nullptr;
    WBASELIB::WLock m_mutex;
    std::set<RV_UINT32> m_new_user;
    std::map<RV_BYTE, VideoPollingParam> m_vp_map;
    std::map<RV_BYTE, VPTimeData> m_started_vp_map;
    std::map<RV_BYTE, VPTimeData> m_sleep_vp_map;
    std::list<VideoPollingState> m_need_changed_vp;
    bool m_update_posted = false;  // a 1008 w 1 is on its way
    std::thread m_local_video_polling_thread;
    std::atomic<bool> m_is_started_thread{false};
    std::mutex m_thread_lock;
    std::condition_variable m_thread_wake;
    const bool m_run_thread;
    bool m_registered = false;
};

}  // namespace meetingcore
