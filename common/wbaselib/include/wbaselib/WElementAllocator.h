#pragma once
// Pool of fixed-size elements that grows by whole blocks; a freed element is
// reused after every element already free (first freed, first reused).
#include <list>
#include <new>

#include "wbaselib/WLock.h"

namespace WBASELIB {

template <class T>
class WElementAllocator {
public:
    explicit WElementAllocator(RV_UINT32 incr = 100) : m_dwIncreCount(incr ? incr : 1) {}
    virtual ~WElementAllocator() { Clear(); }
    WElementAllocator(const WElementAllocator&) = delete;
    WElementAllocator& operator=(const WElementAllocator&) = delete;

    // Null when a new block cannot be allocated.
    T* Alloc() {
        WAutoLock guard(&m_lock);
        if (!m_pHead && !BatchAllocLocked(m_dwIncreCount)) return nullptr;
        it* node = m_pHead;
        m_pHead = node->pNext;
        if (!m_pHead) m_pTail = nullptr;
        node->pNext = nullptr;
        return &node->Element;
    }

    void Free(T* p) {
        if (!p) return;
        it* node = reinterpret_cast<it*>(p);
        WAutoLock guard(&m_lock);
        node->pNext = nullptr;
        if (m_pTail) {
            m_pTail->pNext = node;
        } else {
            m_pHead = node;
        }
        m_pTail = node;
    }

    BOOL BatchAlloc(RV_UINT32 n) {
        WAutoLock guard(&m_lock);
        return BatchAllocLocked(n);
    }

    // Frees every block; only while nothing else uses the pool.
    void Clear() {
        for (it* block : m_lsTotal) delete[] block;
        m_lsTotal.clear();
        m_pHead = m_pTail = nullptr;
    }

    // Elements allocated so far, over all blocks.
    RV_INT32 GetTotalCount() {
        WAutoLock guard(&m_lock);
        return m_lTotalCount;
    }

private:
    struct it {
        T Element;  // first member: an element's address is its node's address
        it* pNext;
    };

    BOOL BatchAllocLocked(RV_UINT32 n) {
        if (n == 0) return FALSE;
        it* block = new (std::nothrow) it[n];
        if (!block) return FALSE;
        if (!m_pTail) m_pTail = &block[0];
        for (RV_UINT32 i = 0; i < n; ++i) {
            block[i].pNext = m_pHead;
            m_pHead = &block[i];
        }
        m_lsTotal.push_back(block);
        m_lTotalCount += static_cast<RV_INT32>(n);
        return TRUE;
    }

    std::list<it*> m_lsTotal;
    RV_UINT32 m_dwIncreCount;
    RV_INT32 m_lTotalCount = 0;
    WLock m_lock;
    it* m_pHead = nullptr;
    it* m_pTail = nullptr;
};

}  // namespace WBASELIB
