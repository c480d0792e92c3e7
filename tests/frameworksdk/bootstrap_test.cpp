// Finding and loading the framework core: where it is looked for, what each
// kind of broken core yields, and that a failed or released start leaves
// nothing loaded.
#include <gtest/gtest.h>

#include <string>

#include "TestDirs.h"
#include "frameworksdk/FrameworkBootstrap.h"

namespace {

using testdirs::IsLoaded;
using testdirs::LoadedSymbol;
using testdirs::TempDir;

// Starts and releases the framework core from real libraries copied into temporary directories,
// and checks the result code, the out pointer and whether the library is still mapped. A test
// places a core variant, points the executable directory at a directory it controls, then calls a
// start function. The bootstrap keeps its core and factory for the whole process, so the fixture
// releases them between tests. Values read from inside the core come through its exported
// functions, which can be looked up after a start and called until the release.
enum class Core { Good, NoCVDll, CVDllFails, InitFails };
enum class Place { ExecutableDir, ComponentPath, CurrentDirOnly };

// The failing core variants must be built to return these same codes, since the component path
// cases expect them unchanged. The high bit is set, so SUCCEEDED is false for both.
constexpr HRESULT kCVDllFailure = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT kInitFailure = static_cast<HRESULT>(0x80070005u);

// The paths are string macros supplied by the build, so the test target has to define all four.
const char* BuiltCore(Core core) {
    switch (core) {
        case Core::Good: return TEST_CORE_GOOD;
        case Core::NoCVDll: return TEST_CORE_NOCVDLL;
        case Core::CVDllFails: return TEST_CORE_CVDLLFAILS;
        case Core::InitFails: return TEST_CORE_INITFAILS;
    }
    return "";
}

// Widens char by char, which is right for ASCII alone; the temporary directory paths used here are
// ASCII.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// A non-null marker that is never dereferenced. It tells an out pointer that was left alone from
// one that was set to null.
IComponentFactory* const kUntouched = reinterpret_cast<IComponentFactory*>(0x1);

class BootstrapTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ended the test early, and before the TempDir members are destroyed,
    // so the core is released before its file is deleted.
    void TearDown() override {
        FWReleaseFrameWork();
        FWSetExecutableDirectoryForTest(nullptr);
    }

    // Puts the core variant into `dir` under the name the bootstrap looks for.
    std::string PlaceCore(Core core, const TempDir& dir) {
        // Returns the full path because IsLoaded and LoadedSymbol need it later. The copy is
        // checked with EXPECT, as ASSERT cannot be used in a function that returns a value.
        std::string path = dir.File(FRAMEWORK_CORE_FILE_NAME);
        EXPECT_TRUE(testdirs::CopyFile(BuiltCore(core), path));
        return path;
    }

    // Separate directories keep the search places apart: no test puts a core into m_emptyDir or
    // m_logDir, so a start that looks there finds none.
    TempDir m_coreDir;
    TempDir m_emptyDir;
    TempDir m_logDir;
};

struct PlacementCase {
    const char* name;
    Core core;
    Place place;
    HRESULT expected;
};

// The same broken core gives different codes by place. With a failing CVDll the start yields
// E_FAIL beside the executable, but the core's own kCVDllFailure from the component path. A core
// in the current directory yields E_FAIL even when it is good, because that directory must not be
// searched.
const PlacementCase kPlacements[] = {
    {"GoodBesideExecutable", Core::Good, Place::ExecutableDir, S_OK},
    {"GoodInComponentPath", Core::Good, Place::ComponentPath, S_OK},
    {"GoodInCurrentDirOnly", Core::Good, Place::CurrentDirOnly, E_FAIL},
    {"NoEntryBesideExecutable", Core::NoCVDll, Place::ExecutableDir, E_FAIL},
    {"NoEntryInComponentPath", Core::NoCVDll, Place::ComponentPath, E_NOINTERFACE},
    {"NoEntryInCurrentDirOnly", Core::NoCVDll, Place::CurrentDirOnly, E_FAIL},
    {"FailingEntryBesideExecutable", Core::CVDllFails, Place::ExecutableDir, E_FAIL},
    {"FailingEntryInComponentPath", Core::CVDllFails, Place::ComponentPath, kCVDllFailure},
    {"FailingEntryInCurrentDirOnly", Core::CVDllFails, Place::CurrentDirOnly, E_FAIL},
    {"FailingInitBesideExecutable", Core::InitFails, Place::ExecutableDir, E_FAIL},
    {"FailingInitInComponentPath", Core::InitFails, Place::ComponentPath, kInitFailure},
    {"FailingInitInCurrentDirOnly", Core::InitFails, Place::CurrentDirOnly, E_FAIL},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PlacementCase. It makes failure messages show the case name.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class CorePlacementTest : public BootstrapTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(CorePlacementTest, YieldsTheExpectedResultAndLeavesNothingLoadedAfterwards) {
    const PlacementCase& c = GetParam();
    std::string corePath = PlaceCore(c.core, m_coreDir);
    std::wstring componentPath;
    switch (c.place) {
        case Place::ExecutableDir: FWSetExecutableDirectoryForTest(m_coreDir.Path().c_str()); break;
        case Place::ComponentPath:
            // The executable directory is overridden here too, so that the component path is the
            // one place that can supply the core.
            FWSetExecutableDirectoryForTest(m_emptyDir.Path().c_str());
            componentPath = Wide(m_coreDir.Path());
            break;
        case Place::CurrentDirOnly: FWSetExecutableDirectoryForTest(m_emptyDir.Path().c_str()); break;
    }
    // The other placements run from the empty directory, so a core found through the current
    // directory cannot make them pass by accident. The old directory is restored when the test
    // body ends.
    testdirs::ScopedChdir cwd(c.place == Place::CurrentDirOnly ? m_coreDir.Path() : m_emptyDir.Path());
    ASSERT_TRUE(cwd.Ok());

    IComponentFactory* factory = kUntouched;
    HRESULT hr = FWInitFrameWorkFromPath(TRUE, componentPath.empty() ? nullptr : componentPath.c_str(),
                                         Wide(m_logDir.Path()).c_str(), &factory);
    EXPECT_EQ(hr, c.expected);
    if (SUCCEEDED(hr)) {
        ASSERT_NE(factory, nullptr);
        ASSERT_NE(factory, kUntouched);
        EXPECT_TRUE(IsLoaded(corePath));
        factory->Release();
    } else {
        // A failed start must not write the out pointer, not even null.
        EXPECT_EQ(factory, kUntouched);
    }
    // Release answers S_OK after a failed start as well, and the library must be unmapped in both
    // cases.
    EXPECT_EQ(FWReleaseFrameWork(), S_OK);
    EXPECT_FALSE(IsLoaded(corePath));
}

// The case names become part of the test names, so they must be unique and use letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Placements, CorePlacementTest, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<PlacementCase>& named) { return named.param.name; });

TEST_F(BootstrapTest, RelativeComponentPathIsNeverSearched) {
    PlaceCore(Core::Good, m_coreDir);
    FWSetExecutableDirectoryForTest(m_emptyDir.Path().c_str());
    testdirs::ScopedChdir cwd(m_coreDir.Path());
    ASSERT_TRUE(cwd.Ok());
    // A good core lies in the current directory, so resolving any of these entries against it
    // would turn E_FAIL into S_OK. The last string also has an empty entry after its final
    // semicolon.
    for (const wchar_t* relative : {L".", L"./", L"", L"..;.;"}) {
        IComponentFactory* factory = kUntouched;
        EXPECT_EQ(FWInitFrameWorkFromPath(FALSE, relative, nullptr, &factory), E_FAIL) << relative;
        EXPECT_EQ(factory, kUntouched);
    }
}

TEST_F(BootstrapTest, NoCoreAnywhereIsAFailure) {
    FWSetExecutableDirectoryForTest(m_emptyDir.Path().c_str());
    IComponentFactory* factory = kUntouched;
    EXPECT_EQ(FWInitFrameWorkFromPath(FALSE, nullptr, nullptr, &factory), E_FAIL);
    // An existing absolute directory without a core fails just like no component path.
    EXPECT_EQ(FWInitFrameWorkFromPath(FALSE, Wide(m_logDir.Path()).c_str(), nullptr, &factory), E_FAIL);
    EXPECT_EQ(factory, kUntouched);
}

TEST_F(BootstrapTest, NullOutPointerIsRefusedBeforeAnythingLoads) {
    std::string corePath = PlaceCore(Core::Good, m_coreDir);
    FWSetExecutableDirectoryForTest(m_coreDir.Path().c_str());
    EXPECT_EQ(FWInitFrameWorkFromPath(FALSE, nullptr, nullptr, nullptr), E_POINTER);
    EXPECT_FALSE(IsLoaded(corePath));
}

// A second start used to answer S_OK with the out pointer unset.
TEST_F(BootstrapTest, SecondStartHandsOutTheHeldFactoryWithAReference) {
    std::string corePath = PlaceCore(Core::Good, m_coreDir);
    FWSetExecutableDirectoryForTest(m_coreDir.Path().c_str());
    IComponentFactory* first = nullptr;
    ASSERT_EQ(FWInitFrameWorkFromPath(FALSE, nullptr, nullptr, &first), S_OK);
    // LoadedSymbol closes its own handle, so these pointers stay valid just while the bootstrap
    // keeps the core mapped. They must not be called after FWReleaseFrameWork.
    auto refs = LoadedSymbol<int (*)()>(corePath, "TestCoreFactoryRefs");
    auto inits = LoadedSymbol<int (*)()>(corePath, "TestCoreInitCalls");
    ASSERT_NE(refs, nullptr);
    EXPECT_EQ(refs(), 2);  // the caller's and the bootstrap's own

    IComponentFactory* second = nullptr;
    EXPECT_EQ(FWInitFrameWorkFromPath(FALSE, nullptr, nullptr, &second), S_OK);
    EXPECT_EQ(second, first);
    // The second start adds one reference for its caller, 2 + 1 = 3, and does not initialise the
    // core again.
    EXPECT_EQ(refs(), 3);
    EXPECT_EQ(inits(), 1);

    first->Release();
    second->Release();
    // Both callers have let go, 3 - 2 = 1, which leaves the bootstrap's own reference.
    EXPECT_EQ(refs(), 1);
    FWReleaseFrameWork();
    EXPECT_FALSE(IsLoaded(corePath));
}

TEST_F(BootstrapTest, CoreReceivesTheDirectoryListTheLogPathAndTheRunMode) {
    std::string corePath = PlaceCore(Core::Good, m_coreDir);
    FWSetExecutableDirectoryForTest(m_coreDir.Path().c_str());
    std::wstring components = L"relative/dir;" + Wide(m_emptyDir.Path());
    IComponentFactory* factory = nullptr;
    ASSERT_EQ(FWInitFrameWorkFromPath(TRUE, components.c_str(), Wide(m_logDir.Path()).c_str(), &factory), S_OK);
    auto list = LoadedSymbol<const wchar_t* (*)()>(corePath, "TestCoreLastList");
    auto logPath = LoadedSymbol<const wchar_t* (*)()>(corePath, "TestCoreLastLogPath");
    auto runServer = LoadedSymbol<BOOL (*)()>(corePath, "TestCoreLastRunServer");
    ASSERT_NE(list, nullptr);
    // The relative entry is dropped. The executable directory comes first with a slash added, then
    // the absolute component directory as it was given.
    EXPECT_EQ(std::wstring(list()), Wide(m_coreDir.Path()) + L"/;" + Wide(m_emptyDir.Path()));
    EXPECT_EQ(std::wstring(logPath()), Wide(m_logDir.Path()));
    EXPECT_EQ(runServer(), TRUE);
    factory->Release();
}

TEST_F(BootstrapTest, MissingLogPathIsPassedAsEmpty) {
    std::string corePath = PlaceCore(Core::Good, m_coreDir);
    FWSetExecutableDirectoryForTest(m_coreDir.Path().c_str());
    std::wstring missing = Wide(m_logDir.Path()) + L"/not-there";
    IComponentFactory* factory = nullptr;
    ASSERT_EQ(FWInitFrameWorkFromPath(FALSE, nullptr, missing.c_str(), &factory), S_OK);
    auto logPath = LoadedSymbol<const wchar_t* (*)()>(corePath, "TestCoreLastLogPath");
    // The core records a null pointer as "<null>", so this also shows that it got an empty string
    // and not null.
    EXPECT_EQ(std::wstring(logPath()), L"");
    factory->Release();
}

TEST_F(BootstrapTest, StartFromEnvironmentSearchesBesideTheExecutable) {
    std::string corePath = PlaceCore(Core::Good, m_coreDir);
    FWSetExecutableDirectoryForTest(m_coreDir.Path().c_str());
    IComponentFactory* factory = nullptr;
    ASSERT_EQ(FWInitFrameWorkFromEnv(FALSE, L"IGNORED", nullptr, &factory), S_OK);
    EXPECT_TRUE(IsLoaded(corePath));
    factory->Release();
}

TEST_F(BootstrapTest, CoreCanBeStartedAgainAfterRelease) {
    std::string corePath = PlaceCore(Core::Good, m_coreDir);
    FWSetExecutableDirectoryForTest(m_coreDir.Path().c_str());
    for (int round = 0; round < 3; ++round) {
        IComponentFactory* factory = nullptr;
        ASSERT_EQ(FWInitFrameWorkFromPath(FALSE, nullptr, nullptr, &factory), S_OK);
        auto inits = LoadedSymbol<int (*)()>(corePath, "TestCoreInitCalls");
        // The counter is a global inside the core. Had the library stayed mapped, the second round
        // would read 2.
        EXPECT_EQ(inits(), 1) << "a fresh load each round";
        factory->Release();
        EXPECT_EQ(FWReleaseFrameWork(), S_OK);
        EXPECT_FALSE(IsLoaded(corePath));
    }
}

TEST_F(BootstrapTest, ReleaseWithoutACoreIsHarmless) {
    EXPECT_EQ(FWReleaseFrameWork(), S_OK);
    EXPECT_EQ(FWReleaseFrameWork(), S_OK);
}

}  // namespace
