/*
 * Turns the running pollings into a series of display states for the observer. OperateVP keeps the
 * parameters in m_vp_map and the live rotation of a running polling in m_started_vp_map. ProcessVP
 * counts the rotations down and queues a new state or a stop in m_need_changed_vp. One posted
 * message then lets HandleProcess hand over the whole queue, and a stopped rotation leaves the
 * started map there, once its stop is reported. Init has to come before StartWorking.
 */
#include "share/MeetingLocalVideoPolling.h"

#include <algorithm>
#include <chrono>

#include "CommonUtil/MessageDispatcher.h"
#include "MeetingCore/IUserManager.h"
#include "MeetingCore/UserRecords.h"
#include "frameworksdk/CVCLogUtil.h"
#include "runtime/MeetingDataContainer.h"

namespace meetingcore {

namespace {

// Serves both as the wait between steps and as the time credited to ProcessVP. Steps are counted,
// not measured, so the time a step itself takes comes on top of the interval.
constexpr RV_INT32 kStepMs = 500;

// Sets place and pace but no user; UpdateVPState takes a current_user of 0 as the sign to begin
// with the first listed one.
VideoPollingState FirstState(const VideoPollingParam& param) {
    VideoPollingState state;
    state.id = param.id;
    state.operate = VideoPollingState::UPDATE;
    state.screen = param.screen;
    state.position = param.position;
    state.interval = param.interval;
    return state;
}

}  // namespace

MeetingLocalVideoPolling::MeetingLocalVideoPolling(bool run_thread) : m_run_thread(run_thread) {}

// The thread works on this object, and destroying a joinable std::thread ends the process, so it
// is joined before the members go.
MeetingLocalVideoPolling::~MeetingLocalVideoPolling() { StopWorking(); }

HRESULT MeetingLocalVideoPolling::Init(MeetingDataContainer* data, commonutil::MessageDispatcher* dispatcher) {
    if (!data || !dispatcher) return E_FAIL;
    m_meeting_data = data;
    m_dispatcher = dispatcher;
    return S_OK;
}

bool MeetingLocalVideoPolling::StartWorking(IMeetingLocalVideoPollingNotify* notify) {
    if (!notify || !m_dispatcher) return false;
    if (!m_dispatcher->RegistMsgHandler(this)) return false;
    if (!m_dispatcher->AddMsgHandler(MEETING_MSG_LOCAL_VIDEO_POLLING, this)) {
        m_dispatcher->RemoveMsgHandler(this);
        return false;
    }
    // StopWorking unregisters only when this is set, so stopping twice or without a start leaves
    // the dispatcher alone.
    m_registered = true;
    {
        WBASELIB::WAutoLock lock(&m_mutex);
        m_notify = notify;
    }
    // Comes last, so that the first step already finds the handler registered and the observer
    // set.
    StartThread();
    return true;
}

void MeetingLocalVideoPolling::StopWorking() {
    {
        WBASELIB::WAutoLock lock(&m_mutex);
        // A message handled after this finds no observer and reports nothing.
        m_notify = nullptr;
        if (m_dispatcher && m_registered) m_dispatcher->RemoveMsgHandler(this);
        m_registered = false;
        m_vp_map.clear();
        m_started_vp_map.clear();
        m_sleep_vp_map.clear();
        m_need_changed_vp.clear();
        m_new_user.clear();
        // If this stayed true, ProcessVP would post nothing after the next start.
        m_update_posted = false;
    }
    // Outside the lock: the thread's step takes it.
    StopThread();
}

void MeetingLocalVideoPolling::QueryVPList() {
    if (!m_dispatcher) return;
    // The list is built when the message is handled, so it includes changes made in between.
    m_dispatcher->PostToDispatcher(GetHandlerIdentifier(), MEETING_MSG_LOCAL_VIDEO_POLLING, LVPMT_QUERY_LIST, 0, 0);
}

void MeetingLocalVideoPolling::InsertRunning(const VideoPollingParam& param) {
    auto it = m_started_vp_map.find(param.id);
    // A rotation that already runs keeps its user and countdown when the same polling is added
    // again.
    if (it != m_started_vp_map.end() && it->second.current.operate != VideoPollingState::STOP) return;
    // A stop not yet reported is replaced: the polling runs again from the start.
    VPTimeData data;
    // sleep_time is still 0, so the next step brings it to -500 and shows the first user without
    // waiting an interval.
    data.current = FirstState(param);
    m_started_vp_map[param.id] = data;
}

void MeetingLocalVideoPolling::OperateVP(VideoPollingParam::Operate op, const VideoPollingParam& param) {
    if (!m_dispatcher) return;
    WBASELIB::WAutoLock lock(&m_mutex);
    switch (op) {
        case VideoPollingParam::OP_ADD:
            m_vp_map[param.id] = param;
            if (param.state == kStateRunning) InsertRunning(param);
            break;
        case VideoPollingParam::OP_MODIFY: {
            auto it = m_vp_map.find(param.id);
            if (it == m_vp_map.end()) return;
            // Saved before the record is overwritten, since the choice between start, stop and
            // plain update depends on it.
            const RV_BYTE old_state = it->second.state;
            it->second = param;
            auto running = m_started_vp_map.find(param.id);
            if (old_state != param.state) {
                if (param.state == kStateRunning) {
                    InsertRunning(param);
                } else if (running != m_started_vp_map.end()) {
                    running->second.sleep_time = 0;
                    // Only marked here: the entry stays until HandleProcess has reported the stop,
                    // and erasing it now would lose that report.
                    running->second.current.operate = VideoPollingState::STOP;
                }
            } else if (running != m_started_vp_map.end() &&
                       running->second.current.operate != VideoPollingState::STOP) {
                // The running rotation takes the new place and pace; its users stay.
                running->second.current.screen = param.screen;
                running->second.current.position = param.position;
                // The countdown under way is not changed. With 4000 ms left when 10 s becomes 5 s,
                // the next change still comes after 4000 ms and the following one 5000 ms later.
                running->second.current.interval = param.interval;
            }
            break;
        }
        case VideoPollingParam::OP_DELETE: {
            auto it = m_vp_map.find(param.id);
            if (it == m_vp_map.end()) return;
            auto running = m_started_vp_map.find(param.id);
            if (running != m_started_vp_map.end()) running->second.current.operate = VideoPollingState::STOP;
            // The record stays, marked as deleted, so that queries and steps skip it; a later
            // OP_ADD with the same id overwrites it.
            it->second.state = kStateDeleted;
            break;
        }
        default: CVC_LOG_A("MeetingLocalVideoPolling::OperateVP unknown operate %d.\n", static_cast<int>(op)); break;
    }
}

void MeetingLocalVideoPolling::UpdateSleepVP(RV_UINT32 user, bool entered) {
    WBASELIB::WAutoLock lock(&m_mutex);
    if (entered) {
        m_new_user.insert(user);
    } else {
        m_new_user.erase(user);
    }
}

void MeetingLocalVideoPolling::ProcessSleepVP() {
    WBASELIB::WAutoLock lock(&m_mutex);
    for (RV_UINT32 user : m_new_user) {
        for (auto it = m_sleep_vp_map.begin(); it != m_sleep_vp_map.end();) {
            auto param = m_vp_map.find(it->first);
            const bool wakes =
                param != m_vp_map.end() && param->second.state != kStateDeleted &&
                std::find(param->second.users.begin(), param->second.users.end(), user) != param->second.users.end();
            if (wakes) {
                // The entry returns with its users and countdown as they were, so the rotation
                // goes on from where it slept.
                m_started_vp_map[it->first] = it->second;
                it = m_sleep_vp_map.erase(it);
            } else {
                ++it;
            }
        }
    }
}

// Counts every started rotation down and moves on those that are due. After a change with interval
// 5 the countdown is 5000; the tenth step of 500 brings it to 0, which is below 1, and the next
// user is chosen.
void MeetingLocalVideoPolling::ProcessVP(RV_INT32 elapsed) {
    WBASELIB::WAutoLock lock(&m_mutex);
    // States not yet delivered stay queued: a slow meeting thread loses none.
    for (auto it = m_started_vp_map.begin(); it != m_started_vp_map.end();) {
        VPTimeData& entry = it->second;
        if (entry.current.operate == VideoPollingState::STOP) {
            // A stopped entry can be met by several steps before its report is delivered; the flag
            // queues the stop only once.
            if (!entry.stop_queued) {
                entry.stop_queued = true;
                m_need_changed_vp.push_back(entry.current);
            }
            ++it;
            continue;
        }
        entry.sleep_time -= elapsed;
        if (entry.sleep_time < 1) {
            auto param = m_vp_map.find(it->first);
            if (param != m_vp_map.end() && param->second.state != kStateDeleted) {
                // Worked out on a copy, so that a result other than UR_UPDATE leaves the entry's
                // state untouched.
                VideoPollingState next = entry.current;
                const UpdateReturn result = UpdateVPState(&param->second, &next);
                // After UR_NONE the countdown stays below 1, so each further step tries again
                // until the list has two users.
                if (result == UR_UPDATE) {
                    entry.current = next;
                    entry.sleep_time = static_cast<RV_INT32>(next.interval * 1000);
                    m_need_changed_vp.push_back(next);
                } else if (result == UR_SLEEP) {
                    m_sleep_vp_map[it->first] = entry;
                    it = m_started_vp_map.erase(it);
                    continue;
                }
            }
        }
        ++it;
    }
    // The whole queue counts, not just this step's changes: after a failed post the flag stays
    // false and the next step tries again. While a message is on its way no second one is needed,
    // as it will deliver everything queued by then.
    if (!m_need_changed_vp.empty() && !m_update_posted && m_dispatcher) {
        m_update_posted = m_dispatcher->PostToDispatcher(GetHandlerIdentifier(), MEETING_MSG_LOCAL_VIDEO_POLLING,
                                                         LVPMT_UPDATE_STATE, 0, 0);
    }
}

MeetingLocalVideoPolling::UpdateReturn MeetingLocalVideoPolling::UpdateVPState(const VideoPollingParam* param,
                                                                               VideoPollingState* state) {
    // A rotation needs a current and a next user, so a shorter list gives no state at all.
    if (!param || !state || param->users.size() < 2) return UR_NONE;
    const UintList& users = param->users;
    auto restart = [&] {
        auto first = users.begin();
        state->current_user = *first;
        state->next_user = *std::next(first);
        return UR_UPDATE;
    };
    if (state->current_user == 0) return restart();
    IUserManager* manager = m_meeting_data ? m_meeting_data->GetUserManager() : nullptr;
    // Searches from next_user to the end of the list. With users 11, 12, 13 and next_user 12
    // offline, 13 becomes current and next_user wraps to 11.
    auto from = std::find(users.begin(), users.end(), state->next_user);
    for (auto it = from; manager && it != users.end(); ++it) {
        RoomUserInfo* user = nullptr;
        const bool found = manager->GetUser(*it, &user) && user;
        const bool online = found && user->is_offline != 1;
        // is_offline has been read by now; the object must not be used once it is given back.
        if (user) manager->ReleaseUserObj(user);
        if (!online) continue;
        state->current_user = *it;
        auto after = std::next(it);
        state->next_user = after == users.end() ? users.front() : *after;
        return UR_UPDATE;
    }
    // Reached when next_user is no longer listed or nobody from it to the end is online; the
    // search does not wrap, the rotation begins again at the top.
    return restart();
}

bool MeetingLocalVideoPolling::HandleProcess(commonutil::Message* msg) {
    if (!msg || msg->message != MEETING_MSG_LOCAL_VIDEO_POLLING) return false;
    // Copied because msg is gone after FreeMsg. Messages refused above are not freed here.
    const WPARAM w = msg->w;
    if (m_dispatcher) m_dispatcher->FreeMsg(msg);
    WBASELIB::WAutoLock lock(&m_mutex);
    if (w == LVPMT_QUERY_LIST) {
        VideoPollingParamList list;
        for (const auto& entry : m_vp_map) {
            if (entry.second.state != kStateDeleted) list.push_back(entry.second);
        }
        if (m_notify) m_notify->OnQueryLocalVPList(list);
    } else if (w == LVPMT_UPDATE_STATE) {
        // Reset before the observer is called, so that a state queued from now on gets a message
        // of its own.
        m_update_posted = false;
        // Taken whole first: the observer may operate on the pollings meanwhile.
        std::list<VideoPollingState> states;
        states.swap(m_need_changed_vp);
        for (const VideoPollingState& state : states) {
            if (m_notify) m_notify->OnUpdateLocalVPState(state);
            if (state.operate != VideoPollingState::STOP) continue;
            // Looked up only after the callback, since the observer may have changed the map
            // through OperateVP.
            auto running = m_started_vp_map.find(state.id);
            // A polling restarted since its stop keeps its new entry.
            if (running != m_started_vp_map.end() && running->second.current.operate == VideoPollingState::STOP) {
                m_started_vp_map.erase(running);
            }
        }
    }
    return true;
}

void MeetingLocalVideoPolling::StartThread() {
    if (!m_run_thread || m_is_started_thread.load()) return;
    // Set before the thread exists; otherwise its first wait could see false and end the loop at
    // once.
    m_is_started_thread = true;
    m_local_video_polling_thread = std::thread([this] { ThreadLoop(); });
}

void MeetingLocalVideoPolling::StopThread() {
    if (m_is_started_thread.load() && m_local_video_polling_thread.joinable()) {
        {
            std::lock_guard<std::mutex> guard(m_thread_lock);
            // Changed under the lock the waiting thread uses, so the wake-up cannot fall between
            // its test of the flag and its sleep.
            m_is_started_thread = false;
        }
        m_thread_wake.notify_all();
        m_local_video_polling_thread.join();
    }
    m_is_started_thread = false;
}

void MeetingLocalVideoPolling::ThreadLoop() {
    std::unique_lock<std::mutex> lock(m_thread_lock);
    for (;;) {
        // True means the flag was cleared and the loop ends; a timeout gives false and leads to a
        // step.
        if (m_thread_wake.wait_for(lock, std::chrono::milliseconds(kStepMs),
                                   [this] { return !m_is_started_thread.load(); })) {
            return;
        }
        // Released during the step, because ProcessVP takes m_mutex and the two locks must not be
        // held together.
        lock.unlock();
        ProcessVP(kStepMs);
        lock.lock();
    }
}

}  // namespace meetingcore
