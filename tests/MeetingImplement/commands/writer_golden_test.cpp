// Every command writer against the exact text it must put on the wire.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CommandTestUtil.h"
#include "protocol/codec/AVParamCodec.h"
#include "protocol/commands/EntranceServerProtocol.h"
#include "protocol/commands/FrontServerProtocol.h"
#include "protocol/commands/MeetingServerProtocol.h"

namespace {

using namespace meetingcore;
using cmdtest::Write;
typedef MeetingServerProtocol MSP;

// The first three fields print as whole numbers and the eight bytes print in array order, split
// two and six: 0x01, 0x23 become the fourth group and the remaining six the last. The text form
// keeps the braces and lowercase hex digits, so both constants must be changed together.
const GUID kGuid = {0x12345678, 0x9abc, 0xdef0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}};
const char kGuidText[] = "{12345678-9abc-def0-0123-456789abcdef}";

// One writer call and the exact string it must produce. Comparison is on the whole text, so
// element order, spacing and the space before "/>" all count. The expected value "<refused>" takes
// the place of XML when a writer declines to build a command.
struct GoldenCase {
    const char* name;
    // Runs only when the test loop calls it, after Cases() has returned. Anything it needs from
    // Cases() must therefore be captured by value or built inside the lambda.
    std::function<std::string()> write;
    std::string expected;
};

// Two C strings cannot be joined with +, so the first join goes through std::string. The result is
// a std::string, which lets callers append further literals with a plain +.
std::string T(const char* frame, const char* body) { return std::string(frame) + body; }

// One account serves both login commands, which pick different parts of it: 30000 writes
// account_password and account_param, while 6501 writes room_password and takes its token from the
// room instead. The distinct values make a mixed-up field show in the text.
LoginParam Account(LoginAccountType type) {
    LoginParam param;
    param.account_type = type;
    param.account_name = "alice";
    param.account_password = "pw1";
    param.account_param = "tok1";
    param.room_password = "rp";
    return param;
}

// The login_id argument decides which number 6501 writes as RoomID: 0 falls back to id, 1234, and
// any other value tested replaces it. The user id is the largest 32-bit value, which the writer
// prints as -1.
RoomInfo LoginRoomInfo(RV_UINT32 login_id) {
    RoomInfo room;
    room.id = 1234;
    room.login_id = login_id;
    room.user_id = 4294967295u;
    room.token = "t";
    room.verify_mode = 2;
    room.room_server_node_id = "rsn";
    return room;
}

// A participant with a value for each field that the 6509 cases can write, so the flags alone
// decide what appears. A field missing from the expected text was left out because its bit was
// clear, not because it was empty.
RoomUserInfo FullUser() {
    RoomUserInfo user;
    user.id = 3;
    user.state.presenter = 2;
    user.state.data_sharer = 1;
    user.media_share.state = 2;
    user.media_share.audio_channel = 240;
    user.media_share.video_channel = 240;
    user.state.out_mute = 1;
    user.private_talk.state = 2;
    user.private_talk.talk_with_user = 4;
    user.audio_channel.id = 1;
    user.audio_channel.state = 2;
    VideoChannel second;
    second.id = 2;
    second.state = 2;
    VideoChannel first;
    first.id = 1;
    first.state = 0;
    // Channel 2 goes in before channel 1 on purpose: the expected text lists 1 first, so output
    // order must come from the key and not from insertion.
    user.video_channels[2] = second;
    user.video_channels[1] = first;
    user.state.manager = 1;
    user.state.group_meeting = 2;
    user.contact.sex = 1;
    user.contact.nickname = "Bo";
    user.contact.telphone = "1";
    user.contact.mobile = "2";
    user.contact.email = "e";
    user.app_share.state = 2;
    user.app_share.audio_channel = 253;
    return user;
}

RemotePTZCameraParam Ptz() {
    RemotePTZCameraParam ptz;
    ptz.media_id = 1;
    ptz.name = "ptz";
    // Positional values, in the order DevIndex, Type, Port, BaudRate, AddrCode. Reordering the
    // members of the parameter struct would silently shift them against kPtzFields.
    ptz.param = {0, 1, 2, 9600, 3};
    return ptz;
}

// The text of Ptz(), shared by two commands that wrap it differently: 6709 puts it inside a
// ParamItem for each camera, while 6710 puts it directly under msg.
const char kPtzFields[] =
    "<Name val=\"ptz\" /><MediaID val=\"1\" /><DevIndex val=\"0\" /><Type val=\"1\" /><Port val=\"2\" />"
    "<BaudRate val=\"9600\" /><AddrCode val=\"3\" />";

// What a default-constructed AudioParam writes. Both 6719 and 6735 end with this block, so a new
// audio field or a changed default must be reflected here once for both.
const char kDefaultAudioFields[] =
    "<CapDevId val=\"0\" /><PlayDevId val=\"0\" /><CapInput val=\"0\" /><CapVolume val=\"0\" />"
    "<PlayVolume val=\"0\" /><CapVolumeAutoAdjust val=\"0\" /><EncoderID val=\"0\" /><AEC val=\"0\" />"
    "<ANS val=\"0\" /><FEC val=\"0\" /><AGC val=\"0\" /><VAD val=\"0\" /><AutoAdjust val=\"0\" />"
    "<AudioEngine val=\"0\" />";

// The codec's own fields of a video parameter record, as text.
std::string VideoFields(const VideoParam& param) {
    // A throwaway parent for the codec to fill. Its own tag never reaches the result, because only
    // its children are turned into text.
    TiXmlElement scratch("x");
    // This is the free codec function, not the command writer MSP::SetVideoParam. Since the
    // expected text comes from the codec itself, cases built on it check where the video fields
    // sit and what surrounds them; a change to the fields moves both sides of the comparison
    // alike.
    SetVideoParam(&scratch, param);
    std::string text;
    for (TiXmlElement* e = scratch.FirstChildElement(); e; e = e->NextSiblingElement()) text += cmdtest::Xml(*e);
    return text;
}

// Feeds both the start of a vote (6739) and its result (6742). The user totals are filled in
// either way, and the start text has no element for them, which shows that the start writer leaves
// them out.
VoteInfo Vote(bool with_counts) {
    VoteInfo vote;
    vote.id = 9;
    vote.create_user_id = 1;
    vote.name = "v";
    vote.desc = "d";
    vote.duration_minute = 5;
    vote.remem_name_vote = 1;
    vote.all_user_count = 3;
    vote.voted_user_count = 2;
    vote.giveup_user_count = 1;
    VoteItem item;
    item.type = 1;
    item.content = "q";
    VoteOption a;
    a.text = "a";
    // Counts 3 and 4 differ so that swapped options would be noticed. In the start case they are 0
    // and the expected text has no Count element at all, rather than Count 0.
    a.voted_count = with_counts ? 3 : 0;
    VoteOption b;
    b.text = "b";
    b.voted_count = with_counts ? 4 : 0;
    item.option_list = {a, b};
    vote.vote_item_list = {item};
    return vote;
}

// Builds the table in wire-text form without calling the writers under test. Values used by
// several cases are locals here, declared just before their first use, and the lambdas copy them.
std::vector<GoldenCase> Cases() {
    std::vector<GoldenCase> cases;
    // Holds a reference to the local vector, so it can be used only until Cases() returns. The
    // name is kept as a pointer, which works because each caller passes a string literal.
    auto add = [&](const char* name, std::function<std::string()> write, std::string expected) {
        cases.push_back({name, std::move(write), std::move(expected)});
    };

    // Front server.
    add(
        "30000 phone account",
        [] {
            // The writer takes the account by address, so it is a local of the lambda and lives
            // until Write returns its text.
            LoginParam p = Account(LAT_PHONE);
            return Write(&FrontServerProtocol::UserLogin, 0u, &p);
        },
        "<cmd id=\"30000\" ver=\"2.0\"><ClientType val=\"1\" /><TerminalType val=\"1\" /><AppType val=\"11\" />"
        "<ProductName val=\"lumeo-desktop\" /><UserType val=\"1\" /><UserLoginType val=\"3\" />"
        "<UserName val=\"alice\" /><UserPassword val=\"pw1\" /><Token val=\"tok1\" /></cmd>");
    // Differs from the phone case only in account type: UserType and UserLoginType both drop to 0,
    // while name, password and token are still written.
    add(
        "30000 guest",
        [] {
            LoginParam p = Account(LAT_NONE);
            return Write(&FrontServerProtocol::UserLogin, 0u, &p);
        },
        "<cmd id=\"30000\" ver=\"2.0\"><ClientType val=\"1\" /><TerminalType val=\"1\" /><AppType val=\"11\" />"
        "<ProductName val=\"lumeo-desktop\" /><UserType val=\"0\" /><UserLoginType val=\"0\" />"
        "<UserName val=\"alice\" /><UserPassword val=\"pw1\" /><Token val=\"tok1\" /></cmd>");
    // The single list-type argument turns into two switches: ALL_MCU_ROOM_LIST sets IsGetAllList
    // to 1 and IsGetRoomDesc to 0.
    add(
        "30002", [] { return Write(&FrontServerProtocol::QueryRoomList, ALL_MCU_ROOM_LIST); },
        "<cmd id=\"30002\" ver=\"2.0\"><IsGetAllList val=\"1\" /><IsGetRoomDesc val=\"0\" /></cmd>");
    // Room ids are unsigned in the call but signed on the wire: 4294967295 is written as -1. The
    // receiving side has to read the same 32 bits back as unsigned.
    add(
        "30004 with prefer server",
        [] { return Write(&FrontServerProtocol::LoginRoom, 4294967295u, "node-1", 11, "srv-a"); },
        "<cmd id=\"30004\" ver=\"2.0\"><RoomID val=\"-1\" /><RoomNodeID val=\"node-1\" /><RoomAppID val=\"11\" />"
        "<PreferServer val=\"srv-a\" /></cmd>");
    // A null server name removes the PreferServer element instead of writing an empty one. The
    // cast gives the argument the type const char*; a bare nullptr would be passed as
    // std::nullptr_t.
    add(
        "30004 without prefer server",
        [] { return Write(&FrontServerProtocol::LoginRoom, 5u, "node-1", 11, static_cast<const char*>(nullptr)); },
        "<cmd id=\"30004\" ver=\"2.0\"><RoomID val=\"5\" /><RoomNodeID val=\"node-1\" /><RoomAppID val=\"11\" /></cmd>");
    add(
        "30006", [] { return Write(&FrontServerProtocol::FreeRoom, 5u, "node-1", "tok"); },
        "<cmd id=\"30006\" ver=\"2.0\"><RoomID val=\"5\" /><RoomNodeID val=\"node-1\" /><Token val=\"tok\" /></cmd>");
    add(
        "30008", [] { return Write(&FrontServerProtocol::ExitRoom, 5u, "node-1"); },
        "<cmd id=\"30008\" ver=\"2.0\"><RoomID val=\"5\" /><RoomNodeID val=\"node-1\" /></cmd>");
    // With neither a version attribute nor children, the root closes itself. Adding a ver
    // attribute here would change the text.
    add(
        "30010 has no version", [] { return Write(&FrontServerProtocol::UserLogout); }, "<cmd id=\"30010\" />");

    // Entrance server.
    add(
        "1000", [] { return Write(&EntranceServerProtocol::QueryConfigServer); },
        "<cmd id=\"1000\" ver=\"1.0\"><TerminalType val=\"1\" /><ClientVersion val=\"2.3.1\" />"
        "<DeviceID val=\"dev-42\" /></cmd>");

    // Login and admission.
    const std::string login_head =
        "<cmd id=\"6501\" ver=\"2.0\"><ClientType val=\"1\" /><ClientVersion val=\"2.3.1\" /><TerminalType val=\"1\" />"
        "<Capability><Mode val=\"1\" /><DownBitrate val=\"2048\" /></Capability><DeviceID val=\"dev-42\" />"
        "<UserName val=\"alice\" /><UserType val=\"0\" /><RoomPassword val=\"rp\" /><RoomSrvNodeID val=\"rsn\" />";
    // The shared head holds everything up to RoomSrvNodeID; only the tail depends on the room.
    // ClientVersion and DeviceID are not arguments of the call, so the environment must be set up
    // before the writer runs. Login id 0 means that the room's own id, 1234, is sent.
    add(
        "6501 room id when login id is 0",
        [] { return Write(&MSP::Login, 0u, Account(LAT_NONE), LoginRoomInfo(0), 1); },
        login_head +
            "<RoomID val=\"1234\" /><UserID val=\"-1\" /><Token val=\"t\" /><VerifyMode val=\"2\" /><LanCode val=\"1\" />"
            "</cmd>");
    // The same room still has id 1234, but a login id of 99 takes precedence and is the only room
    // number written.
    add(
        "6501 login id", [] { return Write(&MSP::Login, 0u, Account(LAT_NONE), LoginRoomInfo(99), 1); },
        login_head +
            "<RoomID val=\"99\" /><UserID val=\"-1\" /><Token val=\"t\" /><VerifyMode val=\"2\" /><LanCode val=\"1\" />"
            "</cmd>");
    add(
        "6505", [] { return Write(&MSP::Logout, 7, 1234, std::string("rsn")); },
        "<cmd id=\"6505\"><UserID val=\"7\" /><RoomID val=\"1234\" /><RoomSrvNodeID val=\"rsn\" /></cmd>");
    add(
        "6517", [] { return Write(&MSP::InitCompleta); }, "<cmd id=\"6517\" />");
    add(
        "6504", [] { return Write(&MSP::AllowKnockUser, 8u, 1); },
        "<cmd id=\"6504\"><UserID val=\"8\" /><Allow val=\"1\" /></cmd>");
    add(
        "6528", [] { return Write(&MSP::QueryDeptInfo); }, "<cmd id=\"6528\" />");

    // Roles, permissions and rights.
    add(
        "6532 one role, one grant, one revoke",
        [] {
            return Write(&MSP::SetRolePermission, RVStringVector{"chair"}, RVStringHashSet{"audio"},
                         RVStringHashSet{"video"});
        },
        "<cmd id=\"6532\"><RoleCode val=\"chair\" /><audio val=\"1\" /><video val=\"0\" /></cmd>");
    // Having a role is not enough: with nothing granted and nothing revoked there is no change to
    // send, so the writer refuses.
    add(
        "6532 without codes",
        [] { return Write(&MSP::SetRolePermission, RVStringVector{"chair"}, RVStringHashSet{}, RVStringHashSet{}); },
        "<refused>");
    // The reverse of the case above: a code is present, but there is no role to apply it to.
    add(
        "6532 without roles",
        [] { return Write(&MSP::SetRolePermission, RVStringVector{}, RVStringHashSet{"a"}, RVStringHashSet{}); },
        "<refused>");
    // The grants are listed as b, a and still come out as a, b. Set iteration order is not
    // something the wire text may depend on, so the writer has to order the codes itself. Granted
    // codes carry 1 and revoked codes 0.
    add(
        "6535 ascending codes",
        [] {
            return Write(&MSP::SetUserPermission, 9u, RVStringHashSet{"b", "a"}, RVStringHashSet{"c"});
        },
        "<cmd id=\"6535\"><UserID val=\"9\" /><a val=\"1\" /><b val=\"1\" /><c val=\"0\" /></cmd>");
    // User id 0 is rejected even though there is a code to grant, so 0 cannot serve as "everyone"
    // here as it does in the DstUserID of some transfers.
    add(
        "6535 user 0", [] { return Write(&MSP::SetUserPermission, 0u, RVStringHashSet{"a"}, RVStringHashSet{}); },
        "<refused>");
    // LOCK_RIGHTS goes out as Operation 2. RightIndex is written as 0 although the case never sets
    // it, so the element is present regardless.
    add(
        "6530",
        [] {
            OperateRightsData data;
            data.operate = OperateRightsData::LOCK_RIGHTS;
            data.rights = 1;
            data.user = 5;
            return Write(&MSP::OperateRights, data);
        },
        "<cmd id=\"6530\"><Operation val=\"2\" /><RightType val=\"1\" /><UserID val=\"5\" /><RightIndex val=\"0\" />"
        "</cmd>");
    // The right is a byte-sized value and must be written as the number 3, not as the character
    // with that code.
    add(
        "6511", [] { return Write(&MSP::RequestChairRights, static_cast<RV_BYTE>(3), std::string("cp")); },
        "<cmd id=\"6511\"><ChairRight val=\"3\" /><ChairPwd val=\"cp\" /></cmd>");

    // Room state.
    add(
        "6510 lock and H.323 mode",
        [] {
            RoomInfo room;
            room.is_locked = 1;
            // Set but deliberately not expected in the text. The flags 0x41 are 0x01 plus 0x40,
            // which select Lock and H323VideoMode; a filled field without its bit stays out.
            room.room_mode = 1;
            room.h323_video_mode = 1;
            return Write(&MSP::SetMeetingState, 0x41u, room);
        },
        "<cmd id=\"6510\"><Lock val=\"1\" /><H323VideoMode val=\"1\" /></cmd>");
    add(
        "6510 every switch",
        [] {
            // Values 1 to 7 follow the order of the elements in the output, and 0x7F sets all
            // seven low bits. Two swapped bits or fields would show up as two numbers out of
            // sequence.
            RoomInfo room;
            room.is_locked = 1;
            room.room_mode = 2;
            room.is_enable_chat_check = 3;
            room.is_enable_send_file = 4;
            room.is_reserve_presenter_video = 5;
            room.is_enable_voice_motivation = 6;
            room.h323_video_mode = 7;
            return Write(&MSP::SetMeetingState, 0x7Fu, room);
        },
        "<cmd id=\"6510\"><Lock val=\"1\" /><Mode val=\"2\" /><EnableChatMsgCheck val=\"3\" />"
        "<EnableSendFile val=\"4\" /><EnableKeepVideo val=\"5\" /><EnableVoiceMotivation val=\"6\" />"
        "<H323VideoMode val=\"7\" /></cmd>");
    // 128 is 0x80, one bit above the seven that have a field. The flags are not zero, so the
    // command is still sent, with no children.
    add(
        "6510 a bit without field", [] { return Write(&MSP::SetMeetingState, 128u, RoomInfo()); },
        "<cmd id=\"6510\" />");
    // Zero flags are refused, whereas an unknown bit gives an empty command: the check is on the
    // flags value and not on whether anything was written.
    add(
        "6510 no flags", [] { return Write(&MSP::SetMeetingState, 0u, RoomInfo()); }, "<refused>");
    // A layout with an empty screen map has nothing to describe and is refused. The layout test
    // further down covers the filled form.
    add(
        "6513 no screen", [] { return Write(&MSP::SendRoomWndState, MeetingLayoutInfo()); }, "<refused>");
    add(
        "6514", [] { return Write(&MSP::MeetingSilent); }, "<cmd id=\"6514\" />");
    add(
        "6515",
        [] {
            RoomChar caption;
            caption.duration = 10;
            caption.content = "hi";
            caption.roll_time = 3;
            // All 32 bits set, written as the signed number -1 in the same way as the large ids.
            caption.font_color = 0xFFFFFFFFu;
            caption.font_size = 14;
            return Write(&MSP::SetMeetingChar, caption);
        },
        "<cmd id=\"6515\"><Duration val=\"10\" /><Data><Content val=\"hi\" /><RollTime val=\"3\" />"
        "<FontColor val=\"-1\" /><FontSize val=\"14\" /></Data></cmd>");
    add(
        "6550", [] { return Write(&MSP::CloseMeetingChar); }, "<cmd id=\"6550\" />");
    add(
        "6507", [] { return Write(&MSP::CloseRoom, 1, std::string("bye")); },
        "<cmd id=\"6507\"><Reason val=\"1\" /><Description val=\"bye\" /></cmd>");
    // The watermark switch has no command of its own layout: it travels as message 6750 inside the
    // RoomData of item 0. The two arguments become the state, 1, and the timer, 30.
    add(
        "6519", [] { return Write(&MSP::SetWaterMark, 1, 30); },
        "<cmd id=\"6519\"><DataItem><ItemID val=\"0\" /><RoomData><msg id=\"6750\"><WaterMarkState val=\"1\" />"
        "<Timer val=\"30\" /></msg></RoomData></DataItem></cmd>");
    // Shares command id 6534 with the video polling query below. Only the child element tells the
    // two requests apart.
    add(
        "6534 invite code", [] { return Write(&MSP::GetMeetingInviteCode); },
        "<cmd id=\"6534\"><InviteCode val=\"1\" /></cmd>");
    add(
        "6534 video polling", [] { return Write(&MSP::QueryVideoPolling); },
        "<cmd id=\"6534\"><VideoPolling val=\"1\" /></cmd>");

    // Participants.
    add(
        "6503", [] { return Write(&MSP::QueryOfflineUser); }, "<cmd id=\"6503\" />");
    add(
        "6506", [] { return Write(&MSP::KickUser, 12u); }, "<cmd id=\"6506\"><UserID val=\"12\" /></cmd>");
    // 0x6 combines 0x2 and 0x4. The two bits concern the same screen share, so the text must have
    // one VNCState and one VNCAudioID with no repeat.
    add(
        "6509 0x6 writes the screen share once", [] { return Write(&MSP::SetUserState, 0x6u, FullUser()); },
        "<cmd id=\"6509\"><UserID val=\"3\" /><VNCState val=\"2\" /><VNCAudioID val=\"253\" /></cmd>");
    // Without 0x2 the share's state stays out and only its audio channel, 253, is written.
    add(
        "6509 0x4 alone", [] { return Write(&MSP::SetUserState, 0x4u, FullUser()); },
        "<cmd id=\"6509\"><UserID val=\"3\" /><VNCAudioID val=\"253\" /></cmd>");
    // 0x3FF9 is the low fourteen bits, 0x3FFF, less the 0x6 covered above. Output order is fixed
    // by the writer. Video yields one element for each channel, in ascending id, and a channel
    // with state 0 is still listed.
    add(
        "6509 every other bit in order", [] { return Write(&MSP::SetUserState, 0x3FF9u, FullUser()); },
        "<cmd id=\"6509\"><UserID val=\"3\" /><DataState val=\"2\" /><DataSharerState val=\"1\" />"
        "<MediaShareState val=\"2\" /><AudioShareID val=\"240\" /><VideoShareID val=\"240\" />"
        "<AudioOutMute val=\"1\" /><PrivateTalk><DstUserID val=\"4\" /><State val=\"2\" /></PrivateTalk>"
        "<Audio><ID val=\"1\" /><State val=\"2\" /></Audio><Video><ID val=\"1\" /><State val=\"0\" /></Video>"
        "<Video><ID val=\"2\" /><State val=\"2\" /></Video><ManagerState val=\"1\" /><GroupState val=\"2\" />"
        "<Info><Sex val=\"1\" /><DisplayName val=\"Bo\" /><Tel val=\"1\" /><Mobile val=\"2\" /><EMail val=\"e\" />"
        "</Info></cmd>");
    // A filled user with no flags is refused, so the writer does not send a command holding just
    // the UserID.
    add(
        "6509 no flags", [] { return Write(&MSP::SetUserState, 0u, FullUser()); }, "<refused>");
    add(
        "6508 audio, default device and a camera",
        [] {
            AudioChannel audio;
            audio.operation = DO_ADD;
            audio.id = 1;
            audio.name = "mic";
            VideoChannelMap videos;
            // Indexing the map creates the entry for key 1, and the next two lines fill that same
            // entry. The key and the channel's id are separate values and are kept equal here.
            videos[1].operation = DO_MODIFY;
            videos[1].id = 1;
            videos[1].name = "cam";
            // The last argument is the default camera. 0 is a valid device and is written as
            // DefVideoDevID 0; the next case passes -1 to leave it out.
            return Write(&MSP::UpdateUserAVInfo, 5u, &audio, &videos, 0);
        },
        "<cmd id=\"6508\"><UserID val=\"5\" /><Audio><Operation val=\"1\" /><ID val=\"1\" /><Name val=\"mic\" />"
        "</Audio><DefVideoDevID val=\"0\" /><Video><Operation val=\"2\" /><ID val=\"1\" /><Name val=\"cam\" />"
        "</Video></cmd>");
    // No audio, no cameras and no default device would leave only the UserID, so the writer
    // refuses. Any test for "nothing to send" must treat -1, not 0, as the missing device.
    add(
        "6508 nothing after the user",
        [] {
            VideoChannelMap none;
            return Write(&MSP::UpdateUserAVInfo, 5u, static_cast<const AudioChannel*>(nullptr), &none, -1);
        },
        "<refused>");

    // Chat and files.
    ChatMsgInfo chat;
    // The same message goes through the send and the check command. Only the check writes
    // msg_number, as SerialNumber 17, ahead of the sender.
    chat.src_user_id = 1;
    chat.dst_user_id = 0;
    chat.color = 255;
    chat.msg = "hello";
    chat.msg_number = 17;
    // The message is captured by value because the local is gone by the time the test loop calls
    // the lambda.
    add(
        "6512", [chat] { return Write(&MSP::SendChatMsg, chat); },
        "<cmd id=\"6512\"><SrcUserID val=\"1\" /><DstUserID val=\"0\" /><Color val=\"255\" /><Text val=\"hello\" />"
        "</cmd>");
    add(
        "6529", [chat] { return Write(&MSP::CheckChatMsg, chat, 1); },
        "<cmd id=\"6529\"><SerialNumber val=\"17\" /><CheckResult val=\"1\" /><SrcUserID val=\"1\" />"
        "<DstUserID val=\"0\" /><Color val=\"255\" /><Text val=\"hello\" /></cmd>");
    // The upload server's answer is passed on to the receivers: code becomes CheckCode, app_id
    // becomes SrvAppID and link becomes SrvAddrLink.
    ServerParam file_server;
    file_server.code = 77;
    file_server.app_id = 5;
    file_server.link = "TCP:x:1;";
    add(
        "6516",
        [file_server] {
            return Write(&MSP::SendFile, UintList{2, 3}, kGuid, std::string("a.txt"), 100u, file_server);
        },
        T("<cmd id=\"6516\"><DstUser><UserID val=\"2\" /><UserID val=\"3\" /></DstUser><FileInfo><Guid val=\"",
          kGuidText) +
            "\" /><Name val=\"a.txt\" /><Size val=\"100\" /><CheckCode val=\"77\" /><SrvAppID val=\"5\" />"
            "<SrvAddrLink val=\"TCP:x:1;\" /></FileInfo></cmd>");
    // An empty receiver list is not an error for files: the DstUser element stays, empty, and the
    // file details follow as usual.
    add(
        "6516 no destination still sends",
        [file_server] { return Write(&MSP::SendFile, UintList{}, kGuid, std::string("a.txt"), 1u, file_server); },
        T("<cmd id=\"6516\"><DstUser /><FileInfo><Guid val=\"", kGuidText) +
            "\" /><Name val=\"a.txt\" /><Size val=\"1\" /><CheckCode val=\"77\" /><SrvAppID val=\"5\" />"
            "<SrvAddrLink val=\"TCP:x:1;\" /></FileInfo></cmd>");

    // Transfers.
    const std::string to2 = "<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserID val=\"2\" />";
    // The prefix is the opening of command 6700 from user 1 to user 2, left unclosed. Each case
    // adds its inner msg, whose id names the actual request, and then the closing tag.
    add(
        "6706", [] { return Write(&MSP::TransDataFileStatus, 1u, 2u, kGuid, static_cast<RV_BYTE>(2)); },
        to2 + "<msg id=\"6706\"><Guid val=\"" + kGuidText + "\" /><RecvState val=\"2\" /></msg></cmd>");
    add(
        "6701", [] { return Write(&MSP::VNCControlState, 1u, 2u, static_cast<RV_BYTE>(1)); },
        to2 + "<msg id=\"6701\"><state val=\"1\" /></msg></cmd>");
    // Both arguments are bytes and are written as decimal numbers. The inner element called cmd is
    // a plain field and is unrelated to the root element of the same name.
    add(
        "6702",
        [] { return Write(&MSP::QueryControlCamera, 1u, 2u, static_cast<RV_BYTE>(5), static_cast<RV_BYTE>(1)); },
        to2 + "<msg id=\"6702\"><cmd val=\"5\" /><ID val=\"1\" /></msg></cmd>");
    add(
        "6707", [] { return Write(&MSP::SetVirtualVideoDev, 1u, 2u, 3); },
        to2 + "<msg id=\"6707\"><VVDev val=\"3\" /></msg></cmd>");
    add(
        "6708", [] { return Write(&MSP::QueryPTZCameraParam, 1u, 2u); }, to2 + "<msg id=\"6708\" /></cmd>");
    // The writer takes a list and produces one ParamItem for each camera; the case passes a list
    // of one.
    add(
        "6709", [] { return Write(&MSP::SendPTZCameraParam, 1u, 2u, RemotePTZCameraParamList{Ptz()}); },
        to2 + "<msg id=\"6709\"><ParamItem>" + kPtzFields + "</ParamItem></msg></cmd>");
    add(
        "6710", [] { return Write(&MSP::SetPTZCameraParam, 1u, 2u, Ptz()); },
        to2 + "<msg id=\"6710\">" + kPtzFields + "</msg></cmd>");
    // This writer has no destination argument and fills in DstUserID 0 itself, which addresses
    // everybody.
    add(
        "6748 to everybody", [] { return Write(&MSP::QueryWaterMarkAbility, 1u); },
        "<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserID val=\"0\" /><msg id=\"6748\" /></cmd>");
    // The answering user appears twice, as the sender in the envelope and again as UserID inside
    // the message; both come from the first argument.
    add(
        "6749", [] { return Write(&MSP::WaterMarkAbilityAck, 2u, 1u); },
        "<cmd id=\"6700\"><SrcUserID val=\"2\" /><DstUserID val=\"1\" /><msg id=\"6749\"><UserID val=\"2\" /></msg>"
        "</cmd>");

    // Remote audio and video parameters.
    add(
        "6718", [] { return Write(&MSP::QueryUserAudioParam, 1u, 2u); }, to2 + "<msg id=\"6718\" /></cmd>");
    // Playback devices come before capture devices, each name as its own element with no enclosing
    // list, and the audio settings follow in the same msg.
    add(
        "6719",
        [] {
            RemoteAudioParam param;
            param.play_device_list = {"spk"};
            param.cap_device_list = {"mic1", "mic2"};
            return Write(&MSP::SendAudioParam, 1u, 2u, param);
        },
        to2 + "<msg id=\"6719\"><PlayDevice val=\"spk\" /><CapDevice val=\"mic1\" /><CapDevice val=\"mic2\" />" +
            kDefaultAudioFields + "</msg></cmd>");
    add(
        "6735", [] { return Write(&MSP::SetAudioParam, 1u, 2u, AudioParam()); },
        to2 + "<msg id=\"6735\">" + kDefaultAudioFields + "</msg></cmd>");
    add(
        "6737", [] { return Write(&MSP::QueryVideoParam, 1u, 2u); }, to2 + "<msg id=\"6737\" />" + "</cmd>");
    // Used by both video cases, in the writer call and in the expected text. The two sides must
    // describe the same record, or the comparison means nothing.
    VideoParam video;
    video.width = 640;
    video.heigth = 480;
    video.video_modal = MODAL_CUSTOM;
    add(
        "6720",
        [video] {
            RemoteVideoParam param;
            param.max_video_width = 1920;
            param.max_video_height = 1080;
            param.max_quality = 3;
            param.max_bit_rate = 2000;
            param.max_frame_rate = 30;
            param.current_index = 0;
            param.is_enable_qos = 1;
            // Each entry of param_list becomes a paramitem holding the device name, its inputs in
            // a nested list, and then the codec's video fields.
            RemoteVideoParamItem item;
            item.cap_device_name = "cam";
            item.input_list = {"in0"};
            item.param = video;
            param.param_list = {item};
            return Write(&MSP::SendVideoParam, 1u, 2u, param);
        },
        to2 +
            "<msg id=\"6720\"><MaxVideoWidth val=\"1920\" /><MaxVideoHeight val=\"1080\" /><MaxQulity val=\"3\" />"
            "<MaxBitRate val=\"2000\" /><MaxFrameRate val=\"30\" /><IndexCur val=\"0\" /><EnableQos val=\"1\" />"
            "<paramitem><CapDevice val=\"cam\" /><VideoInputList><Input val=\"in0\" /></VideoInputList>" +
            VideoFields(video) + "</paramitem></msg></cmd>");
    // EnableQos comes from the separate last argument and precedes the video fields, so it is not
    // part of the codec's record.
    add(
        "6705", [video] { return Write(&MSP::SetVideoParam, 1u, 2u, video, 1); },
        to2 + "<msg id=\"6705\"><EnableQos val=\"1\" />" + VideoFields(video) + "</msg></cmd>");

    // Votes and roll calls.
    add(
        "6739",
        [] {
            // Several receivers are named in a DstUserList, in place of the single DstUserID of
            // the other transfers.
            return Write(&MSP::StartVote, 1u, UintList{2, 3}, Vote(false));
        },
        "<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserList><UserID val=\"2\" /><UserID val=\"3\" /></DstUserList>"
        "<msg id=\"6739\"><ID val=\"9\" /><Creator val=\"1\" /><Name val=\"v\" /><Desc val=\"d\" /><Dura val=\"5\" />"
        "<Remem val=\"1\" /><Item><Type val=\"1\" /><Cont val=\"q\" /><Opt><Text val=\"a\" /></Opt>"
        "<Opt><Text val=\"b\" /></Opt></Item></msg></cmd>");
    add(
        "6740", [] { return Write(&MSP::StopVote, 1u, 9u); },
        "<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserID val=\"0\" /><msg id=\"6740\"><ID val=\"9\" /></msg></cmd>");
    // Here 6741 is the id of a msg inside command 6700. The call invitation below uses 6741 as the
    // id of the root command, so the number alone does not identify a request; 6743 is shared in
    // the same way.
    add(
        "6741 vote", [] { return Write(&MSP::CloseVote, 1u, 9u); },
        "<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserID val=\"0\" /><msg id=\"6741\"><ID val=\"9\" /></msg></cmd>");
    // The result adds the totals 3, 2 and 1 and a Count for each option. It expects Remem 0
    // although the fixture sets the flag to 1, unlike the start command, which writes 1.
    add(
        "6742 vote result", [] { return Write(&MSP::BroadVoteResult, 1u, UintList{2}, Vote(true)); },
        "<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserList><UserID val=\"2\" /></DstUserList>"
        "<msg id=\"6742\"><ID val=\"9\" /><Creator val=\"1\" /><Name val=\"v\" /><Desc val=\"d\" /><Dura val=\"5\" />"
        "<Remem val=\"0\" /><UserCount val=\"3\" /><Voted val=\"2\" /><Giveup val=\"1\" /><Item><Type val=\"1\" />"
        "<Cont val=\"q\" /><Opt><Text val=\"a\" /><Count val=\"3\" /></Opt><Opt><Text val=\"b\" /><Count val=\"4\" />"
        "</Opt></Item></msg></cmd>");
    // Item 0 with options 1 and 2 chosen: one Ret element holds the item and a Sel for each
    // choice.
    VoteItemResult answer;
    answer.item = 0;
    answer.option_sel_list = {1, 2};
    add(
        "6743 answered", [answer] { return Write(&MSP::SendVoteResult, 2u, 1u, 9u, 0, VoteItemResultList{answer}); },
        "<cmd id=\"6700\"><SrcUserID val=\"2\" /><DstUserID val=\"1\" /><msg id=\"6743\"><ID val=\"9\" />"
        "<Giveup val=\"0\" /><Ret><Item val=\"0\" /><Sel val=\"1\" /><Sel val=\"2\" /></Ret></msg></cmd>");
    // The same answer is passed in again, but a give-up flag of 1 suppresses the Ret part, so
    // choices are not sent for a user who gave up.
    add(
        "6743 given up", [answer] { return Write(&MSP::SendVoteResult, 2u, 1u, 9u, 1, VoteItemResultList{answer}); },
        "<cmd id=\"6700\"><SrcUserID val=\"2\" /><DstUserID val=\"1\" /><msg id=\"6743\"><ID val=\"9\" />"
        "<Giveup val=\"1\" /></msg></cmd>");
    // The tag here is GUID in capitals, while the file commands use Guid. XML names are
    // case-sensitive, so the two cannot be unified on one side only.
    add(
        "6721", [] { return Write(&MSP::StartQuickRollCall, 1u, UintList{2}, kGuid, 30u); },
        std::string("<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserList><UserID val=\"2\" /></DstUserList>"
                    "<msg id=\"6721\"><GUID val=\"") +
            kGuidText + "\" /><Duration val=\"30\" /></msg></cmd>");
    // Starting a roll call with nobody to ask is refused.
    add(
        "6721 no destination", [] { return Write(&MSP::StartQuickRollCall, 1u, UintList{}, kGuid, 30u); }, "<refused>");
    // Stopping differs from starting: an empty list still gives a command, with an empty
    // DstUserList. A shared check for empty receivers would break one of the two cases.
    add(
        "6722 no destination still sends", [] { return Write(&MSP::StopQuickRollCall, 1u, UintList{}, kGuid); },
        std::string("<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserList /><msg id=\"6722\"><GUID val=\"") +
            kGuidText + "\" /></msg></cmd>");
    add(
        "6723", [] { return Write(&MSP::QuickRollCallAck, 2u, 1u, kGuid); },
        std::string("<cmd id=\"6700\"><SrcUserID val=\"2\" /><DstUserID val=\"1\" /><msg id=\"6723\"><GUID val=\"") +
            kGuidText + "\" /></msg></cmd>");

    // Calls.
    add(
        "6741 call, virtual callee writes user 0",
        [] {
            CallUserInfo virtual_callee;
            // The kind of callee decides the id that is written: the virtual one has user_id 77
            // but goes out as 0, while the real one keeps 78. The number and nickname are written
            // for both.
            virtual_callee.is_virtual_user = VIRTUALUSER;
            virtual_callee.user_id = 77;
            virtual_callee.phone_number = "123";
            virtual_callee.nickname = "n";
            CallUserInfo real_callee;
            real_callee.is_virtual_user = REALUSER;
            real_callee.user_id = 78;
            real_callee.phone_number = "456";
            real_callee.nickname = "m";
            return Write(&MSP::CallInvitation, CALL_TYPE_PHONE, CallUserInfoList{virtual_callee, real_callee});
        },
        "<cmd id=\"6741\"><CallType val=\"1\" /><ReqCallInfo><CalleeUserID val=\"0\" /><CalleeNum val=\"123\" />"
        "<CalleeNickName val=\"n\" /></ReqCallInfo><ReqCallInfo><CalleeUserID val=\"78\" /><CalleeNum val=\"456\" />"
        "<CalleeNickName val=\"m\" /></ReqCallInfo></cmd>");
    add(
        "6741 no callee", [] { return Write(&MSP::CallInvitation, CALL_TYPE_PHONE, CallUserInfoList{}); }, "<refused>");
    add(
        "6743 hang-up",
        [] {
            // A hang-up identifies the callee by number alone; no user id or nickname is written.
            CallUserInfo callee;
            callee.phone_number = "123";
            return Write(&MSP::Hangup, CALL_TYPE_H323, CallUserInfoList{callee});
        },
        "<cmd id=\"6743\"><CallType val=\"2\" /><ReqCallList><CalleeNum val=\"123\" /></ReqCallList></cmd>");
    add(
        "6743 no callee", [] { return Write(&MSP::Hangup, CALL_TYPE_H323, CallUserInfoList{}); }, "<refused>");
    add(
        "6746", [] { return Write(&MSP::QueryCallList, 5, 1234, CALL_TYPE_PHONE); },
        "<cmd id=\"6746\"><CallType val=\"1\" /><CallerUserID val=\"5\" /><RoomID val=\"1234\" /></cmd>");

    // Group rooms.
    add(
        "6523 users in ascending key",
        [] {
            GroupRoomInfo room;
            room.room_theme = "g1";
            room.max_user_count = 10;
            room.is_enable_join = 1;
            room.is_enable_leave = 0;
            // Users are added as 5 then 3, and the text lists 3 then 5, following the map key.
            // Each value repeats its key as the id, with the right second.
            room.user_map[5] = {5, 1};
            room.user_map[3] = {3, 2};
            return Write(&MSP::CreateGroupRoom, GroupRoomList{room});
        },
        "<cmd id=\"6523\"><RoomInfo><Theme val=\"g1\" /><MaxUserCount val=\"10\" /><EnableJoin val=\"1\" />"
        "<EnableLeave val=\"0\" /><User><ID val=\"3\" /><Right val=\"2\" /></User><User><ID val=\"5\" />"
        "<Right val=\"1\" /></User></RoomInfo></cmd>");
    // An empty list of rooms still sends a bare command, unlike the call commands, which refuse an
    // empty list of callees.
    add(
        "6523 no room", [] { return Write(&MSP::CreateGroupRoom, GroupRoomList{}); }, "<cmd id=\"6523\" />");
    add(
        "6524",
        [] {
            GroupRoomUserMap users;
            users[3] = {3, 2};
            return Write(&MSP::EnterGroupRoom, 7u, users);
        },
        "<cmd id=\"6524\"><RoomID val=\"7\" /><User><ID val=\"3\" /><Right val=\"2\" /></User></cmd>");
    add(
        "6526",
        [] {
            return Write(&MSP::EnterMainRoom, UintList{3, 5});
        },
        "<cmd id=\"6526\"><UserID val=\"3\" /><UserID val=\"5\" /></cmd>");
    add(
        "6525", [] { return Write(&MSP::CloseGroupRoom, UintList{7}); }, "<cmd id=\"6525\"><RoomID val=\"7\" /></cmd>");

    // Video polling and mixing.
    add(
        "6533 interval in milliseconds",
        [] {
            VideoPollingParam param;
            // The polling id is the val of the VideoPolling element itself, not a child of it like
            // the other fields.
            param.id = 4;
            param.state = 1;
            param.position = 2;
            // Held in seconds and sent in milliseconds: 5 is written as 5000. A reader of this
            // command has to divide by 1000 to get the same value back.
            param.interval = 5;
            param.name = "p";
            param.users = {3, 5};
            return Write(&MSP::SetVideoPollingParam, VideoPollingParam::OP_ADD, param);
        },
        "<cmd id=\"6533\"><VideoPolling val=\"4\"><Operation val=\"1\" /><Name val=\"p\" /><Screen val=\"0\" />"
        "<Window val=\"2\" /><Interval val=\"5000\" /><Status val=\"1\" /><UserList><UserID val=\"3\" />"
        "<UserID val=\"5\" /></UserList></VideoPolling></cmd>");
    add(
        "6520", [] { return Write(&MSP::QueryAVMixParam); }, "<cmd id=\"6520\" />");
    add(
        "6521",
        [] {
            AudioMixParam audio;
            audio.encoder_id = 2;
            audio.fec_type = 3;
            // Positional values in the order in which they are written: width, height, frame rate,
            // bit rate, encoder id, encoder mode, quality and key frame interval. Nearly all
            // differ, so a shifted member shows up.
            VideoMixParam mix{640, 480, 25, 800, 4, 1, 5, 50};
            return Write(&MSP::SetAVMixParam, 1, audio, mix);
        },
        "<cmd id=\"6521\"><EnableDefault val=\"1\" /><Audio><FecType val=\"3\" /><EncoderID val=\"2\" /></Audio>"
        "<Video><Width val=\"640\" /><Height val=\"480\" /><FrameRate val=\"25\" /><Bitrate val=\"800\" />"
        "<EncoderID val=\"4\" /><EncoderMode val=\"1\" /><VBRQuality val=\"5\" /><KeyFrameInterval val=\"50\" />"
        "</Video></cmd>");
    return cases;
}

// Builds the table once and runs each writer against it. A mismatch does not stop the loop, so one
// run reports all the differing commands.
TEST(CommandWriters, WriteTheirGoldenText) {
    // Must exist before the writers run, since the login and configuration commands refuse without
    // client data and write values taken from it.
    cmdtest::ClientEnvironment environment;
    const std::vector<GoldenCase> cases = Cases();
    // Keeps the loop from passing on an empty or badly shortened table. It is a lower bound, so
    // adding cases needs no change here.
    ASSERT_GT(cases.size(), 80u);
    for (const GoldenCase& c : cases) {
        // The case name goes into the failure message, because the comparison itself shows only
        // the two texts.
        EXPECT_EQ(c.expected, c.write()) << c.name;
    }
}

// Calls the writers directly, since the null element has to be passed by hand. The environment is
// installed so that the login writers have their client data and its absence cannot be the reason
// for the refusal.
TEST(CommandWriters, RefuseANullElement) {
    cmdtest::ClientEnvironment environment;
    LoginParam param;
    EXPECT_FALSE(FrontServerProtocol::UserLogin(nullptr, 0, &param));
    EXPECT_FALSE(FrontServerProtocol::UserLogout(nullptr));
    EXPECT_FALSE(EntranceServerProtocol::QueryConfigServer(nullptr));
    EXPECT_FALSE(MSP::Login(nullptr, 0, param, RoomInfo(), 1));
    EXPECT_FALSE(MSP::Logout(nullptr, 1, 2, "n"));
    EXPECT_FALSE(MSP::InitCompleta(nullptr));
    EXPECT_FALSE(MSP::QueryDeptInfo(nullptr));
    EXPECT_FALSE(MSP::SetVideoPollingParam(nullptr, VideoPollingParam::OP_ADD, VideoPollingParam()));
    EXPECT_FALSE(MSP::VNCControlState(nullptr, 1, 2, 1));
}

// Null environment parts leave the login writers without a version or device id, and they must
// refuse instead of sending a partial command.
TEST(CommandWriters, LoginWritersSendNothingWithoutAClientConfiguration) {
    ProtocolEnvironment::Install(nullptr, nullptr);
    LoginParam param;
    EXPECT_EQ("<refused>", Write(&FrontServerProtocol::UserLogin, 0u, &param));
    EXPECT_EQ("<refused>", Write(&MSP::Login, 0u, param, RoomInfo(), 1));
    EXPECT_EQ("<refused>", Write(&EntranceServerProtocol::QueryConfigServer));
    // The environment is set through static calls and outlives the test, so it has to be switched
    // back for the tests that follow. The checks above are non-fatal, so this line is reached even
    // when one fails.
    ProtocolEnvironment::UseApplication();
}

// Checks structure instead of full text: the order of the top-level elements, the order of the
// screens, an unchanged input, and a round trip through the reader.
TEST(CommandWriters, LayoutWritesEveryScreenAscendingBeforeTheOldForm) {
    MeetingLayoutInfo layout;
    layout.user = 4;
    layout.valid_full_mode = true;
    // Screens are added as 1 then 0 so that ascending output cannot be an accident of insertion
    // order.
    for (RV_BYTE screen : {1, 0}) {
        RoomWndState state;
        state.screen_id = screen;
        state.layout_mode = LAYOUT_MODE_NORMAL;
        RoomWndState::DataBlock late;
        late.pos = 2;
        late.data_type = RoomWndState::DATA_TYPE_VIDEO;
        late.data_id = 10u + screen;
        // A copy of the later block, changed only in position and id. For screen 0 the ids are 10
        // at position 2 and 20 at position 1; for screen 1 they are 11 and 21.
        RoomWndState::DataBlock early = late;
        early.pos = 1;
        early.data_id = 20u + screen;
        state.split_area.id = 2;
        state.split_area.style = RoomWndState::AREA_LAYOUT_STYLE_SPLIT;
        // The blocks are stored out of order, position 2 first, so that sorting by position has a
        // visible effect.
        state.split_area.data_block_list = {late, early};
        layout.wnd_state[screen] = state;
    }
    TiXmlElement cmd("cmd");
    ASSERT_TRUE(MSP::SendRoomWndState(&cmd, layout));
    std::vector<std::string> names;
    for (TiXmlElement* e = cmd.FirstChildElement(); e; e = e->NextSiblingElement()) names.push_back(e->Value());
    // Fatal on purpose: the checks below index the first four names and would read past the end of
    // a shorter list.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ("User", names[0]);
    EXPECT_EQ("V3", names[1]);
    EXPECT_EQ("V3", names[2]);
    // The old form starts here, after both V3 elements. Only its first element is checked.
    EXPECT_EQ("Mode", names[3]);
    TiXmlElement* first = cmd.FirstChildElement("V3");
    TiXmlElement* second = first->NextSiblingElement("V3");
    EXPECT_STREQ("0", first->FirstChildElement("ScreenID")->Attribute("val"));
    EXPECT_STREQ("1", second->FirstChildElement("ScreenID")->Attribute("val"));
    // The flag is set once on the whole layout, yet it is written inside the screen's own V3
    // element.
    EXPECT_STREQ("1", first->FirstChildElement("ValidFullMode")->Attribute("val"));
    // The caller's layout is left as it was (the codec sorts a copy).
    EXPECT_EQ(2, layout.wnd_state[0].split_area.data_block_list.front().pos);
    // Read back, the screens come back as written.
    MeetingLayoutInfo read;
    // The reader returns its result as session data; the lambda copies the layout out of it. The
    // assertion stops the test if no layout of that type comes back, as the checks below would
    // then look at an empty one.
    ASSERT_TRUE(
        TieSessionData<MeetingLayoutInfo>(MSP::OnSendRoomWndState(&cmd), [&](MeetingLayoutInfo& l) { read = l; }));
    // The command holds both forms, so this shows that the reader settled on the V3 elements and
    // not on the old form after them.
    EXPECT_EQ(MeetingLayoutInfo::V3, read.version);
    EXPECT_EQ(4u, read.user);
    EXPECT_TRUE(read.valid_full_mode);
    ASSERT_EQ(2u, read.wnd_state.size());
    // Screen 1 was stored with id 11 first. Reading back 21, the block at position 1, proves that
    // the blocks were put in order of position on the way through.
    EXPECT_EQ(21u, read.wnd_state[1].split_area.data_block_list.front().data_id);
}

}  // namespace
