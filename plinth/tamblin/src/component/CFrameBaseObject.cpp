/*
 * Construction adds one to a process-wide atomic count and destruction takes it off.
 */
#include "component/CFrameBaseObject.h"

std::atomic<RV_INT32> CFrameBaseObject::m_cObjects{0};

CFrameBaseObject::CFrameBaseObject(const char* /*pName*/) { m_cObjects.fetch_add(1); }

CFrameBaseObject::~CFrameBaseObject() { m_cObjects.fetch_sub(1); }
