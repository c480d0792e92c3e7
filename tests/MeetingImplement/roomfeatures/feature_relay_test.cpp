// Each feature operation of one room over a real meeting-server link to the
// loopback test server: the fields the server receives and, where the relay
// carries the command on, the notification the other room gives. Alice (100)
// and Bob (200) each have a room of their own, started by the role table.
#include <gtest/gtest.h>

#include <cstring>

#include "FeatureTestSupport.h"
#include "LogCapture.h"
#include "RelayTestSupport.h"
#include "runtime/MeetingConfig.h"
#include "tinyxml.h"

using namespace featuretest;
using testserver::ReceivedCommand;

namespace {

::testing::Environment* const g_framework = ::testing::AddGlobalTestEnvironment(new tamtest::Framework);

// The ids double as the numbers in the expected texts: "chat 100 200 ..." is a message from Alice
// to Bob.
constexpr RV_UINT32 kAlice = 100;
constexpr RV_UINT32 kBob = 200;
const char* const kFileLink = "TCP:127.0.0.1:2000;";

// One process-wide capture of the client log (the log is process-wide too).
testlog::LogCapture& ClientLog() {
    static testlog::LogCapture* log = new testlog::LogCapture();
    return *log;
}

// "val" of the field at path below e ("Data/Content"); "" when missing.
std::string Val(const TiXmlElement* e, const std::string& path) {
    // For "Data/Content" the first round ends at 4, takes "Data" and goes on at 5; the second
    // finds no slash, ends at the length 12 and takes "Content". A missing element makes e null
    // and stops the walk. Of several elements with the same name the first is read.
    size_t begin = 0;
    while (e && begin < path.size()) {
        const size_t end = std::min(path.find('/', begin), path.size());
        e = e->FirstChildElement(path.substr(begin, end - begin).c_str());
        begin = end + 1;
    }
    const char* val = e ? e->Attribute("val") : nullptr;
    return val ? val : "";
}

// The number of the command nested in a 6700, read from its "msg" element. A command without one
// gives "", so a comparison fails instead of crashing.
std::string SubId(const ReceivedCommand& c) {
    const TiXmlElement* msg = c.cmd ? c.cmd->FirstChildElement("msg") : nullptr;
    const char* id = msg ? msg->Attribute("id") : nullptr;
    return id ? id : "";
}

// One side of the relay. The client belongs to the base fixture's connection and is only pointed
// to; data is declared before room because the room holds a pointer into it and has to be
// destroyed first.
struct Member {
    RV_UINT32 id = 0;
    relaytest::Client* client = nullptr;
    std::unique_ptr<roomtest::RoomData> data;
    std::unique_ptr<MeetingRoom> room;
    Heard heard;
};

// Two rooms, each with its own link to the same server. The rooms are used on the meeting thread
// alone, through OnMeetingThread, Do and Deliver, while the tests wait on their own thread for
// what the server received and what the other room heard.
class FeatureRelay : public relaytest::RelayRoom {
protected:
    // The parts are installed before any room is made, and the probe must exist before Make, which
    // already works through it. The users are entered in each other's rooms once both rooms exist.
    void SetUp() override {
        ClientLog();
        InstallRoomEngineParts(&MeetingParts());
        relaytest::RelayRoom::SetUp();
        probe = std::make_unique<linktest::MeetingThreadProbe>(&env.meeting);
        Make(&alice, kAlice, "alice", roomtest::AllPermissions());
        Make(&bob, kBob, "bob", BobPermissions());
        OnMeetingThread([this] {
            alice.data->Users()->AddUser(roomtest::User(kBob));
            bob.data->Users()->AddUser(roomtest::User(kAlice));
        });
    }
    // The rooms are destroyed on the thread that uses them, so no command can be in the middle of
    // being handled. That needs the probe, which therefore goes afterwards, followed by the links
    // and finally the parts.
    void TearDown() override {
        OnMeetingThread([this] {
            for (Member* m : {&alice, &bob}) {
                m->room.reset();
                m->data.reset();
            }
        });
        probe.reset();
        relaytest::RelayRoom::TearDown();
        ResetMeetingParts();
    }
    // Changes Bob's role only; Alice keeps every right. A request she sends can thus be turned
    // down by the receiving room.
    virtual std::vector<std::string> BobPermissions() { return roomtest::AllPermissions(); }

    // The link and the local user are put into the data before the room is made from it. The role
    // table then starts the room, and the listener is added last, so what the start itself causes
    // is not recorded.
    void Make(Member* m, RV_UINT32 id, const std::string& name, const std::vector<std::string>& permissions) {
        m->id = id;
        m->client = &Join(id, name);
        OnMeetingThread([&] {
            m->data = std::make_unique<roomtest::RoomData>();
            RoomUserInfo local = roomtest::User(id);
            m->data->Users()->SetLocalUser(&local);
            m->data->data.meeting_server = m->client->link;
            m->room = std::make_unique<MeetingRoom>(&m->data->data);
            m->room->InitMeeting();
            m->room->OnMeetingServerMessage(roomtest::RoleTableCommand({{"attendee", permissions}}).get());
            m->heard.Listen(m->room.get());
        });
    }
    // Returns after the work has run. The callers depend on this: their work captures locals by
    // reference, and they read the results right after the call.
    void OnMeetingThread(std::function<void()> work) { probe->Run(std::move(work)); }
    // Runs one operation on a feature of the member's room, on the meeting thread. If the feature
    // is missing, the assertion leaves only the lambda: the failure is recorded, op is skipped and
    // the test goes on.
    template <class Action>
    void Do(Member& m, IAction* MeetingRoomFeatures::*slot, std::function<void(Action*)> op) {
        OnMeetingThread([&] {
            Action* action = FeatureOf<Action>(m.room.get(), slot);
            ASSERT_NE(nullptr, action);
            op(action);
        });
    }
    void Deliver(Member& m, RV_UINT32 id, SessionMsgPtr msg) {
        // Hands the room a command directly, without the server. It serves for replies and notices
        // that a test supplies itself.
        OnMeetingThread([&] { m.room->OnMeetingServerMessage(roomtest::Command(id, std::move(msg)).get()); });
    }
    // The count-th command `id` the member's session sent (1 = the first).
    ReceivedCommand Sent(Member& m, RV_UINT32 id, size_t count = 1) {
        // Stays empty if the command does not arrive in time. The failure is recorded here, and
        // Val and SubId accept the empty result, so a caller may also use Sent just as a check and
        // ignore what it returns.
        ReceivedCommand found;
        // The records are read through the server's own lock: polled, not waited on under it.
        EXPECT_TRUE(linktest::Eventually([&] {
            // Every poll scans the whole record from its start, so the count begins again at 0.
            // The order is that of arrival on this member's session, which makes the second 6504
            // the answer to the second user.
            size_t n = 0;
            for (const ReceivedCommand& c : env.server.ReceivedOn(m.client->session)) {
                if (c.id == id && ++n == count) {
                    found = c;
                    return true;
                }
            }
            return false;
        })) << "no command "
            << id << " #" << count << " from " << m.id;
        return found;
    }
    // Does not wait, but counts what has arrived so far. A test that expects a low number has to
    // wait first for something sent later or at the same time.
    size_t CountSent(Member& m, RV_UINT32 id) {
        size_t n = 0;
        for (const ReceivedCommand& c : env.server.ReceivedOn(m.client->session)) n += c.id == id;
        return n;
    }
    std::unique_ptr<linktest::MeetingThreadProbe> probe;
    Member alice;
    Member bob;
};

TEST_F(FeatureRelay, TheChairRequestCarriesThePasswordOnlyInTheCommand) {
    const std::string secret = "Chair-Secret-7731";
    // Cleared so that the checks below see the log of this request alone.
    ClientLog().Clear();
    Do<IMeetingUserControlAction>(alice, &MeetingRoomFeatures::user_control,
                                  [&](IMeetingUserControlAction* a) { a->RequestChairRights(2, secret); });
    const ReceivedCommand request = Sent(alice, 6511);
    EXPECT_EQ("2", Val(request.cmd.get(), "ChairRight"));
    EXPECT_EQ(secret, Val(request.cmd.get(), "ChairPwd"));
    // The reply makes Alice manager and tells her room.
    Deliver(alice, 6611, MakeSessionMsg<RV_INT32, RV_BYTE>(0, RV_BYTE{2}));
    EXPECT_TRUE(alice.heard.Wait("chair 0 2")) << alice.heard.Joined();
    EXPECT_TRUE(alice.heard.Wait("state 256 100 manager 2")) << alice.heard.Joined();
    EXPECT_EQ(std::string::npos, ClientLog().Text().find(secret));
    // The request must have left its line in the log. Without this check, a capture that recorded
    // nothing would also pass the search for the password.
    EXPECT_NE(std::string::npos, ClientLog().Text().find("RequestChairRights()"));
    for (const std::string& line : env.ServerLog()) EXPECT_EQ(std::string::npos, line.find(secret)) << line;
}

TEST_F(FeatureRelay, TheLockIsStoredAtOnceSentAloneAndConfirmedByTheRoomState) {
    // The value is read in the same piece of work as LockRoom, so no confirmation from the server
    // can be handled on that thread in between. A 1 here was stored by the call itself.
    RV_BYTE stored = 0;
    Do<ILockMeetingRoomAction>(alice, &MeetingRoomFeatures::lock_room, [&](ILockMeetingRoomAction* a) {
        a->LockRoom();
        stored = alice.data->data.meeting_config->ReadRoomInfo()->is_locked;
    });
    EXPECT_EQ(1, stored);
    const ReceivedCommand lock = Sent(alice, 6510);
    ASSERT_TRUE(lock.cmd);
    EXPECT_EQ("1", Val(lock.cmd.get(), "Lock"));
    // Counts the direct children of the command: the lock must travel alone, without the other
    // settings of the room.
    int fields = 0;
    for (const TiXmlElement* f = lock.cmd->FirstChildElement(); f; f = f->NextSiblingElement()) ++fields;
    EXPECT_EQ(1, fields);
    EXPECT_TRUE(alice.heard.Wait("room 1 locked 1")) << alice.heard.Joined();
    EXPECT_TRUE(bob.heard.Wait("room 1 locked 1")) << bob.heard.Joined();
    Do<ILockMeetingRoomAction>(alice, &MeetingRoomFeatures::lock_room,
                               [](ILockMeetingRoomAction* a) { a->UnlockRoom(); });
    // The second 6510 of this session, since the first was the lock.
    EXPECT_EQ("0", Val(Sent(alice, 6510, 2).cmd.get(), "Lock"));
    EXPECT_TRUE(bob.heard.Wait("room 1 locked 0")) << bob.heard.Joined();
}

TEST_F(FeatureRelay, KnockingUsersAreLetInOrTurnedAway) {
    // Both answers use the same command and differ in the Allow field. The order of the calls is
    // the order of arrival, so the first record must hold user 7 with 1 and the second user 8 with
    // 0.
    Do<ILockMeetingRoomAction>(alice, &MeetingRoomFeatures::lock_room, [](ILockMeetingRoomAction* a) {
        a->AllowKnockUser(7);
        a->DisallowKnockUser(8);
    });
    const ReceivedCommand allow = Sent(alice, 6504);
    const ReceivedCommand refuse = Sent(alice, 6504, 2);
    EXPECT_EQ("7", Val(allow.cmd.get(), "UserID"));
    EXPECT_EQ("1", Val(allow.cmd.get(), "Allow"));
    EXPECT_EQ("8", Val(refuse.cmd.get(), "UserID"));
    EXPECT_EQ("0", Val(refuse.cmd.get(), "Allow"));
}

TEST_F(FeatureRelay, SilenceCaptionAndKickReachTheOtherRoom) {
    RoomChar caption;
    caption.content = "Break until ten";
    caption.duration = 60;
    caption.font_size = 14;
    Do<IMeetingControlAction>(alice, &MeetingRoomFeatures::meeting_control,
                              [](IMeetingControlAction* a) { a->MeetingSilent(); });
    EXPECT_TRUE(bob.heard.Wait("silent")) << bob.heard.Joined();
    Do<IMeetingRoomCharAction>(alice, &MeetingRoomFeatures::room_char,
                               [&](IMeetingRoomCharAction* a) { a->SetMeetingChar(caption); });
    const ReceivedCommand set = Sent(alice, 6515);
    EXPECT_EQ("60", Val(set.cmd.get(), "Duration"));
    EXPECT_EQ("Break until ten", Val(set.cmd.get(), "Data/Content"));
    EXPECT_TRUE(bob.heard.Wait("caption Break until ten 60 14")) << bob.heard.Joined();
    Do<IMeetingRoomCharAction>(alice, &MeetingRoomFeatures::room_char,
                               [](IMeetingRoomCharAction* a) { a->CloseMeetingChar(); });
    // The command has no field worth comparing; the check that it arrived is inside Sent. The same
    // goes for 6528 below.
    Sent(alice, 6550);
    EXPECT_TRUE(bob.heard.Wait("caption closed")) << bob.heard.Joined();
    Do<IMeetingUserControlAction>(alice, &MeetingRoomFeatures::user_control, [](IMeetingUserControlAction* a) {
        a->QueryDeptInfo();
        a->KickUser(kBob);
    });
    Sent(alice, 6528);
    EXPECT_EQ("200", Val(Sent(alice, 6506).cmd.get(), "UserID"));
    EXPECT_TRUE(bob.heard.Wait("kicked by 100")) << bob.heard.Joined();
}

TEST_F(FeatureRelay, WatermarkAbilityAndSwitch) {
    Do<IMeetingWaterMarkAction>(alice, &MeetingRoomFeatures::water_mark,
                                [](IMeetingWaterMarkAction* a) { a->QueryWaterMarkAbility(kAlice); });
    const ReceivedCommand query = Sent(alice, 6700);
    EXPECT_EQ("6748", SubId(query));
    EXPECT_EQ("100", Val(query.cmd.get(), "SrcUserID"));
    // The query names no single receiver but 0, and Bob's room hears it all the same.
    EXPECT_EQ("0", Val(query.cmd.get(), "DstUserID"));
    EXPECT_TRUE(bob.heard.Wait("watermark query 100")) << bob.heard.Joined();

    // The answer goes to Alice alone. Bob's id travels twice, as the sender of the 6700 and as
    // UserID inside the nested message.
    Do<IMeetingWaterMarkAction>(bob, &MeetingRoomFeatures::water_mark,
                                [](IMeetingWaterMarkAction* a) { a->WaterMarkAbilityAck(kBob, kAlice); });
    const ReceivedCommand ack = Sent(bob, 6700);
    EXPECT_EQ("6749", SubId(ack));
    EXPECT_EQ("200", Val(ack.cmd.get(), "SrcUserID"));
    EXPECT_EQ("100", Val(ack.cmd.get(), "DstUserID"));
    EXPECT_EQ("200", Val(ack.cmd.get(), "msg/UserID"));
    EXPECT_TRUE(alice.heard.Wait("watermark ack 200")) << alice.heard.Joined();

    // The switch is not sent as a 6700 but as a room data item, with its two values in a message
    // nested inside. The server returns it to both rooms, so Alice hears her own change too.
    Do<IMeetingWaterMarkAction>(alice, &MeetingRoomFeatures::water_mark,
                                [](IMeetingWaterMarkAction* a) { a->SetWaterMark(TRUE, 30); });
    const ReceivedCommand mark = Sent(alice, 6519);
    EXPECT_EQ("0", Val(mark.cmd.get(), "DataItem/ItemID"));
    EXPECT_EQ("1", Val(mark.cmd.get(), "DataItem/RoomData/msg/WaterMarkState"));
    EXPECT_EQ("30", Val(mark.cmd.get(), "DataItem/RoomData/msg/Timer"));
    EXPECT_TRUE(bob.heard.Wait("watermark 1 30")) << bob.heard.Joined();
    EXPECT_TRUE(alice.heard.Wait("watermark 1 30")) << alice.heard.Joined();
}

TEST_F(FeatureRelay, QuickRollCallStartAnswerAndStop) {
    const GUID call = MakeGuid(42);
    // Starting with nobody listed sends nothing, so the first 6700 from Alice is the start meant
    // for Bob. The count of 1 is taken after Bob has heard it, when an earlier command would
    // already have arrived.
    Do<IMeetingRollCallAction>(alice, &MeetingRoomFeatures::roll_call, [&](IMeetingRollCallAction* a) {
        a->StartQuickRollCall(kAlice, UintList(), call, 30);  // nobody listed: nothing is sent
        a->StartQuickRollCall(kAlice, UintList{kBob}, call, 30);
    });
    const ReceivedCommand start = Sent(alice, 6700);
    EXPECT_EQ("6721", SubId(start));
    EXPECT_EQ("200", Val(start.cmd.get(), "DstUserList/UserID"));
    EXPECT_TRUE(bob.heard.Wait("rollcall start 100 42 30")) << bob.heard.Joined();
    EXPECT_EQ(1u, CountSent(alice, 6700));

    Do<IMeetingRollCallAction>(bob, &MeetingRoomFeatures::roll_call,
                               [&](IMeetingRollCallAction* a) { a->QuickRollCallAck(kBob, kAlice, call); });
    EXPECT_EQ("6723", SubId(Sent(bob, 6700)));
    EXPECT_TRUE(alice.heard.Wait("rollcall ack 200 100 42")) << alice.heard.Joined();

    // Stopping differs from starting: an empty list is still sent. Alice's 6700 commands are
    // therefore the start, the empty stop and the stop for Bob, read below as numbers 2 and 3.
    Do<IMeetingRollCallAction>(alice, &MeetingRoomFeatures::roll_call, [&](IMeetingRollCallAction* a) {
        a->StopQuickRollCall(kAlice, UintList(), call);  // sent with an empty list
        a->StopQuickRollCall(kAlice, UintList{kBob}, call);
    });
    const ReceivedCommand empty_stop = Sent(alice, 6700, 2);
    EXPECT_EQ("6722", SubId(empty_stop));
    ASSERT_TRUE(empty_stop.cmd);
    // The list element itself has to be there, with no user in it; a missing list would be a
    // different command.
    const TiXmlElement* nobody = empty_stop.cmd->FirstChildElement("DstUserList");
    ASSERT_NE(nullptr, nobody);
    EXPECT_EQ(nullptr, nobody->FirstChildElement("UserID"));
    EXPECT_EQ("6722", SubId(Sent(alice, 6700, 3)));
    EXPECT_TRUE(bob.heard.Wait("rollcall stop 100 42")) << bob.heard.Joined();
}

TEST_F(FeatureRelay, ChatAndTheChairsCheck) {
    ChatMsgInfo chat;
    chat.src_user_id = kAlice;
    chat.dst_user_id = kBob;
    chat.msg = "see you at ten";
    chat.msg_number = 7;
    // The check refers to the message by its number, so msg_number 7 comes back as SerialNumber,
    // and TRUE becomes a CheckResult of 1.
    Do<IMeetingMessageAction>(alice, &MeetingRoomFeatures::message, [&](IMeetingMessageAction* a) {
        a->SendChatMsg(chat);
        a->CheckChatMsg(chat, TRUE);
    });
    Sent(alice, 6512);
    const ReceivedCommand check = Sent(alice, 6529);
    EXPECT_EQ("7", Val(check.cmd.get(), "SerialNumber"));
    EXPECT_EQ("1", Val(check.cmd.get(), "CheckResult"));
    EXPECT_TRUE(bob.heard.Wait("chat 100 200 see you at ten")) << bob.heard.Joined();
}

TEST_F(FeatureRelay, AVoteRoundTripWithAGivenUpAnswer) {
    VoteInfo vote;
    vote.id = 5;
    vote.name = "Lunch";
    vote.create_user_id = kAlice;
    Do<IMeetingVoteShareAction>(alice, &MeetingRoomFeatures::vote_share,
                                [&](IMeetingVoteShareAction* a) { a->StartVote(kAlice, UintList{kBob}, vote); });
    EXPECT_EQ("6739", SubId(Sent(alice, 6700)));
    EXPECT_TRUE(bob.heard.Wait("vote start 100 5 Lunch")) << bob.heard.Joined();

    // A given-up answer has the flag set and no items, which Alice's room reports as "giveup 1
    // items 0". It goes to the user who started the vote, not to the room.
    Do<IMeetingVoteShareAction>(bob, &MeetingRoomFeatures::vote_share, [](IMeetingVoteShareAction* a) {
        a->SendVoteResult(kBob, kAlice, 5, TRUE, VoteItemResultList());
    });
    const ReceivedCommand answer = Sent(bob, 6700);
    EXPECT_EQ("6743", SubId(answer));
    EXPECT_EQ("100", Val(answer.cmd.get(), "DstUserID"));
    EXPECT_TRUE(alice.heard.Wait("vote answer 200 5 giveup 1 items 0")) << alice.heard.Joined();

    // The result is sent between stopping and closing, so the inner numbers arrive as 6740, 6742,
    // 6741. Only the start and the result name their receivers; Bob hears the stop and the close
    // as well.
    Do<IMeetingVoteShareAction>(alice, &MeetingRoomFeatures::vote_share, [&](IMeetingVoteShareAction* a) {
        a->StopVote(kAlice, 5);
        a->BroadVoteResult(kAlice, UintList{kBob}, vote);
        a->CloseVote(kAlice, 5);
    });
    // The vote steps travel inside 6700, never as the call commands of the same numbers.
    EXPECT_EQ("6740", SubId(Sent(alice, 6700, 2)));
    EXPECT_EQ("6742", SubId(Sent(alice, 6700, 3)));
    EXPECT_EQ("6741", SubId(Sent(alice, 6700, 4)));
    EXPECT_TRUE(bob.heard.Wait("vote stop 100 5")) << bob.heard.Joined();
    EXPECT_TRUE(bob.heard.Wait("vote result 100 5")) << bob.heard.Joined();
    EXPECT_TRUE(bob.heard.Wait("vote close 100 5")) << bob.heard.Joined();
    // Counted after the last vote step was heard, so everything Alice sent has arrived. A vote
    // step sent as a plain command would be taken for one of the call commands.
    EXPECT_EQ(0u, CountSent(alice, 6741) + CountSent(alice, 6742) + CountSent(alice, 6743));
    EXPECT_EQ(0u, CountSent(bob, 6743));
}

TEST_F(FeatureRelay, CameraControlParametersAndTheVirtualDevice) {
    RemotePTZCameraParam camera;
    camera.media_id = 1;
    camera.name = "front";
    camera.param.baud_rate = 9600;
    camera.param.addr_code = 3;
    // Four requests in one piece of work reach the server as 6700 number 1 to 4 in the order of
    // the calls. The virtual device request further down is number 5.
    Do<IMeetingPTZCameraControlAction>(alice, &MeetingRoomFeatures::ptz_camera_control,
                                       [&](IMeetingPTZCameraControlAction* a) {
                                           a->ControlCamera(kAlice, kBob, 5, 1);
                                           a->QueryCameraParam(kAlice, kBob);
                                           a->SendCameraParam(kAlice, kBob, RemotePTZCameraParamList{camera});
                                           a->SetCameraParam(kAlice, kBob, camera);
                                       });
    const ReceivedCommand control = Sent(alice, 6700);
    EXPECT_EQ("6702", SubId(control));
    EXPECT_EQ("100", Val(control.cmd.get(), "SrcUserID"));
    EXPECT_EQ("200", Val(control.cmd.get(), "DstUserID"));
    EXPECT_EQ("6708", SubId(Sent(alice, 6700, 2)));
    EXPECT_EQ("6709", SubId(Sent(alice, 6700, 3)));
    EXPECT_EQ("6710", SubId(Sent(alice, 6700, 4)));
    EXPECT_TRUE(bob.heard.Wait("camera 100 5 1")) << bob.heard.Joined();
    EXPECT_TRUE(bob.heard.Wait("camera query 100")) << bob.heard.Joined();
    EXPECT_TRUE(bob.heard.Wait("camera params 100 1:9600")) << bob.heard.Joined();
    EXPECT_TRUE(bob.heard.Wait("camera set 100 1 3")) << bob.heard.Joined();

    Do<IVirtualVideoDeviceAction>(alice, &MeetingRoomFeatures::virtual_video_device,
                                  [](IVirtualVideoDeviceAction* a) { a->SetVirtualVideoDev(kAlice, kBob, 3); });
    EXPECT_EQ("6707", SubId(Sent(alice, 6700, 5)));
    EXPECT_TRUE(bob.heard.Wait("virtual device 100 3")) << bob.heard.Joined();
}

// Bob's room gives attendees no right over another user's camera or video.
class FeatureRelayWithoutRights : public FeatureRelay {
protected:
    // The role applies in Bob's room, where the requests arrive. Alice's own room lets her send
    // them, so what is dropped is dropped by the receiver.
    std::vector<std::string> BobPermissions() override {
        return roomtest::AllBut({CONFIG_OTHERS_PTZ_CAMERA, CONFIG_OTHERS_VIDEO});
    }
};

TEST_F(FeatureRelayWithoutRights, CameraAndDeviceRequestsOfAPeerWithoutTheRightAreDropped) {
    RemotePTZCameraParam camera;
    camera.media_id = 1;
    Do<IMeetingPTZCameraControlAction>(alice, &MeetingRoomFeatures::ptz_camera_control,
                                       [&](IMeetingPTZCameraControlAction* a) {
                                           a->ControlCamera(kAlice, kBob, 5, 1);
                                           a->SetCameraParam(kAlice, kBob, camera);
                                       });
    Do<IVirtualVideoDeviceAction>(alice, &MeetingRoomFeatures::virtual_video_device,
                                  [](IVirtualVideoDeviceAction* a) { a->SetVirtualVideoDev(kAlice, kBob, 3); });
    // A query that only informs comes last: once it is heard, the others have been handled.
    Do<IMeetingPTZCameraControlAction>(alice, &MeetingRoomFeatures::ptz_camera_control,
                                       [](IMeetingPTZCameraControlAction* a) { a->QueryCameraParam(kAlice, kBob); });
    EXPECT_TRUE(bob.heard.Wait("camera query 100")) << bob.heard.Joined();
    // The whole list is compared, because Wait only shows that a line is there and not that the
    // three earlier requests stayed silent.
    EXPECT_EQ((std::vector<std::string>{"camera query 100"}), bob.heard.Lines());
}

TEST_F(FeatureRelay, AVMixParametersAreSentWithTheDefaultFlag) {
    AudioMixParam audio;
    audio.encoder_id = 3;
    audio.fec_type = 1;
    VideoMixParam video;
    video.width = 640;
    video.height = 360;
    video.bitrate = 512000;
    // Just the sent fields are checked here. TRUE becomes an EnableDefault of 1, and the audio and
    // video values are nested under their own elements, which keeps them apart.
    Do<IMeetingAVMixConfigAction>(alice, &MeetingRoomFeatures::av_mix_config, [&](IMeetingAVMixConfigAction* a) {
        a->QueryAVMixParam();
        a->SetAVMixParam(TRUE, audio, video);
    });
    Sent(alice, 6520);
    const ReceivedCommand set = Sent(alice, 6521);
    EXPECT_EQ("1", Val(set.cmd.get(), "EnableDefault"));
    EXPECT_EQ("3", Val(set.cmd.get(), "Audio/EncoderID"));
    EXPECT_EQ("1", Val(set.cmd.get(), "Audio/FecType"));
    EXPECT_EQ("640", Val(set.cmd.get(), "Video/Width"));
    EXPECT_EQ("360", Val(set.cmd.get(), "Video/Height"));
    EXPECT_EQ("512000", Val(set.cmd.get(), "Video/Bitrate"));
}

TEST_F(FeatureRelay, AFileNoticeAndItsReceiveState) {
    // Both rooms get the same file server. Bob's room needs it to accept the notice, since a room
    // without one drops it.
    OnMeetingThread([this] {
        for (Member* m : {&alice, &bob}) {
            ServerParam files;
            files.type = ST_FILE;
            files.link = kFileLink;
            m->data->data.meeting_config->WriteServerParam(ST_FILE, files);
        }
    });
    ServerParam foreign;
    foreign.link = "TCP:203.0.113.9:2000;";
    ServerParam own;
    own.link = kFileLink;
    own.app_id = 5;
    const GUID file = MakeGuid(4);
    // The notice with the foreign server goes first and the acceptable one second. Once Bob has
    // heard the second, the first has been handled too, so the single line counted below shows
    // that it was dropped.
    Do<IMeetingFileAction>(alice, &MeetingRoomFeatures::file, [&](IMeetingFileAction* a) {
        a->SendFile(UintList{kBob}, file, "../../notes/secret.txt", 1234, foreign);
        a->SendFile(UintList{kBob}, file, "../../notes/minutes.txt", 1234, own);
    });
    const ReceivedCommand notice = Sent(alice, 6516, 2);
    EXPECT_EQ("200", Val(notice.cmd.get(), "DstUser/UserID"));
    // The name travels with its path as the sender gave it. Bob's room cuts it to "minutes.txt"
    // before telling anyone, so the protection does not depend on the sender.
    EXPECT_EQ("../../notes/minutes.txt", Val(notice.cmd.get(), "FileInfo/Name"));
    EXPECT_EQ("1234", Val(notice.cmd.get(), "FileInfo/Size"));
    EXPECT_EQ(kFileLink, Val(notice.cmd.get(), "FileInfo/SrvAddrLink"));
    EXPECT_TRUE(bob.heard.Wait(std::string("file 100 4 minutes.txt 1234 ") + kFileLink)) << bob.heard.Joined();
    EXPECT_EQ(1u, bob.heard.Lines().size()) << bob.heard.Joined();

    // The state goes back from the receiver of the file to its sender, inside a 6700. The text
    // "file state 200 100 4 2" holds sender, receiver, file id and state.
    Do<IMeetingFileAction>(bob, &MeetingRoomFeatures::file,
                           [&](IMeetingFileAction* a) { a->TransDataFileStatus(kBob, kAlice, file, 2); });
    const ReceivedCommand state = Sent(bob, 6700);
    EXPECT_EQ("6706", SubId(state));
    EXPECT_EQ("200", Val(state.cmd.get(), "SrcUserID"));
    EXPECT_EQ("100", Val(state.cmd.get(), "DstUserID"));
    EXPECT_EQ("2", Val(state.cmd.get(), "msg/RecvState"));
    EXPECT_TRUE(alice.heard.Wait("file state 200 100 4 2")) << alice.heard.Joined();
}

TEST_F(FeatureRelay, ATelephoneCallIsAnsweredAndItsStateReported) {
    CallUserInfo callee;
    callee.phone_number = "5551234";
    callee.nickname = "Dana";
    Do<ITerminalInviteAction>(alice, &MeetingRoomFeatures::terminal_invite, [&](ITerminalInviteAction* a) {
        a->CallInvitation(CALL_TYPE_PHONE, CallUserInfoList{callee});
        a->QueryCallList(kAlice, relaytest::kRoom, CALL_TYPE_PHONE);
    });
    // Sent as a command of its own, 6741 is the call invitation; inside a 6700 the same number
    // closes a vote. The reply "call 1 0 1" gives the call type, the result and the number of
    // callees.
    const ReceivedCommand invite = Sent(alice, 6741);
    EXPECT_EQ("1", Val(invite.cmd.get(), "CallType"));
    EXPECT_EQ("5551234", Val(invite.cmd.get(), "ReqCallInfo/CalleeNum"));
    EXPECT_EQ("Dana", Val(invite.cmd.get(), "ReqCallInfo/CalleeNickName"));
    EXPECT_TRUE(alice.heard.Wait("call 1 0 1")) << alice.heard.Joined();
    // The numbers in the middle of the state line are not fixed by this test, so just the start,
    // with call type 1, and the phone number are matched. The call is hung up only after a state
    // has been reported.
    ASSERT_TRUE(linktest::Eventually([&] {
        for (const std::string& l : alice.heard.Lines())
            if (l.rfind("call state 1 ", 0) == 0 && l.find(" 5551234") != std::string::npos) return true;
        return false;
    })) << alice.heard.Joined();
    const ReceivedCommand query = Sent(alice, 6746);
    EXPECT_EQ("100", Val(query.cmd.get(), "CallerUserID"));
    EXPECT_EQ(std::to_string(relaytest::kRoom), Val(query.cmd.get(), "RoomID"));

    Do<ITerminalInviteAction>(alice, &MeetingRoomFeatures::terminal_invite,
                              [&](ITerminalInviteAction* a) { a->Hangup(CALL_TYPE_PHONE, CallUserInfoList{callee}); });
    EXPECT_EQ("5551234", Val(Sent(alice, 6743).cmd.get(), "ReqCallList/CalleeNum"));
    EXPECT_TRUE(alice.heard.Wait("hangup 1 0 5551234")) << alice.heard.Joined();
}

// Fault: a room freed while its link stayed open left its handler on the link, so the next notice reached freed memory.
TEST_F(FeatureRelay, ARoomFreedBeforeItsLinkClosesIsGivenNoMoreNotices) {
    // Only the room goes. Its data and the link stay, so the server goes on sending to this
    // session.
    OnMeetingThread([this] { alice.room.reset(); });
    // The server tells both rooms of the lock and answers Alice's own query after it.
    Do<ILockMeetingRoomAction>(bob, &MeetingRoomFeatures::lock_room, [](ILockMeetingRoomAction* a) { a->LockRoom(); });
    EXPECT_TRUE(bob.heard.Wait("room 1 locked 1")) << bob.heard.Joined();
    // There is no room to send through, so the query goes straight to the link. Seeing it at the
    // server first keeps a pending count of 0 from meaning that it had not been sent yet.
    ASSERT_TRUE(alice.client->link->SendSessionData(&MeetingServerProtocol::QueryOfflineUser));
    Sent(alice, 6503);
    // The count falls to 0 once the answer has been taken. The lock notice came before that answer
    // on the same link, so by then it has been handled without the room. The count is read on the
    // meeting thread, where the link does its work.
    EXPECT_TRUE(linktest::Eventually([&] {
        size_t pending = 1;
        OnMeetingThread([&] { pending = alice.client->link->PendingCount(); });
        return pending == 0;
    }));
}

TEST_F(FeatureRelay, GroupRoomsAreCreatedEnteredLeftAndClosed) {
    GroupRoomInfo blue;
    blue.room_theme = "Blue";
    blue.max_user_count = 5;
    // Keyed by user id, with the id repeated in the entry. The command carries the entry as
    // User/ID and User/Right.
    GroupRoomUserMap users;
    users[kBob].id = kBob;
    users[kBob].rights = 2;
    // Four separate commands, each with its own number, so they can be looked up in any order. The
    // room id 9 is chosen by the test; the server does not have to have created it.
    Do<IGroupMeetingAction>(alice, &MeetingRoomFeatures::group_meeting, [&](IGroupMeetingAction* a) {
        a->CreateGroupRoom(GroupRoomList{blue});
        a->EnterGroupRoom(9, users);
        a->EnterMainRoom(UintList{kBob});
        a->CloseGroupRoom(UintList{9});
    });
    const ReceivedCommand create = Sent(alice, 6523);
    EXPECT_EQ("Blue", Val(create.cmd.get(), "RoomInfo/Theme"));
    EXPECT_EQ("5", Val(create.cmd.get(), "RoomInfo/MaxUserCount"));
    const ReceivedCommand enter = Sent(alice, 6524);
    EXPECT_EQ("9", Val(enter.cmd.get(), "RoomID"));
    EXPECT_EQ("200", Val(enter.cmd.get(), "User/ID"));
    EXPECT_EQ("2", Val(enter.cmd.get(), "User/Right"));
    EXPECT_EQ("200", Val(Sent(alice, 6526).cmd.get(), "UserID"));
    EXPECT_EQ("9", Val(Sent(alice, 6525).cmd.get(), "RoomID"));

    // The server's notices as Bob's room receives them.
    GroupRoomInfo entered;
    // These notices are made up here and given to Bob's room directly. The list of created rooms
    // is reported by its size, hence "group created 1", while entering gives the sender, the room
    // id and the right: "100 9 2".
    entered.id = 9;
    Deliver(bob, 6623, MakeSessionMsg<GroupRoomList>(GroupRoomList{entered}));
    Deliver(bob, 6624, MakeSessionMsg<RV_UINT32, RV_BYTE, GroupRoomInfo>(kAlice, RV_BYTE{2}, entered));
    Deliver(bob, 6626, MakeSessionMsg<RV_UINT32>(kBob));
    Deliver(bob, 6625, MakeSessionMsg<UintList>(UintList{9}));
    for (const char* line : {"group created 1", "group enter 100 9 2", "group back 200", "group closed 9"}) {
        EXPECT_TRUE(bob.heard.Wait(line)) << line << ": " << bob.heard.Joined();
    }
}

TEST_F(FeatureRelay, TheRecorderFrontWithoutARecordingComponent) {
    // The checks run on the meeting thread inside the operation, so the answers are read where the
    // recorder is used. No recording component was put into the data, and Alice has every right,
    // so the empty answers do not come from a refusal.
    Do<IMeetingRecorderAction>(alice, &MeetingRoomFeatures::meeting_recorder, [](IMeetingRecorderAction* a) {
        EXPECT_EQ(0, a->StartRecord());
        a->PauseRestoreRecord();
        a->StopRecord();
        EXPECT_EQ(0, a->GetRecordState());
        EXPECT_STREQ("", a->GetRecordFilePath());
        EXPECT_EQ(0u, a->GetRecordSeconds());
    });
}

}  // namespace
