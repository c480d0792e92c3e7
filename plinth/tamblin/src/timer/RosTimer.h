#pragma once
// A hashed timing wheel: 2^20 slots of 10 ms and a fixed table of 200,000
// timers. T is the record a timer carries to its expiry callback. Every
// operation holds the wheel's lock (RosLock, recursive in use), so a
// callback may call wheel operations on the same thread.
//
// The thread that drives the wheel may sleep until its next armed slot
// (PlanWait) instead of passing every tick: the wheel keeps the set of armed
// slots, a timer is armed from the clock's tick rather than the tick of the
// last pass, and a pass catches up every slot of the planned sleep.
#include <algorithm>
#include <cstdint>
#include <list>
#include <memory>
#include <set>

#include "wbaselib/wintypes.h"

enum RosTimerEnumType : RV_UINT8 {
    ROS_TIMER_EN_TYPE_ONCE = 0,
    ROS_TIMER_EN_TYPE_LOOP = 1,  // re-armed after each expiry
    ROS_TIMER_EN_TYPE_BUTT = 2,
};

enum RosTimerEnumState : RV_UINT8 {
    ROS_TIMER_EN_STATE_IDLE = 0,     // free
    ROS_TIMER_EN_STATE_BOOKED = 1,   // allocated, not armed
    ROS_TIMER_EN_STATE_RUNNING = 2,  // armed in a slot
    ROS_TIMER_EN_STATE_BUTT = 3,
};

class RosLock {
public:
    virtual void Lock() = 0;
    virtual void UnLock() = 0;

protected:
    ~RosLock() = default;
};

constexpr RV_UINT8 kNullByte = 255;                    // no group
constexpr RV_UINT32 kNullDword = 0xFFFFFFFF;           // no timer / end of a chain
constexpr RV_UINT32 kRosTimerBaseTick = 10;            // ms per tick
constexpr RV_UINT32 kRosTimerAbnormalTickCount = 200;  // a larger advance is rebased, not caught up
constexpr RV_UINT32 kRosTimerTrackLong = 1048576;      // slots
constexpr RV_UINT32 kRosTimerMaxTick = 1048575;        // tick mask
constexpr RV_UINT32 kRosTimerMaxLong = 10485750;       // longest timer, ms
constexpr RV_UINT32 kRosTimerMaxNode = 200000;         // timer ids 0 to 199,999
constexpr RV_UINT32 kRosTimerMaxGroup = 200;
// The longest sleep PlanWait gives while timers are armed, so that the
// wheel's last pass never falls half a turn behind the clock.
constexpr RV_INT64 kRosTimerLongestSleepMs = 60000;

template <class T>
class RosTimer {
public:
    typedef void (*RosTimerCallBack)(RV_UINT8 groupnum, RV_UINT32 id_idx, const T& para);
    typedef std::list<RV_UINT32> RosTimerNodeList;

    RosTimer()
        : m_timer_track(new std::unique_ptr<RosTimerNodeList>[kRosTimerTrackLong]),
          m_timer_node(new Node[kRosTimerMaxNode]),
          m_timer_grp_node(new GroupNode[kRosTimerMaxGroup]) {
        for (RV_UINT32 i = 0; i < kRosTimerMaxNode; ++i) {
            Node& n = m_timer_node[i];
            n.preid = i == 0 ? kNullDword : i - 1;
            n.nextid = i + 1 == kRosTimerMaxNode ? kNullDword : i + 1;
            n.state = ROS_TIMER_EN_STATE_IDLE;
            n.type = ROS_TIMER_EN_TYPE_ONCE;
        }
    }
    virtual ~RosTimer() = default;
    RosTimer(const RosTimer&) = delete;
    RosTimer& operator=(const RosTimer&) = delete;

    // The clock, in milliseconds.
    virtual RV_INT64 GetMsec() = 0;

    // A booked timer's id, kNullDword when none is free. Ids are reused last freed first.
    RV_UINT32 MallocTimer() {
        Guard g(m_lock);
        if (m_id_free == kNullDword) return kNullDword;
        const RV_UINT32 id = m_id_free;
        Node& n = m_timer_node[id];
        m_id_free = n.nextid;
        if (m_id_free != kNullDword) m_timer_node[m_id_free].preid = kNullDword;
        n.grp = kNullByte;
        n.preid = kNullDword;
        n.nextid = m_id_busy;
        if (m_id_busy != kNullDword) m_timer_node[m_id_busy].preid = id;
        m_id_busy = id;
        n.state = ROS_TIMER_EN_STATE_BOOKED;
        --m_free_count;
        return id;
    }

    // Arms (or re-arms from now) a booked or running timer for len ms.
    bool StartTimer(RV_UINT32 id, RosTimerEnumType type, RV_UINT32 len, const T& para) {
        if (id >= kRosTimerMaxNode) return false;
        Guard g(m_lock);
        Node& n = m_timer_node[id];
        if (n.state == ROS_TIMER_EN_STATE_IDLE || n.grp != kNullByte || type >= ROS_TIMER_EN_TYPE_BUTT) return false;
        if (n.state == ROS_TIMER_EN_STATE_RUNNING) RemoveFromeTrack(id);
        n.type = type;
        n.len = (len > kRosTimerMaxLong ? kRosTimerMaxLong : len) / kRosTimerBaseTick;
        // A periodic timer shorter than a tick would re-arm into the slot being processed forever.
        if (type == ROS_TIMER_EN_TYPE_LOOP && n.len == 0) n.len = 1;
        n.para = para;
        AddToTrack(id, ArmBase());
        if (m_wake_at_ms != INT64_MIN) {
            const RV_INT64 due = SlotDueMs(n.currtick);
            if (due < m_wake_at_ms) {
                m_wake_at_ms = due;
                OnWakeNeeded();
            }
        }
        return true;
    }

    // True when the timer was running; it is booked afterwards.
    bool StopTimer(RV_UINT32 id) {
        if (id >= kRosTimerMaxNode) return false;
        Guard g(m_lock);
        if (m_timer_node[id].state != ROS_TIMER_EN_STATE_RUNNING) return false;
        RemoveFromeTrack(id);
        return true;
    }

    bool FreeTimer(RV_UINT32 id) {
        if (id >= kRosTimerMaxNode) return false;
        Guard g(m_lock);
        Node& n = m_timer_node[id];
        if (n.state != ROS_TIMER_EN_STATE_BOOKED && n.state != ROS_TIMER_EN_STATE_RUNNING) return false;
        if (n.state == ROS_TIMER_EN_STATE_RUNNING) RemoveFromeTrack(id);
        AddToFree(id);
        return true;
    }

    bool TimerIsRunning(RV_UINT32 id) {
        if (id >= kRosTimerMaxNode) return false;
        Guard g(m_lock);
        return m_timer_node[id].state == ROS_TIMER_EN_STATE_RUNNING;
    }

    // Advances the wheel to the clock and fires what is due, in order.
    void Task() {
        const RV_UINT32 t = static_cast<RV_UINT32>(GetMsec() / kRosTimerBaseTick);
        Guard g(m_lock);
        // The driving thread is awake: arming needs no wake until it plans again.
        m_wake_at_ms = INT64_MIN;
        const RV_UINT32 curr = (m_balance_para + t) & kRosTimerMaxTick;
        const RV_UINT32 last = m_last_tick;
        // A plan the wheel has moved past (an arm moved it to the clock) plans nothing.
        const bool planned = m_plan_valid && ((m_plan_tick - last) & kRosTimerMaxTick) < kRosTimerTrackLong / 2;
        m_plan_valid = false;
        if (m_armed_slots.empty()) {
            // Nothing armed: the wheel simply stands at the clock.
            m_last_tick = curr;
            return;
        }
        // A planned sleep is no stall: its ticks are caught up.
        const RV_UINT32 allowed =
            kRosTimerAbnormalTickCount + (planned ? ((m_plan_tick - last) & kRosTimerMaxTick) : 0u);
        if (((curr - last) & kRosTimerMaxTick) > allowed) {
            // A stall or a clock jump: shift the clock so the wheel resumes
            // where it was, or where the planned sleep was to end.
            const RV_UINT32 resume = planned ? m_plan_tick : last;
            m_balance_para = (resume - t) & kRosTimerMaxTick;
            m_last_tick = resume;
            for (RV_UINT32 s = last;; s = (s + 1) & kRosTimerMaxTick) {
                ProcessSlot(s);
                if (s == resume) break;
            }
        } else if (curr == last) {
            ProcessSlot(last);
        } else {
            m_last_tick = curr;
            for (RV_UINT32 s = last;; s = (s + 1) & kRosTimerMaxTick) {
                ProcessSlot(s);
                if (s == curr) break;
            }
        }
    }

    // For the driving thread, before it sleeps: milliseconds until the pass
    // that fires the next armed slot (0: due now), -1 when nothing is armed.
    // From here until the next Task, arming a timer due earlier than the
    // planned end calls OnWakeNeeded.
    RV_INT64 PlanWait() {
        Guard g(m_lock);
        if (m_armed_slots.empty()) {
            m_plan_valid = false;
            m_wake_at_ms = INT64_MAX;
            return -1;
        }
        const RV_INT64 now = GetMsec();
        const RV_INT64 due = std::min(SlotDueMs(FirstArmedSlot()), now + kRosTimerLongestSleepMs);
        m_plan_tick = (m_balance_para + static_cast<RV_UINT32>(due / kRosTimerBaseTick)) & kRosTimerMaxTick;
        m_plan_valid = true;
        m_wake_at_ms = due;
        return due > now ? due - now : 0;
    }

    void SetCallback(RosTimerCallBack cb) {
        Guard g(m_lock);
        m_callback_fun = cb;
    }
    void SetLock(RosLock* lock) { m_lock = lock; }

    RV_UINT32 GetFreeCount() {
        Guard g(m_lock);
        return m_free_count;
    }
    RV_UINT32 GetLastTick() {
        Guard g(m_lock);
        return m_last_tick;
    }

protected:
    // Starts the wheel at the clock's current tick.
    void SyncToClock() {
        const RV_UINT32 t = static_cast<RV_UINT32>(GetMsec() / kRosTimerBaseTick);
        Guard g(m_lock);
        m_last_tick = (m_balance_para + t) & kRosTimerMaxTick;
    }

    // Called under the wheel's lock when a timer is armed to fire before the
    // driving thread's planned wake-up; it must only signal that thread.
    virtual void OnWakeNeeded() {}

private:
    struct Node {
        RV_UINT32 preid = kNullDword;
        RV_UINT32 nextid = kNullDword;
        RV_UINT8 state = ROS_TIMER_EN_STATE_IDLE;
        RV_UINT8 type = ROS_TIMER_EN_TYPE_ONCE;
        RV_UINT8 grp = kNullByte;
        RV_UINT16 idx = 0;
        RV_UINT32 len = 0;       // ticks
        RV_UINT32 currtick = 0;  // slot it is armed in
        T para{};
    };
    struct GroupNode {
        RV_UINT16 num = 0;
        std::unique_ptr<RV_UINT32[]> paid;
    };

    class Guard {
    public:
        explicit Guard(RosLock* lock) : m_l(lock) {
            if (m_l) m_l->Lock();
        }
        ~Guard() {
            if (m_l) m_l->UnLock();
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        RosLock* m_l;
    };

    // Ticks the clock is ahead of the wheel's last pass; 0 when it is behind
    // (a clock that went back: the next pass rebases it).
    RV_UINT32 ClockAhead(RV_INT64 nowMs) const {
        const RV_UINT32 t = static_cast<RV_UINT32>(nowMs / kRosTimerBaseTick);
        const RV_UINT32 ahead = ((m_balance_para + t) & kRosTimerMaxTick) - m_last_tick;
        const RV_UINT32 masked = ahead & kRosTimerMaxTick;
        return masked < kRosTimerTrackLong / 2 ? masked : 0u;
    }

    // The first armed slot from the last pass on, in the wheel's order.
    RV_UINT32 FirstArmedSlot() const {
        auto it = m_armed_slots.lower_bound(m_last_tick);
        return it == m_armed_slots.end() ? *m_armed_slots.begin() : *it;
    }

    // The tick a timer armed now counts from: the clock's, so that a timer
    // armed while the thread slept does not count from an old pass. While no
    // armed slot lies up to the clock's tick, passing those ticks would do
    // nothing, so the wheel stands at the clock as if it had passed them.
    RV_UINT32 ArmBase() {
        const RV_INT64 now = GetMsec();
        if (m_armed_slots.empty()) {
            // However long the thread slept, an empty wheel moves to the clock.
            m_last_tick = (m_balance_para + static_cast<RV_UINT32>(now / kRosTimerBaseTick)) & kRosTimerMaxTick;
            return m_last_tick;
        }
        const RV_UINT32 ahead = ClockAhead(now);
        if (ahead == 0) return m_last_tick;
        if (((FirstArmedSlot() - m_last_tick) & kRosTimerMaxTick) > ahead) {
            m_last_tick = (m_last_tick + ahead) & kRosTimerMaxTick;
            return m_last_tick;
        }
        return (m_last_tick + ahead) & kRosTimerMaxTick;
    }

    // The clock time (GetMsec) of the pass that processes slot s, as a pass
    // at every tick's start would: the start of its tick; at once when that
    // is past and the wheel has not passed it; the next tick's start for a
    // slot of the tick the wheel has already passed.
    RV_INT64 SlotDueMs(RV_UINT32 s) {
        const RV_INT64 now = GetMsec();
        const RV_UINT32 ahead = ClockAhead(now);
        const RV_UINT32 dist = (s - m_last_tick) & kRosTimerMaxTick;
        if (dist < ahead || (dist == ahead && ahead > 0)) return now;
        const RV_INT64 t = now / kRosTimerBaseTick;
        return (t + static_cast<RV_INT64>(dist == 0 ? 1u : dist - ahead)) * kRosTimerBaseTick;
    }

    void AddToTrack(RV_UINT32 id, RV_UINT32 base) {
        Node& n = m_timer_node[id];
        n.currtick = (n.len + base) & kRosTimerMaxTick;
        std::unique_ptr<RosTimerNodeList>& slot = m_timer_track[n.currtick];
        if (!slot) {
            slot.reset(new RosTimerNodeList);
            m_armed_slots.insert(n.currtick);
        }
        slot->push_back(id);
        n.state = ROS_TIMER_EN_STATE_RUNNING;
    }

    void RemoveFromeTrack(RV_UINT32 id) {
        Node& n = m_timer_node[id];
        std::unique_ptr<RosTimerNodeList>& slot = m_timer_track[n.currtick];
        if (slot) {
            slot->remove(id);
            if (slot->empty()) {
                slot.reset();
                m_armed_slots.erase(n.currtick);
            }
        }
        n.state = ROS_TIMER_EN_STATE_BOOKED;
    }

    void AddToFree(RV_UINT32 id) {
        Node& n = m_timer_node[id];
        if (n.preid != kNullDword) m_timer_node[n.preid].nextid = n.nextid;
        if (n.nextid != kNullDword) m_timer_node[n.nextid].preid = n.preid;
        if (m_id_busy == id) m_id_busy = n.nextid;
        n.preid = kNullDword;
        n.nextid = m_id_free;
        if (m_id_free != kNullDword) m_timer_node[m_id_free].preid = id;
        m_id_free = id;
        n.state = ROS_TIMER_EN_STATE_IDLE;
        ++m_free_count;
    }

    // Expiries may arm timers into this very slot, so the list is re-read each time.
    void ProcessSlot(RV_UINT32 s) {
        while (m_timer_track[s]) {
            RosTimerNodeList& list = *m_timer_track[s];
            if (list.empty()) {
                m_timer_track[s].reset();
                m_armed_slots.erase(s);
                break;
            }
            const RV_UINT32 id = list.front();
            list.pop_front();
            TimerOutProc(id);
        }
    }

    void TimerOutProc(RV_UINT32 id) {
        Node& n = m_timer_node[id];
        const RV_UINT8 grp = n.grp;
        const RV_UINT32 index = grp == kNullByte ? id : n.idx;
        const T para = n.para;
        if (n.type >= ROS_TIMER_EN_TYPE_BUTT) return;
        if (n.type == ROS_TIMER_EN_TYPE_LOOP) {
            // From the slot's pass, so the period does not drift.
            AddToTrack(id, m_last_tick);
        } else {
            n.state = ROS_TIMER_EN_STATE_BOOKED;
        }
        if (m_callback_fun) m_callback_fun(grp, index, para);
    }

    std::unique_ptr<std::unique_ptr<RosTimerNodeList>[]> m_timer_track;
    std::unique_ptr<Node[]> m_timer_node;
    std::unique_ptr<GroupNode[]> m_timer_grp_node;
    RV_UINT32 m_id_free = 0;
    RV_UINT32 m_id_busy = kNullDword;
    RV_UINT32 m_last_tick = 0;
    RV_UINT32 m_free_count = kRosTimerMaxNode;
    RV_UINT32 m_balance_para = 0;
    RosTimerCallBack m_callback_fun = nullptr;
    RosLock* m_lock = nullptr;
    std::set<RV_UINT32> m_armed_slots;  // slots holding a list
    RV_UINT32 m_plan_tick = 0;          // the tick the driving thread planned to wake in
    bool m_plan_valid = false;
    // The driving thread's planned wake-up (clock ms): INT64_MIN while it is
    // awake or when nothing drives it by plan, INT64_MAX when it sleeps endlessly.
    RV_INT64 m_wake_at_ms = INT64_MIN;
};
