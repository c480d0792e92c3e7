/*
 * Queues wrapped posts under a mutex and hands them to HandleProcess on one thread. Start launches
 * that thread, PostToPump feeds it and Stop ends it for good, since m_stop is never cleared. Posts
 * still undelivered at the stop are dropped.
 */
#include "WorkThreadPump.h"

#include <system_error>

namespace pumpfactory {

WorkThreadPump::WorkThreadPump() : commonutil::MsgPump(commonutil::PA_WORK_THREAD) {}

WorkThreadPump::~WorkThreadPump() { Stop(); }

bool WorkThreadPump::Start() {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_thread.joinable() || m_stop) return false;
    try {
        m_thread = std::thread(&WorkThreadPump::Run, this);
    } catch (const std::system_error&) {
        return false;
    }
    // Run needs m_mutex before it can deliver, so the id is set before a handler can reach
    // IsOwnThread.
    m_thread_id = m_thread.get_id();
    return true;
}

bool WorkThreadPump::Stop() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Set under the mutex so that the change cannot fall between Run's check and its sleep,
        // which would lose the wakeup.
        m_stop = true;
    }
    m_wake.notify_all();
    if (!m_thread.joinable()) return true;
    if (IsOwnThread()) return false;
    m_thread.join();
    // Wrappers still queued belong to this pump's pool and go with it; their
    // payloads stay with their owners.
    std::lock_guard<std::mutex> guard(m_mutex);
    m_queue.clear();
    return true;
}

bool WorkThreadPump::IsOwnThread() const { return std::this_thread::get_id() == m_thread_id; }

bool WorkThreadPump::PostToPump(unsigned msg_id, unsigned handler_id, commonutil::Message* param, bool) {
    if (!param || m_stop) return false;
    commonutil::Message* wrapper = NewWrapper(msg_id, handler_id, param);
    if (!wrapper) return false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Stop may have come since the first check; the wrapper is then freed below instead of
        // queued.
        if (!m_stop) {
            m_queue.push_back(wrapper);
            wrapper = nullptr;
        }
    }
    if (wrapper) {
        DeleteMessage(wrapper);
        return false;
    }
    m_wake.notify_one();
    return true;
}

void WorkThreadPump::Run() {
    std::deque<commonutil::Message*> batch;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop) return;
            // Taking the whole queue lets handlers run without the mutex, so they can post to this
            // pump.
            batch.swap(m_queue);
        }
        while (!batch.empty()) {
            // Checked before each delivery: if the second of five posts stops the pump, the other
            // three are freed.
            if (m_stop) {
                for (commonutil::Message* wrapper : batch) DeleteMessage(wrapper);
                batch.clear();
                return;
            }
            commonutil::Message* wrapper = batch.front();
            batch.pop_front();
            HandleProcess(wrapper);
        }
    }
}

}  // namespace pumpfactory
