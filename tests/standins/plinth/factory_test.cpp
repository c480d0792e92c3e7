// The stand-in framework core as the program and the components see it:
// loaded through the bootstrap, its services by QueryInterface, components by
// class identifier from a library in the component path, and no leaks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ComponentDll.h"
#include "IAddrConfig.h"
#include "IConfigCenter.h"
#include "ILogCenter.h"
#include "IMemoryAllocator.h"
#include "ITimerAllocator.h"
#include "IWLogAllocator.h"
#include "TestComponentApi.h"
#include "TestDirs.h"
#include "frameworksdk/FrameworkBootstrap.h"
#ifdef PLINTH_WITH_NETWORK
#include "IWNetwork.h"
#endif

namespace {

using testdirs::IsLoaded;
using testdirs::LoadedSymbol;
using testdirs::TempDir;

// Runs the framework core as a loaded library and checks it from outside. The fixture starts the
// core through the bootstrap, registers the test component's file name and notes how many objects
// are alive; tests then fetch services from m_factory, use them, release them and compare the live
// count with that baseline. A derived fixture delays the start so that a test can choose the
// component path and current directory first. The last test skips the bootstrap and drives the
// core's own function table, from the size check to the final unload.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }
// Text without a slash comes back whole, because substr then gets npos as its length.
std::string DirectoryOf(const std::string& path) { return path.substr(0, path.find_last_of('/')); }
std::string TestComponentPath() { return std::string(TEST_COMPONENT_DIR) + "/" + TEST_COMPONENT_FILE_NAME; }

// Gives the caller one reference to release, or null when the interface is refused. The cast from
// void* is unchecked, so T must fit the interface that iid names.
template <class T>
T* Query(IUnknown* from, REFIID iid) {
    void* out = nullptr;
    if (FAILED(from->QueryInterface(iid, &out))) return nullptr;
    return static_cast<T*>(out);
}

class StandinCoreTest : public ::testing::Test {
protected:
    void SetUp() override { Start(Wide(TEST_COMPONENT_DIR)); }
    void TearDown() override {
        // The factory goes before the framework that made it. It is null when the start failed or
        // when a test has already released it.
        if (m_factory != nullptr) m_factory->Release();
        FWReleaseFrameWork();
        // Clears the directory override set in Start, so that it does not reach the next test in
        // the same process.
        FWSetExecutableDirectoryForTest(nullptr);
    }

    void Start(const std::wstring& componentPath) {
        // The override has to be in place before the initialisation, which is to find the core in
        // the folder of STANDIN_CORE.
        FWSetExecutableDirectoryForTest(DirectoryOf(STANDIN_CORE).c_str());
        ASSERT_EQ(FWInitFrameWorkFromPath(FALSE, componentPath.c_str(), Wide(m_logDir.Path()).c_str(), &m_factory),
                  S_OK);
        // The symbol is looked up in the core that is already loaded, so this can only follow the
        // initialisation. Registering the file name lets the factory find the component in its
        // path later.
        auto registerLibrary = LoadedSymbol<int (*)(const char*)>(STANDIN_CORE, "StandinPlinthRegisterLibrary");
        ASSERT_NE(registerLibrary, nullptr);
        ASSERT_EQ(registerLibrary(TEST_COMPONENT_FILE_NAME), 0);
        m_liveObjects = LoadedSymbol<int (*)()>(STANDIN_CORE, "StandinPlinthLiveObjects");
        ASSERT_NE(m_liveObjects, nullptr);
        // Taken last, so objects that belong to the running framework, such as the factory, are
        // part of the baseline and do not count as leaks.
        m_baseline = m_liveObjects();
    }

    TempDir m_logDir;
    IComponentFactory* m_factory = nullptr;
    int (*m_liveObjects)() = nullptr;
    int m_baseline = 0;
};

struct ServiceCase {
    const char* name;
    const _GUID* iid;
};

const ServiceCase kServices[] = {
    {"IComponentFactory", &IID_IComponentFactory},
    {"IWLogAllocator", &IID_IWLogAllocator},
    {"ILogCenter", &IID_ILogCenter},
    {"IMemoryAllocator", &IID_IMemoryAllocator},
    {"ITimerAllocator", &IID_ITimerAllocator},
    {"IAddrConfig", &IID_IAddrConfig},
    {"IIPConfig", &IID_IIPConfig},
    {"IConfigCenter", &IID_IConfigCenter},
#ifdef PLINTH_WITH_NETWORK
    {"IWNetwork", &IID_IWNetwork},
#endif
};

// Each service is asked for its own identifier and for IUnknown, so up to three references are
// held per round. They are released before the next round, and the live count must then be back at
// the baseline.
TEST_F(StandinCoreTest, FactoryAnswersEveryFrameworkServiceAndNothingLeaks) {
    for (const ServiceCase& c : kServices) {
        IUnknown* service = Query<IUnknown>(m_factory, *c.iid);
        ASSERT_NE(service, nullptr) << c.name;
        // Asking a service for the identifier it was found by must give the same pointer, not a
        // second object.
        IUnknown* again = Query<IUnknown>(service, *c.iid);
        EXPECT_EQ(again, service) << c.name << " answers its own identifier";
        IUnknown* unknown = Query<IUnknown>(service, IID_IUnknown);
        EXPECT_NE(unknown, nullptr) << c.name;
        if (again != nullptr) again->Release();
        if (unknown != nullptr) unknown->Release();
        service->Release();
    }
    EXPECT_EQ(m_liveObjects(), m_baseline);
}

TEST_F(StandinCoreTest, UnknownInterfaceIsRefusedCleanly) {
    // A non-null start value shows that a refusal really writes null to the output instead of
    // leaving it alone.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(m_factory->QueryInterface(IID_IWBuffer, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(m_factory->QueryInterface(IID_IWLog, nullptr), E_POINTER);
}

// Follows one 16-byte buffer through its limits: 10 bytes appended and 3 put in front give 13, 4
// more would make 17 and are refused, and 3 more fill it to exactly 16.
TEST_F(StandinCoreTest, BuffersKeepTheirDataLengthAndUserValue) {
    IMemoryAllocator* allocator = Query<IMemoryAllocator>(m_factory, IID_IMemoryAllocator);
    ASSERT_NE(allocator, nullptr);
    IWBuffer* buffer = nullptr;
    ASSERT_EQ(allocator->AllocBuffer(16, &buffer), S_OK);
    EXPECT_EQ(buffer->GetCapacity(), 16u);
    EXPECT_EQ(buffer->GetDataLen(), 0u);
    EXPECT_EQ(buffer->GetUserData(), 0u);

    const BYTE body[] = {'b', 'o', 'd', 'y', '!', '!', '!', '!', '!', '!'};
    const BYTE head[] = {'H', 'D', 'R'};
    EXPECT_EQ(buffer->Append(body, sizeof(body)), S_OK);
    // The head goes in front of the data already there, so the body has to move up by three bytes;
    // the comparison below checks both parts.
    EXPECT_EQ(buffer->WriteHead(head, sizeof(head)), S_OK);
    EXPECT_EQ(buffer->GetDataLen(), 13u);
    EXPECT_EQ(std::memcmp(buffer->GetBuffer(), "HDRbody!!!!!!", 13), 0);
    EXPECT_EQ(buffer->Append(body, 4), E_OUTOFMEMORY);
    EXPECT_EQ(buffer->WriteHead(head, 4), E_OUTOFMEMORY);
    EXPECT_EQ(buffer->GetDataLen(), 13u) << "a refused write changes nothing";
    EXPECT_EQ(buffer->Append(body, 3), S_OK);
    // The length may not pass the capacity of 16, but it can be cut back, here from 16 to 5.
    EXPECT_EQ(buffer->SetDataLen(17), E_INVALIDARG);
    EXPECT_EQ(buffer->SetDataLen(5), S_OK);
    EXPECT_EQ(buffer->GetDataLen(), 5u);
    buffer->SetUserData(0xFEEDu);
    EXPECT_EQ(buffer->GetUserData(), 0xFEEDu);
    EXPECT_EQ(buffer->Append(nullptr, 1), E_POINTER);

    EXPECT_EQ(allocator->AllocBuffer(16, nullptr), E_POINTER);
    // Starts as a non-null pointer to show that a failed allocation clears it, so a caller cannot
    // mistake an old value for a buffer.
    IWBuffer* huge = reinterpret_cast<IWBuffer*>(0x1);
    EXPECT_EQ(allocator->AllocBuffer(0xFFFFFFFFu, &huge), E_OUTOFMEMORY);
    EXPECT_EQ(huge, nullptr);
    buffer->Release();
    allocator->Release();
    EXPECT_EQ(m_liveObjects(), m_baseline);
}

// Four threads each take and drop 20000 references on one buffer. The test's own reference keeps
// the count at 1 or more throughout, so no thread can free the buffer while another uses it.
TEST_F(StandinCoreTest, BufferReferencesCountAcrossThreads) {
    IMemoryAllocator* allocator = Query<IMemoryAllocator>(m_factory, IID_IMemoryAllocator);
    IWBuffer* buffer = nullptr;
    ASSERT_EQ(allocator->AllocBuffer(64, &buffer), S_OK);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([buffer] {
            for (int i = 0; i < 20000; ++i) {
                buffer->AddRef();
                buffer->Release();
            }
        });
    }
    // The captured pointer is used until the threads end, so they are joined before the count is
    // read and the last reference dropped.
    for (auto& thread : threads) thread.join();
    // Only the first reference should be left, so one more gives 2. A lost update in the threads
    // would show here as another number.
    EXPECT_EQ(buffer->AddRef(), 2u);
    EXPECT_EQ(buffer->Release(), 1u);
    EXPECT_EQ(buffer->Release(), 0u);
    allocator->Release();
    EXPECT_EQ(m_liveObjects(), m_baseline);
}

// A property source backed by a map that the test can change between two lookups.
class Properties : public IGetClientProperty {
public:
    virtual ~Properties() = default;
    BOOL GetPropertyValue(const RV_CHAR* name, RV_CHAR* value, RV_UINT32* size) override {
        auto found = values.find(name);
        if (found == values.end()) return FALSE;
        RV_UINT32 full = static_cast<RV_UINT32>(found->second.size());
        // Copies the closing zero only when it fits. With a size of 16, "linux" copies 6 bytes;
        // with a size of 4 it copies "linu" without an end mark. The size reported is 5 in both
        // cases, so a caller can tell that the value was cut.
        std::memcpy(value, found->second.c_str(), full < *size ? full + 1 : *size);
        *size = full;
        return TRUE;
    }
    std::map<std::string, std::string> values;
};

TEST_F(StandinCoreTest, ConfigurationCentreReturnsWhatWasSet) {
    IConfigCenter* centre = Query<IConfigCenter>(m_factory, IID_IConfigCenter);
    ASSERT_NE(centre, nullptr);
    EXPECT_TRUE(centre->Set("avcore.trans.qos.nack", "true"));
    EXPECT_TRUE(centre->SetInt64("n", -42));
    EXPECT_TRUE(centre->SetDouble("d", 1.5));
    EXPECT_EQ(centre->Size(), 3u);

    char buffer[8];
    // The length goes in as the room in the buffer and comes out as the length of the value, so it
    // is set again before each further read.
    RV_UINT32 length = sizeof(buffer);
    EXPECT_TRUE(centre->Get("avcore.trans.qos.nack", buffer, &length));
    EXPECT_EQ(length, 4u);
    EXPECT_STREQ(buffer, "true");
    EXPECT_TRUE(centre->Set("long", "0123456789"));
    length = 4;
    EXPECT_TRUE(centre->Get("long", buffer, &length));
    EXPECT_EQ(length, 10u) << "a cut value reports its full length";
    // Compared as raw bytes because only 4 of the 10 were asked for and no closing zero is
    // expected within them.
    EXPECT_EQ(std::memcmp(buffer, "0123", 4), 0);
    length = sizeof(buffer);
    EXPECT_FALSE(centre->Get("missing", buffer, &length));
    EXPECT_FALSE(centre->Set("", "x"));
    EXPECT_FALSE(centre->Set(nullptr, "x"));

    RV_INT32 flag = 0;
    RV_INT64 number = 0;
    double real = 0;
    // Values can be read as another type when the text allows it: "true" set as text reads as the
    // flag 1, while reading it as a number below fails.
    EXPECT_TRUE(centre->GetBool("avcore.trans.qos.nack", &flag));
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(centre->GetInt64("n", &number));
    EXPECT_EQ(number, -42);
    EXPECT_TRUE(centre->GetDouble("d", &real));
    EXPECT_DOUBLE_EQ(real, 1.5);
    EXPECT_FALSE(centre->GetInt64("avcore.trans.qos.nack", &number));
    EXPECT_FALSE(centre->GetBool("missing", &flag));

    EXPECT_TRUE(centre->Remove("n"));
    // The first removal took the entry away, so a second one reports that nothing was found.
    EXPECT_FALSE(centre->Remove("n"));
    EXPECT_TRUE(centre->Clear());
    EXPECT_EQ(centre->Size(), 0u);
    centre->Release();
    EXPECT_EQ(m_liveObjects(), m_baseline);
}

// Stores three rules under one name and changes what the property source answers. The
// two-condition rule is added before the unconditional one and wins while both hold; the Windows
// rule does not match here.
TEST_F(StandinCoreTest, ConditionalFeatureFollowsThePropertySource) {
    IConfigCenter* centre = Query<IConfigCenter>(m_factory, IID_IConfigCenter);
    ASSERT_NE(centre, nullptr);
    Properties properties;
    properties.values["os"] = "linux";
    properties.values["brand"] = "acme";
    const Condition linuxAcme[] = {{"os", "linux"}, {"brand", "acme"}};
    const Condition windows[] = {{"os", "windows"}};
    EXPECT_TRUE(centre->LocalSet("rvp.ss.enable", windows, 1, "w"));
    EXPECT_TRUE(centre->LocalSet("rvp.ss.enable", linuxAcme, 2, "la"));
    EXPECT_TRUE(centre->LocalSet("rvp.ss.enable", nullptr, 0, "any"));

    char buffer[16];
    RV_UINT32 length = sizeof(buffer);
    // Without a property source only the rule without conditions holds.
    EXPECT_TRUE(centre->LocalGet("rvp.ss.enable", buffer, &length));
    EXPECT_STREQ(buffer, "any");

    EXPECT_TRUE(centre->SetPropertySource(&properties));
    EXPECT_EQ(centre->GetPropertySource(), &properties);
    length = sizeof(buffer);
    EXPECT_TRUE(centre->LocalGet("rvp.ss.enable", buffer, &length));
    EXPECT_STREQ(buffer, "la");
    // Only the map changes and the source is not set again, so the centre must ask it at each
    // lookup. One of the two conditions now fails, which is enough to drop that rule.
    properties.values["brand"] = "other";
    length = sizeof(buffer);
    EXPECT_TRUE(centre->LocalGet("rvp.ss.enable", buffer, &length));
    EXPECT_STREQ(buffer, "any");

    // The source is a local of this test, so it is detached before it goes out of scope.
    EXPECT_TRUE(centre->SetPropertySource(nullptr));
    EXPECT_EQ(centre->GetPropertySource(), nullptr);
    length = sizeof(buffer);
    EXPECT_FALSE(centre->LocalGet("missing", buffer, &length));
    // A count of 2 without an array is refused, whereas null with a count of 0 above means a rule
    // without conditions.
    EXPECT_FALSE(centre->LocalSet("k", nullptr, 2, "v"));
    centre->Release();
}

TEST_F(StandinCoreTest, AddressConfigurationReturnsTheListSet) {
    IAddrConfig* config = Query<IAddrConfig>(m_factory, IID_IAddrConfig);
    IIPConfig* ip = Query<IIPConfig>(m_factory, IID_IIPConfig);
    ASSERT_NE(config, nullptr);
    ASSERT_NE(ip, nullptr);
    // Both pointers name one object but were obtained by separate queries, so each has its own
    // reference to release.
    EXPECT_EQ(static_cast<IIPConfig*>(config), ip) << "one list under both identifiers";

    char text[256];
    EXPECT_EQ(config->GetIPList(text, sizeof(text)), S_OK);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(config->GetIPCount(), 0u);
    EXPECT_EQ(ip->SetIPList("10.0.0.1;192.168.1.2:extra"), S_OK);
    EXPECT_EQ(config->GetIPList(text, sizeof(text)), S_OK);
    EXPECT_STREQ(text, "10.0.0.1;192.168.1.2:extra");
    // Items are separated by ";" and the part after ":" does not add one, so this text counts as
    // 2.
    EXPECT_EQ(config->GetIPCount(), 2u);
    // The list has 26 characters and a closing zero, far more than the 5 bytes offered.
    EXPECT_EQ(config->GetIPList(text, 5), E_OUTOFMEMORY);
    EXPECT_EQ(config->GetIPList(nullptr, 5), E_POINTER);
    EXPECT_EQ(config->ClearIPList(), S_OK);
    EXPECT_EQ(config->GetIPCount(), 0u);
    ip->Release();
    config->Release();
    EXPECT_EQ(m_liveObjects(), m_baseline);
}

// Takes the component through its whole life: the factory loads the library and creates the
// object, the object reaches back to the framework for a buffer, and both libraries must be
// unloaded once the framework is released.
TEST_F(StandinCoreTest, ComponentIsCreatedByClassIdFromTheComponentPath) {
    ITestAdder* adder = nullptr;
    ASSERT_EQ(m_factory->CreateComponent(CLSID_PlinthTestComponent, IID_ITestAdder, nullptr,
                                         reinterpret_cast<void**>(&adder)),
              S_OK);
    ASSERT_NE(adder, nullptr);
    EXPECT_TRUE(IsLoaded(TestComponentPath()));
    EXPECT_EQ(adder->Add(2, 3), 5);
    // The component must receive the very factory that was asked, as it gets the framework's
    // services through it.
    EXPECT_EQ(adder->Factory(), m_factory);
    IWBuffer* buffer = nullptr;
    EXPECT_EQ(adder->AllocFromFramework(32, &buffer), S_OK);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetCapacity(), 32u);
    buffer->Release();

    auto componentLive = LoadedSymbol<int (*)()>(TestComponentPath(), "TestComponentLiveObjects");
    ASSERT_NE(componentLive, nullptr);
    // This count is kept inside the component library and is separate from the core's
    // m_liveObjects.
    EXPECT_EQ(componentLive(), 1);
    adder->Release();
    EXPECT_EQ(componentLive(), 0);
    EXPECT_EQ(m_liveObjects(), m_baseline);

    m_factory->Release();
    // Set to null so that TearDown does not release the factory a second time.
    m_factory = nullptr;
    FWReleaseFrameWork();
    // From here on the function pointers taken from both libraries point to unloaded code and must
    // not be called.
    EXPECT_FALSE(IsLoaded(TestComponentPath()));
    EXPECT_FALSE(IsLoaded(STANDIN_CORE));
}

TEST_F(StandinCoreTest, UnknownClassOrInterfaceFailsCleanly) {
    const _GUID unknownClass = {0x01020304, 0x0506, 0x0708, {1, 2, 3, 4, 5, 6, 7, 8}};
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(m_factory->CreateComponent(unknownClass, IID_IUnknown, nullptr, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);

    out = reinterpret_cast<void*>(0x1);
    // The class exists but lacks this interface. The object is built, refuses the query and is
    // destroyed again, as the component's own count of 0 shows below.
    EXPECT_EQ(m_factory->CreateComponent(CLSID_PlinthTestComponent, IID_IWBuffer, nullptr, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    auto componentLive = LoadedSymbol<int (*)()>(TestComponentPath(), "TestComponentLiveObjects");
    ASSERT_NE(componentLive, nullptr);
    EXPECT_EQ(componentLive(), 0) << "the refused object is gone";

    EXPECT_EQ(m_factory->CreateComponent(CLSID_PlinthTestComponent, IID_ITestAdder, nullptr, nullptr), E_POINTER);
}

TEST_F(StandinCoreTest, RegisteredLibraryNamesArePlainFileNames) {
    auto registerLibrary = LoadedSymbol<int (*)(const char*)>(STANDIN_CORE, "StandinPlinthRegisterLibrary");
    // Covers an empty name, paths with a slash and a name that starts with a dot; a registered
    // name may not choose its own folder.
    for (const char* bad : {"", "../libX.so", "/tmp/libX.so", "sub/libX.so", ".hidden.so"}) {
        EXPECT_EQ(registerLibrary(bad), -1) << bad;
    }
    EXPECT_EQ(registerLibrary(nullptr), -1);
}

class StandinCoreWithoutComponentsTest : public StandinCoreTest {
protected:
    // Left empty so that the test can change the current directory before it calls Start with its
    // own path. TearDown is still inherited.
    void SetUp() override {}
    TempDir m_emptyDir;
};

TEST_F(StandinCoreWithoutComponentsTest, ComponentInTheCurrentDirectoryOnlyIsNotFound) {
    testdirs::ScopedChdir cwd(TEST_COMPONENT_DIR);
    ASSERT_TRUE(cwd.Ok());
    // The library lies in the current directory, which "." names, and the other entry is an empty
    // folder. The class must stay unknown, so "." may not be searched.
    Start(L".;" + Wide(m_emptyDir.Path()));
    void* out = nullptr;
    EXPECT_EQ(m_factory->CreateComponent(CLSID_PlinthTestComponent, IID_ITestAdder, nullptr, &out),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(IsLoaded(TestComponentPath()));
}

// The core's own entry, without the bootstrap: table checks and the log
// directory it makes.
TEST(StandinCoreEntry, FillsTheTableOnlyForItsSizeAndMakesAPrivateLogDirectory) {
    void* handle = dlopen(STANDIN_CORE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr);
    auto entry = reinterpret_cast<PFN_CoreCVDll>(dlsym(handle, CVDLL_ENTRY_NAME));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(nullptr), E_POINTER);
    // Zeroed first, so a null function pointer after the refused call shows that the table was not
    // filled.
    ComponentCoreDll table{};
    // This is the size of the component table, not of the core's own, so the entry must refuse it.
    table.dwSize = COMPONENT_DLL_SIZE;
    EXPECT_EQ(entry(&table), E_FAIL);
    EXPECT_EQ(table.DllInitFrameWork, nullptr);
    table.dwSize = COMPONENT_CORE_DLL_SIZE;
    ASSERT_EQ(entry(&table), S_OK);
    ASSERT_NE(table.DllInitFrameWork, nullptr);
    ASSERT_NE(table.DllGetInterface, nullptr);
    ASSERT_NE(table.DllReleaseFrameWork, nullptr);

    TempDir root;
    // Neither "data" nor "logs" exists yet, so the core has to make both levels, each open to the
    // owner alone.
    std::string logDir = root.Path() + "/data/logs";
    void* out = nullptr;
    EXPECT_EQ(table.DllGetInterface(IID_IComponentFactory, &out), E_FAIL) << "not initialised yet";
    ASSERT_EQ(table.DllInitFrameWork(FALSE, L"", Wide(logDir).c_str()), S_OK);
    EXPECT_EQ(testdirs::ModeOf(root.Path() + "/data"), 0700u);
    EXPECT_EQ(testdirs::ModeOf(logDir), 0700u);

    IWLogAllocator* allocator = nullptr;
    ASSERT_EQ(table.DllGetInterface(IID_IWLogAllocator, reinterpret_cast<void**>(&allocator)), S_OK);
    IWLog* log = nullptr;
    // The slash in the name becomes "_", which turns "../escape" into ".._escape". The file then
    // stays in logDir as log.._escape.log.
    ASSERT_EQ(allocator->CreateLog(L"../escape", 3, 1, &log), S_OK);
    va_list none;
    // FormatWriteA takes a va_list, so this variadic lambda builds one from ordinary arguments.
    auto write = [&](const char* format, ...) {
        va_start(none, format);
        log->FormatWriteA(format, none);
        va_end(none);
    };
    write("kept inside %d", 1);
    log->Release();
    allocator->Release();
    EXPECT_EQ(testdirs::ModeOf(logDir + "/.._escape.log"), 0);
    EXPECT_EQ(testdirs::ReadLines(logDir + "/log.._escape.log").size(), 1u);
    EXPECT_EQ(testdirs::ModeOf(logDir + "/log.._escape.log"), 0600u);
    // An unchanged "../escape" would have landed here, one folder above logDir.
    EXPECT_EQ(testdirs::ModeOf(root.Path() + "/data/escape.log"), 0u);

    EXPECT_EQ(table.DllReleaseFrameWork(), S_OK);
    // Asked after the framework, the log and the allocator are released, and before dlclose, since
    // the table's functions live in that library.
    EXPECT_EQ(table.DllCanUnloadNow(), S_OK) << "every object is gone";
    dlclose(handle);
}

}  // namespace
