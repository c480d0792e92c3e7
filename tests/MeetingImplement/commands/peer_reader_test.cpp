// The 6700 transfer: its frame, the routing by sub-id to the sub-readers, and
// every writer's sub-message read back through OnTransDataMsg.
#include <gtest/gtest.h>

#include "CommandTestUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"

namespace {

using namespace meetingcore;
using cmdtest::Parse;
typedef MeetingServerProtocol MSP;

// Each field is non-zero, so a reader that hands back GUID_NULL or loses part of the text cannot
// compare equal to it.
const GUID kGuid = {0x12345678, 0x9abc, 0xdef0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}};

// One Trans is reused for several reads within a test. Its fields are written only inside the
// unpack callback, so a read that never reaches the callback leaves the values of the previous
// transfer in place. The sub-message pointer is copied out because it is unpacked in a second
// step, after the outer message has gone.
struct Trans {
    RV_UINT32 sub_id = 0;
    RV_UINT32 src = 0;
    RV_UINT32 dst = 0;
    SessionMsgPtr sub;
};

// The transfer read from a command text; false when it is dropped.
bool ReadTrans(TiXmlElement* cmd, Trans* out) {
    // The type list has to match the reader's tuple in type and order: sub-id, source,
    // destination, sub-message. The three numbers share one type, so swapping two of them would
    // still compile.
    return TieSessionData<RV_UINT32, RV_UINT32, RV_UINT32, SessionMsgPtr>(
        MSP::OnTransDataMsg(cmd), [&](RV_UINT32& id, RV_UINT32& s, RV_UINT32& d, SessionMsgPtr& p) {
            out->sub_id = id;
            out->src = s;
            out->dst = d;
            out->sub = p;
        });
}

// The parsed document is a temporary that lives to the end of this full expression, so the pointer
// from get() is valid for the whole read and not beyond it.
bool ReadTrans(const std::string& text, Trans* out) { return ReadTrans(Parse(text).get(), out); }

// The cmd element is left open on purpose: each use appends a msg element, or nothing, and then
// the closing tag.
const char kFrame[] = "<cmd id=\"6700\"><SrcUserID val=\"1\"/><DstUserID val=\"2\"/>";

TEST(TransData, FrameRequiredFieldsAndSubIdsWithoutReader) {
    Trans t;
    // A transfer with one of these sub-ids is delivered, not dropped: sub-id, source and
    // destination arrive and the sub-message pointer stays empty. Code that receives a transfer
    // therefore has to look at the sub-id before it unpacks the sub-message.
    for (const char* sub : {"6708", "6703", "6718", "6737", "6748", "6749", "6799"}) {
        ASSERT_TRUE(ReadTrans(std::string(kFrame) + "<msg id=\"" + sub + "\"/></cmd>", &t)) << sub;
        EXPECT_EQ(static_cast<RV_UINT32>(std::stoi(sub)), t.sub_id);
        EXPECT_EQ(1u, t.src);
        EXPECT_EQ(2u, t.dst);
        EXPECT_FALSE(t.sub) << sub;
    }
    // 6738 with an empty msg drops the whole transfer, while the ids in the loop above pass with
    // the same empty msg.
    EXPECT_FALSE(ReadTrans(std::string(kFrame) + "<msg id=\"6738\"/></cmd>", &t));
    EXPECT_FALSE(ReadTrans(std::string(kFrame) + "<msg id=\"6701\"/></cmd>", &t));  // no "state"
    // A msg without an id is dropped, and so is a frame with no msg at all in the next check.
    EXPECT_FALSE(ReadTrans(std::string(kFrame) + "<msg/></cmd>", &t));
    EXPECT_FALSE(ReadTrans(std::string(kFrame) + "</cmd>", &t));
    // A receiver list does not stand in for DstUserID. This is why the roll call test below has to
    // swap the list for a single receiver before it reads.
    EXPECT_FALSE(
        ReadTrans("<cmd id=\"6700\"><SrcUserID val=\"1\"/><DstUserList><UserID val=\"2\"/></DstUserList>"
                  "<msg id=\"6708\"/></cmd>",
                  &t));
    // The source is as necessary as the destination: 6708 passed in the loop above with both
    // present.
    EXPECT_FALSE(ReadTrans("<cmd id=\"6700\"><DstUserID val=\"2\"/><msg id=\"6708\"/></cmd>", &t));
    // A null element gives an empty result instead of being dereferenced.
    EXPECT_FALSE(MSP::OnTransDataMsg(nullptr));
}

TEST(TransData, DeviceControlReadsBack) {
    TiXmlElement cmd("cmd");
    Trans t;
    // The last two arguments are the payload: 5 comes back as the command and 1 as the media. The
    // element goes straight from writer to reader, without being printed and parsed in between.
    ASSERT_TRUE(MSP::QueryControlCamera(&cmd, 1, 2, 5, 1));
    ASSERT_TRUE(ReadTrans(&cmd, &t));
    RV_BYTE command = 0, media = 0;
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument. Reads of a single type further down do without them.
    ASSERT_TRUE((TieSessionData<RV_BYTE, RV_BYTE>(t.sub, [&](RV_BYTE& c, RV_BYTE& m) {
        command = c;
        media = m;
    })));
    EXPECT_EQ(5, command);
    EXPECT_EQ(1, media);

    TiXmlElement vnc("cmd");
    ASSERT_TRUE(MSP::VNCControlState(&vnc, 1, 2, 2));
    ASSERT_TRUE(ReadTrans(&vnc, &t));
    RV_BYTE state = 0;
    // The VNC state travels as one byte, so the tuple has a single member and the type given here
    // must be RV_BYTE.
    ASSERT_TRUE(TieSessionData<RV_BYTE>(t.sub, [&](RV_BYTE& s) { state = s; }));
    EXPECT_EQ(2, state);

    TiXmlElement vv("cmd");
    // A negative device number checks that the sign survives the trip through text: an unsigned or
    // byte-sized read would not give -3 back.
    ASSERT_TRUE(MSP::SetVirtualVideoDev(&vv, 1, 2, -3));
    ASSERT_TRUE(ReadTrans(&vv, &t));
    RV_INT32 device = 0;
    ASSERT_TRUE(TieSessionData<RV_INT32>(t.sub, [&](RV_INT32& d) { device = d; }));
    EXPECT_EQ(-3, device);
}

TEST(TransData, PTZNameIsAnAttributeWhenRead) {
    RemotePTZCameraParam ptz;
    ptz.name = "front";
    ptz.media_id = 2;
    ptz.param.baud_rate = 9600;
    TiXmlElement cmd("cmd");
    // The name set above does not come back from this trip, while media id 2 and baud rate 9600
    // do. The reader takes the name from a Name attribute on the item, as the hand-written 6709
    // below shows.
    ASSERT_TRUE(MSP::SendPTZCameraParam(&cmd, 1, 2, RemotePTZCameraParamList{ptz}));
    Trans t;
    ASSERT_TRUE(ReadTrans(&cmd, &t));
    RemotePTZCameraParamList list;
    ASSERT_TRUE(TieSessionData<RemotePTZCameraParamList>(t.sub, [&](RemotePTZCameraParamList& l) { list = l; }));
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ("", list.front().name);
    EXPECT_EQ(2, list.front().media_id);
    EXPECT_EQ(9600, list.front().param.baud_rate);

    // With Name as an attribute of ParamItem the reader fills it in, while MediaID stays a child
    // element with a val attribute.
    ASSERT_TRUE(ReadTrans(std::string(kFrame) + "<msg id=\"6709\"><ParamItem Name=\"rear\"><MediaID val=\"3\"/>"
                                                "</ParamItem></msg></cmd>",
                          &t));
    ASSERT_TRUE(TieSessionData<RemotePTZCameraParamList>(t.sub, [&](RemotePTZCameraParamList& l) { list = l; }));
    EXPECT_EQ("rear", list.front().name);
    // A 6709 without items is still a valid message and carries an empty list. The list held
    // "rear" before this read, so its being empty shows that the callback replaced it.
    ASSERT_TRUE(ReadTrans(std::string(kFrame) + "<msg id=\"6709\"/></cmd>", &t));
    ASSERT_TRUE(TieSessionData<RemotePTZCameraParamList>(t.sub, [&](RemotePTZCameraParamList& l) { list = l; }));
    EXPECT_TRUE(list.empty());

    // 6710 describes a single camera: Name is an attribute of msg itself, AddrCode is a direct
    // child, and the payload is one record where 6709 carries a list.
    RemotePTZCameraParam one;
    ASSERT_TRUE(ReadTrans(std::string(kFrame) + "<msg id=\"6710\" Name=\"cam\"><AddrCode val=\"4\"/></msg></cmd>", &t));
    ASSERT_TRUE(TieSessionData<RemotePTZCameraParam>(t.sub, [&](RemotePTZCameraParam& p) { one = p; }));
    EXPECT_EQ("cam", one.name);
    EXPECT_EQ(4, one.param.addr_code);
}

TEST(TransData, FileStatus) {
    TiXmlElement cmd("cmd");
    // The GUID is written as text and parsed back, so the comparison below covers both
    // conversions.
    ASSERT_TRUE(MSP::TransDataFileStatus(&cmd, 1, 2, kGuid, 2));
    Trans t;
    ASSERT_TRUE(ReadTrans(&cmd, &t));
    GUID file = GUID_NULL;
    RV_BYTE status = 0;
    ASSERT_TRUE((TieSessionData<GUID, RV_BYTE>(t.sub, [&](GUID& g, RV_BYTE& s) {
        file = g;
        status = s;
    })));
    EXPECT_TRUE(file == kGuid);
    EXPECT_EQ(2, status);
    // Neither field is required in 6706: a bare msg yields status 0 and GUID_NULL. Both variables
    // still hold kGuid and 2 from the first read, so the checks prove that the defaults were
    // delivered. The roll call messages below treat a missing GUID differently.
    ASSERT_TRUE(ReadTrans(std::string(kFrame) + "<msg id=\"6706\"/></cmd>", &t));
    ASSERT_TRUE((TieSessionData<GUID, RV_BYTE>(t.sub, [&](GUID& g, RV_BYTE& s) {
        file = g;
        status = s;
    })));
    EXPECT_EQ(0, status);
    EXPECT_TRUE(file == GUID_NULL);
}

TEST(RemoteAV, AudioDeviceListsSkipEmptyNames) {
    Trans t;
    // PlayDevice and CapDevice are repeated elements collected into two separate lists. The empty
    // second PlayDevice is skipped without ending the list, so "a", "", "c" becomes {"a", "c"} in
    // the order sent.
    ASSERT_TRUE(ReadTrans(std::string(kFrame) +
                              "<msg id=\"6719\"><PlayDevice val=\"a\"/><PlayDevice val=\"\"/><PlayDevice val=\"c\"/>"
                              "<CapDevice val=\"m\"/><CapVolume val=\"80\"/></msg></cmd>",
                          &t));
    RemoteAudioParam param;
    ASSERT_TRUE(TieSessionData<RemoteAudioParam>(t.sub, [&](RemoteAudioParam& p) { param = p; }));
    EXPECT_EQ((RVStringList{"a", "c"}), param.play_device_list);
    EXPECT_EQ((RVStringList{"m"}), param.cap_device_list);
    EXPECT_EQ(80, param.param.cap_volume);
    EXPECT_EQ(1, param.param.audio_engine);  // the codec's default

    // The same audio settings also travel on their own, without the device lists, and are then
    // unpacked as AudioParam and not as RemoteAudioParam.
    AudioParam set;
    set.play_volume = 33;
    TiXmlElement cmd("cmd");
    ASSERT_TRUE(MSP::SetAudioParam(&cmd, 1, 2, set));
    ASSERT_TRUE(ReadTrans(&cmd, &t));
    AudioParam read;
    ASSERT_TRUE(TieSessionData<AudioParam>(t.sub, [&](AudioParam& p) { read = p; }));
    EXPECT_EQ(33, read.play_volume);
}

TEST(RemoteAV, VideoItemsNeedACaptureDeviceAndQosDefaultsToOne) {
    Trans t;
    // Of the three items only the middle one is kept. The first has no CapDevice, and the third is
    // spelled ParamItem, which does not match because element names are case-sensitive and 6720
    // uses lower case, unlike 6709. The empty Input is dropped from the input list as well.
    ASSERT_TRUE(ReadTrans(std::string(kFrame) +
                              "<msg id=\"6720\"><paramitem><Width val=\"1\"/></paramitem>"
                              "<paramitem><CapDevice val=\"cam\"/><VideoInputList><Input val=\"i0\"/><Input val=\"\"/>"
                              "</VideoInputList><Width val=\"640\"/></paramitem>"
                              "<ParamItem><CapDevice val=\"other\"/></ParamItem></msg></cmd>",
                          &t));
    RemoteVideoParam param;
    ASSERT_TRUE(TieSessionData<RemoteVideoParam>(t.sub, [&](RemoteVideoParam& p) { param = p; }));
    // The message has no overall maximum, so this is 0. The Width of an item goes into that item's
    // own parameters and does not affect it.
    EXPECT_EQ(0, param.max_video_width);
    ASSERT_EQ(1u, param.param_list.size());
    EXPECT_EQ("cam", param.param_list.front().cap_device_name);
    EXPECT_EQ((RVStringList{"i0"}), param.param_list.front().input_list);
    EXPECT_EQ(640, param.param_list.front().param.width);

    // 6705 puts the video fields directly under msg. A missing QoS field means 1, so a sender that
    // wants it off has to say so.
    ASSERT_TRUE(ReadTrans(std::string(kFrame) + "<msg id=\"6705\"><Width val=\"320\"/></msg></cmd>", &t));
    RemoteConfigVideoParam config;
    ASSERT_TRUE(TieSessionData<RemoteConfigVideoParam>(t.sub, [&](RemoteConfigVideoParam& p) { config = p; }));
    EXPECT_EQ(1, config.is_qos);
    EXPECT_EQ(320, config.video.width);
}

TEST(Votes, ItemsOptionsAndAnswers) {
    Trans t;
    // Only the first of three items survives. The second has one option with an empty text and so
    // ends up with no options, and the third has options but no Cont. The sub-id is 6742, which as
    // a top-level command is a call invitation, so the two number ranges must be kept apart.
    ASSERT_TRUE(ReadTrans(std::string(kFrame) +
                              "<msg id=\"6742\"><ID val=\"9\"/><UserCount val=\"3\"/><Item><Type val=\"1\"/>"
                              "<Cont val=\"q\"/><Opt><Text val=\"a\"/><Count val=\"3\"/></Opt><Opt><Text val=\"b\"/>"
                              "<Count val=\"4\"/></Opt></Item><Item><Type val=\"1\"/><Cont val=\"empty\"/>"
                              "<Opt><Text val=\"\"/></Opt></Item><Item><Type val=\"1\"/><Opt><Text val=\"x\"/></Opt>"
                              "</Item></msg></cmd>",
                          &t));
    VoteInfo vote;
    ASSERT_TRUE(TieSessionData<VoteInfo>(t.sub, [&](VoteInfo& v) { vote = v; }));
    EXPECT_EQ(9u, vote.id);
    EXPECT_EQ(3u, vote.all_user_count);
    ASSERT_EQ(1u, vote.vote_item_list.size());
    ASSERT_EQ(2u, vote.vote_item_list[0].option_list.size());
    EXPECT_EQ(3, vote.vote_item_list[0].option_list[0].voted_count);
    EXPECT_EQ(4, vote.vote_item_list[0].option_list[1].voted_count);

    RV_UINT32 id = 0;
    // It starts at -1, a value neither read below expects, so both the 1 and the later 0 must come
    // from a message.
    RV_INT32 give_up = -1;
    VoteItemResultList results;
    auto unpack = [&](RV_UINT32& i, RV_INT32& g, VoteItemResultList& r) {
        id = i;
        give_up = g;
        results = r;
    };
    // Without a Giveup field the vote counts as given up, and the answers are then left out: the
    // Ret here is complete, with item 0 and selection 1, yet the result list is empty.
    ASSERT_TRUE(ReadTrans(std::string(kFrame) + "<msg id=\"6743\"><ID val=\"9\"/><Ret><Item val=\"0\"/>"
                                                "<Sel val=\"1\"/></Ret></msg></cmd>",
                          &t));
    ASSERT_TRUE((TieSessionData<RV_UINT32, RV_INT32, VoteItemResultList>(t.sub, unpack)));
    EXPECT_EQ(1, give_up);
    EXPECT_TRUE(results.empty());
    // With Giveup 0 the answers are read, and each Ret needs an Item and at least one Sel. The
    // first lacks Sel, the second lacks Item, so only the third remains. Its selection 0 is kept,
    // since 0 is a valid index and not a missing value.
    ASSERT_TRUE(ReadTrans(std::string(kFrame) +
                              "<msg id=\"6743\"><ID val=\"9\"/><Giveup val=\"0\"/>"
                              "<Ret><Item val=\"0\"/></Ret><Ret><Sel val=\"1\"/></Ret>"
                              "<Ret><Item val=\"2\"/><Sel val=\"0\"/><Sel val=\"3\"/></Ret></msg></cmd>",
                          &t));
    ASSERT_TRUE((TieSessionData<RV_UINT32, RV_INT32, VoteItemResultList>(t.sub, unpack)));
    EXPECT_EQ(0, give_up);
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ(2, results.front().item);
    EXPECT_EQ((OptionSelList{0, 3}), results.front().option_sel_list);

    // With nothing inside msg these three are dropped as a whole, so no vote with ID 0 is
    // delivered in their place.
    for (const char* sub : {"6740", "6741", "6743"}) {
        EXPECT_FALSE(ReadTrans(std::string(kFrame) + "<msg id=\"" + sub + "\"/></cmd>", &t)) << sub;
    }
}

TEST(RollCall, GuidRequired) {
    Trans t;
    TiXmlElement cmd("cmd");
    // The writer addresses a list of receivers, which the transfer reader does not accept, so the
    // element is rewritten below before it is read.
    ASSERT_TRUE(MSP::StartQuickRollCall(&cmd, 1, UintList{2}, kGuid, 30));
    // The relay expands the list into one message per receiver.
    TiXmlElement* list = cmd.FirstChildElement("DstUserList");
    // RemoveChild deletes the node, so list must not be used after this line.
    cmd.RemoveChild(list);
    TiXmlElement dst("DstUserID");
    dst.SetAttribute("val", 2);
    // InsertEndChild stores a clone, which is why a local element can be passed.
    cmd.InsertEndChild(dst);
    ASSERT_TRUE(ReadTrans(&cmd, &t));
    GUID roll_call = GUID_NULL;
    RV_UINT32 duration = 0;
    ASSERT_TRUE((TieSessionData<GUID, RV_UINT32>(t.sub, [&](GUID& g, RV_UINT32& d) {
        roll_call = g;
        duration = d;
    })));
    EXPECT_TRUE(roll_call == kGuid);
    EXPECT_EQ(30u, duration);
    // An empty GUID text counts as missing, and each of the three roll call messages is dropped
    // for it.
    for (const char* sub : {"6721", "6722", "6723"}) {
        EXPECT_FALSE(ReadTrans(std::string(kFrame) + "<msg id=\"" + sub + "\"><GUID val=\"\"/></msg></cmd>", &t))
            << sub;
    }
    // A GUID text of another length counts as present.
    ASSERT_TRUE(ReadTrans(std::string(kFrame) + "<msg id=\"6723\"><GUID val=\"abc\"/></msg></cmd>", &t));
    ASSERT_TRUE(TieSessionData<GUID>(t.sub, [&](GUID& g) { roll_call = g; }));
    // The variable held kGuid from the first read, so GUID_NULL here was delivered by the message.
    // A receiver can thus be handed a null GUID even though the field is required.
    EXPECT_TRUE(roll_call == GUID_NULL);
}

}  // namespace
