#include "timer/TimerManager.h"

#include <mutex>

#include "log/TamblinLog.h"
#include "wbaselib/WTime.h"

using tamblin::TamblinLog;

TimerManager* TimerManager::m_p_instance = nullptr;

namespace {
std::mutex g_instanceMutex;
}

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
        // Nothing can fall due between two ticks of the wheel: sleep to the
        // next tick's start (the wait never ends early; a stop ends it at once).
        const RV_INT64 now = GetMsec();
        const RV_INT64 tick = static_cast<RV_INT64>(kRosTimerBaseTick);
        WaitForThreadExit(static_cast<RV_UINT32>((now / tick + 1) * tick - now));
        if (IsStopRequested()) break;
        Task();
    }
    return 0;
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
