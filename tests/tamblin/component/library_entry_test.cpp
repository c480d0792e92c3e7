// The component library's entry points, reached the way the framework core
// reaches them: the core loads libTamblin.so, takes its CVDll table and
// creates the component by class id; the table is also driven directly.
#include <dlfcn.h>

#include <atomic>
#include <cstring>

#include "ComponentDll.h"
#include "ILogCenter.h"
#include "TamblinTestEnv.h"

using namespace tamtest;

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Framework);

// dlsym gives an untyped address, so these types must match the exported signatures by hand; the
// compiler cannot notice a difference.
typedef HRESULT (*PFN_CanUnload)();
typedef HRESULT (*PFN_Create2)(REFCLSID, REFIID, IUnknown*, IComponentFactory*, void**, ComponentObject*, RV_INT32);
typedef HRESULT (*PFN_GetComponentInterface)(IUnknown*, void**);

// The library as the core loaded it, with its entries.
class LoadedLibrary : public ::testing::Test {
protected:
    // Loads the library through the factory first, then looks up its entries and fills the table.
    // Each step needs the one before it, so the ASSERT checks stop at the first that fails.
    void SetUp() override {
        // The core loads component libraries on its first creation.
        ComRef<ITamblin2> first(CreateTamblin());
        ASSERT_NE(nullptr, first.Get());
        // Dropped at once so that a test starts with no live object; otherwise the S_OK answers
        // expected from CPDllCanUnloadNow would turn into S_FALSE.
        first.Reset();
        m_handle = LoadedTamblin();
        ASSERT_NE(nullptr, m_handle);
        m_cvdll = reinterpret_cast<PFN_ComponentCVDll>(dlsym(m_handle, "CVDll"));
        m_canUnload = reinterpret_cast<PFN_CanUnload>(dlsym(m_handle, "CPDllCanUnloadNow"));
        ASSERT_NE(nullptr, m_cvdll);
        ASSERT_NE(nullptr, m_canUnload);
        // The caller states the table's size before the call, and CVDll compares it: a table that
        // says 32 gets E_FAIL and is left unfilled.
        m_table.dwSize = COMPONENT_DLL_SIZE;
        ASSERT_EQ(S_OK, m_cvdll(&m_table));
    }
    // This also runs when SetUp stopped at a failed ASSERT, so the handle may still be null.
    void TearDown() override {
        if (m_handle) dlclose(m_handle);
    }

    // Gives null for a name the library does not export. T has to be a pointer type, for functions
    // and data alike.
    template <class T>
    T Symbol(const char* name) {
        return reinterpret_cast<T>(dlsym(m_handle, name));
    }

    void* m_handle = nullptr;
    PFN_ComponentCVDll m_cvdll = nullptr;
    PFN_CanUnload m_canUnload = nullptr;
    ComponentDll m_table{};
};

// An outer object that aggregates the component and counts its own references.
class Outer : public IUnknown {
public:
    // The object lives on the test's stack: m_refs starts at 1 for the test's own reference, and
    // Release just counts down without deleting.
    virtual ~Outer() = default;
    // Refuses every interface, so an E_NOINTERFACE for something the component does offer shows
    // that the question was passed on to the outer object.
    HRESULT QueryInterface(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++m_refs); }
    ULONG Release() override { return static_cast<ULONG>(--m_refs); }
    std::atomic<int> m_refs{1};
};

TEST_F(LoadedLibrary, CoreCreatesTheComponentByClassIdAndItAnswersItsInterfaces) {
    ComRef<ITamblin2> tamblin(CreateTamblin());
    ASSERT_NE(nullptr, tamblin.Get());
    EXPECT_EQ(S_FALSE, m_canUnload());

    ComRef<ITamblin> older;
    EXPECT_EQ(S_OK, tamblin->QueryInterface(IID_ITamblin, older.PutVoid()));
    EXPECT_NE(nullptr, older.Get());
    ComRef<IUnknown> unknown;
    EXPECT_EQ(S_OK, tamblin->QueryInterface(IID_IUnknown, unknown.PutVoid()));
    EXPECT_NE(nullptr, unknown.Get());
    ComRef<IUnknown> none;
    // IWNetwork is a real interface that the component does not offer, and the refusal must leave
    // the output null.
    EXPECT_EQ(E_NOINTERFACE, tamblin->QueryInterface(IID_IWNetwork, none.PutVoid()));
    EXPECT_EQ(nullptr, none.Get());
    EXPECT_EQ(E_POINTER, tamblin->QueryInterface(IID_ITamblin2, nullptr));

    // Dropping two of the three references must keep the object alive, hence S_FALSE below; the
    // last Reset brings the live count to zero and the answer to S_OK.
    older.Reset();
    unknown.Reset();
    EXPECT_EQ(S_FALSE, m_canUnload());
    tamblin.Reset();
    EXPECT_EQ(S_OK, m_canUnload());
}

TEST_F(LoadedLibrary, StartedComponentReleasesEverythingAndTheLibraryMayUnload) {
    ComRef<ITamblin2> tamblin(CreateTamblin());
    ASSERT_NE(nullptr, tamblin.Get());
    ASSERT_EQ(S_OK, tamblin->Start(TRUE));
    // An open listen gives the release below a socket to close as well, so the unload answers
    // cover a component that was really working.
    EXPECT_NE(0u, tamblin->AddTcpListen2(Loopback(), FreePort(), TRUE));
    // Release stops a started component.
    tamblin.Reset();
    EXPECT_EQ(S_OK, m_canUnload());
    EXPECT_EQ(S_OK, m_table.DllCanUnloadNow());
}

TEST_F(LoadedLibrary, CvdllRefusesANullTableAndAWrongSize) {
    EXPECT_EQ(E_POINTER, m_cvdll(nullptr));
    ComponentDll table{};
    table.dwSize = 32;
    EXPECT_EQ(E_FAIL, m_cvdll(&table));
    // The table was zeroed before the call, so null entries here prove that the refused call wrote
    // nothing.
    EXPECT_EQ(nullptr, table.DllGetInfo);
    EXPECT_EQ(nullptr, table.DllCreateComponent);
    // The filled table points at the exported functions themselves, so a caller may use the table
    // or dlsym and reach the same code.
    EXPECT_EQ(Symbol<void*>("WDllCreateComponent"), reinterpret_cast<void*>(m_table.DllCreateComponent));
    EXPECT_EQ(Symbol<void*>("WDllGetInfo"), reinterpret_cast<void*>(m_table.DllGetInfo));
}

TEST_F(LoadedLibrary, GetInfoWritesOnlyThePointersGiven) {
    // 7 is a marker that differs from the values expected back. An output that still reads 7 was
    // not written.
    RV_UINT32 frame = 7, version = 7, type = 7;
    EXPECT_EQ(S_OK, m_table.DllGetInfo(nullptr, &version, &type));
    EXPECT_EQ(1u, version);
    EXPECT_EQ(0u, type);
    version = type = 7;
    EXPECT_EQ(S_OK, m_table.DllGetInfo(&frame, nullptr, nullptr));
    EXPECT_EQ(0x01000001u, frame);
    EXPECT_EQ(7u, version);
    EXPECT_EQ(7u, type);
}

TEST_F(LoadedLibrary, ComponentTableHoldsTheOneTemplate) {
    ComponentObject* objects = nullptr;
    RV_UINT32 count = 0;
    EXPECT_EQ(S_OK, m_table.DllGetComponentObject(&objects, &count));
    ASSERT_EQ(1u, count);
    ASSERT_NE(nullptr, objects);
    EXPECT_STREQ("Tamblin2", objects[0].m_Name);
    EXPECT_TRUE(*objects[0].m_ClsID == CLSID_Tamblin2);
    EXPECT_EQ(nullptr, objects[0].m_CategoryID);
    // The caller gets the address of the library's own array, not a copy, and so must not free it.
    EXPECT_EQ(objects, Symbol<ComponentObject*>("g_ComponentTemplates"));
    EXPECT_EQ(S_OK, m_table.DllGetComponentObject(nullptr, &count));
    EXPECT_EQ(S_OK, m_table.DllGetComponentObject(&objects, nullptr));
}

TEST_F(LoadedLibrary, CreationFailuresLeaveNoLiveObject) {
    IComponentFactory* factory = Framework::Factory();
    void* p = reinterpret_cast<void*>(1);
    // An interface id used as class id matches no template, so the search ends with E_FAIL.
    EXPECT_EQ(E_FAIL, m_table.DllCreateComponent(IID_IWNetwork, IID_ITamblin2, nullptr, factory, &p));
    EXPECT_EQ(E_POINTER, m_table.DllCreateComponent(CLSID_Tamblin2, IID_ITamblin2, nullptr, factory, nullptr));
    p = nullptr;
    // The class is found but the interface is refused after creation. The unload check below
    // proves that the half-delivered object was destroyed again.
    EXPECT_EQ(E_NOINTERFACE, m_table.DllCreateComponent(CLSID_Tamblin2, IID_IWNetwork, nullptr, factory, &p));
    EXPECT_EQ(nullptr, p);
    EXPECT_EQ(S_OK, m_canUnload());
    // Without a factory the component cannot reach its services.
    EXPECT_EQ(E_POINTER, m_table.DllCreateComponent(CLSID_Tamblin2, IID_ITamblin2, nullptr, nullptr, &p));
    EXPECT_EQ(S_OK, m_canUnload());

    // This variant searches a table that the caller passes with its length, instead of the
    // library's own.
    auto create2 = Symbol<PFN_Create2>("CPDllCreateComponent2");
    ASSERT_NE(nullptr, create2);
    EXPECT_EQ(E_FAIL, create2(CLSID_Tamblin2, IID_ITamblin2, nullptr, factory, &p, nullptr, 0));
    ComponentObject* objects = Symbol<ComponentObject*>("g_ComponentTemplates");
    // With a count of 0 the valid table is not searched, so the result is the same as for a null
    // table.
    EXPECT_EQ(E_FAIL, create2(CLSID_Tamblin2, IID_ITamblin2, nullptr, factory, &p, objects, 0));
    // Both entries carry the wanted class id, but the first has no way to create an object.
    // Creation must pass over it and succeed with the second, which is why the count is 2.
    ComponentObject empty[] = {{"Empty", &CLSID_Tamblin2, nullptr, nullptr}, objects[0]};
    ASSERT_EQ(S_OK, create2(CLSID_Tamblin2, IID_ITamblin2, nullptr, factory, &p, empty, 2));
    static_cast<ITamblin2*>(p)->Release();
    EXPECT_EQ(S_OK, m_canUnload());
}

TEST_F(LoadedLibrary, AggregatedComponentForwardsToTheOuterObjectButAnswersUnknownWithItsInnerFace) {
    Outer outer;
    IUnknown* inner = nullptr;
    // Under the COM rules for aggregation, creation with an outer object has to ask for IUnknown,
    // which yields the separate inner face.
    ASSERT_EQ(S_OK, m_table.DllCreateComponent(CLSID_Tamblin2, IID_IUnknown, &outer, Framework::Factory(),
                                               reinterpret_cast<void**>(&inner)));
    ASSERT_NE(nullptr, inner);
    EXPECT_NE(static_cast<IUnknown*>(&outer), inner);
    // The count is still 1: the component holds no reference on its outer object, since that would
    // make a cycle in which neither could end.
    EXPECT_EQ(1, outer.m_refs.load());

    // Interfaces handed out by the inner object are counted by the outer one.
    ITamblin2* face = nullptr;
    ASSERT_EQ(S_OK, inner->QueryInterface(IID_ITamblin2, reinterpret_cast<void**>(&face)));
    EXPECT_EQ(2, outer.m_refs.load());
    // The counts run 1, 2 with the query, 3 with this AddRef, 2 after the first Release and 1
    // after the second, each kept by the outer object.
    face->AddRef();
    EXPECT_EQ(3, outer.m_refs.load());
    face->Release();
    IUnknown* again = nullptr;
    // The inner face granted this very interface above. Asked through face, the question goes to
    // Outer, which refuses everything.
    EXPECT_EQ(E_NOINTERFACE, face->QueryInterface(IID_ITamblin2, reinterpret_cast<void**>(&again)));
    face->Release();
    EXPECT_EQ(1, outer.m_refs.load());

    // The inner face counts the object itself.
    EXPECT_EQ(S_FALSE, m_canUnload());
    // The inner reference is dropped last because face belongs to the same object and would dangle
    // after it.
    EXPECT_EQ(0u, inner->Release());
    EXPECT_EQ(S_OK, m_canUnload());
}

TEST_F(LoadedLibrary, GetComponentInterfaceHandsOutWithOneReference) {
    auto get = Symbol<PFN_GetComponentInterface>("GetComponentInterface");
    ASSERT_NE(nullptr, get);
    Outer outer;
    EXPECT_EQ(E_POINTER, get(&outer, nullptr));
    void* p = nullptr;
    EXPECT_EQ(S_OK, get(&outer, &p));
    EXPECT_EQ(static_cast<void*>(static_cast<IUnknown*>(&outer)), p);
    // From 1 to 2: the refused call with a null output added nothing, and the successful one added
    // a single reference that the caller owes back.
    EXPECT_EQ(2, outer.m_refs.load());
}

TEST_F(LoadedLibrary, LoggerOpensOnCreationAndClosesWhenTheLibraryMayUnload) {
    ComRef<ILogCenter> center;
    ASSERT_EQ(S_OK, Framework::Factory()->QueryInterface(IID_ILogCenter, center.PutVoid()));
    ILogMgr* mgr = center->GetLogMgr();
    ComRef<ITamblin2> tamblin(CreateTamblin());
    EXPECT_NE(0, mgr->FindLogger("VEZiz"));
    // Asking while the component lives must not close the logger as a side effect, so it is looked
    // up again after the refusal.
    EXPECT_EQ(S_FALSE, m_table.DllCanUnloadNow());
    EXPECT_NE(0, mgr->FindLogger("VEZiz"));
    tamblin.Reset();
    // The order matters: the logger is checked after the call that answers S_OK, which is the
    // point where it must be gone.
    EXPECT_EQ(S_OK, m_table.DllCanUnloadNow());
    EXPECT_EQ(0, mgr->FindLogger("VEZiz"));
}

TEST_F(LoadedLibrary, ExportsTheIdentifiersWithTheHeaderValues) {
    struct Id {
        const char* name;
        _GUID value;
    };
    const Id ids[] = {
        {"CLSID_Tamblin2", CLSID_Tamblin2},
        {"IID_ITamblin2", IID_ITamblin2},
        {"IID_ITamblin", IID_ITamblin},
        {"IID_IUnknown", IID_IUnknown},
        {"IID_IComponentFactory", IID_IComponentFactory},
        {"IID_IWNetwork", IID_IWNetwork},
        {"CLSID_FrameWork", CLSID_FrameWork},
    };
    for (const Id& id : ids) {
        // These are data symbols, so dlsym gives the address of the identifier and the comparison
        // below goes by value.
        const _GUID* exported = Symbol<const _GUID*>(id.name);
        ASSERT_NE(nullptr, exported) << id.name;
        EXPECT_TRUE(*exported == id.value) << id.name;
    }
}

TEST_F(LoadedLibrary, ExportsOnlyItsEntryPoints) {
    const char* exported[] = {"CVDll",
                              "WDllGetInfo",
                              "WDllGetComponentObject",
                              "WDllCanUnloadNow",
                              "WDllCreateComponent",
                              "CPDllCreateComponent",
                              "CPDllCreateComponent2",
                              "CPDllCanUnloadNow",
                              "GetComponentInterface",
                              "g_cComponentTemplates",
                              "SecurityNone",
                              "SecurityXor",
                              "SecurityAesEcb",
                              "ikcp_create",
                              "IKCP_RTO_NDL",
                              "FWInitRVLogger",
                              "FWReleaseRVLogger",
                              "g_rv_log_mgr",
                              "g_rv_logger_id",
                              "g_rv_log_center",
                              "g_pFrameLog"};
    // EXPECT rather than ASSERT, so one run names each missing symbol instead of stopping at the
    // first.
    for (const char* name : exported) EXPECT_NE(nullptr, dlsym(m_handle, name)) << name;
    // Internals stay inside: the C++ classes and the framework bootstrap.
    EXPECT_EQ(nullptr, dlsym(m_handle, "FWInitFrameWorkFromPath"));
    // dlsym wants the raw symbol, so C++ members are asked for by their mangled names; a plain
    // name would be null even if the member were exported.
    EXPECT_EQ(nullptr, dlsym(m_handle, "_ZN9CWTamblin14CreateInstanceEP8IUnknownP17IComponentFactoryPi"));
    EXPECT_EQ(nullptr, dlsym(m_handle, "_ZN15CServerSelector5StartEv"));
}

}  // namespace
