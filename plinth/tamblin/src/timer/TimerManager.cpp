#include "timer/TimerManager.h"

#include <mutex>

#include "log/TamblinLog.h"
#include "wbaselib/WTime.h"

using tamblin::TamblinLog;

TimerManager* TimerManager::m_p_instance = nullptr;

namespace {
std::mutex g_instanceMutex;
// Ends the timer thread's sleep: a timer was armed before its planned wake-up.
constexpr RV_UINT32 kWakeMsg = 1;
}  // namespace

TimerManager::TimerManager() : m_start_time(std::chrono::steady_clock::now()) {}

TimerManager::~TimerManager() = default;

TimerManager* TimerManager::GetInstance() {
    std::lock_guard<std::mutex> guard(g_instanceMutex);
    if (!m_p_instance) {
        auto* instance = new TimerManager;
        instance->SetLock(&instance->m_lock);
        instance->SyncToClock();
        instance->SetCallback(&TimerManager::CTimerOutCallBack);
        instance->StartThread(TRUE, nullptr);
        m_p_instance = instance;
    }
    return m_p_instance;
}

void TimerManager::Destory() {
    TimerManager* instance = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_instanceMutex);
        instance = m_p_instance;
        m_p_instance = nullptr;
    }
    if (!instance) return;
    instance->StopThread();
    delete instance;
}

RV_INT64 TimerManager::GetMsec() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start_time)
        .count();
}

RV_UINT32 TimerManager::ThreadProcEx() {
    while (!IsStopRequested()) {
        // Sleeps until the pass that fires the next armed slot, or until a
        // timer is armed when none is; arming an earlier timer, or a stop,
        // ends the sleep at once (the wait never ends early).
        const RV_INT64 wait = PlanWait();
        if (wait != 0) {
            const RV_INT64 due = GetMsec() + wait;
            Thread_MSG msg;
            const RV_UINT32 ms = wait < 0 ? WBASELIB::WAIT_INFINITE : static_cast<RV_UINT32>(wait);
            const RV_UINT32 r = WaitForThreadMsg(ms, &msg);
            if (r == WBASELIB::WAIT_THREAD_EXIT) break;
            if (r == WBASELIB::WAIT_THREAD_MSG) {
                m_wakePosted = false;
                while (!IsStopRequested() && PeekMessage(&msg)) {
                }
                // Woken by an arm: plan again, unless the planned pass is due anyway.
                if (wait < 0 || GetMsec() < due) continue;
            }
        }
        if (IsStopRequested()) break;
        Task();
    }
    return 0;
}

void TimerManager::OnWakeNeeded() {
    if (!m_wakePosted.exchange(true)) PostThreadMessage(this, kWakeMsg, 0, 0);
}

void TimerManager::CTimerOutCallBack(RV_UINT8 groupnum, RV_UINT32 id_idx, const MssTimerNotify& notify) {
    BOOL delivered = FALSE;
    if (notify.nNotifyMode == WBASE_NOTIFYMODE_CALLBACK || notify.nNotifyMode == WBASE_NOTIFYMODE_MSGQUEUE) {
        delivered = WBaseNotify(notify, static_cast<WPARAM>(id_idx), static_cast<LPARAM>(notify.timer_user_data));
    }
    if (!delivered) {
        TamblinLog(
            "Failed to notify timer out event, Notify.nNotifyMode: %d, groupnum = %d, id_idx = %d, result: %d.\n",
            static_cast<int>(notify.nNotifyMode), groupnum, static_cast<int>(id_idx), 0);
    }
}
