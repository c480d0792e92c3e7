// The call-user manager: records by call id with their number index, the
// in-progress test, merging, the call queue and the lookups.
#include <gtest/gtest.h>

#include "room/CCallUserManager.h"

using meetingcore::CallUserInfo;
using meetingcore::CCallUserManager;
using meetingcore::DwordList;

namespace {

// Fields not named here keep the defaults of CallUserInfo. Leaving out the user gives user id 0,
// which the merge test uses for an update that does not know its user.
CallUserInfo Callee(RV_UINT32 id, const std::string& number, RV_UINT32 user = 0) {
    CallUserInfo info;
    info.id = id;
    info.phone_number = number;
    info.user_id = user;
    return info;
}

TEST(CallUserManager, AddingAnIdTwiceKeepsTheSecondCopyAndOneDeleteRemovesIt) {
    CCallUserManager calls;
    EXPECT_FALSE(calls.IsHaveCallPhone());
    CallUserInfo first = Callee(1, "5551234");
    first.nickname = "first";
    CallUserInfo second = Callee(1, "5551234");
    second.nickname = "second";
    EXPECT_TRUE(calls.AddCallUser(first));
    // The second add also reports success: the record under id 1 is replaced, while the number
    // index gains another pair for the same number.
    EXPECT_TRUE(calls.AddCallUser(second));
    ASSERT_NE(nullptr, calls.GetCallUserByCallID(1));
    EXPECT_EQ("second", calls.GetCallUserByCallID(1)->nickname);
    EXPECT_TRUE(calls.IsHaveCallPhone());
    EXPECT_TRUE(calls.DelCallUser(second));
    EXPECT_EQ(nullptr, calls.GetCallUserByCallID(1));
    // One of the two equal index pairs is left, but no record behind it.
    EXPECT_FALSE(calls.IsHaveCallNumber("5551234"));
    EXPECT_FALSE(calls.IsHaveCallPhone());
}

TEST(CallUserManager, ANumberIsCallingWhileItsCallIsInProgress) {
    CCallUserManager calls;
    calls.AddCallUser(Callee(3, "5550003"));
    struct Case {
        CallUserInfo::CallUserStatus status;
        bool calling;
    };
    // The three states between dialling and the end of hanging up count as calling. CALLFAIL and
    // OFFLINE come after them on one and the same record, so the answer has to follow the current
    // status and not an earlier one.
    const Case cases[] = {{CallUserInfo::NOTJOIN, false},    {CallUserInfo::CALLING, true},
                          {CallUserInfo::PHONEJOINED, true}, {CallUserInfo::HANGUPING, true},
                          {CallUserInfo::CALLFAIL, false},   {CallUserInfo::OFFLINE, false}};
    for (const Case& c : cases) {
        EXPECT_TRUE(calls.ModifyCallUserStatus(3, c.status));
        // Comparing with FALSE turns the BOOL into a bool that matches the table; the streamed
        // status tells which row failed.
        EXPECT_EQ(c.calling, calls.CheckIsCalling("5550003") != FALSE) << c.status;
    }
    EXPECT_FALSE(calls.CheckIsCalling("5559999"));
    CallUserInfo by_record = Callee(3, "5550003");
    EXPECT_TRUE(calls.ModifyCallUserStatus(by_record, CallUserInfo::CALLING));
    EXPECT_TRUE(calls.CheckIsCalling("5550003"));
    EXPECT_FALSE(calls.ModifyCallUserStatus(4, CallUserInfo::CALLING));
    EXPECT_TRUE(calls.ModifyCallUserOperateStatus(by_record, 7));
    EXPECT_EQ(7, calls.GetCallUserByCallID(3)->option);
    // A record with an unknown id is refused, as the status change for id 4 is above.
    EXPECT_FALSE(calls.ModifyCallUserOperateStatus(Callee(4, "x"), 7));
}

TEST(CallUserManager, MergingKeepsTheHeldUserIdAndTakesEverythingElse) {
    CCallUserManager calls;
    calls.AddCallUser(Callee(5, "5550005", 77));
    CallUserInfo update = Callee(5, "5550005", 0);
    update.nickname = "Dana";
    update.status = CallUserInfo::PHONEJOINED;
    EXPECT_TRUE(calls.MergeCallUser(update));
    // The merge also writes to its argument: the update came in with user 0 and leaves with the
    // held 77.
    EXPECT_EQ(77u, update.user_id);
    const CallUserInfo* held = calls.GetCallUserByCallID(5);
    ASSERT_NE(nullptr, held);
    EXPECT_EQ(77u, held->user_id);
    EXPECT_EQ("Dana", held->nickname);
    EXPECT_EQ(CallUserInfo::PHONEJOINED, held->status);
    // A named variable is needed because the merge can change its argument, so a temporary would
    // not bind.
    CallUserInfo unknown = Callee(6, "x");
    EXPECT_FALSE(calls.MergeCallUser(unknown));
}

TEST(CallUserManager, TheQueueGivesIdsInTheirOrderThenFalse) {
    CCallUserManager calls;
    DWORD id = 0;
    EXPECT_FALSE(calls.ReadCallList(id));
    // Batches are joined end to end and not sorted: {4, 2} followed by {9} is read back as 4, 2,
    // 9.
    calls.WriteCallList(DwordList{4, 2});
    calls.WriteCallList(DwordList{9});
    for (DWORD expected : {4u, 2u, 9u}) {
        ASSERT_TRUE(calls.ReadCallList(id));
        EXPECT_EQ(expected, id);
    }
    EXPECT_FALSE(calls.ReadCallList(id));
    // Clearing leaves the queue alone.
    calls.WriteCallList(DwordList{8});
    calls.Clear();
    EXPECT_TRUE(calls.ReadCallList(id));
    EXPECT_EQ(8u, id);
}

TEST(CallUserManager, LookupsByNumberAndId) {
    CCallUserManager calls;
    calls.AddCallUser(Callee(0, "5550000"));
    calls.AddCallUser(Callee(2, "5550002"));
    calls.AddCallUser(Callee(8, "5550002"));
    // Id 0 is not found by call id even though such a record was just added; the next line still
    // reaches it by its number.
    EXPECT_EQ(nullptr, calls.GetCallUserByCallID(0));
    EXPECT_NE(nullptr, calls.GetCallUserByPhone("5550000"));
    CallUserInfo out;
    // Calls 2 and 8 share this number. Call 2 is both the first added and the lowest id, so the
    // check does not settle which of the two decides.
    ASSERT_TRUE(calls.GetCallUserByPhone("5550002", &out));
    EXPECT_EQ(2u, out.id);
    // Without a place for the result the lookup gives false, although the number is held.
    EXPECT_FALSE(calls.GetCallUserByPhone("5550002", nullptr));
    EXPECT_FALSE(calls.GetCallUserByPhone("nobody", &out));
    EXPECT_EQ(nullptr, calls.GetCallUserByPhone("nobody"));
    calls.DelCallUser(Callee(2, "5550002"));
    // Deleting call 2 must leave the index pair of call 8 in place, so the shared number now leads
    // to 8.
    EXPECT_EQ(8u, calls.GetCallUserByPhone("5550002")->id);
    calls.AddCallingUser(8);
    // Records are still held at this point, so the two checks below show that Init drops them.
    calls.Init();
    EXPECT_FALSE(calls.IsHaveCallPhone());
    EXPECT_FALSE(calls.IsHaveCallNumber("5550002"));
}

}  // namespace
