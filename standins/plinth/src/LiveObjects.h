#pragma once
// Count of the stand-in core's live objects, so tests can assert that
// nothing leaks.
#include <atomic>

namespace plinthstandin {

class LiveObjects {
public:
    static void Add() { s_count.fetch_add(1, std::memory_order_relaxed); }
    static void Remove() { s_count.fetch_sub(1, std::memory_order_relaxed); }
    static int Count() { return s_count.load(std::memory_order_relaxed); }

private:
    static std::atomic<int> s_count;
};

}  // namespace plinthstandin
