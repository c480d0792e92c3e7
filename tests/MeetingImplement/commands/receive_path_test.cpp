// Received commands through the event processes with the installed readers,
// a 6602 room at the framing limit, and whole-command logging without secrets.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "CXmlMsgIOPack.h"
#include "CommandTestUtil.h"
#include "LogCapture.h"
#include "TamblinTestEnv.h"
#include "protocol/EntranceServerEventProcess.h"
#include "protocol/FrontServerEventProcess.h"
#include "protocol/MeetingServerEventProcess.h"
#include "protocol/commands/CommandReaders.h"
#include "protocol/commands/FrontServerProtocol.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "util/MeetingImplementUtil.h"

namespace {

using namespace meetingcore;
using cmdtest::Parse;
typedef MeetingServerProtocol MSP;

::testing::Environment* const g_framework = ::testing::AddGlobalTestEnvironment(new tamtest::Framework);

// Fixture for tests that go through an event process. The processes depend on the installed
// readers, so a test that feeds them a command has to use this class.
class ReceivePath : public ::testing::Test {
protected:
    // This runs before each test, so installing the readers again in the same process has to
    // succeed too.
    void SetUp() override { ASSERT_TRUE(InstallCommandReaders()); }

    // Whether the process takes the command, and what it stored.
    bool Process(ISessionEventProcess& process, const std::string& text, SessionData* data) {
        // The document is kept in a local so that the element outlives the call to Process. If the
        // text does not parse, the expectation below fails the test, so a typing error in a case
        // that expects refusal cannot pass as a refusal.
        auto cmd = Parse(text);
        EXPECT_TRUE(cmd) << text;
        return cmd && process.Process(cmd.get(), data);
    }
};

TEST_F(ReceivePath, MeetingServerRoutesEveryKindOfCommand) {
    MeetingServerEventProcess process;
    // The cases fall into three groups: accepted without payload, accepted with payload, and
    // refused. They also pin required parts: 6604 needs Online besides the user, and 6631 is
    // refused until RoleEnd is there. The 6700 carrying 6708 has a payload although its inner
    // sub-message is empty, because the outer frame is a message of its own.
    struct Case {
        const char* text;
        bool accepted;
        bool payload;
    } cases[] = {
        {"<cmd id=\"6614\"/>", true, false},
        {"<cmd id=\"6617\"/>", true, false},
        {"<cmd id=\"6650\"/>", true, false},
        {"<cmd id=\"6618\"/>", false, false},
        {"<cmd id=\"6620\"/>", false, false},
        {"<cmd id=\"6621\"/>", false, false},
        {"<cmd id=\"6743\"/>", false, false},
        {"<cmd id=\"6601\"/>", true, true},
        {"<cmd id=\"6604\"><UserID val=\"1\"/></cmd>", false, false},
        {"<cmd id=\"6604\"><UserID val=\"1\"/><Online val=\"1\"/></cmd>", true, true},
        {"<cmd id=\"6700\"><SrcUserID val=\"1\"/><DstUserID val=\"2\"/><msg id=\"6738\"/></cmd>", false, false},
        {"<cmd id=\"6700\"><SrcUserID val=\"1\"/><DstUserID val=\"2\"/><msg id=\"6708\"/></cmd>", true, true},
        {"<cmd id=\"6631\"><Role><RoleCode val=\"chair\"/></Role><RoleEnd/></cmd>", true, true},
        {"<cmd id=\"6631\"><Role><RoleCode val=\"chair\"/></Role></cmd>", false, false},
        {"<cmd id=\"6742\"/>", true, true},
        {"<cmd id=\"6745\"/>", false, false},
    };
    for (const Case& c : cases) {
        // A fresh record for each case keeps a message or command number left by an earlier case
        // from satisfying the checks.
        SessionData data;
        EXPECT_EQ(c.accepted, Process(process, c.text, &data)) << c.text;
        // The record is examined only after acceptance, so the payload flag of a refused case has
        // no effect.
        if (c.accepted) {
            EXPECT_EQ(c.payload, data.msg != nullptr) << c.text;
            // The number must be set even when there is no payload, since it is then all that
            // tells the receiver what arrived.
            EXPECT_NE(0u, data.command) << c.text;
        }
    }
}

TEST_F(ReceivePath, FrontAndEntranceReadOnlyTheirReplies) {
    FrontServerEventProcess front;
    EntranceServerEventProcess entrance;
    SessionData data;
    EXPECT_TRUE(Process(front, "<cmd id=\"30001\"><Result val=\"0\"/></cmd>", &data));
    // The callback ignores the values: the point is that the stored payload unpacks as exactly
    // this pair of types.
    EXPECT_TRUE((TieSessionData<RV_INT32, LocalDoMainInfo>(data.msg, [](RV_INT32&, LocalDoMainInfo&) {})));
    // A non-zero Result is still delivered, so that the caller learns of the failure. Refusal is
    // for commands the process does not read.
    EXPECT_TRUE(Process(front, "<cmd id=\"30005\"><Result val=\"1\"/></cmd>", &data));
    EXPECT_FALSE(Process(front, "<cmd id=\"30003\"><Result val=\"0\"/></cmd>", &data));
    EXPECT_FALSE(Process(front, "<cmd id=\"30002\"/>", &data));
    EXPECT_FALSE(Process(front, "<cmd id=\"30007\"/>", &data));
    EXPECT_TRUE(Process(entrance, "<cmd id=\"1100\"/>", &data));
    // The record is shared by all calls in this test, so this check has to follow the entrance
    // command directly.
    EXPECT_EQ(1100u, data.command);
    EXPECT_FALSE(Process(entrance, "<cmd id=\"1000\"/>", &data));
}

// A participant as a room sends it: its ids, names and states, a
// microphone and a camera.
std::string UserXml(int id) {
    // The number goes into the id and both names, so no two participants are alike. Everything
    // else is the same for all, which makes the text compress well.
    const std::string n = std::to_string(id);
    return "<User><UserID val=\"" + n + "\"/><UserLevel val=\"2\"/><DisplayName val=\"Participant " + n +
           "\"/><DataState val=\"0\"/><VNCState val=\"0\"/><Name val=\"user" + n +
           "\"/><Role val=\"attender\"/><TerminalType val=\"21\"/><Audio><ID val=\"1\"/><State val=\"0\"/>"
           "</Audio><Video><ID val=\"1\"/><Name val=\"Camera\"/><State val=\"0\"/></Video></User>";
}

// Ids run from 1 to the given count, so none is zero or repeated and the number of users read back
// can be compared with the count directly.
std::string RoomXml(int users) {
    std::string text = "<cmd id=\"6602\">";
    for (int i = 1; i <= users; ++i) text += UserXml(i);
    return text + "</cmd>";
}

TEST_F(ReceivePath, ARoomOfTwoHundredUsersFitsTheFrameAndAllArrive) {
    // Declared before the pack that is initialised with it, so it is released after the pack is
    // destroyed.
    tamtest::Ref<ITamblin2> tamblin(tamtest::CreateTamblin());
    ASSERT_TRUE(tamblin.get());
    CXmlMsgIOPack pack;
    ASSERT_TRUE(pack.Init(tamblin.get(), 1));
    const std::string text = RoomXml(200);
    // The limit applies to the text before compression. Checking it first makes a longer
    // participant record fail here, with both sizes shown, and not as an unexplained failure in
    // Pack.
    ASSERT_LE(text.size(), XML_PACK_MAX_TEXT);
    auto cmd = Parse(text);
    ASSERT_TRUE(cmd);
    RV_UINT8* frame = nullptr;
    RV_UINT32 frame_length = 0;
    ASSERT_TRUE(pack.Pack(*cmd, frame, frame_length));
    // The first byte of a frame tells how the body after it is encoded.
    EXPECT_EQ(XML_PACK_ZLIB, frame[0]);
    // The frame is copied before the same pack is used for input, so the bytes do not depend on
    // how long the pack keeps its own buffer.
    const std::vector<RV_UINT8> sent(frame, frame + frame_length);

    TiXmlElement received("cmd");
    ASSERT_TRUE(pack.Input(sent.data(), static_cast<RV_UINT32>(sent.size()), received));
    MeetingServerEventProcess process;
    SessionData data;
    ASSERT_TRUE(process.Process(&received, &data));
    size_t users = 0;
    // The first list holds the users that were sent; the other two parts are ignored here.
    ASSERT_TRUE((TieSessionData<RoomUserInfoList, RoomUserInfoList, UserPermissionMap>(
        data.msg, [&](RoomUserInfoList& u, RoomUserInfoList&, UserPermissionMap&) { users = u.size(); })));
    EXPECT_EQ(200u, users);
}

TEST_F(ReceivePath, ARoomBeyondTheFrameLimitIsRefusedWholeWithALogLine) {
    testlog::LogCapture log;
    tamtest::Ref<ITamblin2> tamblin(tamtest::CreateTamblin());
    ASSERT_TRUE(tamblin.get());
    CXmlMsgIOPack pack;
    ASSERT_TRUE(pack.Init(tamblin.get(), 1));
    const std::string text = RoomXml(400);
    // Guards the premise of the test: if the text fitted, the refusals below would mean something
    // else.
    ASSERT_GT(text.size(), XML_PACK_MAX_TEXT);

    // The sending side refuses to frame it.
    auto cmd = Parse(text);
    ASSERT_TRUE(cmd);
    RV_UINT8* frame = nullptr;
    RV_UINT32 frame_length = 0;
    EXPECT_FALSE(pack.Pack(*cmd, frame, frame_length));

    // A peer that compresses it anyway: the receiving side refuses it whole.
    uLongf body = compressBound(text.size());
    std::vector<RV_UINT8> oversized(body + 1);
    oversized[0] = XML_PACK_ZLIB;
    ASSERT_EQ(Z_OK, compress(oversized.data() + 1, &body, reinterpret_cast<const Bytef*>(text.data()), text.size()));
    // compress has replaced body with the real length. It has to be within the body limit, so that
    // the refusal below comes from the size after unpacking and not from the size of the frame.
    ASSERT_LE(body, XML_PACK_MAX_BODY);
    // Cuts the buffer to the marker plus the bytes actually written, as trailing bytes would
    // otherwise be sent along as part of the body.
    oversized.resize(body + 1);
    // Drops whatever the refused Pack logged, so the line found below must come from the receiving
    // side.
    log.Clear();
    TiXmlElement received("cmd");
    EXPECT_FALSE(pack.Input(oversized.data(), static_cast<RV_UINT32>(oversized.size()), received));
    EXPECT_TRUE(log.Contains("CXmlMsgIOPack::UnPack")) << log.Text();
    // Nothing of the room may reach the element: a partly filled one could be taken for a smaller
    // room.
    EXPECT_EQ(nullptr, received.FirstChildElement("User"));
}

TEST_F(ReceivePath, WholeCommandLogsCarryNoSecret) {
    testlog::LogCapture log;
    cmdtest::ClientEnvironment environment;
    // The flag is shared by the whole process, so it is saved here and put back once the two front
    // server commands are written.
    const RV_UINT32 level = MeetingImplementUtil::debug_flag_;
    MeetingImplementUtil::debug_flag_ = 0;
    LoginParam param;
    param.account_type = LAT_USERNAME;
    param.account_name = "alice";
    param.account_password = "s3cret-pass";
    param.account_param = "s3cret-token";
    TiXmlElement login("cmd");
    ASSERT_TRUE(FrontServerProtocol::UserLogin(&login, 0, &param));
    TiXmlElement room("cmd");
    ASSERT_TRUE(FrontServerProtocol::FreeRoom(&room, 1, "node", "s3cret-room-token"));
    MeetingImplementUtil::debug_flag_ = level;
    // These two checks give the search for secrets its meaning, since an empty log would pass it.
    // No call to PrintXml has been made in the test so far, so the text comes from the writers
    // themselves, and the account name shows that ordinary values stay readable.
    EXPECT_TRUE(log.Contains("PrintXml:")) << log.Text();
    EXPECT_TRUE(log.Contains("alice"));

    // Commands the meeting link prints whole: a file offer and a room configuration.
    ServerParam server;
    // This secret is a number, so the log has to hide it by its field and not by its being a
    // string.
    server.code = 987654;
    TiXmlElement file("cmd");
    ASSERT_TRUE(MSP::SendFile(&file, UintList{2}, GUID_NULL, "f", 1, server));
    MeetingImplementUtil::PrintXml(&file, true);
    MeetingImplementUtil::PrintXml(Parse("<cmd id=\"6634\"><InviteCode val=\"s3cret-invite\"/></cmd>").get(), true);
    TiXmlElement meeting("cmd");
    LoginParam guest;
    guest.room_password = "s3cret-room-pass";
    RoomInfo info;
    info.token = "s3cret-meeting-token";
    ASSERT_TRUE(MSP::Login(&meeting, 0, guest, info, 1));
    MeetingImplementUtil::PrintXml(&meeting, true);
    TiXmlElement chair("cmd");
    ASSERT_TRUE(MSP::RequestChairRights(&chair, 3, "s3cret-chair"));
    MeetingImplementUtil::PrintXml(&chair, true);

    // Taken once after all commands are printed, so each secret is searched for in the output of
    // every command and not just its own.
    const std::string text = log.Text();
    for (const char* secret : {"s3cret-pass", "s3cret-token", "s3cret-room-token", "987654", "s3cret-invite",
                               "s3cret-room-pass", "s3cret-meeting-token", "s3cret-chair"}) {
        EXPECT_EQ(std::string::npos, text.find(secret)) << secret;
    }
    // The field name is still in the log although its value is not: the file offer was printed,
    // with the value hidden and the element kept.
    EXPECT_NE(std::string::npos, text.find("CheckCode"));
}

}  // namespace
