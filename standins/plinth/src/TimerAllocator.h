#pragma once
// The framework's timer allocator: held by components, no timers asked of it.
#include "ITimerAllocator.h"
#include "RefCounted.h"

namespace plinthstandin {

class TimerAllocator : public RefCounted<ITimerAllocator> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return AnswerQuery(riid, IID_ITimerAllocator, ppv); }
};

}  // namespace plinthstandin
