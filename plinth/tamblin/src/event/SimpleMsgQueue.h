#pragma once
// A bounded ring of element pointers without a semaphore: pushers and the
// popper never wait. It stores pointers and never owns the elements.
#include <memory>

#include "wbaselib/WElementAllocator.h"
#include "wbaselib/WLock.h"

template <class T>
class SimpleMsgQueue {
public:
    explicit SimpleMsgQueue(RV_UINT32 max) : m_dwMaxMsgCount(max), m_pMsg(new T*[max + 1]()) {}
    virtual ~SimpleMsgQueue() = default;
    SimpleMsgQueue(const SimpleMsgQueue&) = delete;
    SimpleMsgQueue& operator=(const SimpleMsgQueue&) = delete;

    // FALSE when stopped or full; otherwise appends and reports the new count.
    BOOL PushMsg(T* p, RV_UINT32* count = nullptr) {
        WBASELIB::WAutoLock guard(&m_Lock);
        if (m_bStop || m_lMsgCount >= m_dwMaxMsgCount) {
            if (count) *count = m_lMsgCount;
            return FALSE;
        }
        m_pMsg[m_nTail] = p;
        m_nTail = Next(m_nTail);
        ++m_lMsgCount;
        if (count) *count = m_lMsgCount;
        return TRUE;
    }

    // The oldest pointer, or null when stopped or empty; reports what is left.
    T* PopMsg(RV_UINT32* count = nullptr) {
        WBASELIB::WAutoLock guard(&m_Lock);
        if (m_bStop || m_lMsgCount == 0) {
            if (count) *count = m_bStop ? 0 : m_lMsgCount;
            return nullptr;
        }
        T* p = m_pMsg[m_nHead];
        m_pMsg[m_nHead] = nullptr;
        m_nHead = Next(m_nHead);
        --m_lMsgCount;
        if (count) *count = m_lMsgCount;
        return p;
    }

    // A stopped queue takes and yields nothing (idle in the pool, or being emptied).
    void SetStop(BOOL stop) {
        WBASELIB::WAutoLock guard(&m_Lock);
        m_bStop = stop;
    }
    BOOL IsStop() {
        WBASELIB::WAutoLock guard(&m_Lock);
        return m_bStop;
    }
    RV_UINT32 GetCount() {
        WBASELIB::WAutoLock guard(&m_Lock);
        return m_lMsgCount;
    }
    RV_UINT32 GetMaxCount() const { return m_dwMaxMsgCount; }

    RV_UINT GetUserData() const { return m_dwUserData; }
    void SetUserData(RV_UINT v) { m_dwUserData = v; }
    RV_UINT32 GetFlag() {
        WBASELIB::WAutoLock guard(&m_Lock);
        return m_dwFlag;
    }
    void SetFlag(RV_UINT32 v) {
        WBASELIB::WAutoLock guard(&m_Lock);
        m_dwFlag = v;
    }
    // Sets the flag and runs f when the flag is clear and at least n are
    // queued, or clears it and runs f when it is set and fewer than n are;
    // TRUE when it did. The count, the flag and f go together under the
    // queue's lock, so a pause and a resume cannot pass each other.
    template <class F>
    BOOL SetFlagIfAtLeast(RV_UINT32 n, F f) {
        WBASELIB::WAutoLock guard(&m_Lock);
        if (m_dwFlag || m_lMsgCount < n) return FALSE;
        f();
        m_dwFlag = 1;
        return TRUE;
    }
    template <class F>
    BOOL ClearFlagIfBelow(RV_UINT32 n, F f) {
        WBASELIB::WAutoLock guard(&m_Lock);
        if (!m_dwFlag || m_lMsgCount >= n) return FALSE;
        f();
        m_dwFlag = 0;
        return TRUE;
    }

    void SetAllocator(WBASELIB::WElementAllocator<T>* allocator) { m_pAllocator = allocator; }
    WBASELIB::WElementAllocator<T>* GetAllocator() const { return m_pAllocator; }

    // Slot the next push writes: lets the ring's wrap be observed.
    RV_INT32 GetTailIndex() {
        WBASELIB::WAutoLock guard(&m_Lock);
        return m_nTail;
    }

private:
    RV_INT32 Next(RV_INT32 i) const { return static_cast<RV_UINT32>(i) >= m_dwMaxMsgCount ? 0 : i + 1; }

    RV_UINT32 m_dwMaxMsgCount;
    RV_UINT m_dwUserData = 0;  // the owner's word (the session), null when idle
    RV_UINT32 m_dwFlag = 0;    // the owner's flag (socket read paused because of this queue)
    RV_UINT32 m_lMsgCount = 0;
    BOOL m_bStop = FALSE;
    WBASELIB::WLock m_Lock;
    std::unique_ptr<T*[]> m_pMsg;  // m_dwMaxMsgCount + 1 slots
    RV_INT32 m_nHead = 0;
    RV_INT32 m_nTail = 0;
    WBASELIB::WElementAllocator<T>* m_pAllocator = nullptr;  // not owned
};
