#pragma once
// Base of the process-wide singletons: T derives from SingleObject<T> and is
// default-constructible. GetInstance and DestroyInstance take no lock: a
// singleton is created by its first use on one thread (the GUI thread) and
// destroyed there when no other thread uses it.

namespace commonutil {

template <class T>
class SingleObject {
public:
    // Creates the instance on first use.
    static T* GetInstance() {
        if (!m_obj) m_obj = new T();
        return m_obj;
    }

    // OnObjectDestroy, then delete (when the hook left the instance set);
    // nothing without an instance. A later GetInstance makes a fresh one.
    static void DestroyInstance() {
        if (!m_obj) return;
        m_obj->OnObjectDestroy();
        if (m_obj) delete m_obj;
        m_obj = nullptr;
    }

    // Runs just before the instance is deleted.
    virtual void OnObjectDestroy() {}
    virtual ~SingleObject() = default;

protected:
    // The first construction of a T registers its release at program exit;
    // the releases run in the reverse order of registration.
    SingleObject() { static ReleaseUtil release_at_exit; }
    SingleObject(const SingleObject&) = delete;
    SingleObject& operator=(const SingleObject&) = delete;

    static T* m_obj;

private:
    struct ReleaseUtil {
        ~ReleaseUtil() { DestroyInstance(); }
    };
};

template <class T>
T* SingleObject<T>::m_obj = nullptr;

}  // namespace commonutil
