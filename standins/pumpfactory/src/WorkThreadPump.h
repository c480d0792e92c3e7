#pragma once
// A pump that delivers on a thread of its own, one post at a time, in the
// order posted. Posts may come from any thread; `wait` is not honoured (no
// sender blocks). The pump starts and joins its thread itself.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "CommonUtil/MsgPump.h"

namespace pumpfactory {

class WorkThreadPump : public commonutil::MsgPump {
public:
    WorkThreadPump();
    // Stops and joins; never run on the pump's own thread.
    ~WorkThreadPump() override;

    // False when the thread cannot be started.
    bool Start();
    // Refuses further posts and wakes the thread; joins it unless called on
    // that thread. True once the thread is joined (or was never started).
    bool Stop();
    bool IsOwnThread() const;

    // False for a null payload or once stopped.
    bool PostToPump(unsigned msg_id, unsigned handler_id, commonutil::Message* param, bool wait) override;

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<commonutil::Message*> m_queue;  // wrappers of this pump, oldest first
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::thread::id m_thread_id;
};

}  // namespace pumpfactory
