#pragma once
// The record-accessor family shared by the configuration stores: a copy form
// that hands out a new copy under the store's lock, keyed lookups, and the
// release of a handed-out copy.
#include <map>

#include "wbaselib/WLock.h"

namespace meetingcore {
namespace record_access {

// A new copy of stored in *pp; false, creating nothing, for a null pp.
template <class T>
bool CopyOut(WBASELIB::WLock* lock, const T& stored, T** pp) {
    if (!pp) return false;
    WBASELIB::WAutoLock guard(lock);
    *pp = new T(stored);
    return true;
}

// Frees a copy (an array when multi is set); null is ignored.
template <class T>
void Release(T* p, bool multi) {
    if (!p) return;
    if (multi) {
        delete[] p;
    } else {
        delete p;
    }
}

template <class T>
void Write(WBASELIB::WLock* lock, T* stored, const T& p) {
    WBASELIB::WAutoLock guard(lock);
    *stored = p;
}

template <class T>
const T* Pointer(WBASELIB::WLock* lock, const T* stored) {
    WBASELIB::WAutoLock guard(lock);
    return stored;
}

// The entry of k, null when it has none.
template <class K, class T>
const T* Find(WBASELIB::WLock* lock, std::map<K, T>& map, K k) {
    WBASELIB::WAutoLock guard(lock);
    auto it = map.find(k);
    return it == map.end() ? nullptr : &it->second;
}

// A new copy of the entry of k; false for a null pp or a key without entry.
template <class K, class T>
bool CopyEntry(WBASELIB::WLock* lock, std::map<K, T>& map, K k, T** pp) {
    if (!pp) return false;
    WBASELIB::WAutoLock guard(lock);
    auto it = map.find(k);
    if (it == map.end()) return false;
    *pp = new T(it->second);
    return true;
}

template <class K, class T>
void WriteEntry(WBASELIB::WLock* lock, std::map<K, T>& map, K k, const T& p) {
    WBASELIB::WAutoLock guard(lock);
    map[k] = p;
}

// True when k had an entry.
template <class K, class T>
bool RemoveEntry(WBASELIB::WLock* lock, std::map<K, T>& map, K k) {
    WBASELIB::WAutoLock guard(lock);
    return map.erase(k) != 0;
}

template <class K, class T>
void RemoveAll(WBASELIB::WLock* lock, std::map<K, T>& map) {
    WBASELIB::WAutoLock guard(lock);
    map.clear();
}

}  // namespace record_access
}  // namespace meetingcore
