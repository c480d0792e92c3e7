// The test component library: one template, created through its CVDll table.
#include <atomic>
#include <new>

#include "ComponentLibrary.h"
#include "IMemoryAllocator.h"
#include "TestComponentApi.h"

// Builds a shared library that offers one adder class to a component framework. CVDll fills the
// caller's table with the four WDll functions, and WDllCreateComponent then finds a class
// identifier in g_templates and calls the creator stored beside it. The object counts its own
// references and deletes itself at zero, while g_live counts the objects that exist and decides
// whether the library may be unloaded.
#define TEST_COMPONENT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::atomic<int> g_live{0};

class TestAdder : public ITestAdder, public INonDelegatingUnknown {
public:
    explicit TestAdder(IComponentFactory* factory) : m_factory(factory) { ++g_live; }
    virtual ~TestAdder() { --g_live; }

    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr) return E_POINTER;
        // Both identifiers give the same ITestAdder pointer, since that interface derives from
        // IUnknown; the cast fixes which of the two bases leaves as void*.
        if (riid == IID_IUnknown || riid == IID_ITestAdder) {
            AddRef();
            *ppv = static_cast<ITestAdder*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG NonDelegatingAddRef() override { return ++m_refs; }
    ULONG NonDelegatingRelease() override {
        // The new count is kept in a local because m_refs no longer exists after the delete.
        ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    ULONG AddRef() override { return NonDelegatingAddRef(); }
    ULONG Release() override { return NonDelegatingRelease(); }

    int Add(int a, int b) override { return a + b; }
    IComponentFactory* Factory() override { return m_factory; }
    HRESULT AllocFromFramework(RV_UINT32 capacity, IWBuffer** ppBuffer) override {
        IMemoryAllocator* allocator = nullptr;
        HRESULT hr = m_factory->QueryInterface(IID_IMemoryAllocator, reinterpret_cast<void**>(&allocator));
        if (FAILED(hr)) return hr;
        hr = allocator->AllocBuffer(capacity, ppBuffer);
        // The allocator reference was needed for this one call; a buffer that was handed out stays
        // with the caller.
        allocator->Release();
        return hr;
    }

private:
    std::atomic<ULONG> m_refs{0};
    // Held without a reference, so the factory must outlive the adder.
    IComponentFactory* m_factory;
};

INonDelegatingUnknown* CreateAdder(IUnknown* outer, IComponentFactory* factory, int* phr) {
    if (outer != nullptr) {
        *phr = CLASS_E_NOAGGREGATION;
        return nullptr;
    }
    *phr = S_OK;
    return new (std::nothrow) TestAdder(factory);
}

ComponentObject g_templates[] = {
    {"PlinthTestComponent", &CLSID_PlinthTestComponent, nullptr, CreateAdder},
};

}  // namespace

TEST_COMPONENT_EXPORT HRESULT WDllGetInfo(RV_UINT32* pdwFrameVersion, RV_UINT32* pdwDllVersion, RV_UINT32* pdwDllType) {
    if (pdwFrameVersion != nullptr) *pdwFrameVersion = 0x01000001;
    if (pdwDllVersion != nullptr) *pdwDllVersion = 1;
    if (pdwDllType != nullptr) *pdwDllType = 0;
    return S_OK;
}

TEST_COMPONENT_EXPORT HRESULT WDllGetComponentObject(ComponentObject** ppObject, RV_UINT32* pdwCount) {
    if (ppObject != nullptr) *ppObject = g_templates;
    if (pdwCount != nullptr) *pdwCount = 1;
    return S_OK;
}

// While an object lives its methods are code in this library, so the answer is S_FALSE.
TEST_COMPONENT_EXPORT HRESULT WDllCanUnloadNow() { return g_live == 0 ? S_OK : S_FALSE; }

TEST_COMPONENT_EXPORT HRESULT WDllCreateComponent(REFCLSID rClsID, REFIID riid, IUnknown* pUnkOuter,
                                                  IComponentFactory* pFactory, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    for (const ComponentObject& t : g_templates) {
        if (t.m_ClsID == nullptr || t.m_lpfnNew == nullptr || *t.m_ClsID != rClsID) continue;
        int hr = E_FAIL;
        INonDelegatingUnknown* object = t.m_lpfnNew(pUnkOuter, pFactory, &hr);
        // Null with a failure code is the creator's refusal, such as an outer object; null with
        // S_OK means the nothrow new found no memory.
        if (object == nullptr) return FAILED(hr) ? hr : E_OUTOFMEMORY;
        // A new object starts at 0 references, so this one keeps it alive during the query. On
        // success the count goes 1, 2, 1 and the last one is the caller's; on a refused interface
        // it goes 1, 0 and the object deletes itself.
        object->NonDelegatingAddRef();
        hr = object->NonDelegatingQueryInterface(riid, ppv);
        object->NonDelegatingRelease();
        return hr;
    }
    return E_FAIL;
}

TEST_COMPONENT_EXPORT HRESULT CVDll(ComponentDll* pDll) {
    if (pDll == nullptr) return E_POINTER;
    // The size identifies the table layout, so another size is refused before a field is written.
    if (pDll->dwSize != COMPONENT_DLL_SIZE) return E_FAIL;
    pDll->DllGetInfo = WDllGetInfo;
    pDll->DllGetComponentObject = WDllGetComponentObject;
    pDll->DllCanUnloadNow = WDllCanUnloadNow;
    pDll->DllCreateComponent = WDllCreateComponent;
    return S_OK;
}

TEST_COMPONENT_EXPORT int TestComponentLiveObjects() { return g_live; }
