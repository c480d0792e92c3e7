#pragma once
// Aggregatable reference counting for a component object. The IUnknown
// faces of a component forward to m_pUnknown: the outer object when the
// component is aggregated, else this object's own non-delegating face.
#include <atomic>

#include "INonDelegatingUnknown.h"
#include "component/CFrameBaseObject.h"
#include "wbaselib/WLock.h"

struct IComponentFactory;

class CFrameUnknown : public INonDelegatingUnknown, public CFrameBaseObject {
public:
    // pUnk: the outer object, or null for a stand-alone object. The factory
    // is borrowed: the framework outlives its components.
    CFrameUnknown(const char* pName, IUnknown* pUnk, IComponentFactory* pFactory);

    // IID_IUnknown hands out the non-delegating face; anything else is
    // E_NOINTERFACE with *ppv null. Components answer their own ids first.
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ULONG NonDelegatingAddRef() override;
    // At 0 the object deletes itself through its virtual destructor.
    ULONG NonDelegatingRelease() override;
    virtual ~CFrameUnknown();

    IUnknown* GetOwner() const { return m_pUnknown; }
    IComponentFactory* GetComponentFactory() const { return m_pComponentFactory; }

protected:
    // The non-delegating face as an IUnknown: what the outer object holds,
    // and the controlling unknown of an object that is not aggregated.
    class InnerUnknown : public IUnknown {
    public:
        explicit InnerUnknown(CFrameUnknown* pOwner) : m_pOwner(pOwner) {}
        virtual ~InnerUnknown() = default;
        HRESULT QueryInterface(REFIID riid, void** ppv) override {
            return m_pOwner->NonDelegatingQueryInterface(riid, ppv);
        }
        ULONG AddRef() override { return m_pOwner->NonDelegatingAddRef(); }
        ULONG Release() override { return m_pOwner->NonDelegatingRelease(); }

    private:
        CFrameUnknown* m_pOwner;
    };

    InnerUnknown m_inner{this};
    IUnknown* const m_pUnknown;
    std::atomic<RV_INT32> m_cRef{0};
    WBASELIB::WLock m_reflock;
    IComponentFactory* m_pComponentFactory;
};

extern "C" {
// *ppv := pUnk with one reference added; E_POINTER for null ppv. Every
// interface a component hands out goes through here.
HRESULT GetComponentInterface(IUnknown* pUnk, void** ppv);
}
