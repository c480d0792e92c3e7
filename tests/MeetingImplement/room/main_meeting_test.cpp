// The main-room mirror: a group room hands the main room's commands to its
// mirror, which keeps the main room's participants current and reports to
// its own observers, never touching the group room.
#include <gtest/gtest.h>

#include "RoomTestSupport.h"
#include "tamblin/SessionDefine.h"

using namespace roomtest;

namespace {

// Two containers with one room each, the group's container pointing at the main one. Commands go
// in through the group room, their effect is looked for in the main container's user manager, and
// three logs show which observers were told.
class MainMirror : public RoomPartsTest {
protected:
    void SetUp() override {
        RoomPartsTest::SetUp();
        main = std::make_unique<RoomData>();
        group = std::make_unique<RoomData>(&main->data);
        // The listener role holds no permission at all, which lets a test see what is taken away
        // from such a user.
        Roles(&main->data, {{"attendee", AllPermissions()}, {"listener", {}}});
        Roles(&group->data, {{"attendee", AllPermissions()}});
        main_room = std::make_unique<MeetingRoom>(&main->data);
        group_room = std::make_unique<MeetingRoom>(&group->data);
        ASSERT_TRUE(main_room->InitMeeting());
        ASSERT_TRUE(group_room->InitMeeting());
        // The observers are added last, so nothing that happens during the setup reaches the logs.
        main_room->AddNotify(&main_log);
        group_room->AddNotify(&group_log);
        group_room->GetMainMeeting()->AddNotify(&mirror_log);
    }
    // Rooms go before the containers they point into, and the group's container goes before the
    // main one it refers to.
    void TearDown() override {
        group_room.reset();
        main_room.reset();
        group.reset();
        main.reset();
        RoomPartsTest::TearDown();
    }
    // Unpacks the table and gives it straight to the engine, as no room exists yet. The result of
    // the tie is not checked, so if the types here stopped matching RoleTableCommand the engine
    // would silently get no roles.
    static void Roles(MeetingDataContainer* data, const RoleTable& table) {
        auto cmd = RoleTableCommand(table);
        TieSessionData<RoleInfoListPtr, RolePermissionInfoMapPtr>(
            cmd->msg, [&](RoleInfoListPtr& roles, RolePermissionInfoMapPtr& permissions) {
                data->role_permission_engine->UpdateInitCompleted(roles, permissions);
            });
    }
    void ToMirror(RV_UINT32 id, SessionMsgPtr msg) {
        // The temporary command lives until the end of this statement, which covers the whole
        // call.
        group_room->OnMainMeetingServerMessage(Command(id, std::move(msg)).get());
    }
    // The payload has two user lists and a permission map. Only the first list is filled, but all
    // three types must be there for the consumer to accept it.
    void Enter(const RoomUserInfoList& users) {
        ToMirror(6602, MakeSessionMsg<RoomUserInfoList, RoomUserInfoList, UserPermissionMap>(users, RoomUserInfoList(),
                                                                                             UserPermissionMap()));
    }

    std::unique_ptr<RoomData> main;
    std::unique_ptr<RoomData> group;
    std::unique_ptr<MeetingRoom> main_room;
    std::unique_ptr<MeetingRoom> group_room;
    StateLog main_log;
    StateLog group_log;
    MainLog mirror_log;
};

TEST_F(MainMirror, UsersEnteringTheMainRoomGoToItsUserManagerOnly) {
    RoomUserInfo sharer = User(7);
    sharer.app_share.state = DONE;
    sharer.media_share.state = 1;
    sharer.state.presenter = DONE;
    RoomUserInfo listener = User(8, "listener");
    listener.audio_channel.is_have_audio = 1;
    listener.video_channels[1] = Camera(1);
    Enter({sharer, listener});
    // Mask 11 is 1 + 2 + 8, three bits, and user 7 entered with three states set: application
    // share, media share and presenter. The listener has none of them and gets no state line.
    EXPECT_EQ((std::vector<std::string>{"enter 2", "state 11 7"}), mirror_log.lines);
    ASSERT_NE(nullptr, main->Users()->GetUserObj(7));
    ASSERT_NE(nullptr, main->Users()->GetUserObj(8));
    // The listener's role has no permissions, so its audio and its camera are removed before the
    // user is stored.
    EXPECT_EQ(0, main->Users()->GetUserObj(8)->audio_channel.is_have_audio);
    EXPECT_TRUE(main->Users()->GetUserObj(8)->video_channels.empty());
    EXPECT_EQ(nullptr, group->Users()->GetUserObj(7));
    EXPECT_TRUE(main_log.lines.empty());
    EXPECT_TRUE(group_log.lines.empty());
}

TEST_F(MainMirror, AnAccountUserLeavingStaysListedOffline) {
    RoomUserInfo account = User(7);
    account.type = 1;
    account.state.presenter = DONE;
    account.audio_channel.state = DONE;
    RoomUserInfo guest = User(8);
    guest.video_channels[1] = Camera(1, DONE);
    // The users are put into the manager directly, so the log holds no enter lines.
    main->Users()->AddUser(account);
    main->Users()->AddUser(guest);
    ToMirror(6605, MakeSessionMsg<RV_UINT32>(7u));
    ToMirror(6605, MakeSessionMsg<RV_UINT32>(8u));
    ToMirror(6605, MakeSessionMsg<RV_UINT32>(9u));
    // What a user still had switched on is reported before the leaving. User 7 had presenter and
    // audio, giving 65 = 64 + 1; user 8 had only a camera, giving 128. User 9 was never listed,
    // and its leaving is still passed on.
    EXPECT_EQ((std::vector<std::string>{"state 65 7", "leave 7", "state 128 8", "leave 8", "leave 9"}),
              mirror_log.lines);
    const RoomUserInfo* kept = main->Users()->GetUserObj(7);
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(USER_OFFLINE, kept->is_offline);
    EXPECT_EQ(0, kept->state.presenter);
    EXPECT_EQ(0, kept->audio_channel.state);
    EXPECT_EQ(nullptr, main->Users()->GetUserObj(8));
}

// Of the two masked fields, the manager right is stored while out_mute stays as it was, although
// the notification still carries both bits, 272 = 256 + 16. src_user_id is outside the mask and
// keeps its old value 1.
TEST_F(MainMirror, StateChangesFollowTheMainRoomsRules) {
    RoomUserInfo user = User(7);
    user.src_user_id = 1;
    main->Users()->AddUser(user);
    RoomUserInfo change = User(7);
    change.state.out_mute = DONE;
    change.state.manager = DONE;
    change.src_user_id = 5;
    ToMirror(6609, MakeSessionMsg<RV_UINT32, RoomUserInfo>(RV_UINT32(MUS_OUT_MUTE | MUS_MANAGER_RIGHTS), change));
    const RoomUserInfo* stored = main->Users()->GetUserObj(7);
    EXPECT_EQ(0, stored->state.out_mute);
    EXPECT_EQ(DONE, stored->state.manager);
    EXPECT_EQ(1u, stored->src_user_id);
    // An unknown user is added from a default record with the masked fields.
    RoomUserInfo unknown = User(9, "chair");
    unknown.state.presenter = DONE;
    ToMirror(6609, MakeSessionMsg<RV_UINT32, RoomUserInfo>(RV_UINT32(MUS_PRESENTER), unknown));
    ASSERT_NE(nullptr, main->Users()->GetUserObj(9));
    EXPECT_EQ(DONE, main->Users()->GetUserObj(9)->state.presenter);
    // The role in the command was "chair", but role is not among the masked fields, so the new
    // record keeps the default empty one.
    EXPECT_EQ("", main->Users()->GetUserObj(9)->role);
    EXPECT_EQ((std::vector<std::string>{"state 272 7", "state 1 9"}), mirror_log.lines);
}

// Five kinds of command are sent with real payloads and four of them reach the observer. The kick
// carries two numbers, and the first is the one reported.
TEST_F(MainMirror, RoomEventsAreRelayedAndOtherCommandsDropped) {
    ToMirror(6606, MakeSessionMsg<RV_UINT32, RV_UINT32>(4u, 100u));
    ToMirror(6607, MakeSessionMsg<RV_INT32, RV_STRING>(3, std::string("bye")));
    ToMirror(6612, MakeSessionMsg<ChatMsgInfo>(ChatMsgInfo()));
    ToMirror(6604,
             MakeSessionMsg<RV_UINT32, RV_STRING, RV_STRING, RV_INT32>(12u, std::string("a"), std::string("b"), 1));
    ToMirror(6618, MakeSessionMsg<RV_INT32, RV_STRING>(0, std::string("sys")));
    // These ids all carry the same one-number payload, and none of them may add a line.
    for (RV_UINT32 id : {6603u, 6608u, 6610u, 6613u, 6630u, 6631u, 6700u}) ToMirror(id, MakeSessionMsg<RV_UINT32>(7u));
    EXPECT_EQ((std::vector<std::string>{"kicked 4", "closed 3 bye", "chat", "knock 12"}), mirror_log.lines);
    EXPECT_TRUE(group_log.lines.empty());
}

// Tries both ways in, the server message and the session event, on a room whose container has no
// main meeting behind it.
TEST_F(MainMirror, InAMainRoomTheMirrorReceivesNothing) {
    MainLog main_mirror;
    main_room->GetMainMeeting()->AddNotify(&main_mirror);
    main_room->OnMainMeetingServerMessage(
        Command(6602, MakeSessionMsg<RoomUserInfoList, RoomUserInfoList, UserPermissionMap>(
                          RoomUserInfoList{User(7)}, RoomUserInfoList(), UserPermissionMap()))
            .get());
    // In a group room even an unknown user's leaving adds a "leave" line, so an empty log here
    // means that the command was not handled at all.
    main_room->OnMainMeetingSessionEvent(SESSION_EVENT_DATA, Command(6605, MakeSessionMsg<RV_UINT32>(7u)).get());
    EXPECT_TRUE(main_mirror.lines.empty());
    EXPECT_EQ(nullptr, main->Users()->GetUserObj(7));
}

}  // namespace
