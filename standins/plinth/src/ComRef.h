#pragma once
// Holds one reference on a COM-style object and drops it when it goes.
#include <utility>

namespace plinthstandin {

template <class T>
class ComRef {
public:
    ComRef() = default;
    // Takes over the reference that `p` carries.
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

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void Reset() {
        if (m_p != nullptr) std::exchange(m_p, nullptr)->Release();
    }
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

private:
    T* m_p = nullptr;
};

}  // namespace plinthstandin
