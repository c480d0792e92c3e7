// The application registry and its check of session requests.
#include <gtest/gtest.h>

#include <vector>

#include "TamblinTestEnv.h"
#include "listen/CAppManager.h"

using namespace tamtest;

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Framework);

// Checks which applications may register and which session requests they accept. The tests fill a
// registry with notify targets from this helper, whose user value differs between tests so that a
// returned target can be recognised. They then offer lists of types and compare the answer and the
// outputs. The last test repeats the registration rules through the transport component, where
// stopping it must also empty the registry.
WBASE_NOTIFY Target(RV_UINT user) {
    WBASE_NOTIFY n;
    n.nNotifyMode = WBASE_NOTIFYMODE_CALLBACK;
    n.nMsgID = 77;
    n.dwUserData = user;
    return n;
}

TEST(AppRegistration, RefusesNullTargetUnsupportedTypeAndASecondRegistration) {
    CAppManager apps;
    ASSERT_TRUE(apps.Init());
    WBASE_NOTIFY n = Target(1);
    EXPECT_EQ(E_POINTER, apps.RegisterApplication(20, nullptr, 0));
    // Type 3 is refused without leaving an entry behind, since the next call can register the same
    // number.
    EXPECT_EQ(E_FAIL, apps.RegisterApplication(20, &n, 3));
    EXPECT_EQ(S_OK, apps.RegisterApplication(20, &n, 2));
    // The number is taken, so a different type does not help; it has to be unregistered first.
    EXPECT_EQ(E_FAIL, apps.RegisterApplication(20, &n, 0));
    EXPECT_EQ(S_OK, apps.UnRegisterApplication(20));
    // Removing a number that is no longer registered still succeeds, so callers need not keep
    // track of it.
    EXPECT_EQ(S_OK, apps.UnRegisterApplication(20));
    EXPECT_EQ(S_OK, apps.RegisterApplication(20, &n, 0));
}

// The types a peer offers, and whether an application registered with type 2 should accept them.
struct VerifyCase {
    const char* name;
    std::vector<RV_UINT8> offered;
    BOOL accepted;
};

class SessionRequestCheck : public ::testing::TestWithParam<VerifyCase> {};

TEST_P(SessionRequestCheck, RegisteredApplicationAcceptsWhenItsTypeIsOffered) {
    const VerifyCase& c = GetParam();
    CAppManager apps;
    WBASE_NOTIFY n = Target(42);
    ASSERT_EQ(S_OK, apps.RegisterApplication(11, &n, 2));
    // Starts at a value that was not registered, so the 2 expected below must have been written by
    // the call.
    RV_UINT8 type = 9;
    WBASE_NOTIFY got;
    // In the empty case the count is 0 and data() may be null, so the check must not read the
    // array.
    EXPECT_EQ(c.accepted,
              apps.VerifySessionReq(11, static_cast<RV_UINT8>(c.offered.size()), c.offered.data(), type, got));
    // The registered type and target come back either way.
    EXPECT_EQ(2, type);
    EXPECT_EQ(42u, got.dwUserData);
    EXPECT_EQ(77u, got.nMsgID);
}

// The place of type 2 in the offer does not matter: it is accepted as the first, last or only
// item.
const VerifyCase kVerifyCases[] = {
    {"AllThreeOffered", {0, 1, 2}, TRUE}, {"OnlyTheRegisteredOne", {2}, TRUE}, {"RegisteredOneFirst", {2, 0}, TRUE},
    {"NotOffered", {0, 1}, FALSE},        {"NothingOffered", {}, FALSE},
};

INSTANTIATE_TEST_SUITE_P(Offers, SessionRequestCheck, ::testing::ValuesIn(kVerifyCases),
                         [](const ::testing::TestParamInfo<VerifyCase>& named) { return named.param.name; });

TEST(SessionRequestCheckUnknown, UnregisteredApplicationIsRefusedAndOutputsStayUntouched) {
    CAppManager apps;
    WBASE_NOTIFY n = Target(42);
    ASSERT_EQ(S_OK, apps.RegisterApplication(11, &n, 0));
    const RV_UINT8 offered[] = {0, 1, 2};
    RV_UINT8 type = 9;
    // Filled with 5 beforehand, so a copy of the registered target, which holds 42, would be
    // noticed. An unknown application leaves both outputs alone, unlike a known one whose type was
    // not offered.
    WBASE_NOTIFY got = Target(5);
    EXPECT_FALSE(apps.VerifySessionReq(20, 3, offered, type, got));
    EXPECT_EQ(9, type);
    EXPECT_EQ(5u, got.dwUserData);
    apps.Release();
    // Application 11 was registered until Release, so this refusal shows that the registry was
    // emptied.
    EXPECT_FALSE(apps.VerifySessionReq(11, 3, offered, type, got));
}

TEST(AppRegistrationThroughComponent, RegisteredApplicationIsAcceptedAcrossTheLibrary) {
    ComRef<ITamblin2> tamblin(CreateTamblin());
    ASSERT_NE(nullptr, tamblin.Get());
    ASSERT_EQ(S_OK, tamblin->Start(TRUE));
    WBASE_NOTIFY n = Target(1);
    EXPECT_EQ(E_POINTER, tamblin->RegisterApplication(20, nullptr, 0));
    EXPECT_EQ(E_FAIL, tamblin->RegisterApplication(20, &n, 7));
    EXPECT_EQ(S_OK, tamblin->RegisterApplication(20, &n, 1));
    EXPECT_EQ(E_FAIL, tamblin->RegisterApplication(20, &n, 1));
    EXPECT_EQ(S_OK, tamblin->UnRegisterApplication(20));
    // Registered again on purpose: the number is still taken when Stop runs, so the success after
    // the restart depends on Stop clearing it.
    EXPECT_EQ(S_OK, tamblin->RegisterApplication(20, &n, 1));
    EXPECT_EQ(S_OK, tamblin->Stop());
    // Stop empties the registry.
    ASSERT_EQ(S_OK, tamblin->Start(TRUE));
    EXPECT_EQ(S_OK, tamblin->RegisterApplication(20, &n, 1));
}

}  // namespace
