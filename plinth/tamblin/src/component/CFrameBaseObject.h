#pragma once
// Counts the library's live objects: the library may be unloaded only when
// none is left (CPDllCanUnloadNow).
#include <atomic>

#include "wbaselib/wintypes.h"

class CFrameBaseObject {
public:
    // The name is for the reader of the code only; it is not kept.
    explicit CFrameBaseObject(const char* pName);
    virtual ~CFrameBaseObject();
    CFrameBaseObject(const CFrameBaseObject&) = delete;
    CFrameBaseObject& operator=(const CFrameBaseObject&) = delete;

    static RV_INT32 ObjectsActive() { return m_cObjects.load(); }

private:
    // Objects die on whichever thread drops their last reference.
    static std::atomic<RV_INT32> m_cObjects;
};
