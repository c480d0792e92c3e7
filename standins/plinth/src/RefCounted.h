#pragma once
// Reference counting for the stand-in's objects of one interface. Objects
// start with one reference (the creator's) and delete themselves with the
// last Release; each is counted as a live object.
#include <atomic>

#include "LiveObjects.h"

namespace plinthstandin {

template <class Interface>
class RefCounted : public Interface {
public:
    ULONG AddRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Release() override {
        ULONG left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

protected:
    RefCounted() { LiveObjects::Add(); }
    virtual ~RefCounted() { LiveObjects::Remove(); }

    // Answers IID_IUnknown and `iid` with this object.
    HRESULT AnswerQuery(REFIID riid, REFIID iid, void** ppv) {
        if (ppv == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == iid) {
            AddRef();
            *ppv = static_cast<Interface*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

private:
    std::atomic<ULONG> m_refs{1};
};

}  // namespace plinthstandin
