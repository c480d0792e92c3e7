#pragma once

namespace commonutil {

// Holds the pointer to the object a class works on. Not owned, never freed
// here; the object's owner keeps it alive while the holder uses it.
template <class T>
class ObjContainer {
public:
    typedef T* ObjPtr;

    ObjContainer() = default;
    explicit ObjContainer(ObjPtr obj) : m_obj_ptr(obj) {}

    // Null forgets the object.
    void SetObj(ObjPtr obj) { m_obj_ptr = obj; }
    ObjPtr GetObj() const { return m_obj_ptr; }

protected:
    ObjPtr m_obj_ptr = nullptr;
};

}  // namespace commonutil
