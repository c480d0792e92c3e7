// Readers of the participant commands: the list endings of 6602 and 6603,
// the bit table of 6609, the channels of 6608, leaving and removal.
#include <gtest/gtest.h>

#include <vector>

#include "CommandTestUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"

namespace {

using namespace meetingcore;
using cmdtest::Parse;
typedef MeetingServerProtocol MSP;

// Users A and C are complete for 6602 and stand around the user under test. Neither has a Name
// element, which that command does not need.
const char kUserA[] =
    "<User><UserID val=\"1\"/><UserLevel val=\"3\"/><DisplayName val=\"A\"/><DataState val=\"2\"/>"
    "<VNCState val=\"0\"/></User>";
// C comes after the user under test. If its id 3 is missing from the result, the list ended at the
// bad user instead of merely skipping it.
const char kUserC[] =
    "<User><UserID val=\"3\"/><UserLevel val=\"2\"/><DisplayName val=\"C\"/><DataState val=\"0\"/>"
    "<VNCState val=\"0\"/></User>";

struct Enter {
    RoomUserInfoList users;
    RoomUserInfoList virtual_users;
    UserPermissionMap permissions;
};

// Wraps the given User elements in a 6602 command and copies out the three parts of the payload.
// Ordinary and virtual users share one list type, so their order in the callback matters: the
// compiler would not notice a swap.
bool ReadEnter(const std::string& users, Enter* out) {
    auto cmd = Parse("<cmd id=\"6602\">" + users + "</cmd>");
    if (!cmd) return false;
    return TieSessionData<RoomUserInfoList, RoomUserInfoList, UserPermissionMap>(
        MSP::OnUserEnter(cmd.get()), [&](RoomUserInfoList& u, RoomUserInfoList& v, UserPermissionMap& p) {
            out->users = u;
            out->virtual_users = v;
            out->permissions = p;
        });
}

// Reduces a list to its ids in their original order, so one comparison checks both who is present
// and in what order.
std::vector<RV_UINT32> Ids(const RoomUserInfoList& users) {
    std::vector<RV_UINT32> ids;
    for (const RoomUserInfo& u : users) ids.push_back(u.id);
    return ids;
}

struct ListEndCase {
    const char* name;
    std::string second;  // the second User, followed by the valid third user C
    std::vector<RV_UINT32> expected;
};

TEST(UserEnter, ABadUserEndsTheListAndKeepsTheUsersBeforeIt) {
    // The first row is the complete user and gives {1, 2, 3}. Every other row spoils the second
    // user in one way and expects {1}, not {1, 3}. An empty DisplayName counts as missing.
    // PrivateTalk is optional, but once present it needs its State, or the whole user is bad.
    const ListEndCase cases[] = {
        {"valid",
         "<User><UserID val=\"2\"/><UserLevel val=\"2\"/><DisplayName val=\"B\"/><DataState val=\"0\"/>"
         "<VNCState val=\"0\"/></User>",
         {1, 2, 3}},
        {"no DisplayName",
         "<User><UserID val=\"2\"/><UserLevel val=\"2\"/><DataState val=\"0\"/><VNCState val=\"0\"/></User>",
         {1}},
        {"empty DisplayName",
         "<User><UserID val=\"2\"/><UserLevel val=\"2\"/><DisplayName val=\"\"/><DataState val=\"0\"/>"
         "<VNCState val=\"0\"/></User>",
         {1}},
        {"no UserID",
         "<User><UserLevel val=\"2\"/><DisplayName val=\"B\"/><DataState val=\"0\"/><VNCState val=\"0\"/></User>",
         {1}},
        {"no VNCState",
         "<User><UserID val=\"2\"/><UserLevel val=\"2\"/><DisplayName val=\"B\"/><DataState val=\"0\"/></User>",
         {1}},
        {"private talk without State",
         "<User><UserID val=\"2\"/><UserLevel val=\"2\"/><DisplayName val=\"B\"/><DataState val=\"0\"/>"
         "<VNCState val=\"0\"/><PrivateTalk><DstUserID val=\"1\"/></PrivateTalk></User>",
         {1}},
    };
    for (const ListEndCase& c : cases) {
        Enter enter;
        // Since second is a std::string, the two character arrays can be joined to it with plus
        // signs.
        ASSERT_TRUE(ReadEnter(kUserA + c.second + kUserC, &enter)) << c.name;
        EXPECT_EQ(c.expected, Ids(enter.users)) << c.name;
    }
    Enter empty;
    // A command without users is valid and gives an empty list, while a null element gives no
    // payload.
    ASSERT_TRUE(ReadEnter("", &empty));
    EXPECT_TRUE(empty.users.empty());
    EXPECT_FALSE(MSP::OnUserEnter(nullptr));
}

TEST(UserEnter, TerminalTypeSortsVirtualUsers) {
    Enter enter;
    // Builds a complete user, so that the optional terminal element is the only thing besides the
    // id that differs between the four.
    auto user = [](int id, const char* terminal) {
        return "<User><UserID val=\"" + std::to_string(id) +
               "\"/><UserLevel val=\"2\"/><DisplayName val=\"U\"/><DataState val=\"0\"/><VNCState val=\"0\"/>" +
               terminal + "</User>";
    };
    ASSERT_TRUE(ReadEnter(user(1, "<TerminalType val=\"16\"/>") + user(2, "<TerminalType val=\"21\"/>") + user(3, "") +
                              user(4, "<TerminalType val=\"6\"/>"),
                          &enter));
    // Types 16 and 6 send users 1 and 4 to the virtual list. Type 21 and a missing type leave
    // users 2 and 3 in the ordinary one. Both lists keep the order of the reply.
    EXPECT_EQ((std::vector<RV_UINT32>{2, 3}), Ids(enter.users));
    EXPECT_EQ((std::vector<RV_UINT32>{1, 4}), Ids(enter.virtual_users));
    // User 3 sent no TerminalType and is treated as a desktop client, which also explains its
    // place among the ordinary users.
    EXPECT_EQ(DESKTOP_CLIENT, enter.users.back().terminal);
}

TEST(UserEnter, ChannelsPermissionsAndDefaults) {
    Enter enter;
    // One user carries the optional fields together. Of the three cameras, the second has no State
    // and the third is complete again, so the result shows whether reading resumes after a gap.
    ASSERT_TRUE(ReadEnter(
        "<User><UserID val=\"9\"/><UserLevel val=\"3\"/><DisplayName val=\"Nine\"/><DataState val=\"2\"/>"
        "<VNCState val=\"2\"/><Name val=\"nine\"/><VNCAudioID val=\"253\"/><LanCode val=\"2\"/><UserType val=\"1\"/>"
        "<Audio><ID val=\"1\"/><State val=\"2\"/><Name val=\"mic\"/></Audio>"
        "<Video><ID val=\"1\"/><Name val=\"cam1\"/><State val=\"2\"/></Video>"
        "<Video><ID val=\"2\"/><Name val=\"cam2\"/></Video>"
        "<Video><ID val=\"3\"/><Name val=\"cam3\"/><State val=\"0\"/></Video>"
        "<PrivateTalk><DstUserID val=\"4\"/><State val=\"2\"/></PrivateTalk>"
        "<UserPermission><audio val=\"0\"/><video val=\"2\"/></UserPermission></User>",
        &enter));
    ASSERT_EQ(1u, enter.users.size());
    const RoomUserInfo& user = enter.users.front();
    EXPECT_EQ(0, user.is_offline);
    EXPECT_EQ("nine", user.username);
    EXPECT_EQ(253, user.app_share.audio_channel);
    EXPECT_EQ(2u, user.language);
    EXPECT_EQ(1, user.type);
    // This flag has no field of its own in the text; it is set because a complete Audio element
    // was found.
    EXPECT_EQ(1, user.audio_channel.is_have_audio);
    EXPECT_EQ(2, user.audio_channel.state);
    EXPECT_EQ("mic", user.audio_channel.name);
    // No default camera was sent, and -1 says so; it cannot be confused with the ids used for the
    // cameras here.
    EXPECT_EQ(-1, user.default_video_dev);
    // The second camera lacks "State": it and every later camera are left out.
    ASSERT_EQ(1u, user.video_channels.size());
    // Cameras are looked up by their ID value, not by their position in the reply.
    EXPECT_EQ("cam1", user.video_channels.at(1).name);
    EXPECT_EQ(0, user.video_channels.at(1).is_recv_video);
    EXPECT_EQ(4u, user.private_talk.talk_with_user);
    // Permissions are kept outside the user, under the user's id. The count comes first because
    // indexing a map could create the entry that is being tested for.
    ASSERT_EQ(1u, enter.permissions.count(9));
    ASSERT_EQ(1u, enter.permissions[9].size());
    EXPECT_EQ("audio", enter.permissions[9].front().first);
    // A sent 0 is a real entry, PS_DISABLE. The video permission, sent with 2, has no entry, so an
    // absent name and a disabled one are different things to a caller.
    EXPECT_EQ(PS_DISABLE, enter.permissions[9].front().second);
}

TEST(OfflineUser, ClearsSharesAndEndsAtABadUser) {
    // The second user has no Name. Here that ends the list, although 6602 accepts users without
    // one, so the complete third user is not delivered.
    auto cmd = Parse(
        "<cmd id=\"6603\"><User><UserID val=\"1\"/><UserLevel val=\"2\"/><Name val=\"a\"/><DisplayName val=\"A\"/>"
        "<DataState val=\"2\"/><VNCState val=\"2\"/><VNCAudioID val=\"253\"/><GroupState val=\"2\"/>"
        "<SeatList val=\"4\"/></User>"
        "<User><UserID val=\"2\"/><UserLevel val=\"2\"/><DisplayName val=\"B\"/><DataState val=\"0\"/>"
        "<VNCState val=\"0\"/></User>"
        "<User><UserID val=\"3\"/><UserLevel val=\"2\"/><Name val=\"c\"/><DisplayName val=\"C\"/>"
        "<DataState val=\"0\"/><VNCState val=\"0\"/></User></cmd>");
    RoomUserInfoList users;
    ASSERT_TRUE(
        TieSessionData<RoomUserInfoList>(MSP::OnOutLineUser(cmd.get()), [&](RoomUserInfoList& u) { users = u; }));
    ASSERT_EQ(1u, users.size());
    const RoomUserInfo& user = users.front();
    // The reply has no UserType for this user, so the 1 is not read from the text.
    EXPECT_EQ(1, user.type);
    // VNCState 2, VNCAudioID 253 and GroupState 2 were all sent and all come out as 0: the reader
    // clears them on purpose for this list. DataState is not cleared and reaches presenter as 2.
    EXPECT_EQ(0, user.app_share.state);
    EXPECT_EQ(0, user.app_share.audio_channel);
    EXPECT_EQ(0, user.state.group_meeting);
    EXPECT_EQ(2, user.state.presenter);
    EXPECT_EQ(4u, user.seat_list);
    // The flag reads 0 here just as it does for a user of 6602, so it cannot be used to tell which
    // of the two lists a user came from.
    EXPECT_EQ(0, user.is_offline);
}

// The fields are placed after a fixed UserID of 7, and flags is the exact mask expected, not just
// a bit that must be included.
struct StateCase {
    const char* name;
    const char* fields;
    RV_UINT32 flags;
};

TEST(UserState, FlagsFollowThePresentFields) {
    // A flag is set only when its group of fields is complete. The media share needs all three
    // fields, so the pair gives 0; private talk and audio need their State. VNCAudioID has a flag
    // of its own only when it stands alone: beside VNCState it belongs to MUS_APP_SHARE.
    const StateCase cases[] = {
        {"user only", "", 0},
        {"DataState", "<DataState val=\"2\"/>", MUS_PRESENTER},
        {"DataSharerState", "<DataSharerState val=\"1\"/>", MUS_DATA_SHARER},
        {"VNCState", "<VNCState val=\"1\"/>", MUS_APP_SHARE},
        {"VNCState and VNCAudioID", "<VNCState val=\"1\"/><VNCAudioID val=\"5\"/>", MUS_APP_SHARE},
        {"VNCAudioID alone", "<VNCAudioID val=\"5\"/>", MUS_APP_SHARE_CONFIG},
        {"media triple", "<MediaShareState val=\"2\"/><AudioShareID val=\"240\"/><VideoShareID val=\"240\"/>",
         MUS_MEDIA_SHARE},
        {"media pair", "<MediaShareState val=\"2\"/><AudioShareID val=\"240\"/>", 0},
        {"AudioOutMute", "<AudioOutMute val=\"1\"/>", MUS_OUT_MUTE},
        {"private talk", "<PrivateTalk><OptUserID val=\"1\"/><DstUserID val=\"2\"/><State val=\"2\"/></PrivateTalk>",
         MUS_PRIVATE_TALK},
        {"private talk without State", "<PrivateTalk><OptUserID val=\"1\"/><DstUserID val=\"2\"/></PrivateTalk>", 0},
        {"audio", "<Audio><ID val=\"1\"/><State val=\"2\"/></Audio>", MUS_AUDIO_SHARE},
        {"audio without State", "<Audio><ID val=\"1\"/></Audio>", 0},
        {"video", "<Video><ID val=\"1\"/><State val=\"2\"/></Video>", MUS_VIDEO_SHARE},
        {"ManagerState", "<ManagerState val=\"1\"/>", MUS_MANAGER_RIGHTS},
        {"GroupState", "<GroupState val=\"2\"/>", MUS_GROUP_MEETING},
        {"Info", "<Info><Sex val=\"1\"/></Info>", MUS_CONTACT_INFO},
    };
    for (const StateCase& c : cases) {
        auto cmd = Parse(std::string("<cmd id=\"6609\"><UserID val=\"7\"/>") + c.fields + "</cmd>");
        // This start value matches no row, so the rows that expect 0 cannot pass unless the
        // callback really wrote the flags.
        RV_UINT32 flags = 0xDEAD;
        RoomUserInfo user;
        ASSERT_TRUE((TieSessionData<RV_UINT32, RoomUserInfo>(MSP::OnSetUserState(cmd.get()), [&](RV_UINT32& f,
                                                                                                 RoomUserInfo& u) {
            flags = f;
            user = u;
        }))) << c.name;
        // The whole mask is compared, so an extra flag fails the row just as a missing one does.
        EXPECT_EQ(c.flags, flags) << c.name;
        EXPECT_EQ(7u, user.id) << c.name;
    }
}

TEST(UserState, DefaultsOfAbsentFieldsAndTheScreenShareSound) {
    // Both outputs are replaced on each call, so every block below sees only the fields of its own
    // command.
    auto read = [](const char* fields, RV_UINT32* flags, RoomUserInfo* user) {
        auto cmd = Parse(std::string("<cmd id=\"6609\"><UserID val=\"7\"/>") + fields + "</cmd>");
        return TieSessionData<RV_UINT32, RoomUserInfo>(MSP::OnSetUserState(cmd.get()),
                                                       [&](RV_UINT32& f, RoomUserInfo& u) {
                                                           *flags = f;
                                                           *user = u;
                                                       });
    };
    RV_UINT32 flags = 0;
    RoomUserInfo user;
    ASSERT_TRUE(read("<VNCAudioID val=\"5\"/>", &flags, &user));
    EXPECT_EQ(static_cast<RV_UINT32>(MUS_APP_SHARE_CONFIG), flags);
    EXPECT_EQ(5, user.app_share.audio_channel);
    // State fields that were not sent read 255, which keeps them apart from a sent 0. A caller
    // should apply only the fields whose flags are set.
    EXPECT_EQ(255, user.app_share.state);
    EXPECT_EQ(255, user.state.presenter);
    EXPECT_EQ(255, user.state.out_mute);
    // The absent source user is the unsigned form of -1, not 0.
    EXPECT_EQ(4294967295u, user.src_user_id);

    ASSERT_TRUE(read("<VNCState val=\"1\"/>", &flags, &user));
    EXPECT_EQ(static_cast<RV_UINT32>(MUS_APP_SHARE), flags);
    // When a share state comes without a sound channel, the reader supplies this default. In the
    // block above, the sent value 5 was kept instead.
    EXPECT_EQ(APP_SHARE_AUDIO_ID, user.app_share.audio_channel);

    // Both Video elements have ID 1. The channels are keyed by that ID, so the later one replaces
    // the earlier: one channel remains, with state 2.
    ASSERT_TRUE(read("<Video><ID val=\"1\"/><State val=\"1\"/></Video><Video><ID val=\"1\"/><State val=\"2\"/></Video>",
                     &flags, &user));
    ASSERT_EQ(1u, user.video_channels.size());
    EXPECT_EQ(2, user.video_channels.at(1).state);

    // A user id of 0 is refused exactly like a missing one, even though DataState is valid in both
    // commands.
    auto zero = Parse("<cmd id=\"6609\"><UserID val=\"0\"/><DataState val=\"2\"/></cmd>");
    EXPECT_FALSE(MSP::OnSetUserState(zero.get()));
    auto none = Parse("<cmd id=\"6609\"><DataState val=\"2\"/></cmd>");
    EXPECT_FALSE(MSP::OnSetUserState(none.get()));
}

TEST(UserAVInfo, ChannelsWithoutOperationAreSkipped) {
    // The first camera lacks Operation and the second is complete. A channel without it is passed
    // over and reading goes on, unlike the cameras of a 6602 user, where the first bad one ends
    // the list.
    auto cmd = Parse(
        "<cmd id=\"6608\"><UserID val=\"5\"/><Video><ID val=\"1\"/><Name val=\"a\"/></Video>"
        "<Video><Operation val=\"2\"/><ID val=\"2\"/><Name val=\"b\"/></Video></cmd>");
    RV_UINT32 user = 0;
    // The start values differ from those the first reply must give, 0, 1 and -1, so each check
    // proves that its variable was written.
    RV_INT32 has_audio = -1, has_video = -1, def = 0;
    AudioChannel audio;
    VideoChannelMap videos;
    auto unpack = [&](RV_UINT32& u, RV_INT32& ha, AudioChannel& a, RV_INT32& hv, VideoChannelMap& v, RV_INT32& d) {
        user = u;
        has_audio = ha;
        audio = a;
        has_video = hv;
        videos = v;
        def = d;
    };
    ASSERT_TRUE((TieSessionData<RV_UINT32, RV_INT32, AudioChannel, RV_INT32, VideoChannelMap, RV_INT32>(
        MSP::OnUpdateUserAVInfo(cmd.get()), unpack)));
    EXPECT_EQ(5u, user);
    EXPECT_EQ(0, has_audio);
    // Set because one usable camera remains after the skipped one.
    EXPECT_EQ(1, has_video);
    // With no DefVideoDevID in the command the default camera reads -1, as it does when a user
    // enters.
    EXPECT_EQ(-1, def);
    ASSERT_EQ(1u, videos.size());
    // The number 2 in Operation maps to DO_MODIFY; the next command uses 3 for DO_REMOVE.
    EXPECT_EQ(DO_MODIFY, videos.at(2).operation);
    EXPECT_EQ(1, videos.at(2).is_have_video);

    cmd = Parse(
        "<cmd id=\"6608\"><UserID val=\"5\"/><Audio><Operation val=\"3\"/><ID val=\"1\"/><Name val=\"m\"/></Audio>"
        "<DefVideoDevID val=\"2\"/></cmd>");
    ASSERT_TRUE((TieSessionData<RV_UINT32, RV_INT32, AudioChannel, RV_INT32, VideoChannelMap, RV_INT32>(
        MSP::OnUpdateUserAVInfo(cmd.get()), unpack)));
    // Both audio flags are 1 even though the channel is being removed. They only say that the
    // command names a channel, so a caller has to look at the operation before treating the sound
    // as available.
    EXPECT_EQ(1, has_audio);
    EXPECT_EQ(DO_REMOVE, audio.operation);
    EXPECT_EQ(1, audio.is_have_audio);
    EXPECT_EQ(2, def);
    // The camera from the first command is gone, because the callback replaces its copies with
    // what this command holds.
    EXPECT_EQ(0, has_video);
    // The UserID is required: without it there is no payload, whatever channels are listed.
    cmd = Parse("<cmd id=\"6608\"><Audio><Operation val=\"1\"/></Audio></cmd>");
    EXPECT_FALSE(MSP::OnUpdateUserAVInfo(cmd.get()));
}

TEST(UserLeaveAndKick, RequiredIds) {
    // The parsed command is a temporary that lives until the end of the full expression, so the
    // pointer stays valid during the reader's call.
    EXPECT_FALSE(MSP::OnUserLeave(Parse("<cmd id=\"6605\"/>").get()));
    // UserID alone is not enough here; KickID is required as well.
    EXPECT_FALSE(MSP::OnKickUser(Parse("<cmd id=\"6606\"><UserID val=\"1\"/></cmd>").get()));
    RV_UINT32 kick = 0, user = 0;
    // Both values have the same type, and KickID comes first in the payload. The different numbers
    // 4 and 1 reveal a swap that the compiler would accept.
    ASSERT_TRUE((TieSessionData<RV_UINT32, RV_UINT32>(
        MSP::OnKickUser(Parse("<cmd id=\"6606\"><KickID val=\"4\"/><UserID val=\"1\"/></cmd>").get()),
        [&](RV_UINT32& k, RV_UINT32& u) {
            kick = k;
            user = u;
        })));
    EXPECT_EQ(4u, kick);
    EXPECT_EQ(1u, user);
}

}  // namespace
