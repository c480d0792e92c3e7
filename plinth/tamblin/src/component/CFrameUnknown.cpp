/*
 * Keeps one atomic reference count per component and deletes the object when it falls to zero.
 * Calls on the inner face land in the NonDelegating methods here, so handing out that face through
 * GetComponentInterface also raises this count.
 */
#include "component/CFrameUnknown.h"

// The count starts at 0, so the creator must take the first reference.
CFrameUnknown::CFrameUnknown(const char* pName, IUnknown* pUnk, IComponentFactory* pFactory)
    : CFrameBaseObject(pName), m_pUnknown(pUnk != nullptr ? pUnk : &m_inner), m_pComponentFactory(pFactory) {}

CFrameUnknown::~CFrameUnknown() = default;

HRESULT CFrameUnknown::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown) {
        return GetComponentInterface(&m_inner, ppv);
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CFrameUnknown::NonDelegatingAddRef() {
    RV_INT32 count = m_cRef.fetch_add(1) + 1;
    return count > 0 ? static_cast<ULONG>(count) : 1;
}

ULONG CFrameUnknown::NonDelegatingRelease() {
    RV_INT32 count = m_cRef.fetch_sub(1) - 1;
    // With the count back at 1, a nested AddRef and Release go to 2 and 1, never 0 again.
    if (count == 0) {
        // References taken and dropped during destruction must not delete
        // the object a second time.
        m_cRef.store(1);
        delete this;
        return 0;
    }
    return count > 0 ? static_cast<ULONG>(count) : 1;
}

extern "C" HRESULT GetComponentInterface(IUnknown* pUnk, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = pUnk;
    if (pUnk != nullptr) pUnk->AddRef();
    return S_OK;
}
