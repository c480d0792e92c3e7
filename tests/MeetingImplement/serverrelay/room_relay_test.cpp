// Room-wide commands through the relay: room state, layout, caption, water
// mark and room configuration in the forms a meeting server sends them,
// chat messages numbered by the server, and calls answered.
#include "RelayTestSupport.h"

namespace {

using namespace meetingcore;
using relaytest::Client;
using relaytest::kRoom;
typedef MeetingServerProtocol MSP;

::testing::Environment* const g_framework = ::testing::AddGlobalTestEnvironment(new tamtest::Framework);

typedef relaytest::TwoUsers RoomRelay;

TEST_F(RoomRelay, RoomStateAndLayoutReachEveryoneAsTheirNotices) {
    RoomInfo room;
    room.is_locked = 1;
    room.room_mode = 1;
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::SetMeetingState, static_cast<RV_UINT32>(MS_LOCK | MS_MODE), room));
    MeetingLayoutInfo layout;
    layout.user = alice->id;
    layout.wnd_state[0] = RoomWndState();
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::SendRoomWndState, layout));
    for (Client* c : {alice, bob}) {
        SessionMsgPtr state = c->inbox.Wait(6610);
        ASSERT_TRUE(state) << c->id;
        EXPECT_TRUE((TieSessionData<RV_UINT32, RoomInfo>(state, [](RV_UINT32& flags, RoomInfo& got) {
            EXPECT_EQ(static_cast<RV_UINT32>(MS_LOCK | MS_MODE), flags);
            EXPECT_EQ(1, got.is_locked);
        })));
        SessionMsgPtr wnd = c->inbox.Wait(6613);
        ASSERT_TRUE(wnd) << c->id;
        EXPECT_TRUE(TieSessionData<MeetingLayoutInfo>(wnd, [](MeetingLayoutInfo& got) {
            EXPECT_EQ(1001u, got.user);
            EXPECT_FALSE(got.wnd_state.empty());
        }));
    }
}

TEST_F(RoomRelay, CaptionArrivesWithItsDurationInsideDataAndItsCloseReachesEveryone) {
    RoomChar caption;
    caption.duration = 45;
    caption.content = "Break until ten";
    caption.roll_time = 3;
    caption.font_color = 0xff00ff;
    caption.font_size = 4;
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::SetMeetingChar, caption));
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::CloseMeetingChar));
    for (Client* c : {alice, bob}) {
        SessionMsgPtr notice = c->inbox.Wait(6615);
        ASSERT_TRUE(notice) << c->id;
        EXPECT_TRUE(TieSessionData<RoomChar>(notice, [](RoomChar& got) {
            EXPECT_EQ(45u, got.duration) << "the notice reads the duration from Data";
            EXPECT_EQ("Break until ten", got.content);
            EXPECT_EQ(4, got.font_size);
        }));
        EXPECT_TRUE(c->inbox.WaitCommand(6650)) << c->id;
    }
}

TEST_F(RoomRelay, WaterMarkArrivesAsRoomDataWithItsValuesOnTheCommand) {
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::SetWaterMark, 1, 30));
    for (Client* c : {alice, bob}) {
        SessionMsgPtr notice = c->inbox.Wait(6619);
        ASSERT_TRUE(notice) << c->id;
        EXPECT_TRUE((TieSessionData<RV_UINT32, SessionMsgPtr>(notice, [](RV_UINT32& kind, SessionMsgPtr& data) {
            EXPECT_EQ(6750u, kind);
            EXPECT_TRUE((TieSessionData<RV_INT32, RV_INT32>(data, [](RV_INT32& state, RV_INT32& timer) {
                EXPECT_EQ(1, state);
                EXPECT_EQ(30, timer);
            })));
        })));
    }
}

TEST_F(RoomRelay, RoomConfigurationAnswersTheAskerWithTheInviteCodeAndAnEmptyPollingList) {
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::GetMeetingInviteCode));
    SessionMsgPtr reply = alice->inbox.Wait(6634);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(TieSessionData<SessionMsgPtrMap>(reply, [](SessionMsgPtrMap& config) {
        ASSERT_EQ(1u, config.count(1));
        EXPECT_EQ(0u, config.count(2));
        EXPECT_TRUE(TieSessionData<RVStringMap>(config[1], [](RVStringMap& codes) {
            EXPECT_EQ(testserver::RoomRelay::InviteCode(kRoom), codes["Default"]);
        }));
    }));
    ASSERT_TRUE(bob->link->SendSessionData(&MSP::QueryVideoPolling));
    reply = bob->inbox.Wait(6634);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(TieSessionData<SessionMsgPtrMap>(reply, [](SessionMsgPtrMap& config) {
        EXPECT_EQ(0u, config.count(1));
        ASSERT_EQ(1u, config.count(2));
        EXPECT_TRUE((
            TieSessionData<RV_INT32, VideoPollingParamList>(config[2], [](RV_INT32& end, VideoPollingParamList& lists) {
                EXPECT_EQ(1, end);
                EXPECT_TRUE(lists.empty());
            })));
    }));
    RoundTrip(*alice);
    EXPECT_EQ(1u, alice->inbox.Count(6634)) << "the answer goes to the asker only";
}

// Fault: a chat message could be sent in another user's name.
TEST_F(RoomRelay, ChatMessagesAreNumberedAndCarryTheSendingUser) {
    ChatMsgInfo message;
    message.src_user_id = 1002;  // claimed
    message.dst_user_id = 0;
    message.msg = "hello room";
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::SendChatMsg, message));
    message.dst_user_id = 1002;
    message.msg = "hello bob";
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::SendChatMsg, message));
    ASSERT_TRUE(bob->inbox.WaitCommand(6612, 2));
    std::vector<ChatMsgInfo> got;
    for (const relaytest::Received& r : bob->inbox.All()) {
        if (r.command != 6612) continue;
        TieSessionData<ChatMsgInfo>(r.payload, [&](ChatMsgInfo& m) { got.push_back(m); });
    }
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ("hello room", got[0].msg);
    EXPECT_EQ(1001u, got[0].src_user_id);
    EXPECT_EQ(0u, got[0].dst_user_id);
    EXPECT_EQ("hello bob", got[1].msg);
    EXPECT_EQ(1001u, got[1].src_user_id);
    EXPECT_EQ(got[0].msg_number + 1, got[1].msg_number);
    RoundTrip(*alice);
    EXPECT_EQ(0u, alice->inbox.Count(6612)) << "the sender shows its own message";
}

TEST_F(RoomRelay, ACallIsAnsweredWithItsCalleesAndTheirStates) {
    CallUserInfo callee;
    callee.phone_number = "5550100";
    callee.nickname = "Front desk";
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::CallInvitation, CALL_TYPE_PHONE, CallUserInfoList{callee}));
    SessionMsgPtr reply = alice->inbox.Wait(6742);
    ASSERT_TRUE(reply);
    EXPECT_TRUE((TieSessionData<CallType, RV_INT32, CallUserInfoList>(
        reply, [](CallType& type, RV_INT32& result, CallUserInfoList& callees) {
            EXPECT_EQ(CALL_TYPE_PHONE, type);
            EXPECT_EQ(0, result);
            ASSERT_EQ(1u, callees.size());
            EXPECT_EQ("5550100", callees.front().phone_number);
            EXPECT_NE(0u, callees.front().virtual_user_id);
        })));
    for (Client* c : {alice, bob}) EXPECT_TRUE(c->inbox.Wait(6745)) << c->id;
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::Hangup, CALL_TYPE_PHONE, CallUserInfoList{callee}));
    SessionMsgPtr hung = alice->inbox.Wait(6744);
    ASSERT_TRUE(hung);
    EXPECT_TRUE(
        (TieSessionData<CallType, RV_INT32, CallUserInfo>(hung, [](CallType&, RV_INT32& result, CallUserInfo& user) {
            EXPECT_EQ(0, result);
            EXPECT_EQ("5550100", user.phone_number);
        })));
    EXPECT_TRUE(bob->inbox.WaitCommand(6745, 2));
}

TEST_F(RoomRelay, ClosingTheRoomReachesEveryone) {
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::CloseRoom, 3, std::string("over")));
    for (Client* c : {alice, bob}) {
        SessionMsgPtr closed = c->inbox.Wait(6607);
        ASSERT_TRUE(closed) << c->id;
        EXPECT_TRUE((TieSessionData<RV_INT32, RV_STRING>(closed, [](RV_INT32& reason, RV_STRING& description) {
            EXPECT_EQ(3, reason);
            EXPECT_EQ("over", description);
        })));
    }
}

}  // namespace
