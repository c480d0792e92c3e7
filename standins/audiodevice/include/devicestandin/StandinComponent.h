#pragma once
// What the device stand-in libraries share: the reference count and the
// library's count of live objects; their entry points come from
// standinentry/StandinEntry.h.
#include <atomic>

#include "INonDelegatingUnknown.h"
#include "standinentry/StandinEntry.h"

#define DEVICE_STANDIN_EXPORT STANDIN_ENTRY_EXPORT

namespace devicestandin {

// Objects of this library alive in the process (each library has its own
// copy: the symbols stay hidden).
inline std::atomic<int>& LiveObjects() {
    static std::atomic<int> count{0};
    return count;
}

// A component object that is never aggregated: created with one reference,
// freed by its last release. Derived classes answer QueryInterface.
class StandinObject : public INonDelegatingUnknown {
public:
    StandinObject() { LiveObjects().fetch_add(1); }
    StandinObject(const StandinObject&) = delete;
    StandinObject& operator=(const StandinObject&) = delete;

    ULONG NonDelegatingAddRef() override { return ++m_refs; }
    ULONG NonDelegatingRelease() override {
        ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~StandinObject() { LiveObjects().fetch_sub(1); }

private:
    std::atomic<ULONG> m_refs{1};
};

// Hands out iface with one more reference.
template <class I>
HRESULT Answer(I* iface, void** ppv) {
    iface->AddRef();
    *ppv = iface;
    return S_OK;
}

inline int LiveObjectCount() { return LiveObjects().load(); }

}  // namespace devicestandin
