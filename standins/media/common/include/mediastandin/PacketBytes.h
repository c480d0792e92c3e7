#pragma once
// The buffer of one relay packet. Its memory comes from the global operator
// new, so a buffer may change hands between the stand-in libraries (a
// vector swap) and be freed by any of them.
#include <memory>
#include <utility>
#include <vector>

#include "wbaselib/wintypes.h"

namespace mediastandin {

// Leaves the bytes a vector grows by uninitialised: a packet buffer is
// always written whole (by a copy or by the socket) before it is read, so
// zero-filling it first would only add a pass over every picture.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        typedef UninitializedAllocator<U> other;
    };
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) {}
    template <typename U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// The bytes of one whole packet, header included.
typedef std::vector<BYTE, UninitializedAllocator<BYTE>> PacketBytes;

}  // namespace mediastandin
