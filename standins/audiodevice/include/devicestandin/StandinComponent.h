#pragma once
// What the device stand-in libraries share: the component base over the
// library's count of live objects; their entry points come from
// standinentry/StandinEntry.h.
#include <atomic>

#include "standinentry/StandinComponent.h"
#include "standinentry/StandinEntry.h"

#define DEVICE_STANDIN_EXPORT STANDIN_ENTRY_EXPORT

namespace devicestandin {

// Objects of this library alive in the process (each library has its own
// copy: the symbols stay hidden).
inline std::atomic<int>& LiveObjects() {
    static std::atomic<int> count{0};
    return count;
}

// A component of this library with the interfaces Primary and Others,
// counted in LiveObjects; see standinentry::Component.
template <class Primary, class... Others>
class StandinObject : public standinentry::Component<Primary, Others...> {
protected:
    StandinObject() : standinentry::Component<Primary, Others...>(LiveObjects()) {}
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
