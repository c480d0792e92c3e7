#pragma once
// Fixtures shared by the pump tests: a pump whose deliveries the test drives
// by hand, and a handler that records what it receives.
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CommonUtil/MsgPump.h"

namespace pumptest {

// Queues every post; Deliver() runs the deliveries on the calling thread.
class ManualPump : public commonutil::MsgPump {
public:
    ManualPump() : commonutil::MsgPump(commonutil::PA_WORK_THREAD) {}

    bool PostToPump(unsigned msg_id, unsigned handler_id, commonutil::Message* param, bool) override {
        if (refuse) return false;
        commonutil::Message* wrapper = NewMessage();
        wrapper->message = msg_id;
        wrapper->w = handler_id;
        wrapper->l = 0;
        wrapper->userdata = reinterpret_cast<RV_UINT>(param);
        std::lock_guard<std::mutex> guard(m_mutex);
        posted.push_back(*wrapper);
        m_queue.push_back(wrapper);
        return true;
    }

    // Delivers what is queued now and what handlers post meanwhile.
    size_t Deliver() {
        size_t n = 0;
        for (;;) {
            commonutil::Message* wrapper = nullptr;
            {
                std::lock_guard<std::mutex> guard(m_mutex);
                if (m_queue.empty()) return n;
                wrapper = m_queue.front();
                m_queue.pop_front();
            }
            HandleProcess(wrapper);
            ++n;
        }
    }

    size_t Queued() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_queue.size();
    }

    bool refuse = false;
    std::vector<commonutil::Message> posted;  // copies of the wrappers as queued

private:
    std::mutex m_mutex;
    std::deque<commonutil::Message*> m_queue;
};

// Records "<name>:<message>" for each call, and runs an optional reaction.
class RecordingHandler : public commonutil::IMsgHandler {
public:
    RecordingHandler(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}

    bool HandleProcess(commonutil::Message* msg) override {
        ++calls;
        last = msg;
        if (m_log) m_log->push_back(m_name + ":" + std::to_string(msg ? msg->message : 0));
        if (reaction) reaction(msg);
        return true;
    }

    const std::string& Name() const { return m_name; }

    std::atomic<int> calls{0};
    commonutil::Message* last = nullptr;
    std::function<void(commonutil::Message*)> reaction;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

inline std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) out += ' ';
        out += item;
    }
    return out;
}

}  // namespace pumptest
