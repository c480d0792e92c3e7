// Peer messages (6700) through the relay between clients of one room: votes,
// roll calls, remote parameter queries and file notices, written and read by
// the client's own writers and readers; a DstUserList becomes one message per
// listed user and the sender is always the sending session's user.
#include "RelayTestSupport.h"
#include "tinyxml.h"

namespace {

using namespace meetingcore;
using relaytest::Client;
using relaytest::IsTransfer;
typedef MeetingServerProtocol MSP;
typedef relaytest::RelayRoom PeerRelay;

::testing::Environment* const g_framework = ::testing::AddGlobalTestEnvironment(new tamtest::Framework);

const GUID kRollCall = {0x1234abcd, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kFile = {0x0badf00d, 0x00aa, 0x00bb, {8, 7, 6, 5, 4, 3, 2, 1}};

// The 6700 of sub-message `sub` that reached the client, with its sender,
// destination and sub-payload; false after the wait when none came.
struct Transfer {
    RV_UINT32 src = 0;
    RV_UINT32 dst = 0;
    SessionMsgPtr body;
};

bool WaitTransfer(Client& c, RV_UINT32 sub, Transfer* out) {
    SessionMsgPtr found = c.inbox.Wait(6700, [sub](const SessionMsgPtr& p) { return IsTransfer(p, sub); });
    return found && IsTransfer(found, sub, &out->src, &out->dst, &out->body);
}

size_t CountTransfers(Client& c, RV_UINT32 sub) {
    size_t n = 0;
    for (const relaytest::Received& r : c.inbox.All()) n += r.command == 6700 && IsTransfer(r.payload, sub);
    return n;
}

VoteInfo Lunch() {
    VoteInfo vote;
    vote.id = 7;
    vote.create_user_id = 1001;
    vote.name = "Lunch";
    vote.desc = "Where do we eat";
    vote.duration_minute = 5;
    VoteItem item;
    item.content = "Place";
    item.option_list.resize(2);
    item.option_list[0].text = "Canteen";
    item.option_list[1].text = "Park";
    vote.vote_item_list.push_back(item);
    return vote;
}

class ThreeUsers : public PeerRelay {
protected:
    void SetUp() override {
        PeerRelay::SetUp();
        alice = &Join(1001, "alice");
        bob = &Join(1002, "bob");
        carol = &Join(1003, "carol");
    }
    // The server has taken everything `from` sent (a marker to everybody
    // follows it on the same session; once per test), and every client has
    // what the server sent it.
    void Settle(Client& from) {
        ASSERT_TRUE(from.link->SendSessionData(&MSP::QueryWaterMarkAbility, from.id));
        for (Client* c : {alice, bob, carol}) {
            if (c == &from) continue;
            SessionMsgPtr marker = c->inbox.Wait(6700, [&](const SessionMsgPtr& p) {
                RV_UINT32 src = 0;
                return IsTransfer(p, 6748, &src) && src == from.id;
            });
            ASSERT_TRUE(marker) << c->id;
        }
        for (Client* c : {alice, bob, carol}) RoundTrip(*c);
    }
    Client* alice = nullptr;
    Client* bob = nullptr;
    Client* carol = nullptr;
};

TEST_F(ThreeUsers, AVoteFansOutToTheListedUsersAndItsAnswerReachesTheCreator) {
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::StartVote, alice->id, UintList{1002, 1003}, Lunch()));
    for (Client* c : {bob, carol}) {
        Transfer t;
        ASSERT_TRUE(WaitTransfer(*c, 6739, &t)) << c->id;
        EXPECT_EQ(1001u, t.src);
        EXPECT_EQ(c->id, t.dst) << "one message per listed user";
        EXPECT_TRUE(TieSessionData<VoteInfo>(t.body, [](VoteInfo& vote) {
            EXPECT_EQ(7u, vote.id);
            EXPECT_EQ("Lunch", vote.name);
            ASSERT_EQ(1u, vote.vote_item_list.size());
            ASSERT_EQ(2u, vote.vote_item_list[0].option_list.size());
            EXPECT_EQ("Park", vote.vote_item_list[0].option_list[1].text);
        }));
    }
    VoteItemResult answer;
    answer.item = 0;
    answer.option_sel_list = {1};
    ASSERT_TRUE(
        bob->link->SendSessionData(&MSP::SendVoteResult, bob->id, alice->id, 7u, 0, VoteItemResultList{answer}));
    Transfer result;
    ASSERT_TRUE(WaitTransfer(*alice, 6743, &result));
    EXPECT_EQ(1002u, result.src);
    EXPECT_TRUE((TieSessionData<RV_UINT32, RV_INT32, VoteItemResultList>(
        result.body, [](RV_UINT32& vote, RV_INT32& given_up, VoteItemResultList& answers) {
            EXPECT_EQ(7u, vote);
            EXPECT_EQ(0, given_up);
            ASSERT_EQ(1u, answers.size());
            EXPECT_EQ(OptionSelList{1}, answers.front().option_sel_list);
        })));

    // The stop goes to everybody ("DstUserID" 0) but its sender.
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::StopVote, alice->id, 7u));
    for (Client* c : {bob, carol}) {
        Transfer t;
        ASSERT_TRUE(WaitTransfer(*c, 6740, &t)) << c->id;
        EXPECT_EQ(0u, t.dst);
    }
    Settle(*bob);
    EXPECT_EQ(0u, CountTransfers(*alice, 6739));
    EXPECT_EQ(0u, CountTransfers(*alice, 6740));
    EXPECT_EQ(0u, CountTransfers(*carol, 6743)) << "the answer is for the creator only";
}

TEST_F(ThreeUsers, ARollCallReachesTheListedUsersAndTheirAcksComeBack) {
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::StartQuickRollCall, alice->id, UintList{1003}, kRollCall, 30u));
    Transfer start;
    ASSERT_TRUE(WaitTransfer(*carol, 6721, &start));
    EXPECT_EQ(1001u, start.src);
    EXPECT_EQ(1003u, start.dst);
    EXPECT_TRUE((TieSessionData<GUID, RV_UINT32>(start.body, [](GUID& id, RV_UINT32& duration) {
        EXPECT_TRUE(IsEqualGUID(kRollCall, id));
        EXPECT_EQ(30u, duration);
    })));
    ASSERT_TRUE(carol->link->SendSessionData(&MSP::QuickRollCallAck, carol->id, alice->id, kRollCall));
    Transfer ack;
    ASSERT_TRUE(WaitTransfer(*alice, 6723, &ack));
    EXPECT_EQ(1003u, ack.src);
    EXPECT_EQ(1001u, ack.dst);
    Settle(*alice);
    EXPECT_EQ(0u, CountTransfers(*bob, 6721)) << "bob was not called";
}

TEST_F(ThreeUsers, RemoteParameterQueriesAndTheirAnswersTravelBetweenTwoUsers) {
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::QueryUserAudioParam, alice->id, bob->id));
    Transfer query;
    ASSERT_TRUE(WaitTransfer(*bob, 6718, &query));
    EXPECT_EQ(1001u, query.src);
    EXPECT_EQ(1002u, query.dst);
    RemoteAudioParam audio;
    audio.play_device_list = {"Speakers", "Headset"};
    audio.cap_device_list = {"Microphone"};
    ASSERT_TRUE(bob->link->SendSessionData(&MSP::SendAudioParam, bob->id, query.src, audio));
    Transfer answer;
    ASSERT_TRUE(WaitTransfer(*alice, 6719, &answer));
    EXPECT_EQ(1002u, answer.src);
    EXPECT_TRUE(TieSessionData<RemoteAudioParam>(answer.body, [](RemoteAudioParam& got) {
        EXPECT_EQ((RVStringList{"Speakers", "Headset"}), got.play_device_list);
        EXPECT_EQ(RVStringList{"Microphone"}, got.cap_device_list);
    }));

    ASSERT_TRUE(alice->link->SendSessionData(&MSP::QueryVideoParam, alice->id, carol->id));
    ASSERT_TRUE(WaitTransfer(*carol, 6737, &query));
    RemoteVideoParam video;
    video.max_video_width = 1280;
    video.max_video_height = 720;
    RemoteVideoParamItem item;
    item.cap_device_name = "Webcam";
    item.input_list = {"USB"};
    video.param_list.push_back(item);
    ASSERT_TRUE(carol->link->SendSessionData(&MSP::SendVideoParam, carol->id, query.src, video));
    ASSERT_TRUE(WaitTransfer(*alice, 6720, &answer));
    EXPECT_EQ(1003u, answer.src);
    EXPECT_TRUE(TieSessionData<RemoteVideoParam>(answer.body, [](RemoteVideoParam& got) {
        EXPECT_EQ(1280, got.max_video_width);
        ASSERT_EQ(1u, got.param_list.size());
        EXPECT_EQ("Webcam", got.param_list.front().cap_device_name);
    }));
    Settle(*alice);
    EXPECT_EQ(0u, CountTransfers(*carol, 6718));
    EXPECT_EQ(0u, CountTransfers(*bob, 6737));
}

TEST_F(ThreeUsers, AFileOfferReachesTheListedUsersAndTheReceiversStatusComesBack) {
    ServerParam files;
    files.code = 77;
    files.app_id = 5;
    files.link = "TCP:127.0.0.1:9;";
    ASSERT_TRUE(
        alice->link->SendSessionData(&MSP::SendFile, UintList{1002}, kFile, std::string("notes.txt"), 1234u, files));
    SessionMsgPtr offer = bob->inbox.Wait(6616);
    ASSERT_TRUE(offer);
    EXPECT_TRUE((TieSessionData<RV_UINT32, GUID, RV_STRING, RV_UINT32, ServerParam>(
        offer, [](RV_UINT32& from, GUID& file, RV_STRING& name, RV_UINT32& size, ServerParam& server) {
            EXPECT_EQ(1001u, from);
            EXPECT_TRUE(IsEqualGUID(kFile, file));
            EXPECT_EQ("notes.txt", name);
            EXPECT_EQ(1234u, size);
            EXPECT_EQ(77, server.code);
        })));
    ASSERT_TRUE(bob->link->SendSessionData(&MSP::TransDataFileStatus, bob->id, alice->id, kFile, RV_BYTE{2}));
    Transfer status;
    ASSERT_TRUE(WaitTransfer(*alice, 6706, &status));
    EXPECT_EQ(1002u, status.src);
    EXPECT_TRUE((TieSessionData<GUID, RV_BYTE>(status.body, [](GUID& file, RV_BYTE& state) {
        EXPECT_TRUE(IsEqualGUID(kFile, file));
        EXPECT_EQ(2, state);
    })));
    Settle(*alice);
    EXPECT_EQ(0u, carol->inbox.Count(6616));
}

TEST_F(ThreeUsers, ADstUserListNamingUsersTwiceOrOutsideTheRoomReachesEachMemberOnce) {
    ASSERT_TRUE(
        alice->link->SendSessionData(&MSP::StopQuickRollCall, alice->id, UintList{1002, 4242, 1002, 1003}, kRollCall));
    for (Client* c : {bob, carol}) {
        Transfer t;
        ASSERT_TRUE(WaitTransfer(*c, 6722, &t)) << c->id;
        EXPECT_EQ(c->id, t.dst);
    }
    Settle(*alice);
    EXPECT_EQ(1u, CountTransfers(*bob, 6722));
}

// Fault: a client could speak for another user by writing its id as the sender.
TEST_F(ThreeUsers, ASpoofedSrcUserIDIsOverwrittenWithTheSendingUser) {
    struct Case {
        const char* claim;
        RV_UINT32 sub;
    } cases[] = {{"1003", 6702}, {"4242", 6707}, {"-1", 6708}};
    for (const Case& c : cases) {
        auto cmd = testserver::MakeCommand(6700, {{"SrcUserID", c.claim}, {"DstUserID", "1002"}});
        TiXmlElement msg("msg");
        msg.SetAttribute("id", static_cast<int>(c.sub));
        for (const char* field : {"cmd", "ID", "VVDev"}) {
            TiXmlElement f(field);
            f.SetAttribute("val", 1);
            msg.InsertEndChild(f);
        }
        cmd->InsertEndChild(msg);
        ASSERT_TRUE(alice->link->SendData(cmd.get()));
        Transfer t;
        ASSERT_TRUE(WaitTransfer(*bob, c.sub, &t)) << c.claim;
        EXPECT_EQ(1001u, t.src) << "claimed " << c.claim;
        EXPECT_EQ(1002u, t.dst);
    }
}

TEST_F(ThreeUsers, PanTiltZoomCameraNamesArriveWhereTheReadersTakeThem) {
    RemotePTZCameraParam camera;
    camera.media_id = 1;
    camera.name = "Dome";
    camera.param.baud_rate = 9600;
    ASSERT_TRUE(
        bob->link->SendSessionData(&MSP::SendPTZCameraParam, bob->id, alice->id, RemotePTZCameraParamList{camera}));
    Transfer list;
    ASSERT_TRUE(WaitTransfer(*alice, 6709, &list));
    EXPECT_TRUE(TieSessionData<RemotePTZCameraParamList>(list.body, [](RemotePTZCameraParamList& got) {
        ASSERT_EQ(1u, got.size());
        EXPECT_EQ("Dome", got.front().name);
        EXPECT_EQ(9600, got.front().param.baud_rate);
    }));
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::SetPTZCameraParam, alice->id, bob->id, camera));
    Transfer one;
    ASSERT_TRUE(WaitTransfer(*bob, 6710, &one));
    EXPECT_TRUE(
        TieSessionData<RemotePTZCameraParam>(one.body, [](RemotePTZCameraParam& got) { EXPECT_EQ("Dome", got.name); }));
}

TEST_F(ThreeUsers, AMessageWithoutADestinationOrToAUserOutsideTheRoomIsDropped) {
    auto no_destination = testserver::MakeCommand(6700, {{"SrcUserID", "1001"}});
    TiXmlElement msg("msg");
    msg.SetAttribute("id", 6708);
    no_destination->InsertEndChild(msg);
    ASSERT_TRUE(alice->link->SendData(no_destination.get()));
    ASSERT_TRUE(alice->link->SendSessionData(&MSP::QueryPTZCameraParam, alice->id, 4242u));
    Settle(*alice);
    EXPECT_EQ(0u, CountTransfers(*bob, 6708));
    EXPECT_EQ(0u, CountTransfers(*carol, 6708));
}

}  // namespace
