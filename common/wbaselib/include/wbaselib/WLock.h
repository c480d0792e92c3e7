#pragma once
// Recursive mutex, its scoped guard, and a reader/writer lock.
#include <pthread.h>

#include "wbaselib/wintypes.h"

namespace WBASELIB {

class WLock {
public:
    WLock();
    virtual ~WLock();
    WLock(const WLock&) = delete;
    WLock& operator=(const WLock&) = delete;

    void Lock();
    void UnLock();
    // TRUE when the lock was taken without waiting.
    BOOL TryLock();

private:
    pthread_mutexattr_t m_attr;
    pthread_mutex_t m_Lock;
};

// Locks at construction, unlocks at destruction; a null lock does nothing.
class WAutoLock {
public:
    explicit WAutoLock(WLock* lock) : m_pLock(lock) {
        if (m_pLock) m_pLock->Lock();
    }
    virtual ~WAutoLock() {
        if (m_pLock) m_pLock->UnLock();
    }
    WAutoLock(const WAutoLock&) = delete;
    WAutoLock& operator=(const WAutoLock&) = delete;

private:
    WLock* m_pLock;
};

class WRWLock {
public:
    WRWLock();
    virtual ~WRWLock();
    WRWLock(const WRWLock&) = delete;
    WRWLock& operator=(const WRWLock&) = delete;

    void RDLock();
    void RDUnLock();
    void WRLock();
    void WRUnLock();

private:
    pthread_rwlock_t m_Lock;
};

// Scoped shared and exclusive holds of a WRWLock.
class WAutoReadLock {
public:
    explicit WAutoReadLock(WRWLock& lock) : m_lock(lock) { m_lock.RDLock(); }
    ~WAutoReadLock() { m_lock.RDUnLock(); }
    WAutoReadLock(const WAutoReadLock&) = delete;
    WAutoReadLock& operator=(const WAutoReadLock&) = delete;

private:
    WRWLock& m_lock;
};

class WAutoWriteLock {
public:
    explicit WAutoWriteLock(WRWLock& lock) : m_lock(lock) { m_lock.WRLock(); }
    ~WAutoWriteLock() { m_lock.WRUnLock(); }
    WAutoWriteLock(const WAutoWriteLock&) = delete;
    WAutoWriteLock& operator=(const WAutoWriteLock&) = delete;

private:
    WRWLock& m_lock;
};

}  // namespace WBASELIB
