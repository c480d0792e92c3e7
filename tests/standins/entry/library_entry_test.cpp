// Every stand-in component library answers through its CVDll table and by
// the entries' names alike, so the core and the tests' live counts may use
// either; creation refuses what no library can make.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "ComponentDll.h"
#include "StandinLibraries.h"
#include "wbaselib/unknwn.h"

namespace {

// Runs each test once per library named here. The fixture opens the library, finds one entry by
// name and lets it fill a table of functions, and the test bodies then call through that table or
// look up further names on the same handle. A library that cannot be opened or does not fill its
// table fails in SetUp, so its test body is not run. The handle stays open until TearDown because
// the table's pointers lead into the library's code.
const char* const kLibraries[] = {
    "libPumpFactory.so", "libWebRequest.so", "libMeetingManager.so", "libAudioDevice.so",
    "libVideoDevice.so", "libVncViewer.so",  "libMultiAVMP.so",      "libVideoRenderManager.so",
};

class LibraryEntry : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        m_handle = standinlibs::OpenLibrary(GetParam());
        ASSERT_NE(nullptr, m_handle) << dlerror();
        auto cvdll = reinterpret_cast<PFN_ComponentCVDll>(dlsym(m_handle, CVDLL_ENTRY_NAME));
        ASSERT_NE(nullptr, cvdll);
        // The caller states the size of its table before the call; a table with another size is
        // refused with E_FAIL.
        m_table.dwSize = COMPONENT_DLL_SIZE;
        ASSERT_EQ(S_OK, cvdll(&m_table));
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at a failed open, and then the handle is still
        // null.
        if (m_handle) dlclose(m_handle);
    }
    void* Named(const char* name) { return dlsym(m_handle, name); }

    void* m_handle = nullptr;
    ComponentDll m_table{};
};

TEST_P(LibraryEntry, NamedEntriesAreTheTableEntries) {
    EXPECT_EQ(reinterpret_cast<void*>(m_table.DllGetInfo), Named("WDllGetInfo"));
    EXPECT_EQ(reinterpret_cast<void*>(m_table.DllGetComponentObject), Named("WDllGetComponentObject"));
    EXPECT_EQ(reinterpret_cast<void*>(m_table.DllCanUnloadNow), Named("WDllCanUnloadNow"));
    EXPECT_EQ(reinterpret_cast<void*>(m_table.DllCreateComponent), Named("WDllCreateComponent"));
    // The comparisons above would also hold if both sides were null, so one entry is checked to
    // exist.
    EXPECT_NE(nullptr, m_table.DllCreateComponent);
}

TEST_P(LibraryEntry, TableOfTheWrongSizeIsLeftAlone) {
    auto cvdll = reinterpret_cast<PFN_ComponentCVDll>(Named(CVDLL_ENTRY_NAME));
    EXPECT_EQ(E_POINTER, cvdll(nullptr));
    ComponentDll table{};
    // Eight bytes too many: the entry must refuse before it writes, so the zeroed pointers stay
    // null.
    table.dwSize = COMPONENT_DLL_SIZE + 8;
    EXPECT_EQ(E_FAIL, cvdll(&table));
    EXPECT_EQ(nullptr, table.DllGetInfo);
    EXPECT_EQ(nullptr, table.DllCreateComponent);
}

TEST_P(LibraryEntry, InfoAndClassTable) {
    RV_UINT32 frame = 0, dll = 0, type = 7;
    EXPECT_EQ(S_OK, m_table.DllGetInfo(&frame, &dll, &type));
    EXPECT_EQ(1u, frame);
    EXPECT_EQ(1u, dll);
    EXPECT_EQ(0u, type);
    EXPECT_EQ(S_OK, m_table.DllGetInfo(nullptr, nullptr, nullptr));

    ComponentObject* classes = nullptr;
    RV_UINT32 count = 0;
    ASSERT_EQ(S_OK, m_table.DllGetComponentObject(&classes, &count));
    ASSERT_EQ(1u, count);
    ASSERT_NE(nullptr, classes);
    EXPECT_NE(nullptr, classes[0].m_Name);
    EXPECT_NE(nullptr, classes[0].m_ClsID);
    EXPECT_NE(nullptr, classes[0].m_lpfnNew);
    EXPECT_EQ(S_OK, m_table.DllGetComponentObject(nullptr, nullptr));
}

TEST_P(LibraryEntry, CreationRefusesBadCalls) {
    ComponentObject* classes = nullptr;
    RV_UINT32 count = 0;
    ASSERT_EQ(S_OK, m_table.DllGetComponentObject(&classes, &count));
    const CLSID& clsid = *classes[0].m_ClsID;

    EXPECT_EQ(E_POINTER, m_table.DllCreateComponent(clsid, IID_IUnknown, nullptr, nullptr, nullptr));

    // The pointer starts out non-null, so finding null after the failed call proves that the
    // callee cleared it.
    void* object = &object;
    const CLSID unknown = {0x5eadbeef, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, m_table.DllCreateComponent(unknown, IID_IUnknown, nullptr, nullptr, &object));
    EXPECT_EQ(nullptr, object);

    // Never aggregated: refused before anything is made.
    IUnknown* outer = reinterpret_cast<IUnknown*>(&object);
    // The refused call above left null here, so the marker is set again for the next check.
    object = &object;
    EXPECT_EQ(CLASS_E_NOAGGREGATION, m_table.DllCreateComponent(clsid, IID_IUnknown, outer, nullptr, &object));
    EXPECT_EQ(nullptr, object);
    int hr = S_OK;
    // The class's own creation function returns the object, so its error can only come back
    // through hr.
    EXPECT_EQ(nullptr, classes[0].m_lpfnNew(outer, nullptr, &hr));
    EXPECT_EQ(CLASS_E_NOAGGREGATION, hr);

    // Refused creations must not leave an object counted as alive, or the library would report
    // that it is still in use.
    EXPECT_EQ(S_OK, m_table.DllCanUnloadNow());
}

INSTANTIATE_TEST_SUITE_P(Standins, LibraryEntry, ::testing::ValuesIn(kLibraries),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             std::string name = p.param;
                             // Test names may hold only letters, digits and underscores, so prefix
                             // and suffix go: in "libPumpFactory.so" the dot is at 14, and 11
                             // characters from 3 give "PumpFactory".
                             return name.substr(3, name.find('.') - 3);
                         });

}  // namespace
