#include "component/CFrameUnknown.h"

// The non-delegating face seen as an IUnknown: both have QueryInterface,
// AddRef and Release in slots 0 to 2, so the controlling-unknown pointer of
// a stand-alone object is its non-delegating face.
static IUnknown* AsUnknown(INonDelegatingUnknown* p) { return reinterpret_cast<IUnknown*>(p); }

CFrameUnknown::CFrameUnknown(const char* pName, IUnknown* pUnk, IComponentFactory* pFactory)
    : CFrameBaseObject(pName),
      m_pUnknown(pUnk != nullptr ? pUnk : AsUnknown(static_cast<INonDelegatingUnknown*>(this))),
      m_pComponentFactory(pFactory) {}

CFrameUnknown::~CFrameUnknown() = default;

HRESULT CFrameUnknown::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown) {
        return GetComponentInterface(AsUnknown(static_cast<INonDelegatingUnknown*>(this)), ppv);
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
