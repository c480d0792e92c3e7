#pragma once
// The process-wide timer service: one wheel, one thread that advances it
// at the start of the 10 ms tick of its next armed slot (sleeping while
// nothing is armed), and expiries delivered to each timer's notify target as
// (nMsgID, wParam = timer id, lParam = timer_user_data).
#include <atomic>
#include <chrono>

#include "timer/MssTimerNotify.h"
#include "timer/RosTimer.h"
#include "wbaselib/WLock.h"
#include "wbaselib/WThread.h"

class TimerManager : public RosTimer<MssTimerNotify>, public WBASELIB::WThread {
public:
    // The instance, created (and its thread started) on first use; safe
    // when several threads ask at once.
    static TimerManager* GetInstance();
    // Stops and joins the thread and destroys the instance; the next
    // GetInstance builds a fresh one. Timer ids of the old one are void.
    static void Destory();

    // Milliseconds since construction, on the steady clock.
    RV_INT64 GetMsec() override;
    RV_UINT32 ThreadProcEx() override;

    // The wheel's callback: delivers one expiry by its notify mode.
    static void CTimerOutCallBack(RV_UINT8 groupnum, RV_UINT32 id_idx, const MssTimerNotify& notify);

    ~TimerManager() override;

protected:
    // Any thread, under the wheel's lock: posts one wake-up to the timer thread.
    void OnWakeNeeded() override;

private:
    TimerManager();

    class MyLock : public RosLock {
    public:
        virtual ~MyLock() = default;
        void Lock() override { m_lock.Lock(); }
        void UnLock() override { m_lock.UnLock(); }

    private:
        WBASELIB::WLock m_lock;
    };

    MyLock m_lock;
    std::atomic<bool> m_wakePosted{false};
    std::chrono::steady_clock::time_point m_start_time;
    static TimerManager* m_p_instance;
};
