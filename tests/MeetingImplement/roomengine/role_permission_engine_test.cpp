/*
 * Checks how the permission engine decides whether a user holds a code. An award to the user comes
 * first, then the user's own role, then roles lent by the presenter, data-sharer, manager and
 * super-manager states. Init ties the engine to a meeting's user manager, and until the role table
 * is adopted through UpdateInitCompleted the checks answer false. Server changes then edit the
 * table or the awards in place, and later checks follow them. The table of code names is shared by
 * the engines of a process, so tests that append codes can see one another's additions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MeetingDataStandIn.h"
#include "protocol/codec/RolePermissionCodeTable.h"
#include "room/RolePermissionEngine.h"

namespace mc = meetingcore;

namespace {

constexpr RV_UINT32 kLocal = 1;
constexpr RV_UINT32 kOther = 2;
constexpr RV_UINT32 kVirtual = 3;
// The name of CREATE_WHITEBOARD. Tables and awards use the name while checks use the enum value,
// so tests need both.
const char* const kCode = "CreateWhiteboard";

mc::RoleInfo Role(const std::string& code, mc::RolePermissionCodeSet permissions) {
    mc::RoleInfo role;
    role.code = code;
    role.permissions = std::move(permissions);
    return role;
}

mc::RoomUserInfo User(RV_UINT32 id, const std::string& role, mc::TerminalType terminal = mc::DESKTOP_CLIENT) {
    mc::RoomUserInfo user;
    user.id = id;
    user.role = role;
    user.terminal = terminal;
    return user;
}

// Fixture with an initialised engine and three users of role "attendee": the local one, another
// real one and a virtual one. No role table is adopted yet, so each test supplies its own.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        mc::RoomUserInfo local = User(kLocal, "attendee");
        meeting_.users.SetLocalUser(&local);
        meeting_.users.AddUser(User(kOther, "attendee"));
        meeting_.users.AddVirtualUser(User(kVirtual, "attendee", mc::VIRTUAL_SHARESCREEN));
        ASSERT_TRUE(engine_.Init(&meeting_));
    }

    // Gives the engine its role table, as the server's role message would. The second argument
    // stays empty because these tests read nothing from it.
    void Adopt(mc::RoleInfoList roles) {
        engine_.UpdateInitCompleted(std::make_shared<mc::RoleInfoList>(std::move(roles)),
                                    std::make_shared<mc::RolePermissionInfoMap>());
    }

    // The live record, not a copy. Tests change its state or role through this pointer, and the
    // engine's next check sees the change.
    mc::RoomUserInfo* Local() { return meeting_.users.GetUserObj(kLocal); }

    // Declared before the engine so that it is destroyed after it; the engine was initialised with
    // a pointer to this object.
    roomtest::MeetingDataStandIn meeting_;
    mc::RolePermissionEngine engine_;
};

enum class Award { kNone, kGrant, kDeny };
// The ways a state may lend a role. Names ending in Asked set the state to 1 instead of 2, which
// lends nothing. The last one sets two granting states but gives the code to "chairman", a role
// that no state lends.
enum class Lend {
    kNone,
    kPresenter,
    kPresenterAsked,
    kOldPresenter,
    kDataSharer,
    kDataSharerAsked,
    kManager,
    kManagerAsked,
    kSuper,
    kChairmanHoldsOnly,
};

struct MatrixCase {
    Award award;
    bool own_role_holds;
    Lend lend;
};

// The role that holds the code for a lend case, and the state that lends it.
void ApplyLend(Lend lend, mc::RoomUserInfo* user, std::string* lender) {
    // Sets the state on the user and names the role that will hold the code. kNone does neither.
    switch (lend) {
        case Lend::kNone: break;
        case Lend::kPresenter:
            user->state.presenter = 2;
            *lender = "presenter";
            break;
        case Lend::kPresenterAsked:
            user->state.presenter = 1;
            *lender = "presenter";
            break;
        // The presenter state lends two roles, "presenter" and "old_presenter". This case puts the
        // code in the second one alone, so a check that stopped at "presenter" would fail it.
        case Lend::kOldPresenter:
            user->state.presenter = 2;
            *lender = "old_presenter";
            break;
        case Lend::kDataSharer:
            user->state.data_sharer = 2;
            *lender = "data_sharer";
            break;
        case Lend::kDataSharerAsked:
            user->state.data_sharer = 1;
            *lender = "data_sharer";
            break;
        case Lend::kManager:
            user->state.manager = 2;
            *lender = "admin";
            break;
        case Lend::kManagerAsked:
            user->state.manager = 1;
            *lender = "admin";
            break;
        case Lend::kSuper:
            // For this state 1 is enough; it has no separate asked value as the other three do.
            user->state.super_manager = 1;
            *lender = "super";
            break;
        // Presenter and manager are both granted, yet the code sits in a role they do not lend, so
        // the expected answer is still no.
        case Lend::kChairmanHoldsOnly:
            user->state.presenter = 2;
            user->state.manager = 2;
            *lender = "chairman";
            break;
    }
}

// The expected answer for the lent roles alone: true for the four states when granted, with both
// presenter roles counted, and false for the asked states, for chairman and for none.
bool LendGrants(Lend lend) {
    return lend == Lend::kPresenter || lend == Lend::kOldPresenter || lend == Lend::kDataSharer ||
           lend == Lend::kManager || lend == Lend::kSuper;
}

// Three awards, two own-role settings and ten lend cases give 60 combinations.
std::vector<MatrixCase> Matrix() {
    std::vector<MatrixCase> cases;
    for (Award award : {Award::kNone, Award::kGrant, Award::kDeny}) {
        for (bool own : {false, true}) {
            for (Lend lend : {Lend::kNone, Lend::kPresenter, Lend::kPresenterAsked, Lend::kOldPresenter,
                              Lend::kDataSharer, Lend::kDataSharerAsked, Lend::kManager, Lend::kManagerAsked,
                              Lend::kSuper, Lend::kChairmanHoldsOnly}) {
                cases.push_back({award, own, lend});
            }
        }
    }
    return cases;
}

class EngineMatrix : public EngineTest, public ::testing::WithParamInterface<MatrixCase> {};

}  // namespace

// Runs one combination through the single and list forms of the check and compares each with the
// order of precedence worked out by hand. The award is then withdrawn to show that it covered the
// roles' answer without changing it.
TEST_P(EngineMatrix, AwardThenOwnRoleThenLentRoles) {
    const MatrixCase c = GetParam();
    std::string lender;
    ApplyLend(c.lend, Local(), &lender);
    // The own role holds "Chat" in either case, so the list check below has a second code with a
    // known answer. The lendable roles start empty and just the lender receives the code, so a yes
    // can be traced to one source.
    mc::RoleInfoList roles = {Role("attendee", c.own_role_holds ? mc::RolePermissionCodeSet{kCode, "Chat"}
                                                                : mc::RolePermissionCodeSet{"Chat"}),
                              Role("presenter", {}),
                              Role("old_presenter", {}),
                              Role("data_sharer", {}),
                              Role("admin", {}),
                              Role("super", {}),
                              Role("chairman", {})};
    for (mc::RoleInfo& role : roles) {
        if (role.code == lender) role.permissions.insert(kCode);
    }
    Adopt(std::move(roles));
    if (c.award != Award::kNone) {
        engine_.OnUpdateUserPermission(kLocal, kCode, c.award == Award::kGrant ? mc::PS_ENABLE : mc::PS_DISABLE);
    }
    // An award settles the matter in both directions: kDeny gives false even when the own role and
    // a lent role hold the code, and kGrant gives true when neither does.
    const bool expected = c.award != Award::kNone ? c.award == Award::kGrant : c.own_role_holds || LendGrants(c.lend);

    EXPECT_EQ(engine_.CheckUserPermission(mc::CREATE_WHITEBOARD, 0u), expected);
    EXPECT_EQ(engine_.CheckUserPermission(mc::CREATE_WHITEBOARD, kLocal), expected);
    // A null user means the local user, as id 0 does. The cast picks the pointer overload over the
    // one taking an id.
    EXPECT_EQ(engine_.CheckUserPermission(mc::CREATE_WHITEBOARD, static_cast<const mc::RoomUserInfo*>(nullptr)),
              expected);
    EXPECT_EQ(engine_.CheckUserPermission(mc::CREATE_WHITEBOARD, Local()), expected);
    // Filled with 9, which is neither answer, so an entry the check failed to write would show.
    BYTE result[2] = {9, 9};
    engine_.CheckUserPermission(result, {mc::CREATE_WHITEBOARD, mc::CHAT}, 0u);
    EXPECT_EQ(result[0], expected ? 1 : 0) << "a list gives each code the single check's answer";
    EXPECT_EQ(result[1], 1);
    // Another user with the same role and no state is decided by the role alone.
    EXPECT_EQ(engine_.CheckUserPermission(mc::CREATE_WHITEBOARD, kOther), c.own_role_holds);

    // With the award restored, the roles decide again.
    engine_.OnUpdateUserPermission(kLocal, kCode, mc::PS_RESTORE);
    EXPECT_EQ(engine_.CheckUserPermission(mc::CREATE_WHITEBOARD, 0u), c.own_role_holds || LendGrants(c.lend));
}

// Makes each combination a test of its own, so a failure points at one case and the others still
// run.
INSTANTIATE_TEST_SUITE_P(AllCombinations, EngineMatrix, ::testing::ValuesIn(Matrix()));

TEST_F(EngineTest, LetterCaseOfRolesAndCodesMustMatchExactly) {
    // A granted presenter would borrow the code from a role spelled "presenter". The table spells
    // it "Presenter", so nothing is lent, and the own role's lower-case code does not match
    // either.
    Local()->state.presenter = 2;
    Adopt({Role("attendee", {"createwhiteboard"}), Role("Presenter", {kCode})});
    EXPECT_FALSE(engine_.CheckUserPermission(mc::CREATE_WHITEBOARD, 0u));
    EXPECT_FALSE(engine_.CheckRolePermission(mc::CREATE_WHITEBOARD, "presenter"));
    EXPECT_TRUE(engine_.CheckRolePermission(mc::CREATE_WHITEBOARD, "Presenter"));
    // The role sets count it without regard to case.
    EXPECT_EQ(engine_.GetSystemRoleSet(), mc::RVStringVector{"Presenter"});
    // An award's code is compared exactly too.
    engine_.OnUpdateUserPermission(kLocal, "CREATEWHITEBOARD", mc::PS_ENABLE);
    EXPECT_FALSE(engine_.CheckUserPermission(mc::CREATE_WHITEBOARD, 0u));
}

TEST_F(EngineTest, CodesAppendedFromTheServerAre84And85) {
    mc::RolePermissionCodeTable::InitIfEmpty();
    // The table outlives single tests, and codes added by an earlier test in the same process
    // would shift the indexes checked here.
    if (mc::RolePermissionCodeTable::Size() != 84u) GTEST_SKIP() << "needs a process of its own (as under CTest)";
    // An unknown name is appended and gets the next index. The table holds 84 entries, 0 to 83, so
    // the first new name becomes 84 and the second 85; asking for the first again finds it at 84.
    EXPECT_EQ(mc::RolePermissionEngine::GetRolePermission("ServerCodeA"), 84);
    EXPECT_EQ(mc::RolePermissionEngine::GetRolePermission("ServerCodeB"), 85);
    EXPECT_EQ(mc::RolePermissionEngine::GetRolePermission("ServerCodeA"), 84);
    Adopt({Role("attendee", {"ServerCodeB"})});
    const auto code84 = static_cast<mc::RolePermission>(84);
    const auto code85 = static_cast<mc::RolePermission>(85);
    // One past the last entry: it has no name, so the string is null and both checks refuse it.
    const auto code86 = static_cast<mc::RolePermission>(86);
    EXPECT_FALSE(engine_.CheckUserPermission(code84, 0u));
    EXPECT_TRUE(engine_.CheckUserPermission(code85, 0u));
    EXPECT_STREQ(engine_.GetRolePermissionString(code85), "ServerCodeB");
    EXPECT_EQ(engine_.GetRolePermissionString(code86), nullptr);
    EXPECT_FALSE(engine_.CheckUserPermission(code86, 0u));
    EXPECT_FALSE(engine_.CheckRolePermission(code86, "attendee"));
}

// Fault: every engine's start refilled the code table, so a meeting that began
// while another was running moved the index of codes already handed out.
TEST_F(EngineTest, InitDuringAMeetingKeepsTheIndexOfAppendedCodes) {
    // The lookup is static and appends to the shared table without going through engine_. The
    // index it returns must stay valid for as long as an engine checks with it.
    const mc::RolePermission appended = mc::RolePermissionEngine::GetRolePermission("ServerCodeC");
    Adopt({Role("attendee", {"ServerCodeC"})});
    roomtest::MeetingDataStandIn other_meeting;
    mc::RolePermissionEngine other;
    // A second engine initialises while the first is in use. The appended name has to keep its
    // index, otherwise the first engine would look up a different code under appended.
    ASSERT_TRUE(other.Init(&other_meeting));
    EXPECT_EQ(mc::RolePermissionEngine::GetRolePermission("ServerCodeC"), appended);
    EXPECT_TRUE(engine_.CheckUserPermission(appended, 0u));
}

TEST(EngineBeforeInit, EveryCheckIsFalseAndRoleSetsAreEmpty) {
    mc::RolePermissionEngine engine;
    mc::RoomUserInfo user = User(5, "attendee");
    BYTE result[1] = {0};
    EXPECT_FALSE(engine.IsRolePermissionEngineCompleted());
    EXPECT_FALSE(engine.CheckUserPermission(mc::AUDIO, 0u));
    EXPECT_FALSE(engine.CheckUserPermission(mc::AUDIO, &user));
    EXPECT_FALSE(engine.CheckUserPermission(result, {mc::AUDIO}, 0u));
    EXPECT_FALSE(engine.CheckRolePermission(mc::AUDIO, "attendee"));
    EXPECT_FALSE(engine.CheckRolePermission(result, {mc::AUDIO}, "attendee"));
    EXPECT_EQ(engine.GetRolePermissionString(mc::AUDIO), nullptr);
    EXPECT_TRUE(engine.GetSystemRoleSet().empty());
    EXPECT_TRUE(engine.GetMeetingRoleSet().empty());
    // Init refuses a null meeting, and the engine goes on answering as if Init had not been
    // called.
    EXPECT_FALSE(engine.Init(nullptr));
    EXPECT_FALSE(engine.CheckUserPermission(mc::AUDIO, 0u));
}

TEST_F(EngineTest, AfterInitAndBeforeTheRoleTableNothingIsHeld) {
    EXPECT_FALSE(engine_.IsRolePermissionEngineCompleted());
    EXPECT_FALSE(engine_.CheckUserPermission(mc::AUDIO, 0u));
    // Code names are available after Init, while permissions need the role table. A name that
    // resolves is therefore no sign that the engine is complete.
    EXPECT_STREQ(engine_.GetRolePermissionString(mc::AUDIO), "Audio");
    Adopt({Role("attendee", {"Audio"})});
    EXPECT_TRUE(engine_.IsRolePermissionEngineCompleted());
    EXPECT_TRUE(engine_.CheckUserPermission(mc::AUDIO, 0u));
}

TEST_F(EngineTest, UsersAreFoundAsLocalRealOrVirtualAndUnknownUsersHoldNothing) {
    Adopt({Role("attendee", {kCode})});
    EXPECT_TRUE(engine_.CheckUserPermission(mc::CREATE_WHITEBOARD, kVirtual));
    EXPECT_TRUE(engine_.CheckUserPermission(mc::CREATE_WHITEBOARD, kOther));
    // User 99 is in none of the user sets, so there is no role to consult. The list form reports
    // the same through its return value.
    EXPECT_FALSE(engine_.CheckUserPermission(mc::CREATE_WHITEBOARD, 99u));
    BYTE result[1] = {7};
    EXPECT_FALSE(engine_.CheckUserPermission(result, {mc::CREATE_WHITEBOARD}, 99u));
    // An award for an unknown user still answers.
    engine_.OnUpdateUserPermission(99, kCode, mc::PS_ENABLE);
    // Awards are kept by user id and consulted before the user is looked up, so the answer is yes
    // although no such user exists. An award can thus arrive ahead of its user.
    EXPECT_TRUE(engine_.CheckUserPermission(mc::CREATE_WHITEBOARD, 99u));
}

TEST_F(EngineTest, AwardsAccumulateAndReleaseDropsThem) {
    Adopt({Role("attendee", {"Chat"})});
    mc::UserPermissionUpdateMap first;
    // After this map the local user has kCode granted and "Chat" denied. The second map adds
    // "Audio" and withdraws the award on "Chat" but does not mention kCode, so that grant stays.
    first[kLocal] = {{kCode, mc::PS_ENABLE}, {"Chat", mc::PS_DISABLE}};
    engine_.OnUpdateUserPermission(first);
    mc::UserPermissionUpdateMap second;
    second[kLocal] = {{"Audio", mc::PS_ENABLE}, {"Chat", mc::PS_RESTORE}};
    engine_.OnUpdateUserPermission(second);
    EXPECT_TRUE(engine_.CheckUserPermission(mc::CREATE_WHITEBOARD, 0u)) << "kept from the first map";
    EXPECT_TRUE(engine_.CheckUserPermission(mc::AUDIO, 0u));
    EXPECT_TRUE(engine_.CheckUserPermission(mc::CHAT, 0u)) << "restored: the role decides";
    // The existing grant for "Audio" must survive: the unknown state neither replaces nor removes
    // it.
    engine_.OnUpdateUserPermission(kLocal, "Audio", static_cast<mc::PermissionState>(7));
    EXPECT_TRUE(engine_.CheckUserPermission(mc::AUDIO, 0u)) << "an unknown state changes nothing";
    engine_.Release();
    EXPECT_FALSE(engine_.CheckUserPermission(mc::CREATE_WHITEBOARD, 0u));
    EXPECT_FALSE(engine_.CheckUserPermission(mc::AUDIO, 0u));
}

// Fault: an award list entry with a state outside 0-2 (as a malformed 6601 or
// 6602 can carry) granted the code.
TEST_F(EngineTest, AwardListEntryWithAnUnknownStateGrantsNothing) {
    Adopt({Role("attendee", {})});
    mc::UserPermissionUpdateMap awards;
    // The entry with state 7 is skipped by itself; the valid "Audio" entry in the same list still
    // takes effect.
    awards[kLocal] = {{"Chat", static_cast<mc::PermissionState>(7)}, {"Audio", mc::PS_ENABLE}};
    engine_.OnUpdateUserPermission(awards);
    EXPECT_FALSE(engine_.CheckUserPermission(mc::CHAT, 0u));
    EXPECT_TRUE(engine_.CheckUserPermission(mc::AUDIO, 0u));
}

TEST_F(EngineTest, RoleChangesFromTheServer) {
    Adopt({Role("attendee", {"Chat"})});
    engine_.OnUpdateRolePermission("attendee", kCode, true);
    // A null role code asks about the local user's own role, here "attendee".
    EXPECT_TRUE(engine_.CheckRolePermission(mc::CREATE_WHITEBOARD, nullptr));
    engine_.OnUpdateRolePermission("attendee", "Chat", false);
    EXPECT_FALSE(engine_.CheckRolePermission(mc::CHAT, "attendee"));
    // No role is spelled "Attendee", so this change is dropped without creating a role or touching
    // the existing one.
    engine_.OnUpdateRolePermission("Attendee", "Chat", true);
    EXPECT_FALSE(engine_.CheckRolePermission(mc::CHAT, "attendee")) << "roles are matched exactly";
}

// Fault: a role change was re-checked only for users whose own role it is,
// though presenter, data-sharer and manager states lend roles too.
TEST(EngineRoleHolders, UsersHoldRolesThroughTheirStates) {
    struct Case {
        const char* role;
        BYTE presenter, data_sharer, manager, super_manager;
        bool holds;
    };
    // The numbers are the presenter, data-sharer, manager and super-manager states, in that order.
    // Where a role has a row with state 1 and one with 2, the two differ in the answer. The
    // chairman row sets all four states and still holds nothing, because no state lends that role.
    const Case cases[] = {
        {"attendee", 0, 0, 0, 0, true},   {"presenter", 2, 0, 0, 0, true},   {"old_presenter", 2, 0, 0, 0, true},
        {"presenter", 1, 0, 0, 0, false}, {"data_sharer", 0, 2, 0, 0, true}, {"data_sharer", 0, 1, 0, 0, false},
        {"admin", 0, 0, 2, 0, true},      {"admin", 0, 0, 1, 0, false},      {"super", 0, 0, 0, 1, true},
        {"super", 0, 0, 0, 0, false},     {"chairman", 2, 2, 2, 1, false},   {"Presenter", 2, 0, 0, 0, false}};
    for (const Case& c : cases) {
        mc::RoomUserInfo user = User(1, "attendee");
        user.state.presenter = c.presenter;
        user.state.data_sharer = c.data_sharer;
        user.state.manager = c.manager;
        user.state.super_manager = c.super_manager;
        EXPECT_EQ(mc::RolePermissionEngine::UserHoldsRole(user, c.role), c.holds) << c.role;
    }
}

TEST_F(EngineTest, RoleSetsSplitSystemAndMeetingRoles) {
    // Mixed spellings check that sorting into system and meeting roles ignores case, while the
    // sets return the names as the table spells them and in table order.
    Adopt({Role("attendee", {}), Role("CHAIRMAN", {}), Role("data_sharer", {}), Role("guest", {}), Role("super", {}),
           Role("Old_Presenter", {})});
    // The meeting set is asked for first on purpose. This pass also fills the system set, and it
    // counts "data_sharer" as a system role, which the system set's own pass does not.
    EXPECT_EQ(engine_.GetMeetingRoleSet(), (mc::RVStringVector{"attendee", "guest"}));
    EXPECT_EQ(engine_.GetSystemRoleSet(), (mc::RVStringVector{"CHAIRMAN", "data_sharer", "super", "Old_Presenter"}))
        << "the meeting set's pass filled the system cache too";
}

// Fault: asking for the meeting roles after the system roles appended the
// system roles a second time.
TEST_F(EngineTest, RoleSetsAskedInEitherOrderHoldEachRoleOnce) {
    Adopt({Role("attendee", {}), Role("admin", {}), Role("presenter", {})});
    // The first call fills the system set, the second makes the pass that could fill it again, and
    // the third shows that the set is unchanged.
    EXPECT_EQ(engine_.GetSystemRoleSet(), (mc::RVStringVector{"admin", "presenter"}));
    EXPECT_EQ(engine_.GetMeetingRoleSet(), mc::RVStringVector{"attendee"});
    EXPECT_EQ(engine_.GetSystemRoleSet(), (mc::RVStringVector{"admin", "presenter"}));
}

// Here the system set is asked for first and leaves out "data_sharer". The contents therefore
// depend on which set was requested first, which matters to callers that rely on that role being
// listed.
TEST_F(EngineTest, SystemRoleSetAloneSkipsTheDataSharer) {
    Adopt({Role("attendee", {}), Role("data_sharer", {}), Role("admin", {})});
    EXPECT_EQ(engine_.GetSystemRoleSet(), mc::RVStringVector{"admin"});
}

TEST_F(EngineTest, RoleListChecks) {
    Adopt({Role("attendee", {"Chat", "Audio"})});
    BYTE result[3] = {9, 9, 9};
    // True means that the list could be checked, not that each code is held: the role lacks VIDEO
    // and the call still succeeds. Callers have to read the result bytes, which follow the order
    // of the codes.
    EXPECT_TRUE(engine_.CheckRolePermission(result, {mc::CHAT, mc::VIDEO, mc::AUDIO}, nullptr));
    EXPECT_EQ(result[0], 1);
    EXPECT_EQ(result[1], 0);
    EXPECT_EQ(result[2], 1);
    // False covers a role missing from the table, an empty code list and a null result buffer.
    EXPECT_FALSE(engine_.CheckRolePermission(result, {mc::CHAT}, "nobody"));
    EXPECT_FALSE(engine_.CheckRolePermission(result, {}, "attendee"));
    EXPECT_FALSE(engine_.CheckRolePermission(nullptr, {mc::CHAT}, "attendee"));
}

// Fault: the list form let the own-role pass overwrite an award and had no
// data-sharer or old-presenter pass, so a list could disagree with single checks.
TEST_F(EngineTest, UserListAgreesWithSingleChecks) {
    // Each code is settled by a different rule: "Chat" is held by the own role but denied by an
    // award, "Audio" is lent by the data-sharer state, and "Video" is held nowhere. The expected
    // bytes are 0, 1, 0.
    Local()->state.data_sharer = 2;
    Adopt({Role("attendee", {"Chat"}), Role("data_sharer", {"Audio"})});
    engine_.OnUpdateUserPermission(kLocal, "Chat", mc::PS_DISABLE);
    const mc::MultiRolePermission codes = {mc::CHAT, mc::AUDIO, mc::VIDEO};
    BYTE result[3] = {9, 9, 9};
    EXPECT_TRUE(engine_.CheckUserPermission(result, codes, static_cast<const mc::RoomUserInfo*>(nullptr)));
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(result[i], engine_.CheckUserPermission(codes[i], 0u) ? 1 : 0) << i;
    }
    EXPECT_EQ(result[0], 0);
    EXPECT_EQ(result[1], 1);
    Local()->role = "unknown";
    // The list form needs the user's own role in the table and returns false without it, although
    // the data-sharer state would still lend "Audio".
    EXPECT_FALSE(engine_.CheckUserPermission(result, codes, 0u)) << "own role not in the table";
}

TEST_F(EngineTest, LocalRoleEdits) {
    Adopt({Role("attendee", {}), Role("guest", {})});
    EXPECT_TRUE(engine_.UpdateRolePermission(mc::RolePermissionData(mc::CHAT, true), "attendee"));
    EXPECT_TRUE(engine_.CheckRolePermission(mc::CHAT, "attendee"));
    // A change to a role that is not in the table, or to a code outside the code table as with
    // 5000 below, is refused.
    EXPECT_FALSE(engine_.UpdateRolePermission(mc::RolePermissionData(mc::CHAT, true), "nobody"));
    EXPECT_FALSE(
        engine_.UpdateRolePermission(mc::RolePermissionData(static_cast<mc::RolePermission>(5000), true), "attendee"));
    // The form with several roles applies each change to each role it knows. The unknown "x" is
    // passed over and does not make the call fail.
    EXPECT_TRUE(engine_.UpdateRolePermission({{mc::AUDIO, true}, {mc::CHAT, false}}, {"attendee", "guest", "x"}));
    EXPECT_FALSE(engine_.CheckRolePermission(mc::CHAT, "attendee"));
    EXPECT_TRUE(engine_.CheckRolePermission(mc::AUDIO, "guest"));
    // With no changes or no roles there is nothing to apply, and the result is false.
    EXPECT_FALSE(engine_.UpdateRolePermission(mc::MultiRolePermissionData{}, {"attendee"}));
    EXPECT_FALSE(engine_.UpdateRolePermission({{mc::AUDIO, true}}, mc::RVStringList{}));
}

TEST(EngineRoleNames, Predicates) {
    EXPECT_TRUE(mc::RolePermissionEngine::IsSupperManager("super"));
    EXPECT_FALSE(mc::RolePermissionEngine::IsSupperManager("Super"));
    EXPECT_TRUE(mc::RolePermissionEngine::IsManager("admin"));
    EXPECT_TRUE(mc::RolePermissionEngine::IsPresenter("presenter"));
    // Both presenter names count, matching the two roles that the presenter state lends. Names are
    // compared with case, as the "Super" line shows.
    EXPECT_TRUE(mc::RolePermissionEngine::IsPresenter("old_presenter"));
    EXPECT_FALSE(mc::RolePermissionEngine::IsPresenter("data_sharer"));
}

// What the room's whiteboard rights follow after a change: the check after
// the engine took the change, so a right another role or an award still
// grants is kept (restore, and revoke from the own role).
TEST_F(EngineTest, RightsAfterAChangeFollowTheCheckNotTheChange) {
    Local()->state.presenter = 2;
    Adopt({Role("attendee", {"MarkWhiteboard", "SaveWhiteboard"}), Role("presenter", {"MarkWhiteboard"})});
    // The code is taken from the own role, yet the local user's presenter state still lends a role
    // that has it. A caller that turned the right off because of this change alone would be wrong;
    // it has to ask the engine again.
    engine_.OnUpdateRolePermission("attendee", "MarkWhiteboard", false);
    EXPECT_TRUE(mc::RolePermissionEngine::UserHoldsRole(*Local(), "attendee"));
    EXPECT_TRUE(engine_.CheckUserPermission(mc::MARK_WHITEBOARD, 0u)) << "the presenter role still grants it";

    engine_.OnUpdateUserPermission(kLocal, "SaveWhiteboard", mc::PS_DISABLE);
    // The award denies the code although the own role holds it. Restoring removes the award and
    // leaves the decision to the role, which grants it.
    EXPECT_FALSE(engine_.CheckUserPermission(mc::SAVE_WHITEBOARD, 0u));
    engine_.OnUpdateUserPermission(kLocal, "SaveWhiteboard", mc::PS_RESTORE);
    EXPECT_TRUE(engine_.CheckUserPermission(mc::SAVE_WHITEBOARD, 0u)) << "the own role grants it again";

    // A change to the presenter role concerns the local user through its state.
    EXPECT_TRUE(mc::RolePermissionEngine::UserHoldsRole(*Local(), "presenter"));
    engine_.OnUpdateRolePermission("presenter", "MarkWhiteboard", false);
    // "MarkWhiteboard" has now been taken from the own role and from the presenter role, and no
    // award covers it, so no source is left.
    EXPECT_FALSE(engine_.CheckUserPermission(mc::MARK_WHITEBOARD, 0u));
}
