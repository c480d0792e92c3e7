#pragma once
// Bounded FIFO of element pointers counted by a semaphore. It never owns the elements.
#include <atomic>

#include "wbaselib/WElementAllocator.h"
#include "wbaselib/WSemaphore.h"

namespace WBASELIB {

template <class T>
class WMsgQueue {
public:
    explicit WMsgQueue(RV_UINT32 max) : m_dwMaxMsgCount(max), m_pMsg(new T*[max + 1]()) {}
    virtual ~WMsgQueue() {
        m_bStop = TRUE;
        WAutoLock guard(&m_Lock);
        delete[] m_pMsg;
        m_pMsg = nullptr;
        m_dwMsgCount = 0;
        m_nHead = m_nTail = 0;
    }
    WMsgQueue(const WMsgQueue&) = delete;
    WMsgQueue& operator=(const WMsgQueue&) = delete;

    // FALSE when stopped or full.
    BOOL PushMsg(T* p, RV_UINT32* count = nullptr) {
        if (m_bStop) return FALSE;
        {
            WAutoLock guard(&m_Lock);
            if (m_dwMsgCount >= m_dwMaxMsgCount) return FALSE;
            m_pMsg[m_nTail] = p;
            m_nTail = Next(m_nTail);
            ++m_dwMsgCount;
            if (count) *count = m_dwMsgCount;
        }
        m_sem.ReleaseSemaphore(1);
        return TRUE;
    }

    // Null when stopped or when nothing arrived within wait milliseconds.
    T* PopMsg(RV_UINT32 wait, RV_UINT32* count = nullptr) {
        if (m_bStop) return nullptr;
        if (m_sem.WaitSemaphore(wait) != WAIT_SIGNALED) return nullptr;
        if (m_bStop) return nullptr;
        return TakeHead(count);
    }

    void SetStop() { m_bStop = TRUE; }
    BOOL IsStop() const { return m_bStop; }

    void SetAllocator(WElementAllocator<T>* allocator) { m_pAllocator = allocator; }
    WElementAllocator<T>* GetAllocator() const { return m_pAllocator; }
    T* Alloc() { return m_pAllocator ? m_pAllocator->Alloc() : nullptr; }
    void Free(T* p) {
        if (m_pAllocator) m_pAllocator->Free(p);
    }

    RV_UINT32 GetMaxCount() const { return m_dwMaxMsgCount; }
    RV_UINT32 GetCount() {
        WAutoLock guard(&m_Lock);
        return m_dwMsgCount;
    }
    RV_UINT GetUserData() const { return m_dwUserData; }
    void SetUserData(RV_UINT v) { m_dwUserData = v; }
    RV_UINT32 GetFlag() const { return m_dwFlag; }
    void SetFlag(RV_UINT32 v) { m_dwFlag = v; }

    // Semaphore wait without taking: lets WThread take the head itself.
    RV_UINT32 WaitUnit(RV_UINT32 wait) { return m_sem.WaitSemaphore(wait); }

    // Takes the head after a unit of the semaphore was consumed.
    T* TakeHead(RV_UINT32* count = nullptr) {
        WAutoLock guard(&m_Lock);
        if (m_dwMsgCount == 0 || !m_pMsg) return nullptr;
        T* p = m_pMsg[m_nHead];
        m_pMsg[m_nHead] = nullptr;
        m_nHead = Next(m_nHead);
        --m_dwMsgCount;
        if (count) *count = m_dwMsgCount;
        return p;
    }

    // Slot that the next push writes: exposed so the ring's wrap can be tested.
    RV_INT32 GetTailIndex() {
        WAutoLock guard(&m_Lock);
        return m_nTail;
    }

private:
    RV_INT32 Next(RV_INT32 i) const { return static_cast<RV_UINT32>(i) >= m_dwMaxMsgCount ? 0 : i + 1; }

    std::atomic<BOOL> m_bStop{FALSE};
    RV_UINT32 m_dwMaxMsgCount;
    RV_UINT m_dwUserData = 0;
    RV_UINT32 m_dwFlag = 0;
    RV_UINT32 m_dwMsgCount = 0;
    T** m_pMsg;
    RV_INT32 m_nHead = 0;
    RV_INT32 m_nTail = 0;
    WSemaphore m_sem{0, 0x7FFFFFFF};
    WLock m_Lock;
    WElementAllocator<T>* m_pAllocator = nullptr;
};

}  // namespace WBASELIB
