// The room's command tables: each command id of the meeting server reaches
// its one handler and the notification that handler gives; ids outside the
// table, payloads of the wrong shape and events of other sessions are
// dropped; peer messages are acted on only when they are addressed to this
// client from a user of the room that holds the right for a request.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "MeetingCore/IFileShareComponent.h"
#include "MeetingCore/IGroupMeetingAction.h"
#include "MeetingCore/IMeetingAppShareAction.h"
#include "MeetingCore/IMeetingAudioShareAction.h"
#include "MeetingCore/IMeetingRecorderAction.h"
#include "MeetingCore/IMeetingVideoShareAction.h"
#include "RoomTestSupport.h"
#include "protocol/commands/MeetingRightsProtocol.h"
#include "protocol/commands/MeetingRoomStateProtocol.h"
#include "protocol/commands/MeetingTransferProtocol.h"
#include "protocol/commands/MeetingUserProtocol.h"
#include "tamblin/SessionDefine.h"

using namespace roomtest;

namespace {

// The local user's role holds every right here, so a message dropped in these tests is not due to
// a missing right of this client. PeerMessages and WhiteboardRights build on this fixture and
// reuse its log.
class RoomDispatch : public RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        room->AddNotify(&log);
        Roles({{"attendee", AllPermissions()}});
    }
    void AddUser(RV_UINT32 id) { meeting->Users()->AddUser(User(id)); }

    StateLog log;
};

// The one screen matters: a layout whose wnd_state is empty is dropped by the 6613 handler without
// a notice.
MeetingLayoutInfo OneScreenLayout() {
    MeetingLayoutInfo layout;
    layout.wnd_state[0] = RoomWndState();
    return layout;
}

TEST_F(RoomDispatch, EachRoomCommandGivesItsNotification) {
    RoomUserInfo entering = User(7);
    RoomUserInfoList users{entering};
    RoomUserInfo changed = User(kLocalId);
    changed.state.out_mute = DONE;
    AudioChannel audio;
    audio.operation = DO_ADD;
    audio.id = 1;
    OperateRightsData rights;
    rights.rights = OperateRightsData::MANUAL_ROLL_CALL;
    rights.operate = OperateRightsData::QUERY_RIGHTS;
    SessionMsgPtrMap config{{RCS_INVITECODE, MakeSessionMsg<RVStringMap>(RVStringMap{{"Default", "1234"}})}};
    struct Case {
        RV_UINT32 id;
        SessionMsgPtr msg;
        std::string heard;
    };
    // The rows run in order on one room and lean on each other: 6602 stores user 7, so 6605 can
    // report a state line before the leave; for an unknown user there would be the leave alone.
    // The numbers after state and room are masks, such as 2048 for the audio device change of user
    // 100 and 128 for the invite codes.
    const Case cases[] = {
        {6602,
         MakeSessionMsg<RoomUserInfoList, RoomUserInfoList, UserPermissionMap>(users, RoomUserInfoList(),
                                                                               UserPermissionMap()),
         "enter 7"},
        {6603, MakeSessionMsg<RoomUserInfoList>(RoomUserInfoList{User(8)}), "enter 8"},
        {6605, MakeSessionMsg<RV_UINT32>(7u), "state 0 7; leave 7"},
        {6607, MakeSessionMsg<RV_INT32, RV_STRING>(0, std::string("Room Closed")), "closed"},
        {6608,
         MakeSessionMsg<RV_UINT32, RV_INT32, AudioChannel, RV_INT32, VideoChannelMap, RV_INT32>(kLocalId, 1, audio, 0,
                                                                                                VideoChannelMap(), -1),
         "state 2048 100"},
        {6609, MakeSessionMsg<RV_UINT32, RoomUserInfo>(RV_UINT32(MUS_OUT_MUTE), changed), "state 16 100"},
        {6610, MakeSessionMsg<RV_UINT32, RoomInfo>(RV_UINT32(MS_LOCK), RoomInfo()), "room 1"},
        {6613, MakeSessionMsg<MeetingLayoutInfo>(OneScreenLayout()), "layout"},
        {6630, MakeSessionMsg<RV_INT32, OperateRightsData>(0, rights), "rights 0 3"},
        {6634, MakeSessionMsg<SessionMsgPtrMap>(config), "room 128"},
    };
    for (const Case& c : cases) {
        log.lines.clear();
        Deliver(c.id, c.msg);
        EXPECT_EQ(c.heard, log.Joined()) << c.id;
    }
}

TEST_F(RoomDispatch, RolePermissionNoticesReachTheRoleFeature) {
    RoleLog roles;
    MeetingRoomFeatures features;
    room->GetFeatures(&features);
    auto* feature = dynamic_cast<IRolePermissionAction*>(features.role_permission);
    ASSERT_NE(nullptr, feature);
    feature->AddNotify(&roles);
    Deliver(6632,
            MakeSessionMsg<RV_STRING, RV_STRING, RV_INT32>(std::string("presenter"), std::string("MarkWhiteboard"), 1));
    Deliver(6635, MakeSessionMsg<RV_UINT32, RV_STRING, PermissionState>(7u, std::string("Chat"), PS_DISABLE));
    // No presenter role was set up, yet its change is passed on. The local user is an attendee, so
    // no self line follows, and the room's own log stays empty because these notices go to the
    // feature's listeners.
    EXPECT_EQ((std::vector<std::string>{"role presenter MarkWhiteboard 1", "user 7 Chat 0"}), roles.lines);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(RoomDispatch, CommandsOutsideTheTableAreDroppedWithTheLinkStillServed) {
    // Ids next to the table's, ids of the other direction and of the call
    // feature's neighbours: none has a handler.
    for (RV_UINT32 id : {6601u, 6617u, 6621u, 6627u, 6636u, 6651u, 6699u, 6701u, 6743u, 6746u, 0u}) {
        // The payload is the one 6605 accepts, so it is the id and not the shape that gets the
        // command dropped.
        Deliver(id, MakeSessionMsg<RV_UINT32>(7u));
    }
    EXPECT_TRUE(log.lines.empty()) << log.Joined();
    Deliver(6607, MakeSessionMsg<RV_INT32, RV_STRING>(0, std::string()));
    EXPECT_EQ("closed", log.Joined());
}

TEST_F(RoomDispatch, PayloadsOfAnotherShapeGiveNothing) {
    for (RV_UINT32 id :
         {6602u, 6603u, 6605u, 6607u, 6608u, 6609u, 6610u, 6613u, 6619u, 6630u, 6631u, 6632u, 6634u, 6635u, 6700u}) {
        // A lone string fits none of these handlers, and the empty message after it has no content
        // to read at all. Both have to be turned away before a notice is given.
        Deliver(id, MakeSessionMsg<std::string>(std::string("x")));
        Deliver(id, SessionMsgPtr());
    }
    EXPECT_TRUE(log.lines.empty()) << log.Joined();
}

TEST_F(RoomDispatch, FeatureCommandsArriveAfterExitWithoutFeatures) {
    room->ExitMeeting();
    MeetingRoomFeatures features;
    room->GetFeatures(&features);
    EXPECT_EQ(nullptr, features.role_permission);
    EXPECT_EQ(nullptr, features.video_share);
    // These ids belong to features that ExitMeeting has taken away, so their commands find no
    // receiver. The final check on the log covers them too: a line from one of them would stand
    // before closed.
    for (RV_UINT32 id : {6604u, 6606u, 6611u, 6612u, 6614u, 6615u, 6616u, 6618u, 6620u, 6622u, 6623u, 6624u,
                         6625u, 6626u, 6628u, 6629u, 6631u, 6632u, 6633u, 6635u, 6650u, 6742u, 6744u, 6745u}) {
        Deliver(id, MakeSessionMsg<RV_UINT32>(7u));
    }
    // Room handlers still run.
    Deliver(6607, MakeSessionMsg<RV_INT32, RV_STRING>(0, std::string()));
    EXPECT_EQ("closed", log.Joined());
}

TEST_F(RoomDispatch, AClosedEventOfAnotherSessionIsOnlyLogged) {
    // 77 is not the session this room belongs to. The 6607 event below would close the room on its
    // own session; here it must not, and neither may a close event whose data is null.
    auto closed = Command(0, SessionMsgPtr(), 77);
    room->OnSessionEvent(SESSION_EVENT_CLOSED, closed.get());
    room->OnSessionEvent(SESSION_EVENT_DATA,
                         Command(6607, MakeSessionMsg<RV_INT32, RV_STRING>(0, std::string()), 77).get());
    room->OnSessionEvent(SESSION_EVENT_DISCONNECTED, closed.get());
    room->OnSessionEvent(SESSION_EVENT_CLOSED, nullptr);
    EXPECT_TRUE(log.lines.empty()) << log.Joined();
}

TEST_F(RoomDispatch, RoomStateMergesOnlyTheFlaggedFields) {
    RoomInfo sent;
    sent.room_mode = 3;
    sent.is_enable_voice_motivation = 1;
    sent.is_locked = 1;  // not flagged
    // 0x22 is 34, the bits 32 and 2, and covers room_mode and is_enable_voice_motivation. The lock
    // bit is 1, as the MS_LOCK case above shows, and 0x22 & 1 is 0, so the sent is_locked is
    // ignored and the stored 0 stays.
    Deliver(6610, MakeSessionMsg<RV_UINT32, RoomInfo>(RV_UINT32(0x22), sent));
    // This has to be an ASSERT, because log.rooms.back() below needs at least one notice to have
    // arrived.
    ASSERT_EQ("room 34", log.Joined());
    const RoomInfo* stored = meeting->data.meeting_config->ReadRoomInfo();
    EXPECT_EQ(3, stored->room_mode);
    EXPECT_EQ(1, stored->is_enable_voice_motivation);
    EXPECT_EQ(0, stored->is_locked);
    EXPECT_EQ(3, log.rooms.back().room_mode);
}

TEST_F(RoomDispatch, ALayoutWithoutScreensChangesNothing) {
    Deliver(6613, MakeSessionMsg<MeetingLayoutInfo>(MeetingLayoutInfo()));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(meeting->data.meeting_config->ReadMeetingLayoutInfo()->wnd_state.empty());
}

TEST_F(RoomDispatch, InviteCodesReplaceTheStoredOnesOnlyWhenThereAreAny) {
    auto codes = [](RVStringMap map) {
        return MakeSessionMsg<SessionMsgPtrMap>(SessionMsgPtrMap{{RCS_INVITECODE, MakeSessionMsg<RVStringMap>(map)}});
    };
    Deliver(6634, codes({}));
    EXPECT_TRUE(log.lines.empty());
    Deliver(6634, codes({{"Default", "1111"}, {"Guest", "2222"}}));
    Deliver(6634, codes({{"Default", "3333"}}));
    EXPECT_EQ("room 128; room 128", log.Joined());
    // The second message replaces the whole map instead of merging into it: Guest is gone and
    // Default is 3333.
    EXPECT_EQ((RVStringMap{{"Default", "3333"}}), meeting->data.meeting_config->ReadRoomInfo()->invite_codes);
}

TEST_F(RoomDispatch, LayoutRightHolderFollowsGrantsAndReleases) {
    auto rights = [](OperateRightsData::Operate op, RV_UINT32 kind, RV_UINT32 user) {
        OperateRightsData d;
        d.operate = op;
        d.rights = kind;
        d.user = user;
        return d;
    };
    struct Step {
        RV_INT32 result;
        OperateRightsData data;
        RV_UINT32 holder;
    };
    // Every step starts from the holder the last one left. A successful query of kind 1 makes its
    // user the holder, a lock for user 7 moves nothing, a free by the holder gives 0 for nobody,
    // and a result of 1 counts as a refusal and changes nothing.
    const Step steps[] = {
        {0, rights(OperateRightsData::QUERY_RIGHTS, 1, kLocalId), kLocalId},
        {0, rights(OperateRightsData::LOCK_RIGHTS, 1, 7), kLocalId},
        {0, rights(OperateRightsData::FREE_RIGHTS, 1, kLocalId), 0},
        {1, rights(OperateRightsData::QUERY_RIGHTS, 1, kLocalId), 0},
        {0, rights(OperateRightsData::QUERY_RIGHTS, 1, 7), 7},
        // Fault: a video-polling grant made its user the layout holder.
        {0, rights(OperateRightsData::QUERY_RIGHTS, 2, kLocalId), 7},
    };
    for (const Step& s : steps) {
        Deliver(6630, MakeSessionMsg<RV_INT32, OperateRightsData>(s.result, s.data));
        EXPECT_EQ(s.holder, room->GetBroadcastLayoutRightsUser()) << s.data.operate << " " << s.data.user;
    }
    // The notice goes out for each of the six steps, including the refused one and those that
    // leave the holder alone.
    EXPECT_EQ(6u, log.lines.size());
}

class PeerMessages : public RoomDispatch {
protected:
    // Wraps a peer message in command 6700 with no inner payload. That is enough here: the checks
    // of sender, address and right come before the payload is read, and their outcome is seen in
    // the captured log text.
    void Peer(RV_UINT32 sub, RV_UINT32 src, RV_UINT32 dst) {
        Deliver(6700, MakeSessionMsg<RV_UINT32, RV_UINT32, RV_UINT32, SessionMsgPtr>(sub, src, dst, SessionMsgPtr()));
    }
    testlog::LogCapture capture;
};

TEST_F(PeerMessages, MessagesFromOutsideTheRoomOrForOthersAreDroppedAndLogged) {
    AddUser(7);
    struct Case {
        RV_UINT32 sub, src, dst;
        const char* logged;
    };
    // Sender 0 is refused like the unknown user 9 and is not taken for the local user. The third
    // row has a known sender and so fails on the address; the last is sent to 0 and fails on its
    // sender.
    const Case cases[] = {
        {6748, 9, kLocalId, "sender not in the room"},
        {6748, 0, kLocalId, "sender not in the room"},
        {6721, 7, 8, "not for this client"},
        {6739, 9, 0, "sender not in the room"},
    };
    for (const Case& c : cases) {
        capture.Clear();
        Peer(c.sub, c.src, c.dst);
        EXPECT_TRUE(capture.Contains(c.logged)) << c.sub << " " << capture.Text();
    }
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(PeerMessages, RequestsThatChangeThisClientNeedTheSendersRight) {
    // The role of user 7 holds nothing; user 8 holds every right.
    Deliver(*RoleTableCommand({{"attendee", AllPermissions()}, {"guest", {}}}));
    meeting->Users()->AddUser(User(7, "guest"));
    meeting->Users()->AddUser(User(8));
    // Each id is sent twice with the same empty payload, once from user 7 and once from user 8.
    // What differs is the sender's role, so the right alone decides; a refused request logs "lacks
    // permission", an allowed one logs nothing with "dropped" in it.
    for (RV_UINT32 sub : {6701u, 6702u, 6705u, 6707u, 6710u, 6735u}) {
        capture.Clear();
        Peer(sub, 7, kLocalId);
        EXPECT_TRUE(capture.Contains("lacks permission")) << sub;
        capture.Clear();
        Peer(sub, 8, kLocalId);
        EXPECT_FALSE(capture.Contains("dropped")) << sub;
    }
    // Messages that only inform pass without a right.
    for (RV_UINT32 sub : {6706u, 6708u, 6709u, 6718u, 6719u, 6720u, 6721u, 6722u, 6723u, 6737u, 6739u, 6740u, 6741u,
                          6742u, 6743u, 6748u, 6749u, 6704u}) {
        capture.Clear();
        Peer(sub, 7, kLocalId);
        EXPECT_FALSE(capture.Contains("dropped")) << sub;
    }
    // The sharer's answer to a control request needs no right.
    RoomUserInfo sharer = User(7, "guest");
    // With its screen share active, user 7 passes with 6701, the same id that was refused in the
    // first loop, though its role is still the empty guest.
    sharer.app_share.state = DONE;
    meeting->Users()->ModifyUser(7, sharer);
    capture.Clear();
    Peer(6701, 7, kLocalId);
    EXPECT_FALSE(capture.Contains("dropped"));
}

}  // namespace

namespace {

// A whiteboard that exists (the room only asks whether there is one).
class Board : public multiwhiteboard::IMultiWhiteBoard {
public:
    virtual ~Board() = default;
    // Follows the COM rule that a failed QueryInterface sets the result pointer to null.
    HRESULT QueryInterface(REFIID, void** ppv) override {
        if (ppv) *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed: the board is a member of FileShare and dies with it, so Release must
    // never delete it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Init(ITamblin2*, IUnknown*, filemanager::IFileManager*) override { return S_OK; }
    HRESULT Login(RV_INT32, const GUID*, RV_UINT32, RV_INT32, RV_UINT16, const TCHAR*, const TCHAR*,
                  multiwhiteboard::IMultiWhiteBoardNotify*) override {
        return S_OK;
    }
    void Logout() override {}
    HRESULT SetRootFolder(const GUID&) override { return S_OK; }
};

// The file-share component seen through the container: it offers the board.
class FileShare : public IFileShareComponent {
public:
    multiwhiteboard::IMultiWhiteBoard* GetMultiWB() override { return &board; }
    multiwhiteboard::IMultiWBGraphicsHelper* GetMultiWBHelper() override { return nullptr; }
    void AddFileServerNotify(IFileShareComponentNotify*) override {}
    void RemoveFileServerNotify(IFileShareComponentNotify*) override {}
    void RemoveAllFileServerNotify() override {}
    bool LoginFileServer(const TCHAR*) override { return false; }
    void LogoutFileServer() override {}
    bool LoginWBServer(const TCHAR*, multiwhiteboard::IMultiWhiteBoardNotify*) override { return false; }
    void LogoutWBServer() override {}
    HRESULT InitRemoteFileConvertComponent() override { return S_OK; }
    void ReName(GUID*, const TCHAR*) override {}
    void DelFile(GUID*) override {}
    void DelDir(GUID*) override {}
    void AddDir(GUID*, const GUID&, const TCHAR*) override {}
    Board board;
};

class WhiteboardRights : public RoomDispatch {
protected:
    void SetUp() override {
        RoomDispatch::SetUp();
        // The hook captures this and gives out files whatever pointer it is called with, so it is
        // usable for the life of this fixture.
        MeetingParts().file_share.view = [this](FileShareComponent*) -> IFileShareComponent* { return &files; };
        // Only a token for the view above; nothing frees it.
        meeting->data.file_share = reinterpret_cast<FileShareComponent*>(&files);
    }
    void TearDown() override {
        // Comes before the base teardown, so that nothing there takes the token for a real
        // component.
        meeting->data.file_share = nullptr;
        RoomDispatch::TearDown();
    }
    // Clears the capture before it delivers, so a check after it sees the log text of this one
    // change.
    void Rights(RV_INT32 result, OperateRightsData::Operate op, RV_UINT32 user) {
        OperateRightsData d;
        d.operate = op;
        d.rights = OperateRightsData::BROADCAST_LAYOUT;
        d.user = user;
        capture.Clear();
        Deliver(6630, MakeSessionMsg<RV_INT32, OperateRightsData>(result, d));
    }
    FileShare files;
    testlog::LogCapture capture;
};

TEST_F(WhiteboardRights, TheLayoutRightAddsAndRemovesTheBoardsHolderBit) {
    Rights(0, OperateRightsData::QUERY_RIGHTS, kLocalId);
    // Mode 2 adds the given bit and mode 1 takes it away; bit 16 is the one tied to the layout
    // right.
    EXPECT_TRUE(capture.Contains("SetWhiteBoardRights rights:16 mode:2")) << capture.Text();
    Rights(0, OperateRightsData::LOCK_RIGHTS, kLocalId);
    EXPECT_FALSE(capture.Contains("SetWhiteBoardRights"));
    capture.Clear();
    room->StartMeetingCompleted();
    // Mode 0 sends the full set instead of a single bit: 23 is 16 + 4 + 2 + 1, where 16 is there
    // because the local user still holds the layout right, 2 goes with CreateWhiteboard and 4 with
    // SaveWhiteboard.
    EXPECT_TRUE(capture.Contains("SetWhiteBoardRights rights:23 mode:0")) << capture.Text();
    // Fault: releasing the right cleared the holder first and so never took the bit away.
    Rights(0, OperateRightsData::FREE_RIGHTS, kLocalId);
    EXPECT_TRUE(capture.Contains("SetWhiteBoardRights rights:16 mode:1")) << capture.Text();
    EXPECT_EQ(0u, room->GetBroadcastLayoutRightsUser());
    Rights(0, OperateRightsData::QUERY_RIGHTS, 7);
    EXPECT_FALSE(capture.Contains("SetWhiteBoardRights"));
}

TEST_F(WhiteboardRights, TheLocalUsersWhiteboardPermissionsMoveTheirBits) {
    Deliver(6635, MakeSessionMsg<RV_UINT32, RV_STRING, PermissionState>(kLocalId, std::string("CreateWhiteboard"),
                                                                        PS_ENABLE));
    EXPECT_TRUE(capture.Contains("SetWhiteBoardRights rights:2 mode:2")) << capture.Text();
    capture.Clear();
    Deliver(6635,
            MakeSessionMsg<RV_UINT32, RV_STRING, PermissionState>(kLocalId, std::string("SaveWhiteboard"), PS_RESTORE));
    EXPECT_TRUE(capture.Contains("SetWhiteBoardRights rights:4 mode:1")) << capture.Text();
    capture.Clear();
    // Chat has no bit on the board, so its change must not cause a call.
    Deliver(6635, MakeSessionMsg<RV_UINT32, RV_STRING, PermissionState>(kLocalId, std::string("Chat"), PS_ENABLE));
    EXPECT_FALSE(capture.Contains("SetWhiteBoardRights"));
}

}  // namespace

namespace {

// One object listens to three features; its address converts to the base that each AddNotify
// takes, and the lines of all three end up in one list in the order of arrival.
class PeerLog : public IMeetingAppShareNotify, public IMeetingAudioShareNotify, public IMeetingVideoShareNotify {
public:
    void OnQueryVncControl(RV_UINT32 src, RV_UINT32, BYTE state) override { Add("vnc control", src, state); }
    void OnSendAudioParam(RV_UINT32 src, const RemoteAudioParam&) override { Add("audio param", src); }
    void OnSetAudioParam(RV_UINT32 src, const AudioParam&) override { Add("set audio", src); }
    void OnSendVideoParam(RV_UINT32 src, const RemoteVideoParam&) override { Add("video param", src); }
    void OnSetVideoParam(RV_UINT32 src, const RemoteConfigVideoParam&) override { Add("set video", src); }
    // A negative value means that there is no number to show: 8 with 1 gives "vnc control 8 1",
    // while 8 alone gives "set audio 8". A value of 0 is still printed.
    void Add(const std::string& what, RV_UINT32 src, int value = -1) {
        lines.push_back(what + " " + std::to_string(src) + (value >= 0 ? " " + std::to_string(value) : ""));
    }
    std::vector<std::string> lines;
};

class PeerRouting : public PeerMessages {
protected:
    void SetUp() override {
        PeerMessages::SetUp();
        Deliver(*RoleTableCommand({{"attendee", AllPermissions()}, {"guest", {}}}));
        meeting->Users()->AddUser(User(7, "guest"));
        meeting->Users()->AddUser(User(8));
        MeetingRoomFeatures features;
        room->GetFeatures(&features);
        dynamic_cast<IMeetingAppShareAction*>(features.app_share)->AddNotify(&peers);
        dynamic_cast<IMeetingAudioShareAction*>(features.audio_share)->AddNotify(&peers);
        dynamic_cast<IMeetingVideoShareAction*>(features.video_share)->AddNotify(&peers);
    }
    // Hides the inherited Peer: the third argument is now the payload, and the destination is
    // fixed to this client.
    void Peer(RV_UINT32 sub, RV_UINT32 src, SessionMsgPtr payload) {
        Deliver(6700, MakeSessionMsg<RV_UINT32, RV_UINT32, RV_UINT32, SessionMsgPtr>(sub, src, kLocalId, payload));
    }
    struct Case {
        RV_UINT32 sub;
        SessionMsgPtr payload;
        std::string heard;
    };
    // src goes into the expected text only, so the same payloads serve for allowed, refused and
    // unknown senders.
    std::vector<Case> Cases(RV_UINT32 src) {
        const std::string s = std::to_string(src);
        return {
            {6701, MakeSessionMsg<RV_BYTE>(RV_BYTE(1)), "vnc control " + s + " 1"},
            {6705, MakeSessionMsg<RemoteConfigVideoParam>(RemoteConfigVideoParam()), "set video " + s},
            {6719, MakeSessionMsg<RemoteAudioParam>(RemoteAudioParam()), "audio param " + s},
            {6720, MakeSessionMsg<RemoteVideoParam>(RemoteVideoParam()), "video param " + s},
            {6735, MakeSessionMsg<AudioParam>(AudioParam()), "set audio " + s},
        };
    }
    PeerLog peers;
};

TEST_F(PeerRouting, EachSubMessageReachesItsFeature) {
    for (const Case& c : Cases(8)) {
        peers.lines.clear();
        Peer(c.sub, 8, c.payload);
        EXPECT_EQ(std::vector<std::string>{c.heard}, peers.lines) << c.sub;
    }
    peers.lines.clear();
    // 6704 is let through, but it leads to none of the calls that PeerLog records.
    Peer(6704, 8, MakeSessionMsg<RV_BYTE>(RV_BYTE(1)));
    EXPECT_TRUE(peers.lines.empty());
}

// Fault: peer requests were acted on whoever sent them.
TEST_F(PeerRouting, SpoofedRequestsChangeNothingAndAreLogged) {
    for (const Case& c : Cases(7)) {
        // True for 6701, 6705 and 6735; the two parameter reports 6719 and 6720 must reach the
        // listener even from user 7, whose role is empty.
        const bool request = c.sub != 6719 && c.sub != 6720;
        peers.lines.clear();
        capture.Clear();
        Peer(c.sub, 7, c.payload);
        if (request) {
            EXPECT_TRUE(peers.lines.empty()) << c.sub;
            EXPECT_TRUE(capture.Contains("lacks permission")) << c.sub;
        } else {
            EXPECT_EQ(1u, peers.lines.size()) << c.sub;
        }
        peers.lines.clear();
        capture.Clear();
        // User 9 is not in the room, and here the reports are dropped too, since the sender has to
        // be known even where no right is needed.
        Peer(c.sub, 9, c.payload);
        EXPECT_TRUE(peers.lines.empty()) << c.sub;
        EXPECT_TRUE(capture.Contains("sender not in the room")) << c.sub;
    }
}

// Fault: a peer message naming the local user as its sender was accepted and
// checked against the local user's own rights, so a peer could send a request
// in this client's name.
TEST_F(PeerRouting, MessagesNamingThisClientAsSenderAreDroppedAndLogged) {
    for (const Case& c : Cases(kLocalId)) {
        // The local user holds all rights, so the rights check would let these through; they have
        // to be stopped by the sender's id, whether sent to this client or to 0.
        for (RV_UINT32 dst : {kLocalId, 0u}) {
            peers.lines.clear();
            capture.Clear();
            Deliver(6700,
                    MakeSessionMsg<RV_UINT32, RV_UINT32, RV_UINT32, SessionMsgPtr>(c.sub, kLocalId, dst, c.payload));
            EXPECT_TRUE(peers.lines.empty()) << c.sub << " to " << dst;
            EXPECT_TRUE(capture.Contains("names this client as sender, dropped")) << c.sub << " " << capture.Text();
        }
    }
    // The same messages from a peer with the rights still arrive.
    for (const Case& c : Cases(8)) {
        peers.lines.clear();
        Peer(c.sub, 8, c.payload);
        EXPECT_EQ(std::vector<std::string>{c.heard}, peers.lines) << c.sub;
    }
}

}  // namespace

namespace {

TEST_F(RoomPartsTest, TheRoomHookMakesTheRoomAndItsFeaturesOnlyAfterInit) {
    InstallMeetingRoomPart(&MeetingParts());
    const auto& hook = MeetingParts().meeting_room;
    ASSERT_TRUE(hook.Installed());
    RoomData meeting;
    MeetingRoom* room = hook.Create(&meeting.data);
    ASSERT_NE(nullptr, room);
    auto* state = dynamic_cast<IMeetingStateAction*>(hook.ViewOf(room));
    ASSERT_NE(nullptr, state);
    MeetingRoomFeatures features;
    // Create alone gives a room without features; InitMeeting makes them, so the struct has to be
    // filled again after it.
    hook.features(room, &features);
    EXPECT_EQ(nullptr, features.role_permission);
    EXPECT_EQ(nullptr, features.meeting_recorder);
    EXPECT_TRUE(state->InitMeeting());
    hook.features(room, &features);
    EXPECT_NE(nullptr, dynamic_cast<IRolePermissionAction*>(features.role_permission));
    EXPECT_NE(nullptr, dynamic_cast<IMeetingRecorderAction*>(features.meeting_recorder));
    EXPECT_NE(nullptr, dynamic_cast<IGroupMeetingAction*>(features.group_meeting));
    // Takes the address of the pointer and sets it to null, so the room can't be reached through
    // it afterwards.
    hook.Destroy(&room);
    EXPECT_EQ(nullptr, room);
}

}  // namespace
