#pragma once
// What a camera produced and what a raw-frame callback received, by size and
// checksum, from the threads that deliver them.
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

#include "avcore/IVideoDevice.h"
#include "avcore/VideoDefine.h"

namespace avsharetest {

inline RV_UINT32 Checksum(const BYTE* data, size_t length) {
    RV_UINT32 h = 2166136261u;
    for (size_t i = 0; i < length; ++i) h = (h ^ data[i]) * 16777619u;
    return h;
}

struct FrameMark {
    RV_UINT32 width = 0;
    RV_UINT32 height = 0;
    RV_UINT32 checksum = 0;
    bool operator==(const FrameMark& o) const {
        return width == o.width && height == o.height && checksum == o.checksum;
    }
};

// Keeps the marks of the last frames it saw.
class FrameMarks {
public:
    void Add(const FrameMark& mark) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_marks.push_back(mark);
        if (m_marks.size() > kKept) m_marks.pop_front();
        ++m_count;
    }
    bool Contains(const FrameMark& mark) {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const FrameMark& m : m_marks) {
            if (m == mark) return true;
        }
        return false;
    }
    std::deque<FrameMark> Marks() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_marks;
    }
    size_t Count() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_count;
    }

private:
    static constexpr size_t kKept = 600;
    std::mutex m_lock;
    std::deque<FrameMark> m_marks;
    size_t m_count = 0;
};

// A frame sink on the sending camera.
class CameraTap final : public IVideoFrameSink {
public:
    void OnVideoFrame(RV_UINT32 width, RV_UINT32 height, const BYTE* data, RV_UINT32 length) override {
        if (!data || length < width * height * 3 / 2) return;
        marks.Add({width, height, Checksum(data, width * height * 3 / 2)});
    }
    FrameMarks marks;
};

// A frame sink on the sending camera that wants no pictures of its own and
// counts how often the camera asked it.
class IdleTap final : public IVideoFrameSink {
public:
    void OnVideoFrame(RV_UINT32, RV_UINT32, const BYTE*, RV_UINT32) override { ++pictures; }
    bool WantsFrames() override {
        ++asked;
        return false;
    }
    std::atomic<int> asked{0};
    std::atomic<int> pictures{0};
};

// The raw-frame callback of a view; object is the FrameMarks.
inline LONG OnRawFrame(LPVOID object, BITMAPINFOHEADER* header, PBYTE data, RV_UINT32 length) {
    if (!object || !header || !data || header->biWidth <= 0 || header->biHeight <= 0) return 0;
    const RV_UINT32 w = static_cast<RV_UINT32>(header->biWidth), h = static_cast<RV_UINT32>(header->biHeight);
    if (length < w * h * 3 / 2) return 0;
    static_cast<FrameMarks*>(object)->Add({w, h, Checksum(data, w * h * 3 / 2)});
    return 0;
}

}  // namespace avsharetest
