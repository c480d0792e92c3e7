// Readers of rights, room state, chat, calls, group rooms and video polling.
#include <gtest/gtest.h>

#include "CommandTestUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"

namespace {

using namespace meetingcore;
using cmdtest::Parse;
typedef MeetingServerProtocol MSP;

TEST(RoleChange, OnlyTheFirstPermissionAfterTheRoleCodes) {
    std::string role, code;
    // It starts at a value no text below contains, so both 1 and 0 are known to have been written
    // by a read.
    RV_INT32 value = -7;
    auto unpack = [&](RV_STRING& r, RV_STRING& c, RV_INT32& v) {
        role = r;
        code = c;
        value = v;
    };
    // The first RoleCode names the role and the second is passed over. The next element supplies
    // the permission, with its name as the code and its val as the value. So "audio" and 1 are
    // delivered, and the video element after it is ignored.
    ASSERT_TRUE((TieSessionData<RV_STRING, RV_STRING, RV_INT32>(
        MSP::OnSetRolePermission(
            Parse(
                "<cmd id=\"6632\"><RoleCode val=\"chair\"/><RoleCode val=\"x\"/><audio val=\"1\"/><video val=\"0\"/></cmd>")
                .get()),
        unpack)));
    EXPECT_EQ("chair", role);
    EXPECT_EQ("audio", code);
    EXPECT_EQ(1, value);
    // A role without any permission is accepted, with an empty code and 0. The variables held
    // "audio" and 1, so the defaults were really delivered, and a receiver must expect an empty
    // code.
    ASSERT_TRUE((TieSessionData<RV_STRING, RV_STRING, RV_INT32>(
        MSP::OnSetRolePermission(Parse("<cmd id=\"6632\"><RoleCode val=\"chair\"/></cmd>").get()), unpack)));
    EXPECT_EQ("", code);
    EXPECT_EQ(0, value);
    // An empty role code refuses the command even though a permission follows it.
    EXPECT_FALSE(MSP::OnSetRolePermission(Parse("<cmd id=\"6632\"><RoleCode val=\"\"/><a val=\"1\"/></cmd>").get()));
}

TEST(UserPermissionChange, NonZeroUserRequired) {
    RV_UINT32 user = 0;
    std::string code;
    // It starts as PS_ENABLE, so the PS_RESTORE expected below can only come from the val of 2 in
    // the message.
    PermissionState state = PS_ENABLE;
    ASSERT_TRUE((TieSessionData<RV_UINT32, RV_STRING, PermissionState>(
        MSP::OnSetUserPermission(Parse("<cmd id=\"6635\"><UserID val=\"4\"/><chat val=\"2\"/></cmd>").get()),
        [&](RV_UINT32& u, RV_STRING& c, PermissionState& s) {
            user = u;
            code = c;
            state = s;
        })));
    EXPECT_EQ(4u, user);
    EXPECT_EQ("chat", code);
    EXPECT_EQ(PS_RESTORE, state);
    // User 0 is refused just like a missing user in the next check, so a change cannot arrive
    // without saying whom it concerns.
    EXPECT_FALSE(MSP::OnSetUserPermission(Parse("<cmd id=\"6635\"><UserID val=\"0\"/><chat val=\"1\"/></cmd>").get()));
    EXPECT_FALSE(MSP::OnSetUserPermission(Parse("<cmd id=\"6635\"><chat val=\"1\"/></cmd>").get()));
}

TEST(OperateRights, HolderComesFromOccupiedUserID) {
    RV_INT32 result = 0;
    OperateRightsData data;
    // The UserID of 9 is not taken for the holder: user stays 0 because the text has no
    // OccupiedUserID. Operation 2 becomes LOCK_RIGHTS and RightType 1 becomes the rights value.
    ASSERT_TRUE((TieSessionData<RV_INT32, OperateRightsData>(
        MSP::OnOperateRights(
            Parse(
                "<cmd id=\"6630\"><Result val=\"0\"/><Operation val=\"2\"/><UserID val=\"9\"/><RightType val=\"1\"/></cmd>")
                .get()),
        [&](RV_INT32& r, OperateRightsData& d) {
            result = r;
            data = d;
        })));
    EXPECT_EQ(OperateRightsData::LOCK_RIGHTS, data.operate);
    EXPECT_EQ(1u, data.rights);
    EXPECT_EQ(0u, data.user);
    // Result and Operation are both required: this text lacks the second and the next one lacks
    // the first.
    EXPECT_FALSE(MSP::OnOperateRights(Parse("<cmd id=\"6630\"><Result val=\"0\"/></cmd>").get()));
    EXPECT_FALSE(MSP::OnOperateRights(Parse("<cmd id=\"6630\"><Operation val=\"1\"/></cmd>").get()));
}

TEST(ChairRights, OnlyChairGrantsTwo) {
    // The right on the wire is not passed through: 3 becomes 2, while 2 and 1 both become 0. A 2
    // seen by the receiver is therefore never the 2 of the message.
    struct Case {
        const char* right;
        RV_BYTE expected;
    } cases[] = {{"3", 2}, {"2", 0}, {"1", 0}};
    for (const Case& c : cases) {
        // Starting at 99 shows that the expected 0 was written by the callback and is not just the
        // initial value.
        RV_BYTE right = 99;
        ASSERT_TRUE((TieSessionData<RV_INT32, RV_BYTE>(
            MSP::OnRequestChairRights(
                Parse(std::string("<cmd id=\"6611\"><Result val=\"0\"/><ChairRight val=\"") + c.right + "\"/></cmd>")
                    .get()),
            [&](RV_INT32&, RV_BYTE& r) { right = r; })));
        EXPECT_EQ(c.expected, right) << c.right;
    }
    // The right alone is not enough, as the answer must also say whether the request succeeded.
    EXPECT_FALSE(MSP::OnRequestChairRights(Parse("<cmd id=\"6611\"><ChairRight val=\"3\"/></cmd>").get()));
}

TEST(MeetingState, FlagsOfThePresentSwitches) {
    // It starts at 99 so that the empty command further down has to write the 0.
    RV_UINT32 flags = 99;
    RoomInfo room;
    auto unpack = [&](RV_UINT32& f, RoomInfo& r) {
        flags = f;
        room = r;
    };
    // A single switch gives a single flag, and its value lands in the matching field of the room
    // record.
    ASSERT_TRUE((TieSessionData<RV_UINT32, RoomInfo>(
        MSP::OnSetMeetingState(Parse("<cmd id=\"6610\"><Mode val=\"1\"/></cmd>").get()), unpack)));
    EXPECT_EQ(static_cast<RV_UINT32>(MS_MODE), flags);
    EXPECT_EQ(1, room.room_mode);
    // A command without switches is accepted and changes nothing: the flags are 0.
    ASSERT_TRUE(
        (TieSessionData<RV_UINT32, RoomInfo>(MSP::OnSetMeetingState(Parse("<cmd id=\"6610\"/>").get()), unpack)));
    EXPECT_EQ(0u, flags);
    ASSERT_TRUE((TieSessionData<RV_UINT32, RoomInfo>(
        MSP::OnSetMeetingState(Parse("<cmd id=\"6610\"><Lock val=\"1\"/><EnableSendFile val=\"0\"/>"
                                     "<H323VideoMode val=\"1\"/></cmd>")
                                   .get()),
        unpack)));
    // The flags record which switches are present, not whether they are on. EnableSendFile is sent
    // with 0 and still sets MS_SENDFILE, so a switch turned off can be told from one that was not
    // sent.
    EXPECT_EQ(static_cast<RV_UINT32>(MS_LOCK | MS_SENDFILE | MS_H323VIDEOMODE), flags);
}

TEST(MeetingChar, ReadFromTheDataGroup) {
    RoomChar caption;
    auto unpack = [&](RoomChar& c) { caption = c; };
    // Duration stands beside Data and not in it, so the 10 is ignored and the duration is 0. Roll
    // time and font colour are missing and come back as -1 and 0xFFFFFFFF. The font size is 2
    // although FontSize says 20, so a size on its own does not take effect in this text.
    ASSERT_TRUE(TieSessionData<RoomChar>(
        MSP::OnSetMeetingChar(
            Parse(
                "<cmd id=\"6615\"><Duration val=\"10\"/><Data><Content val=\"hi\"/><FontSize val=\"20\"/></Data></cmd>")
                .get()),
        unpack));
    EXPECT_EQ("hi", caption.content);
    EXPECT_EQ(0u, caption.duration);
    EXPECT_EQ(-1, caption.roll_time);
    EXPECT_EQ(0xFFFFFFFFu, caption.font_color);
    EXPECT_EQ(2, caption.font_size);
    // With Duration and FontColor also inside Data, all three values are taken as sent, and the
    // same FontSize of 20 now arrives as 20.
    ASSERT_TRUE(TieSessionData<RoomChar>(
        MSP::OnSetMeetingChar(Parse("<cmd id=\"6615\"><Data><Content val=\"x\"/><Duration val=\"5\"/>"
                                    "<FontColor val=\"255\"/><FontSize val=\"20\"/></Data></cmd>")
                                  .get()),
        unpack));
    EXPECT_EQ(5u, caption.duration);
    EXPECT_EQ(255u, caption.font_color);
    EXPECT_EQ(20, caption.font_size);
    // A caption needs a non-empty Content, and it has to be inside Data: the next check has the
    // text at the top level and is refused too.
    EXPECT_FALSE(MSP::OnSetMeetingChar(Parse("<cmd id=\"6615\"><Data><Content val=\"\"/></Data></cmd>").get()));
    EXPECT_FALSE(MSP::OnSetMeetingChar(Parse("<cmd id=\"6615\"><Content val=\"x\"/></cmd>").get()));
}

TEST(CloseRoom, ReasonRequired) {
    // A description does not make up for a missing reason.
    EXPECT_FALSE(MSP::OnCloseRoom(Parse("<cmd id=\"6607\"><Description val=\"x\"/></cmd>").get()));
    // It starts non-empty, so the empty string below shows that a missing description is delivered
    // as empty.
    std::string description = "x";
    ASSERT_TRUE((
        TieSessionData<RV_INT32, RV_STRING>(MSP::OnCloseRoom(Parse("<cmd id=\"6607\"><Reason val=\"2\"/></cmd>").get()),
                                            [&](RV_INT32&, RV_STRING& d) { description = d; })));
    EXPECT_EQ("", description);
}

TEST(RoomData, WaterMarkAndOtherKinds) {
    RV_UINT32 id = 0;
    // The payload is nested: the outer message holds the id and this pointer, which is unpacked
    // separately by the type that belongs to the id.
    SessionMsgPtr data;
    auto unpack = [&](RV_UINT32& i, SessionMsgPtr& d) {
        id = i;
        data = d;
    };
    // The id comes from msg, under DataItem and RoomData, while the two watermark values are
    // attributes of the cmd element itself.
    ASSERT_TRUE((TieSessionData<RV_UINT32, SessionMsgPtr>(
        MSP::OnUpdateRoomData(Parse("<cmd id=\"6619\" WaterMarkState=\"1\" Timer=\"30\"><DataItem><RoomData>"
                                    "<msg id=\"6750\"/></RoomData></DataItem></cmd>")
                                  .get()),
        unpack)));
    EXPECT_EQ(6750u, id);
    RV_INT32 state = 0, timer = 0;
    // The second step unpacks state and timer from the nested message. It works for 6750, while
    // other ids may leave the pointer empty.
    ASSERT_TRUE((TieSessionData<RV_INT32, RV_INT32>(data, [&](RV_INT32& s, RV_INT32& t) {
        state = s;
        timer = t;
    })));
    EXPECT_EQ(1, state);
    EXPECT_EQ(30, timer);

    // Fault: values given as fields inside msg (the form 6519 writes) were taken for a 6619.
    TiXmlElement written("cmd");
    ASSERT_TRUE(MSP::SetWaterMark(&written, 2, 10));
    EXPECT_FALSE(MSP::OnUpdateRoomData(&written)) << "fields inside msg are not the values of a 6619";
    EXPECT_FALSE(MSP::OnUpdateRoomData(Parse("<cmd id=\"6619\" WaterMarkState=\"1\"><DataItem><RoomData>"
                                             "<msg id=\"6750\"><Timer val=\"30\"/></msg></RoomData></DataItem></cmd>")
                                           .get()))
        << "one value an attribute, the other a field";
    // Both attributes are required for 6750: this text has only the timer and the next one only
    // the state.
    EXPECT_FALSE(MSP::OnUpdateRoomData(
        Parse("<cmd id=\"6619\" Timer=\"30\"><DataItem><RoomData><msg id=\"6750\"/></RoomData></DataItem></cmd>")
            .get()));

    EXPECT_FALSE(MSP::OnUpdateRoomData(
        Parse(
            "<cmd id=\"6619\" WaterMarkState=\"1\"><DataItem><RoomData><msg id=\"6750\"/></RoomData></DataItem></cmd>")
            .get()));
    // An id other than 6750 is passed on with an empty pointer and needs no attributes. The
    // pointer was set by the first read, so its being empty shows that it was replaced.
    ASSERT_TRUE((TieSessionData<RV_UINT32, SessionMsgPtr>(
        MSP::OnUpdateRoomData(
            Parse("<cmd id=\"6619\"><DataItem><RoomData><msg id=\"6751\"/></RoomData></DataItem></cmd>").get()),
        unpack)));
    EXPECT_EQ(6751u, id);
    EXPECT_FALSE(data);
    // The path is fixed: msg directly under DataItem is not found. In the next check the path is
    // right but msg has no id.
    EXPECT_FALSE(MSP::OnUpdateRoomData(Parse("<cmd id=\"6619\"><DataItem><msg id=\"6751\"/></DataItem></cmd>").get()));
    EXPECT_FALSE(
        MSP::OnUpdateRoomData(Parse("<cmd id=\"6619\"><DataItem><RoomData><msg/></RoomData></DataItem></cmd>").get()));
}

TEST(RoomConfig, MapOfInviteCodeAndPolling) {
    // The configuration arrives as a map from section to message, and each section has its own
    // payload type that must be unpacked accordingly.
    SessionMsgPtrMap items;
    auto unpack = [&](SessionMsgPtrMap& m) { items = m; };
    // An empty invite code adds no section, and a configuration without sections is refused.
    EXPECT_FALSE(MSP::OnQueryRoomConfig(Parse("<cmd id=\"6634\"><InviteCode val=\"\"/></cmd>").get()));
    ASSERT_TRUE(TieSessionData<SessionMsgPtrMap>(
        MSP::OnQueryRoomConfig(Parse("<cmd id=\"6634\"><InviteCode val=\"abc\"/></cmd>").get()), unpack));
    ASSERT_EQ(1u, items.size());
    RVStringMap codes;
    // The section is itself a map, in which the single code of this command is stored under
    // "Default".
    ASSERT_TRUE(TieSessionData<RVStringMap>(items[RCS_INVITECODE], [&](RVStringMap& c) { codes = c; }));
    EXPECT_EQ("abc", codes["Default"]);

    ASSERT_TRUE(TieSessionData<SessionMsgPtrMap>(
        MSP::OnQueryRoomConfig(Parse("<cmd id=\"6634\"><VideoPollingEnd/></cmd>").get()), unpack));
    // The count is checked before the subscript below, because looking up a missing key with a
    // subscript would create an entry.
    ASSERT_EQ(1u, items.count(RCS_VIDEOPOLLING));
    RV_INT32 end = 0;
    // It starts with one entry so that the empty list expected below has to come from the message.
    VideoPollingParamList lists{VideoPollingParam()};
    ASSERT_TRUE((TieSessionData<RV_INT32, VideoPollingParamList>(items[RCS_VIDEOPOLLING],
                                                                 [&](RV_INT32& e, VideoPollingParamList& l) {
                                                                     end = e;
                                                                     lists = l;
                                                                 })));
    EXPECT_EQ(1, end);
    EXPECT_TRUE(lists.empty());
}

TEST(VideoPolling, MillisecondsOnTheWireSecondsInTheRecord) {
    // It starts at 1, so the 0 below shows that a command without VideoPollingEnd reports it
    // explicitly.
    RV_INT32 end = 1;
    VideoPollingParamList lists;
    // The same command number is read here directly, without the map of sections. The polling
    // without a val is skipped, and so is the UserID without a val, which leaves one record with
    // users {3, 5}.
    ASSERT_TRUE((TieSessionData<RV_INT32, VideoPollingParamList>(
        MSP::OnQueryVideoPolling(Parse("<cmd id=\"6634\"><VideoPolling val=\"260\"><Name val=\"p\"/><Screen val=\"1\"/>"
                                       "<Window val=\"2\"/><Interval val=\"5999\"/><Status val=\"1\"/><UserList>"
                                       "<UserID val=\"3\"/><UserID/><UserID val=\"5\"/></UserList></VideoPolling>"
                                       "<VideoPolling><Name val=\"no id\"/></VideoPolling></cmd>")
                                     .get()),
        [&](RV_INT32& e, VideoPollingParamList& l) {
            end = e;
            lists = l;
        })));
    EXPECT_EQ(0, end);
    ASSERT_EQ(1u, lists.size());
    const VideoPollingParam& p = lists.front();
    EXPECT_EQ(4, p.id);  // cut to a byte
    // The text has no type field, so this is the default.
    EXPECT_EQ(VideoPollingParam::VP_BROADCAST, p.type);
    // Milliseconds are divided down to whole seconds and the rest is dropped: 5999 becomes 5, not
    // 6. An interval under one second would come out as 0 by the same division.
    EXPECT_EQ(5u, p.interval);
    EXPECT_EQ(1, p.screen);
    EXPECT_EQ(2, p.position);
    EXPECT_EQ(1, p.state);
    EXPECT_EQ((UintList{3, 5}), p.users);
    // With neither a polling nor the end mark there is nothing to report, and the command is
    // refused.
    EXPECT_FALSE(MSP::OnQueryVideoPolling(Parse("<cmd id=\"6634\"/>").get()));

    VideoPollingState state;
    // The state message uses the same units, so 10000 becomes 10. It names no operation, and the
    // reader then reports UPDATE.
    ASSERT_TRUE(TieSessionData<VideoPollingState>(
        MSP::OnVideoPollingState(Parse("<cmd id=\"6633\"><VideoPolling val=\"2\"><CurrentUserID val=\"7\"/>"
                                       "<Interval val=\"10000\"/></VideoPolling></cmd>")
                                     .get()),
        [&](VideoPollingState& s) { state = s; }));
    EXPECT_EQ(2, state.id);
    EXPECT_EQ(VideoPollingState::UPDATE, state.operate);
    EXPECT_EQ(7u, state.current_user);
    EXPECT_EQ(10u, state.interval);
    // The polling id is required, and in the next check the VideoPolling element itself is
    // missing.
    EXPECT_FALSE(MSP::OnVideoPollingState(Parse("<cmd id=\"6633\"><VideoPolling/></cmd>").get()));
    EXPECT_FALSE(MSP::OnVideoPollingState(Parse("<cmd id=\"6633\"/>").get()));
}

TEST(VideoOSD, BothGroupsRequired) {
    VideoOSDParam param;
    // UserName and DateTime have the same fields but are read into separate records, so the
    // different positions show that the groups are not mixed up.
    ASSERT_TRUE(TieSessionData<VideoOSDParam>(
        MSP::OnSetVideoOSDParam(Parse("<cmd id=\"6622\"><UserName><Pos val=\"2\"/><Size val=\"14\"/></UserName>"
                                      "<DateTime><Pos val=\"3\"/><Color val=\"-1\"/></DateTime></cmd>")
                                    .get()),
        [&](VideoOSDParam& p) { param = p; }));
    EXPECT_EQ(OSDSetting::OSDPOS_RT, param.user_name.position);
    EXPECT_EQ(OSDSetting::OSDFONT_MIDDLE, param.user_name.size);
    EXPECT_EQ(OSDSetting::OSDPOS_LB, param.data_time.position);
    // The colour is unsigned, so the -1 in the text wraps to the largest 32-bit value.
    EXPECT_EQ(0xFFFFFFFFu, param.data_time.color);
    // UserName is present but DateTime is not, and one group alone is not accepted.
    EXPECT_FALSE(MSP::OnSetVideoOSDParam(Parse("<cmd id=\"6622\"><UserName/></cmd>").get()));
}

TEST(Chat, MessageFontAndProxyUsers) {
    ChatMsgInfo msg;
    auto unpack = [&](ChatMsgInfo& m) { msg = m; };
    // An empty Text is a valid message, as the field only has to be present. The Font has a height
    // but no Name, so no font is made. SrcLiveUserId comes without SrcLiveUserName and is ignored,
    // which leaves the real sender as user 1 with type 0.
    ASSERT_TRUE(TieSessionData<ChatMsgInfo>(
        MSP::OnSendChatMsg(Parse("<cmd id=\"6612\"><SrcUserID val=\"1\"/><DstUserID val=\"0\"/><Text val=\"\"/>"
                                 "<Font Height=\"12\"/><SrcLiveUserId val=\"7\"/></cmd>")
                               .get()),
        unpack));
    EXPECT_EQ("", msg.msg);
    EXPECT_FALSE(msg.font);
    // A missing serial number becomes the largest 32-bit value, so it cannot be confused with a
    // number 0.
    EXPECT_EQ(4294967295u, msg.msg_number);
    EXPECT_EQ(0u, msg.src_real_user.type);
    EXPECT_EQ(1u, msg.src_real_user.id);
    // The text carries no time, so the reader fills in a non-zero one itself.
    EXPECT_NE(0, msg.msg_time);
    ASSERT_TRUE(TieSessionData<ChatMsgInfo>(
        MSP::OnSendChatMsg(Parse("<cmd id=\"6612\"><SrcUserID val=\"1\"/><DstUserID val=\"2\"/><Text val=\"hi\"/>"
                                 "<SerialNumber val=\"3\"/><Font Name=\"Sans\" Height=\"12\"/>"
                                 "<SrcLiveUserName val=\"Liv\"/><SrcLiveUserId val=\"7\"/></cmd>")
                               .get()),
        unpack));
    // The font is optional and held by pointer, so this has to stop the test before the pointer is
    // followed.
    ASSERT_TRUE(msg.font);
    // The face name is a character array, so its contents are compared and not its address.
    EXPECT_STREQ("Sans", msg.font->lfFaceName);
    EXPECT_EQ(12, msg.font->lfHeight);
    EXPECT_EQ(3u, msg.msg_number);
    // Now that a live user name is present, the real sender is user 7 and no longer the SrcUserID
    // of 1.
    EXPECT_EQ(7u, msg.src_real_user.id);
    EXPECT_EQ("Liv", msg.src_real_user.display_name);
    // Here Text is missing altogether, and unlike the empty one above that refuses the message.
    EXPECT_FALSE(
        MSP::OnSendChatMsg(Parse("<cmd id=\"6612\"><SrcUserID val=\"1\"/><DstUserID val=\"2\"/></cmd>").get()));

    // All three start at 0, which differs from every value expected below.
    RV_UINT32 serial = 0, checker = 0;
    RV_INT32 result = 0;
    // Only the serial number is sent. The checker falls back to the largest 32-bit value and the
    // result to -1, so a missing result does not look like success.
    ASSERT_TRUE((TieSessionData<RV_UINT32, RV_UINT32, RV_INT32>(
        MSP::OnCheckChatMsg(Parse("<cmd id=\"6629\"><SerialNumber val=\"3\"/></cmd>").get()),
        [&](RV_UINT32& s, RV_UINT32& c, RV_INT32& r) {
            serial = s;
            checker = c;
            result = r;
        })));
    EXPECT_EQ(3u, serial);
    EXPECT_EQ(4294967295u, checker);
    EXPECT_EQ(-1, result);
    EXPECT_FALSE(MSP::OnCheckChatMsg(Parse("<cmd id=\"6629\"/>").get()));
}

TEST(FileOffer, FileInfoRequired) {
    RV_UINT32 src = 0, size = 0;
    GUID file = GUID_NULL;
    std::string name;
    ServerParam server;
    // The file description is read from FileInfo, while the sender stands beside it. The server
    // fields are gathered into one record, in which CheckCode becomes the code.
    ASSERT_TRUE((TieSessionData<RV_UINT32, GUID, RV_STRING, RV_UINT32, ServerParam>(
        MSP::OnSendFile(
            Parse("<cmd id=\"6616\"><SrcUserID val=\"4\"/><FileInfo><Name val=\"a.txt\"/><Size val=\"9\"/>"
                  "<CheckCode val=\"77\"/><SrvAppID val=\"5\"/><SrvAddrLink val=\"TCP:x:1;\"/></FileInfo></cmd>")
                .get()),
        [&](RV_UINT32& s, GUID& g, RV_STRING& n, RV_UINT32& z, ServerParam& p) {
            src = s;
            file = g;
            name = n;
            size = z;
            server = p;
        })));
    EXPECT_EQ(4u, src);
    // The offer has no GUID and is still accepted, unlike a roll call.
    EXPECT_TRUE(file == GUID_NULL);
    EXPECT_EQ("a.txt", name);
    EXPECT_EQ(9u, size);
    EXPECT_EQ(77, server.code);
    EXPECT_EQ(5, server.app_id);
    EXPECT_EQ("TCP:x:1;", server.link);
    // The server type is not in the text, and ST_NONE marks it as not given.
    EXPECT_EQ(ST_NONE, server.type);
    // The sender alone does not make an offer.
    EXPECT_FALSE(MSP::OnSendFile(Parse("<cmd id=\"6616\"><SrcUserID val=\"4\"/></cmd>").get()));
}

TEST(Calls, ResultsDefaultsAndSkippedCallees) {
    // It starts as H323, so the phone type expected from a message without CallType has to be
    // written by the read.
    CallType type = CALL_TYPE_H323;
    RV_INT32 result = 0;
    CallUserInfoList callees;
    auto unpack = [&](CallType& t, RV_INT32& r, CallUserInfoList& l) {
        type = t;
        result = r;
        callees = l;
    };
    // The first callee has no number and is skipped wherever the list is read. The same two are
    // used with three different results below.
    const std::string two =
        "<ReqCallInfo><CalleeUserID val=\"1\"/></ReqCallInfo>"
        "<ReqCallInfo><CalleeUserID val=\"2\"/><CalleeNum val=\"456\"/></ReqCallInfo>";
    // Result 0 is the case in which the callees are read, and just the second one remains.
    ASSERT_TRUE((TieSessionData<CallType, RV_INT32, CallUserInfoList>(
        MSP::OnCallInvitation(Parse("<cmd id=\"6742\"><OprResult val=\"0\"/>" + two + "</cmd>").get()), unpack)));
    EXPECT_EQ(CALL_TYPE_PHONE, type);
    ASSERT_EQ(1u, callees.size());
    EXPECT_EQ(2u, callees.front().virtual_user_id);
    EXPECT_EQ("456", callees.front().phone_number);
    // With a result of -2 the list is empty although the text contains a usable callee, so callees
    // are reported for a success only.
    ASSERT_TRUE((TieSessionData<CallType, RV_INT32, CallUserInfoList>(
        MSP::OnCallInvitation(Parse("<cmd id=\"6742\"><OprResult val=\"-2\"/>" + two + "</cmd>").get()), unpack)));
    EXPECT_EQ(-2, result);
    EXPECT_TRUE(callees.empty());
    // A missing result is read as -1 and so handled like a failure, again with an empty list.
    ASSERT_TRUE((TieSessionData<CallType, RV_INT32, CallUserInfoList>(
        MSP::OnCallInvitation(Parse("<cmd id=\"6742\">" + two + "</cmd>").get()), unpack)));
    EXPECT_EQ(-1, result);
    EXPECT_TRUE(callees.empty());

    // A hang-up must say which number it concerns, and an empty number counts as missing.
    EXPECT_FALSE(MSP::OnHangup(Parse("<cmd id=\"6744\"><CalleeNum val=\"\"/></cmd>").get()));
    CallUserInfo callee;
    // CallType 2 is H323. The result is missing here as well but becomes 0, where an invitation
    // gives -1, so the two defaults must not be merged.
    ASSERT_TRUE((TieSessionData<CallType, RV_INT32, CallUserInfo>(
        MSP::OnHangup(Parse("<cmd id=\"6744\"><CallType val=\"2\"/><CalleeNum val=\"1\"/></cmd>").get()),
        [&](CallType& t, RV_INT32& r, CallUserInfo& c) {
            type = t;
            result = r;
            callee = c;
        })));
    EXPECT_EQ(CALL_TYPE_H323, type);
    EXPECT_EQ(0, result);
    EXPECT_EQ("1", callee.phone_number);

    RV_INT32 state = 0, cause = 0;
    std::string number;
    // The type held H323 from the hang-up, so the phone default is written anew. A missing cause
    // becomes -1, which keeps it apart from a cause of 0.
    ASSERT_TRUE((TieSessionData<CallType, RV_INT32, RV_INT32, RV_STRING>(
        MSP::OnCallInvitationState(
            Parse("<cmd id=\"6745\"><CallState val=\"802\"/><CalleeNum val=\"9\"/></cmd>").get()),
        [&](CallType& t, RV_INT32& s, RV_INT32& c, RV_STRING& n) {
            type = t;
            state = s;
            cause = c;
            number = n;
        })));
    EXPECT_EQ(CALL_TYPE_PHONE, type);
    EXPECT_EQ(802, state);
    EXPECT_EQ(-1, cause);
    EXPECT_EQ("9", number);
    // Without CallState there is nothing to report, even though the number is known.
    EXPECT_FALSE(MSP::OnCallInvitationState(Parse("<cmd id=\"6745\"><CalleeNum val=\"9\"/></cmd>").get()));
}

TEST(GroupRooms, RequiredValuesAndDefaults) {
    GroupRoomList rooms;
    // The room without a RoomID is skipped and the other two keep their order, so front is room 1
    // and back is room 3.
    ASSERT_TRUE(TieSessionData<GroupRoomList>(
        MSP::OnCreateGroupRoom(
            Parse("<cmd id=\"6623\"><RoomInfo><RoomID val=\"1\"/></RoomInfo>"
                  "<RoomInfo><Theme val=\"no id\"/></RoomInfo>"
                  "<RoomInfo><RoomID val=\"3\"/><EnableJoin val=\"0\"/><MaxUserCount val=\"8\"/></RoomInfo></cmd>")
                .get()),
        [&](GroupRoomList& l) { rooms = l; }));
    ASSERT_EQ(2u, rooms.size());
    // Missing switches mean that joining and leaving are allowed, and a missing user limit becomes
    // the largest 32-bit value. Room 3 sends 0 and 8 and gets exactly those.
    EXPECT_EQ(1, rooms.front().is_enable_join);
    EXPECT_EQ(1, rooms.front().is_enable_leave);
    EXPECT_EQ(4294967295u, rooms.front().max_user_count);
    EXPECT_EQ(0, rooms.back().is_enable_join);
    EXPECT_EQ(8u, rooms.back().max_user_count);
    // One room lacks its id, so the list would be empty, and an empty list is refused.
    EXPECT_FALSE(MSP::OnCreateGroupRoom(Parse("<cmd id=\"6623\"><RoomInfo/></cmd>").get()));

    // The fields common to both texts below, so that they differ in the token and the source user.
    const std::string enter = "<RoomID val=\"5\"/><RoomSrvNodeID val=\"n\"/><SrvAddr val=\"TCP:h:1;\"/>";
    // An empty token refuses the command although room, node and address are all there.
    EXPECT_FALSE(MSP::OnEnterGroupRoom(Parse("<cmd id=\"6624\">" + enter + "<Token val=\"\"/></cmd>").get()));
    RV_UINT32 src = 0;
    // It starts at 9, so the 0 below shows that a missing right is delivered as none.
    RV_BYTE right = 9;
    GroupRoomInfo room;
    ASSERT_TRUE((TieSessionData<RV_UINT32, RV_BYTE, GroupRoomInfo>(
        MSP::OnEnterGroupRoom(
            Parse("<cmd id=\"6624\">" + enter + "<Token val=\"t\"/><SrcUserID val=\"2\"/></cmd>").get()),
        [&](RV_UINT32& s, RV_BYTE& r, GroupRoomInfo& g) {
            src = s;
            right = r;
            room = g;
        })));
    EXPECT_EQ(2u, src);
    EXPECT_EQ(0, right);
    EXPECT_EQ(5u, room.id);
    EXPECT_EQ("t", room.token);

    // A bare command is refused here, while some other commands are accepted without any fields.
    EXPECT_FALSE(MSP::OnEnterMainRoom(Parse("<cmd id=\"6626\"/>").get()));
    UintList closed;
    // The RoomID without a val is skipped and does not become room 0, which leaves {1, 3}.
    ASSERT_TRUE(TieSessionData<UintList>(
        MSP::OnCloseGroupRoom(Parse("<cmd id=\"6625\"><RoomID val=\"1\"/><RoomID/><RoomID val=\"3\"/></cmd>").get()),
        [&](UintList& l) { closed = l; }));
    EXPECT_EQ((UintList{1, 3}), closed);
    // When no id remains after skipping, the command is refused and no empty list is delivered, so
    // a receiver need not decide what closing no rooms means.
    EXPECT_FALSE(MSP::OnCloseGroupRoom(Parse("<cmd id=\"6625\"><RoomID/></cmd>").get()));
}

}  // namespace
