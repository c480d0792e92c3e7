// A small framework core for the bootstrap tests, built in four variants:
// a good one, one without CVDll, one whose CVDll fails and one whose
// initialisation fails. The test copies it into temporary directories as
// libplinth64.so and reads back what it was given through the exports below.
#include <atomic>
#include <string>

#include "ComponentDll.h"
#include "IComponentFactory.h"

// Answers the bootstrap's start sequence and records what it was given. CVDll fills the caller's
// function table, the initialisation entry stores its arguments in globals, and the interface
// entry hands out one static factory. The exports at the end read these globals back. All state
// belongs to the loaded library, so unloading and loading it again starts the counts from zero.
#define TEST_CORE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::atomic<int> g_initCalls{0};
std::atomic<int> g_releaseCalls{0};
std::wstring g_lastList;
std::wstring g_lastLogPath;
BOOL g_lastRunServer = FALSE;

class TestFactory : public IComponentFactory {
public:
    virtual ~TestFactory() = default;
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IComponentFactory) {
            AddRef();
            *ppv = static_cast<IComponentFactory*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is a static object, so Release just counts down and never deletes. Refs() can
    // still be read after callers have let go.
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override { return --m_refs; }
    HRESULT CreateComponent(REFCLSID, REFIID, IUnknown*, void** ppv) override {
        if (ppv != nullptr) *ppv = nullptr;
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    int Refs() const { return m_refs; }

private:
    std::atomic<int> m_refs{0};
};

TestFactory g_factory;

// Marked maybe_unused because the variants without a working CVDll never refer to it. The call is
// counted and its arguments are stored before a failing variant returns its error.
[[maybe_unused]] HRESULT InitFrameWork(BOOL bRunServer, const WCHAR* list, const WCHAR* logPath) {
    ++g_initCalls;
    g_lastRunServer = bRunServer;
    // The strings are copied, so they outlive the caller's buffers; null gets a visible marker to
    // set it apart from an empty string.
    g_lastList = list != nullptr ? list : L"<null>";
    g_lastLogPath = logPath != nullptr ? logPath : L"<null>";
#ifdef TEST_CORE_INIT_FAILS
    return TEST_CORE_INIT_FAILS;
#else
    return S_OK;
#endif
}

[[maybe_unused]] HRESULT ReleaseFrameWork() {
    ++g_releaseCalls;
    return S_OK;
}

// A successful query adds a reference, which the receiver has to release.
[[maybe_unused]] HRESULT GetInterface(REFIID riid, void** ppv) { return g_factory.QueryInterface(riid, ppv); }

}  // namespace

#ifndef TEST_CORE_NO_CVDLL
TEST_CORE_EXPORT HRESULT CVDll(ComponentCoreDll* table) {
#ifdef TEST_CORE_CVDLL_FAILS
    (void)table;
    return TEST_CORE_CVDLL_FAILS;
#else
    if (table == nullptr) return E_POINTER;
    // The caller must set dwSize beforehand; on a mismatch no entry is written.
    if (table->dwSize != COMPONENT_CORE_DLL_SIZE) return E_FAIL;
    table->DllInitFrameWork = InitFrameWork;
    table->DllReleaseFrameWork = ReleaseFrameWork;
    table->DllGetInterface = GetInterface;
    return S_OK;
#endif
}
#endif

TEST_CORE_EXPORT int TestCoreInitCalls() { return g_initCalls; }
TEST_CORE_EXPORT int TestCoreReleaseCalls() { return g_releaseCalls; }
TEST_CORE_EXPORT int TestCoreFactoryRefs() { return g_factory.Refs(); }
TEST_CORE_EXPORT BOOL TestCoreLastRunServer() { return g_lastRunServer; }
// The pointer refers to the global string, so it is valid until the next initialisation or the
// unload.
TEST_CORE_EXPORT const wchar_t* TestCoreLastList() { return g_lastList.c_str(); }
TEST_CORE_EXPORT const wchar_t* TestCoreLastLogPath() { return g_lastLogPath.c_str(); }
