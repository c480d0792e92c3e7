#pragma once
// Holds one reference of a COM-style object and drops it on destruction, so
// callers never pair AddRef and Release by hand.
#include <utility>

#include "wbaselib/wintypes.h"

namespace WBASELIB {

template <class T>
class ComRef {
public:
    ComRef() = default;
    // Adopts the reference that `p` carries.
    explicit ComRef(T* p) : m_p(p) {}
    ~ComRef() { Reset(); }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ComRef(ComRef&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ComRef& operator=(ComRef&& other) noexcept {
        if (this != &other) {
            Reset();
            m_p = std::exchange(other.m_p, nullptr);
        }
        return *this;
    }

    void Reset(T* p = nullptr) {
        T* old = std::exchange(m_p, p);
        if (old) old->Release();
    }
    // Hands the reference to the caller.
    T* Detach() { return std::exchange(m_p, nullptr); }
    // Hands out one more reference through an out pointer.
    HRESULT CopyTo(void** ppv) const {
        if (ppv == nullptr) return E_POINTER;
        if (m_p == nullptr) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        m_p->AddRef();
        *ppv = m_p;
        return S_OK;
    }
    // Drops what it holds and gives the slot to a call that hands out a
    // reference through an out pointer (QueryInterface and the like).
    T** Put() {
        Reset();
        return &m_p;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

}  // namespace WBASELIB
