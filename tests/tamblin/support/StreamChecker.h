#pragma once
// Numbered message streams of random sizes whose every byte follows from
// (stream, index), and a checker that compares each arriving message with
// the next one expected on its session.
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <vector>

#include "tamblin/SessionDefine.h"

namespace sessiontest {

// Message i of a stream: its size and bytes follow from (stream, i).
std::vector<BYTE> Message(unsigned stream, unsigned i) {
    std::mt19937 rng(stream * 1000003u + i);
    const size_t size = rng() % 3 == 0 ? rng() % 8000 : rng() % 600;
    std::vector<BYTE> m(size);
    for (auto& b : m) b = static_cast<BYTE>(rng());
    return m;
}

// Checks each arriving message against the next expected one of its stream.
class Checker {
public:
    void Expect(RV_UINT16 id, unsigned stream) {
        std::lock_guard<std::mutex> g(m_lock);
        m_stream[id] = stream;
    }
    void OnEvent(RV_UINT16 id, const SESSION_EVENT& ev) {
        if (ev.nEventType != SESSION_EVENT_DATA) return;
        std::lock_guard<std::mutex> g(m_lock);
        auto it = m_stream.find(id);
        if (it == m_stream.end()) {
            ++m_bad;
            return;
        }
        const auto want = Message(it->second, m_next[id]++);
        if (want.size() != ev.dwDataLen || (ev.dwDataLen && std::memcmp(want.data(), ev.pbData, ev.dwDataLen) != 0)) {
            ++m_bad;
        }
    }
    unsigned Next(RV_UINT16 id) {
        std::lock_guard<std::mutex> g(m_lock);
        return m_next[id];
    }
    int Bad() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_bad;
    }

private:
    std::mutex m_lock;
    std::map<RV_UINT16, unsigned> m_stream;
    std::map<RV_UINT16, unsigned> m_next;
    int m_bad = 0;
};

}  // namespace sessiontest
