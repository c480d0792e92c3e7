#pragma once
// The observer list behind every notify interface. Owners notify in one shape:
// if IsEnable(), ClearNotEffective(), then walk GetContainer() without the
// lock and call each entry that is effective when it is reached. Observers may
// Add, Remove and Modify during the walk; an observer added is called in the
// same walk, one removed is skipped. RemoveAll and ClearNotEffective must not
// run during a walk of the same list. A list is walked on one thread.
#include <atomic>
#include <list>
#include <mutex>

namespace commonutil {

template <class T, class R>
struct ExcutorObj {
    explicit ExcutorObj(T* ex) : effective(ex != nullptr), ret(), excutor(ex) {}
    // Entries are equal when they hold the same observer.
    bool operator==(const ExcutorObj& other) const { return excutor == other.excutor; }

    bool effective;  // false after Remove
    R ret;           // result stored by Modify; starts at R's zero value
    T* excutor;      // not owned
};

template <class T, class R>
class ExcutorContainer {
public:
    typedef ExcutorObj<T, R> Obj;
    typedef std::list<Obj> ExcutorObjList;

    // Holds the list's mutex for one scope.
    class AutoLock {
    public:
        explicit AutoLock(ExcutorContainer& container) : m_guard(container.m_mutex) {}

    private:
        std::lock_guard<std::recursive_mutex> m_guard;
    };

    ExcutorContainer() = default;
    // The observers are neither called nor released.
    ~ExcutorContainer() = default;
    ExcutorContainer(const ExcutorContainer&) = delete;
    ExcutorContainer& operator=(const ExcutorContainer&) = delete;

    // An observer listed already (removed or not) becomes effective again in
    // its place and keeps its result; otherwise it is appended.
    void Add(T* ex) {
        if (!ex) return;
        AutoLock lock(*this);
        for (Obj& obj : m_container) {
            if (obj.excutor == ex) {
                obj.effective = true;
                return;
            }
        }
        m_container.push_back(Obj(ex));
    }

    // Marks the entry not effective; it stays until the next ClearNotEffective.
    void Remove(T* ex) {
        if (!ex) return;
        AutoLock lock(*this);
        for (Obj& obj : m_container) {
            if (obj.excutor == ex) obj.effective = false;
        }
    }

    void RemoveAll() {
        AutoLock lock(*this);
        m_container.clear();
    }

    void Modify(T* ex, const R& rt) {
        AutoLock lock(*this);
        for (Obj& obj : m_container) {
            if (obj.excutor == ex) obj.ret = rt;
        }
    }

    // Erases entries that are not effective or hold no observer; the rest keep their order.
    void ClearNotEffective() {
        AutoLock lock(*this);
        m_container.remove_if([](const Obj& obj) { return !obj.effective || !obj.excutor; });
    }

    // The list itself, without the lock.
    ExcutorObjList& GetContainer() { return m_container; }

    bool IsEnable() const { return m_enable.load(); }

private:
    std::atomic<bool> m_enable{true};
    std::recursive_mutex m_mutex;
    ExcutorObjList m_container;
};

}  // namespace commonutil
