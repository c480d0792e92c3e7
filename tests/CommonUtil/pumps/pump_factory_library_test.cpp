// The pump factory as a component library: its entry table, and creation by
// class identifier through the stand-in framework core.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "CommonUtil/IPumpFactory.h"
#include "ComponentDll.h"
#include "PumpTestSupport.h"
#include "frameworksdk/FrameworkBootstrap.h"

using commonutil::IMsgPump;
using commonutil::Message;
using pumptest::ManualPump;
using pumptest::RecordingHandler;

namespace {

// The slash itself is cut off, so "/a/b.so" gives "/a". A path without a slash comes back whole,
// because substr then takes npos characters.
std::string DirectoryOf(const std::string& path) { return path.substr(0, path.find_last_of('/')); }
// Widens byte by byte without decoding, which keeps ASCII paths intact.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Owns one dlopen handle for the length of a test. Entry pointers, tables and objects taken from
// the library must be finished with before this goes out of scope, since dlclose may unmap their
// code.
class Library {
public:
    Library() : m_handle(dlopen(PUMPFACTORY_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (m_handle) dlclose(m_handle);
    }
    // Gives null both when the load failed and when the symbol is absent, so one check by the
    // caller covers both.
    PFN_ComponentCVDll Entry() const {
        return m_handle ? reinterpret_cast<PFN_ComponentCVDll>(dlsym(m_handle, CVDLL_ENTRY_NAME)) : nullptr;
    }

private:
    void* m_handle;
};

// The root of the pump tree lives in the program; the factory's pumps come from the library.
void ExerciseFactory(threadpump::IMsgPumpFactory* factory) {
    // The root sits on this stack frame, so both pumps are destroyed and its queue is drained
    // before returning.
    ManualPump root;
    ASSERT_TRUE(factory->AdoptMsgPump(&root));
    IMsgPump* app = nullptr;
    IMsgPump* repeater = nullptr;
    ASSERT_TRUE(factory->CreateMsgPump(commonutil::PA_MAIN_THREAD, &app));
    ASSERT_TRUE(factory->CreateMsgPump(commonutil::PA_REPEATER, &repeater));
    ASSERT_TRUE(repeater->SetParent(app));
    RecordingHandler h("H", nullptr);
    ASSERT_TRUE(repeater->RegistMsgHandler(&h));
    ASSERT_TRUE(repeater->AddMsgHandler(1002, &h));
    Message payload{1002, 1, 2, 3};
    // The post climbs from repeater to app to root and waits there; the handler runs inside
    // root.Deliver().
    ASSERT_TRUE(repeater->PostToPump(1002, h.GetHandlerIdentifier(), &payload, false));
    root.Deliver();
    EXPECT_EQ(h.calls, 1);
    EXPECT_EQ(h.last, &payload);
    EXPECT_TRUE(factory->DestroyMsgPump(&repeater));
    EXPECT_TRUE(factory->DestroyMsgPump(&app));
    // Destroyed pumps with a parent are freed by a fence message that travels through the root, so
    // a second delivery is needed.
    root.Deliver();
}

TEST(PumpFactoryLibrary, EntryFillsTheTableOnlyForTheRightSize) {
    Library library;
    PFN_ComponentCVDll entry = library.Entry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(nullptr), E_POINTER);
    ComponentDll table{};
    // The caller states the table size before the call. A wrong size fails and leaves the zeroed
    // pointers as they were.
    table.dwSize = COMPONENT_DLL_SIZE + 8;
    EXPECT_EQ(entry(&table), E_FAIL);
    EXPECT_EQ(table.DllCreateComponent, nullptr);
    table.dwSize = COMPONENT_DLL_SIZE;
    ASSERT_EQ(entry(&table), S_OK);
    ASSERT_NE(table.DllGetInfo, nullptr);
    ASSERT_NE(table.DllCanUnloadNow, nullptr);

    ComponentObject* objects = nullptr;
    RV_UINT32 count = 0;
    ASSERT_EQ(table.DllGetComponentObject(&objects, &count), S_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_TRUE(*objects[0].m_ClsID == CLSID_PumpFactory);
    RV_UINT32 frame = 0, version = 0, type = 9;
    EXPECT_EQ(table.DllGetInfo(&frame, &version, &type), S_OK);
    EXPECT_NE(frame, 0u);
}

TEST(PumpFactoryLibrary, CreatesTheFactoryAndCountsItsObjects) {
    Library library;
    ComponentDll table{};
    table.dwSize = COMPONENT_DLL_SIZE;
    ASSERT_EQ(library.Entry()(&table), S_OK);
    void* out = nullptr;
    EXPECT_EQ(table.DllCreateComponent(GUID_NULL, IID_MsgPumpFactory, nullptr, nullptr, &out),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(table.DllCreateComponent(CLSID_PumpFactory, IID_MsgPumpFactory, nullptr, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(table.DllCreateComponent(CLSID_PumpFactory, GUID_NULL, nullptr, nullptr, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // The refused interface must leave no half-made factory behind, or the library would report
    // itself busy.
    EXPECT_EQ(table.DllCanUnloadNow(), S_OK);
    // Any non-null pointer will do as the outer object here, because aggregation is refused.
    IUnknown* outer = reinterpret_cast<IUnknown*>(&table);
    EXPECT_EQ(table.DllCreateComponent(CLSID_PumpFactory, IID_MsgPumpFactory, outer, nullptr, &out),
              CLASS_E_NOAGGREGATION);

    ASSERT_EQ(table.DllCreateComponent(CLSID_PumpFactory, IID_MsgPumpFactory, nullptr, nullptr, &out), S_OK);
    auto* factory = static_cast<threadpump::IMsgPumpFactory*>(out);
    EXPECT_EQ(table.DllCanUnloadNow(), S_FALSE);
    ExerciseFactory(factory);
    // Creation hands over exactly one reference, so a single Release reaches zero and the library
    // may unload again.
    EXPECT_EQ(factory->Release(), 0u);
    EXPECT_EQ(table.DllCanUnloadNow(), S_OK);
}

#ifdef STANDIN_CORE
TEST(PumpFactoryLibrary, FrameworkCoreCreatesItByClassIdentifier) {
    FWSetExecutableDirectoryForTest(DirectoryOf(STANDIN_CORE).c_str());
    IComponentFactory* core = nullptr;
    ASSERT_EQ(FWInitFrameWorkFromPath(FALSE, Wide(DirectoryOf(PUMPFACTORY_LIBRARY)).c_str(), L"", &core), S_OK);
    void* out = nullptr;
    ASSERT_EQ(core->CreateComponent(CLSID_PumpFactory, IID_MsgPumpFactory, nullptr, &out), S_OK);
    auto* factory = static_cast<threadpump::IMsgPumpFactory*>(out);
    ExerciseFactory(factory);
    // Teardown runs from the inside out: the factory goes first, then the core, then the
    // framework.
    factory->Release();
    core->Release();
    FWReleaseFrameWork();
    FWSetExecutableDirectoryForTest(nullptr);
}
#endif

}  // namespace
