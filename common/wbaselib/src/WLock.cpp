/*
 * Wraps a recursive pthread mutex and a pthread read-write lock as objects that create the lock
 * when built and destroy it at their end. The lock and unlock calls return nothing, so a failure
 * other than EINTR is not reported to the caller.
 */
#include "wbaselib/WLock.h"

#include <cerrno>

namespace WBASELIB {

WLock::WLock() {
    pthread_mutexattr_init(&m_attr);
    // Recursive: the owning thread may lock again without blocking, and must unlock once for each
    // lock it took.
    pthread_mutexattr_settype(&m_attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_Lock, &m_attr);
}

WLock::~WLock() {
    pthread_mutex_destroy(&m_Lock);
    pthread_mutexattr_destroy(&m_attr);
}

void WLock::Lock() {
    while (pthread_mutex_lock(&m_Lock) == EINTR) {
    }
}

void WLock::UnLock() {
    while (pthread_mutex_unlock(&m_Lock) == EINTR) {
    }
}

BOOL WLock::TryLock() {
    int rc;
    while ((rc = pthread_mutex_trylock(&m_Lock)) == EINTR) {
    }
    return rc == 0 ? TRUE : FALSE;
}

WRWLock::WRWLock() { pthread_rwlock_init(&m_Lock, nullptr); }

WRWLock::~WRWLock() { pthread_rwlock_destroy(&m_Lock); }

void WRWLock::RDLock() {
    while (pthread_rwlock_rdlock(&m_Lock) == EINTR) {
    }
}

void WRWLock::RDUnLock() {
    // pthread has one unlock call for both kinds of hold, so this matches WRUnLock.
    while (pthread_rwlock_unlock(&m_Lock) == EINTR) {
    }
}

void WRWLock::WRLock() {
    while (pthread_rwlock_wrlock(&m_Lock) == EINTR) {
    }
}

void WRWLock::WRUnLock() {
    while (pthread_rwlock_unlock(&m_Lock) == EINTR) {
    }
}

}  // namespace WBASELIB
