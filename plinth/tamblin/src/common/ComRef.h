#pragma once
// Holds one reference of a COM-style object and drops it on destruction.
#include <utility>

namespace tamblin {

template <class T>
class ComRef {
public:
    ComRef() = default;
    // Adopts a reference the caller already holds.
    explicit ComRef(T* p) : m_p(p) {}
    ~ComRef() { Reset(); }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ComRef(ComRef&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    ComRef& operator=(ComRef&& o) noexcept {
        if (this != &o) {
            Reset();
            m_p = std::exchange(o.m_p, nullptr);
        }
        return *this;
    }

    void Reset(T* p = nullptr) {
        if (m_p) m_p->Release();
        m_p = p;
    }
    // Hands the reference to the caller.
    T* Detach() { return std::exchange(m_p, nullptr); }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

}  // namespace tamblin
