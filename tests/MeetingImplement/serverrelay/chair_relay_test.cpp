// The chair's commands and group rooms through the relay: chair rights by
// the room's chair password, exclusive rights held by one user at a time,
// role and user permission changes, group rooms made, entered, closed and
// left for the main room.
#include "RelayTestSupport.h"

namespace {

using namespace meetingcore;
using relaytest::Client;
using relaytest::kRoom;
// Each test sends commands over the real links of alice (1001) and bob (1002), whom the fixture
// has already joined, and then reads what reached the clients' inboxes, unpacking payloads with
// TieSessionData. Commands that come several times are told apart by their count, so the order of
// the sends within a test matters. That a client did not get a command is checked only after a
// RoundTrip on that client, because a count taken earlier could miss one still on its way.
typedef MeetingServerProtocol MSP;

::testing::Environment* const g_framework = ::testing::AddGlobalTestEnvironment(new tamtest::Framework);

typedef relaytest::TwoUsers ChairRelay;

// `given` is turned into a std::string and must not be null; only `room_password` may be.
struct ChairCase {
    const char* name;
    const char* room_password;  // null: the room has none
    const char* given;
    RV_INT32 result;
};

class ChairRights : public ChairRelay, public ::testing::WithParamInterface<ChairCase> {};

TEST_P(ChairRights, AreGrantedByTheRoomsChairPassword) {
    const ChairCase& c = GetParam();
    // Set before the request goes out, since the answer depends on it. In the NoPassword row
    // nothing is set, and an empty password is expected to be accepted with result 0.
    if (c.room_password) relay->Chair().SetChairPassword(kRoom, c.room_password);
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::RequestChairRights, RV_BYTE{3}, std::string(c.given)));
    SessionMsgPtr reply = alice->inbox.Wait(6611);
    ASSERT_TRUE(reply);
    EXPECT_TRUE((TieSessionData<RV_INT32, RV_BYTE>(reply, [&](RV_INT32& result, RV_BYTE& right) {
        EXPECT_EQ(c.result, result);
        // The request carries 3 but the reply is expected to carry 2 in every row, the refused one
        // included, so the outcome shows in the result alone.
        EXPECT_EQ(2, right);
    })));
    // Anything sent to bob earlier arrives ahead of his 6603, so the count below cannot pass
    // merely by being early.
    RoundTrip(*bob);
    EXPECT_EQ(0u, bob->inbox.Count(6611));
}

INSTANTIATE_TEST_SUITE_P(Relay, ChairRights,
                         ::testing::Values(ChairCase{"NoPassword", nullptr, "", 0},
                                           ChairCase{"RightPassword", "9876", "9876", 0},
                                           ChairCase{"WrongPassword", "9876", "1111", 1}),
                         [](const ::testing::TestParamInfo<ChairCase>& param_info) {
                             // gtest puts this name into the test's name, so rows need distinct
                             // names made of letters, digits or underscores.
                             return std::string(param_info.param.name);
                         });

// The nth (from 1) 6630 a client received: other commands may come in between.
SessionMsgPtr NthRights(Client* c, size_t nth) {
    // Works on what has arrived so far and does not wait, so callers first wait for the nth 6630.
    // The count drops only on a 6630: with nth 2 the first one makes it 1, the second makes it 0
    // and is returned.
    for (const relaytest::Received& r : c->inbox.All()) {
        if (r.command == 6630 && --nth == 0) return r.payload;
    }
    return nullptr;
}

// Gives the user named in a 6630 and writes its result code through `result`, which must not be
// null. If the lambda never runs, the return is 0 and `*result` keeps its earlier value.
RV_UINT32 Holder(const SessionMsgPtr& reply, RV_INT32* result) {
    RV_UINT32 holder = 0;
    TieSessionData<RV_INT32, OperateRightsData>(reply, [&](RV_INT32& r, OperateRightsData& data) {
        *result = r;
        holder = data.user;
    });
    return holder;
}

// The 6630 counts rest on who hears what. Alice's take reaches both (alice 1, bob 1), bob's
// refusal only him (1, 2), alice's release both (2, 3), and bob's take both again, which is
// alice's third.
TEST_F(ChairRelay, AnExclusiveRightIsHeldByOneUserAtATime) {
    OperateRightsData layout;
    layout.operate = OperateRightsData::QUERY_RIGHTS;
    layout.rights = OperateRightsData::BROADCAST_LAYOUT;
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::OperateRights, layout));
    // Starts at a value no reply is expected to carry, so a 0 below must come from an unpacked
    // payload.
    RV_INT32 result = -1;
    for (Client* c : {alice, bob}) {
        ASSERT_TRUE(c->inbox.WaitCommand(6630)) << c->id;
        EXPECT_EQ(1001u, Holder(c->inbox.Wait(6630), &result)) << c->id;
        EXPECT_EQ(0, result);
    }
    ASSERT_TRUE(bob->link->SendSessionData(&MSP::OperateRights, layout));
    ASSERT_TRUE(bob->inbox.WaitCommand(6630, 2));
    EXPECT_EQ(1001u, Holder(NthRights(bob, 2), &result)) << "the reply names the holder";
    EXPECT_EQ(1, result);

    // The same object is reused with only the operation changed, so the release names the right
    // that was taken.
    layout.operate = OperateRightsData::FREE_RIGHTS;
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::OperateRights, layout));
    ASSERT_TRUE(bob->inbox.WaitCommand(6630, 3));
    // A release still names the user who gave the right up, not an empty holder.
    EXPECT_EQ(1001u, Holder(NthRights(bob, 3), &result));
    EXPECT_EQ(0, result);
    ASSERT_TRUE(alice->inbox.WaitCommand(6630, 2));
    // The wait above shows that two have come; the round trip lets a stray third arrive before the
    // exact count is checked.
    RoundTrip(*alice);
    EXPECT_EQ(2u, alice->inbox.Count(6630)) << "the refusal went to bob alone";

    layout.operate = OperateRightsData::QUERY_RIGHTS;
    ASSERT_TRUE(bob->link->SendSessionData(&MSP::OperateRights, layout));
    ASSERT_TRUE(alice->inbox.WaitCommand(6630, 3));
    EXPECT_EQ(1002u, Holder(NthRights(alice, 3), &result));
    EXPECT_EQ(0, result);
}

TEST_F(ChairRelay, PermissionChangesReachEveryoneOneCodeAtATime) {
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::SetRolePermission, RVStringVector{"attendee"},
                                             RVStringHashSet{"ShareScreen"}, RVStringHashSet{"OperatePublicChat"}));
    // A change for a single user goes out as 6635, so it adds nothing to the 6632 list compared
    // below.
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::SetUserPermission, 1002u, RVStringHashSet{"StartRecord"},
                                             RVStringHashSet{}));
    for (Client* c : {alice, bob}) {
        // Both 6632 must be in before the inbox is copied, as the loop below looks at it once.
        ASSERT_TRUE(c->inbox.WaitCommand(6632, 2)) << c->id;
        std::vector<std::string> changes;
        for (const relaytest::Received& r : c->inbox.All()) {
            if (r.command != 6632) continue;
            TieSessionData<RV_STRING, RV_STRING, RV_INT32>(
                r.payload, [&](RV_STRING& role, RV_STRING& code, RV_INT32& v) {
                    changes.push_back(role + ":" + code + "=" + std::to_string(v));
                });
        }
        // The first set sent gives the value 1 and the second 0. The comparison also fixes the
        // order, enabled codes before disabled ones.
        EXPECT_EQ((std::vector<std::string>{"attendee:ShareScreen=1", "attendee:OperatePublicChat=0"}), changes);
        SessionMsgPtr user = c->inbox.Wait(6635);
        ASSERT_TRUE(user) << c->id;
        EXPECT_TRUE((TieSessionData<RV_UINT32, RV_STRING, PermissionState>(
            user, [](RV_UINT32& id, RV_STRING& code, PermissionState& state) {
                EXPECT_EQ(1002u, id);
                EXPECT_EQ("StartRecord", code);
                EXPECT_EQ(PS_ENABLE, state);
            })));
    }
}

TEST_F(ChairRelay, GroupRoomsAreMadeEnteredAndClosed) {
    GroupRoomInfo team;
    team.room_theme = "Team A";
    team.is_enable_join = 1;
    team.max_user_count = 4;
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::CreateGroupRoom, GroupRoomList{team}));
    RV_UINT32 group_id = 0;
    for (Client* c : {alice, bob}) {
        SessionMsgPtr created = c->inbox.Wait(6623);
        ASSERT_TRUE(created) << c->id;
        EXPECT_TRUE(TieSessionData<GroupRoomList>(created, [&](GroupRoomList& rooms) {
            // A failed ASSERT here leaves only the lambda, which keeps front() off an empty list;
            // group_id then keeps its old value.
            ASSERT_EQ(1u, rooms.size());
            group_id = rooms.front().id;
            EXPECT_EQ("Team A", rooms.front().room_theme);
            EXPECT_EQ(1001u, rooms.front().creator_user_id);
            EXPECT_EQ(4u, rooms.front().max_user_count);
        }));
    }
    // The id is chosen on the server's side and learned from the 6623, and the rest of the test
    // depends on it.
    ASSERT_NE(0u, group_id);
    EXPECT_TRUE(env.server.Room(group_id)) << "the server holds the group room";
    EXPECT_EQ(std::vector<RV_UINT32>{group_id}, relay->Chair().GroupRooms(kRoom));

    GroupRoomUserMap sent;
    // The map key and the id inside the entry are the same user; the rights value 1 comes back as
    // the second field of bob's 6624.
    sent[1002].id = 1002;
    sent[1002].rights = 1;
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::EnterGroupRoom, group_id, sent));
    SessionMsgPtr enter = bob->inbox.Wait(6624);
    ASSERT_TRUE(enter);
    EXPECT_TRUE((TieSessionData<RV_UINT32, RV_BYTE, GroupRoomInfo>(
        enter, [&](RV_UINT32& from, RV_BYTE& right, GroupRoomInfo& room) {
            EXPECT_EQ(1001u, from);
            EXPECT_EQ(1, right);
            EXPECT_EQ(group_id, room.id);
            EXPECT_EQ("tok-1002", room.token) << "the token bob logged in with";
            EXPECT_EQ(env.server.Link(), room.srv_addr);
            EXPECT_FALSE(room.room_srv_node_id.empty());
        })));

    ASSERT_TRUE(alice->link->SendSessionData(&MSP::EnterMainRoom, UintList{1002}));
    SessionMsgPtr back = bob->inbox.Wait(6626);
    ASSERT_TRUE(back);
    EXPECT_TRUE(TieSessionData<RV_UINT32>(back, [](RV_UINT32& from) { EXPECT_EQ(1001u, from); }));

    // 4242 is no group room, and the 6625 is expected to list only the room that was really
    // closed.
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::CloseGroupRoom, UintList{group_id, 4242}));
    for (Client* c : {alice, bob}) {
        SessionMsgPtr closed = c->inbox.Wait(6625);
        ASSERT_TRUE(closed) << c->id;
        EXPECT_TRUE(TieSessionData<UintList>(closed, [&](UintList& rooms) { EXPECT_EQ(UintList{group_id}, rooms); }));
    }
    EXPECT_TRUE(relay->Chair().GroupRooms(kRoom).empty());
    // Alice sent the enter and return commands for bob, so neither 6624 nor 6626 may have come to
    // her.
    RoundTrip(*alice);
    EXPECT_EQ(0u, alice->inbox.Count(6624));
    EXPECT_EQ(0u, alice->inbox.Count(6626));
}

}  // namespace
