#pragma once
// The framework's timer allocator. Components take it at start and hold it;
// the transport runs its own timers, so no operation beyond IUnknown is used.
#include "wbaselib/unknwn.h"

// {270A386D-8E0B-4815-815A-ABDFCFE7368F}
constexpr _GUID IID_ITimerAllocator = {0x270A386D, 0x8E0B, 0x4815, {0x81, 0x5A, 0xAB, 0xDF, 0xCF, 0xE7, 0x36, 0x8F}};

struct ITimerAllocator : public IUnknown {
protected:
    ~ITimerAllocator() = default;
};
