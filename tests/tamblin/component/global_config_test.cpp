// The shared configuration: services from the factory, writer, selector, pools.
#include <gtest/gtest.h>

#include "IMemoryAllocator.h"
#include "ITimerAllocator.h"
#include "IWBuffer.h"
#include "TamblinTestEnv.h"
#include "config/CGlobalConfig.h"

using namespace tamtest;

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Framework);

// A factory that hands out the real services except one.
class PartialFactory : public IComponentFactory {
public:
    virtual ~PartialFactory() = default;
    explicit PartialFactory(const _GUID& missing) : m_missing(missing) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        // The refused service clears the output and gives one fixed code, so a test can tell this
        // failure from any other that Init might return.
        if (riid == m_missing) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        return Framework::Factory()->QueryInterface(riid, ppv);
    }
    // The counts are constants because the factory lives on the test's stack; no Release may end
    // its life.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT CreateComponent(REFCLSID clsid, REFIID iid, IUnknown* outer, void** ppv) override {
        return Framework::Factory()->CreateComponent(clsid, iid, outer, ppv);
    }

private:
    _GUID m_missing;
};

TEST(GlobalConfigInit, NullFactoryIsRefused) {
    CGlobalConfig config;
    // Init refuses the null factory before it fetches a service, so the network pointer still has
    // its initial null.
    EXPECT_EQ(E_POINTER, config.Init(nullptr, TRUE));
    EXPECT_EQ(nullptr, config.m_pNetwork);
}

struct MissingCase {
    const char* name;
    _GUID missing;
};

class GlobalConfigMissingService : public ::testing::TestWithParam<MissingCase> {};

TEST_P(GlobalConfigMissingService, StartFailsWithTheFactoryCode) {
    // The factory is declared before the configuration and so is destroyed after it.
    PartialFactory factory(GetParam().missing);
    CGlobalConfig config;
    EXPECT_EQ(E_NOINTERFACE, config.Init(&factory, TRUE));
    // The selector was never started: a sort returns at once.
    EXPECT_FALSE(config.m_ServerSelector.IsStarted());
    // Release has to cope with a half-filled configuration: one service is missing while others
    // may be held, and afterwards the three pointers are null whichever one was refused.
    config.Release();
    EXPECT_EQ(nullptr, config.m_pNetwork);
    EXPECT_EQ(nullptr, config.m_pMemoryAllocator);
    EXPECT_EQ(nullptr, config.m_pTimerAllocator);
}

const MissingCase kMissing[] = {
    {"Network", IID_IWNetwork},
    {"MemoryAllocator", IID_IMemoryAllocator},
    {"TimerAllocator", IID_ITimerAllocator},
};

// The lambda turns the case name into the test name, giving endings such as /Network. Names must
// therefore be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Services, GlobalConfigMissingService, ::testing::ValuesIn(kMissing),
                         [](const ::testing::TestParamInfo<MissingCase>& named) { return named.param.name; });

TEST(GlobalConfigInit, HoldsTheServicesUntilReleaseAndASecondReleaseReleasesNothing) {
    CGlobalConfig config;
    ASSERT_EQ(S_OK, config.Init(Framework::Factory(), TRUE));
    EXPECT_NE(nullptr, config.m_pNetwork);
    EXPECT_NE(nullptr, config.m_pMemoryAllocator);
    EXPECT_NE(nullptr, config.m_pTimerAllocator);
    EXPECT_EQ(TRUE, config.m_bRunServer);
    EXPECT_TRUE(config.m_ServerSelector.IsStarted());
    EXPECT_NE(0, config.m_ServerSelector.GetPingPort());
    config.Release();
    EXPECT_EQ(nullptr, config.m_pNetwork);
    EXPECT_FALSE(config.m_ServerSelector.IsStarted());
    EXPECT_EQ(0, config.Release());
    // It can be started again.
    ASSERT_EQ(S_OK, config.Init(Framework::Factory(), FALSE));
    EXPECT_EQ(FALSE, config.m_bRunServer);
    config.Release();
}

TEST(GlobalConfigEvents, FreeEventReturnsTheRecordAndDropsItsBuffer) {
    CGlobalConfig config;
    ASSERT_EQ(S_OK, config.Init(Framework::Factory(), TRUE));
    config.FreeEvent(nullptr);

    // A record from the pool is cleared before use, so pWBuffer is null here and FreeEvent has no
    // buffer to drop.
    SESSION_EVENT2* bare = config.m_EventAllocator.Alloc();
    ASSERT_NE(nullptr, bare);
    *bare = SESSION_EVENT2{};
    config.FreeEvent(bare);

    IWBuffer* buffer = nullptr;
    ASSERT_EQ(S_OK, config.m_pMemoryAllocator->AllocBuffer(64, &buffer));
    // AllocBuffer hands out one reference and this makes two. FreeEvent drops the record's one, so
    // the test's own Release below reaches 0; a missed or doubled release would show there.
    buffer->AddRef();  // the test keeps one to watch the count
    SESSION_EVENT2* withBuffer = config.m_EventAllocator.Alloc();
    ASSERT_NE(nullptr, withBuffer);
    *withBuffer = SESSION_EVENT2{};
    withBuffer->pWBuffer = buffer;
    config.FreeEvent(withBuffer);
    EXPECT_EQ(nullptr, withBuffer->pWBuffer);
    EXPECT_EQ(0u, buffer->Release());

    // One batch served every record.
    EXPECT_EQ(100, config.m_EventAllocator.GetTotalCount());
    config.Release();
}

}  // namespace
