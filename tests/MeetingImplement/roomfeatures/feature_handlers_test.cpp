// The features' handlers driven by received commands as the room's dispatch
// hands them over: each command's notification, the chair-rights reply that
// changes the local manager right, commands whose payload does not unpack,
// peer requests on this client's camera and video from senders without the
// right, the file feature over a file-share component, and the recorder
// without a recording component or without the local user's right.
#include <gtest/gtest.h>

#include "CommonUtil/ExcutorContainer.h"
#include "FeatureTestSupport.h"
#include "LogCapture.h"
#include "room/features/MeetingFile.h"
#include "room/features/MeetingPTZCameraControl.h"
#include "room/features/VirtualVideoDevice.h"

using namespace featuretest;
using namespace roomtest;

namespace {

// Sender of the peer commands. SetUp enters it as a user of the room, and it is the 7 that follows
// the notification's name in texts such as "camera 7 5 1".
constexpr RV_UINT32 kPeer = 7;

// One process-wide log capture (the client log is process-wide too).
testlog::LogCapture& ClientLog() {
    // Created on first use and not deleted, so the reference stays valid for every later test in
    // the process.
    static testlog::LogCapture* log = new testlog::LogCapture();
    return *log;
}

// Builds the body of a 6700: the inner command's number, sender, receiver and the inner payload as
// a nested message. A null payload stands for an inner command without fields, as with 6708. The
// roll call start and the watermark query pass 0 as the receiver instead of the local user.
SessionMsgPtr Transfer(RV_UINT32 sub, SessionMsgPtr payload, RV_UINT32 src = kPeer, RV_UINT32 dst = kLocalId) {
    return MakeSessionMsg<RV_UINT32, RV_UINT32, RV_UINT32, SessionMsgPtr>(sub, src, dst, std::move(payload));
}

// A room with one known peer and a listener on its features. Derived fixtures change the local
// user's role by overriding Permissions(), which SetUp reads once while building the room, so a
// later change of the list would have no effect.
class FeatureHandlers : public RoomPartsTest {
protected:
    // The order matters: the room keeps a pointer into meeting, the role table needs an
    // initialised room, and the listener comes last, so that heard starts empty and holds just
    // what a test itself causes.
    void SetUp() override {
        RoomPartsTest::SetUp();
        ClientLog();
        meeting = std::make_unique<RoomData>();
        room = std::make_unique<MeetingRoom>(&meeting->data);
        ASSERT_TRUE(room->InitMeeting());
        Deliver(*RoleTableCommand({{"attendee", Permissions()}}));
        meeting->Users()->AddUser(User(kPeer));
        heard.Listen(room.get());
    }
    // The room goes before the data it points into, and the base's parts go last because the room
    // was built on them.
    void TearDown() override {
        room.reset();
        meeting.reset();
        RoomPartsTest::TearDown();
    }
    virtual std::vector<std::string> Permissions() { return AllPermissions(); }
    void Deliver(SessionData& data) { room->OnMeetingServerMessage(&data); }
    // The command is a temporary that ends with this statement, so the room must finish handling
    // it inside the call. The tests rely on the same thing when they read heard straight after
    // Deliver.
    void Deliver(RV_UINT32 id, SessionMsgPtr msg) { Deliver(*Command(id, std::move(msg))); }
    // The slot is a pointer to the member of MeetingRoomFeatures that holds the feature; the
    // template argument names the type wanted behind it. Callers check the result for null before
    // use.
    template <class Feature>
    Feature* Concrete(IAction* MeetingRoomFeatures::*slot) {
        return FeatureOf<Feature>(room.get(), slot);
    }

    std::unique_ptr<RoomData> meeting;
    std::unique_ptr<MeetingRoom> room;
    Heard heard;
};

// The inputs have distinct values, so that a swapped field shows in the text. The camera, for
// example, has media id 1, baud rate 9600 and address code 3: the list is heard as "1:9600" and
// the single setting as "1 3".
TEST_F(FeatureHandlers, EachFeatureCommandGivesItsNotification) {
    DeptNodeList depts(2);
    RoomChar caption;
    caption.content = "Welcome";
    caption.duration = 60;
    caption.font_size = 14;
    ChatMsgInfo chat;
    chat.src_user_id = kPeer;
    chat.dst_user_id = 0;
    chat.msg = "hello";
    GroupRoomList groups(3);
    GroupRoomInfo group;
    group.id = 9;
    CallUserInfo callee;
    callee.phone_number = "5551234";
    AudioMixParam audio;
    audio.encoder_id = 3;
    VideoMixParam video;
    video.width = 640;
    RemotePTZCameraParam camera;
    camera.media_id = 1;
    camera.param.baud_rate = 9600;
    camera.param.addr_code = 3;
    VoteInfo vote;
    vote.id = 5;
    vote.name = "Lunch";
    // The text is the complete expected output of one command. An empty text means that the
    // command is taken without a notification, as for 6618.
    struct Case {
        RV_UINT32 id;
        SessionMsgPtr msg;
        std::string heard;
    };
    // A number has its meaning only together with its level: 6742 on its own is the reply to a
    // call, while 6742 inside a 6700 is a vote result. 6619 also nests a message, and of the two
    // inner numbers tried with the same payload (1, 30), 6750 gives "watermark 1 30" and 6751
    // gives nothing.
    const Case cases[] = {
        {6604, MakeSessionMsg<RV_UINT32, RV_STRING, RV_STRING, RV_INT32>(8u, std::string("Ann"), std::string("ann"), 1),
         "knock 8 Ann ann 1"},
        {6606, MakeSessionMsg<RV_UINT32, RV_UINT32>(9u, kLocalId), "kicked by 9"},
        {6612, MakeSessionMsg<ChatMsgInfo>(chat), "chat 7 0 hello"},
        {6614, SessionMsgPtr(), "silent"},
        {6615, MakeSessionMsg<RoomChar>(caption), "caption Welcome 60 14"},
        {6618, MakeSessionMsg<RV_INT32, RV_STRING>(1, std::string("notice")), ""},
        {6619, MakeSessionMsg<RV_UINT32, SessionMsgPtr>(6750u, MakeSessionMsg<RV_INT32, RV_INT32>(1, 30)),
         "watermark 1 30"},
        {6619, MakeSessionMsg<RV_UINT32, SessionMsgPtr>(6751u, MakeSessionMsg<RV_INT32, RV_INT32>(1, 30)), ""},
        {6620, MakeSessionMsg<AudioMixParam, VideoMixParam>(audio, video), "avmix 3 640"},
        {6623, MakeSessionMsg<GroupRoomList>(groups), "group created 3"},
        {6624, MakeSessionMsg<RV_UINT32, RV_BYTE, GroupRoomInfo>(5u, RV_BYTE{2}, group), "group enter 5 9 2"},
        {6625, MakeSessionMsg<UintList>(UintList{9, 10}), "group closed 9 10"},
        {6626, MakeSessionMsg<RV_UINT32>(5u), "group back 5"},
        {6628, MakeSessionMsg<DeptNodeList, RV_INT32>(depts, 0), "dept 2 end 0"},
        {6628, MakeSessionMsg<DeptNodeList, RV_INT32>(depts, 1), "dept 2 end 1"},
        {6629, MakeSessionMsg<RV_UINT32, RV_UINT32, RV_INT32>(12u, 9u, 1), "chat checked 12 9 1"},
        {6650, SessionMsgPtr(), "caption closed"},
        {6742, MakeSessionMsg<CallType, RV_INT32, CallUserInfoList>(CALL_TYPE_PHONE, 0, CallUserInfoList{callee}),
         "call 1 0 1"},
        {6744, MakeSessionMsg<CallType, RV_INT32, CallUserInfo>(CALL_TYPE_H323, 0, callee), "hangup 2 0 5551234"},
        {6745, MakeSessionMsg<CallType, RV_INT32, RV_INT32, RV_STRING>(CALL_TYPE_PHONE, 2, 16, std::string("5551234")),
         "call state 1 2 16 5551234"},
        {6700, Transfer(6702, MakeSessionMsg<RV_BYTE, RV_BYTE>(RV_BYTE{5}, RV_BYTE{1})), "camera 7 5 1"},
        {6700, Transfer(6706, MakeSessionMsg<GUID, RV_BYTE>(MakeGuid(4), RV_BYTE{2})), "file state 7 100 4 2"},
        {6700, Transfer(6707, MakeSessionMsg<RV_INT32>(3)), "virtual device 7 3"},
        {6700, Transfer(6708, SessionMsgPtr()), "camera query 7"},
        {6700, Transfer(6709, MakeSessionMsg<RemotePTZCameraParamList>(RemotePTZCameraParamList{camera})),
         "camera params 7 1:9600"},
        {6700, Transfer(6710, MakeSessionMsg<RemotePTZCameraParam>(camera)), "camera set 7 1 3"},
        {6700, Transfer(6721, MakeSessionMsg<GUID, RV_UINT32>(MakeGuid(6), 30u), kPeer, 0), "rollcall start 7 6 30"},
        {6700, Transfer(6722, MakeSessionMsg<GUID>(MakeGuid(6))), "rollcall stop 7 6"},
        {6700, Transfer(6723, MakeSessionMsg<GUID>(MakeGuid(6))), "rollcall ack 7 100 6"},
        {6700, Transfer(6739, MakeSessionMsg<VoteInfo>(vote)), "vote start 7 5 Lunch"},
        {6700, Transfer(6740, MakeSessionMsg<RV_UINT32>(5u)), "vote stop 7 5"},
        {6700, Transfer(6741, MakeSessionMsg<RV_UINT32>(5u)), "vote close 7 5"},
        {6700, Transfer(6742, MakeSessionMsg<VoteInfo>(vote)), "vote result 7 5"},
        {6700, Transfer(6743, MakeSessionMsg<RV_UINT32, RV_INT32, VoteItemResultList>(5u, 1, VoteItemResultList())),
         "vote answer 7 5 giveup 1 items 0"},
        {6700, Transfer(6748, SessionMsgPtr(), kPeer, 0), "watermark query 7"},
        {6700, Transfer(6749, SessionMsgPtr()), "watermark ack 7"},
    };
    // Clearing first keeps one row's text out of the next. The comparison is for equality, so a
    // second, unexpected notification fails the row too. The expected text is printed with the
    // number because many rows share 6700.
    for (const Case& c : cases) {
        heard.Clear();
        Deliver(c.id, c.msg);
        EXPECT_EQ(c.heard, heard.Joined()) << c.id << " " << c.heard;
    }
}

TEST_F(FeatureHandlers, AGrantedChairRightBecomesTheLocalManagerRightAndAUserState) {
    // The first field is the result, where 0 means granted, and the second is the right. The reply
    // is reported first and the changed user state second; Joined() puts "; " between them. The
    // state of user 0, read below, is the local user's.
    Deliver(6611, MakeSessionMsg<RV_INT32, RV_BYTE>(0, RV_BYTE{2}));
    EXPECT_EQ("chair 0 2; state 256 100 manager 2", heard.Joined());
    EXPECT_EQ(2, meeting->Users()->GetUserObj(0)->state.manager);
}

TEST_F(FeatureHandlers, ARefusedChairRightIsOnlyReported) {
    // The same right as in the granted case but with result 5, so the result alone decides: the
    // reply is still reported, yet no state line follows and the manager value stays 0.
    Deliver(6611, MakeSessionMsg<RV_INT32, RV_BYTE>(5, RV_BYTE{2}));
    EXPECT_EQ("chair 5 2", heard.Joined());
    EXPECT_EQ(0, meeting->Users()->GetUserObj(0)->state.manager);
}

TEST_F(FeatureHandlers, PayloadsThatDoNotUnpackGiveNothing) {
    // Each number is tried with a string where other fields are expected and with no payload at
    // all. 6614 and 6650 are left out because an empty payload is their valid form; 6708, 6748 and
    // 6749 are left out of the inner list below for the same reason.
    for (RV_UINT32 id : {6604u, 6606u, 6611u, 6612u, 6615u, 6616u, 6620u, 6623u, 6624u, 6625u, 6626u, 6628u, 6629u,
                         6742u, 6744u, 6745u}) {
        Deliver(id, MakeSessionMsg<std::string>(std::string("x")));
        Deliver(id, SessionMsgPtr());
    }
    for (RV_UINT32 sub : {6702u, 6706u, 6707u, 6709u, 6710u, 6721u, 6722u, 6723u, 6739u, 6740u, 6741u, 6742u, 6743u}) {
        Deliver(6700, Transfer(sub, MakeSessionMsg<std::string>(std::string("x"))));
        Deliver(6700, Transfer(sub, SessionMsgPtr()));
    }
    // Here the outer message unpacks and the inner one is a field short: one number where the
    // watermark needs two. Heard is not cleared anywhere in this test, so the one check below
    // covers all the commands before it.
    Deliver(6619, MakeSessionMsg<RV_UINT32, SessionMsgPtr>(6750u, MakeSessionMsg<RV_INT32>(1)));
    EXPECT_EQ("", heard.Joined());
}

TEST_F(FeatureHandlers, AFeatureWithoutObserversOrAfterRemovalIsSilent) {
    // Both ways of removal are tried: a single observer taken from one feature, and all observers
    // from another. Adding the observer again must give exactly one "silent", which shows that the
    // command delivered while it was away was not kept for later.
    MeetingRoomFeatures f;
    room->GetFeatures(&f);
    dynamic_cast<IMeetingControlAction*>(f.meeting_control)->RemoveNotify(&heard);
    Deliver(6614, SessionMsgPtr());
    dynamic_cast<IGroupMeetingAction*>(f.group_meeting)->RemoveAllNotify();
    Deliver(6626, MakeSessionMsg<RV_UINT32>(5u));
    EXPECT_EQ("", heard.Joined());
    dynamic_cast<IMeetingControlAction*>(f.meeting_control)->AddNotify(&heard);
    Deliver(6614, SessionMsgPtr());
    EXPECT_EQ("silent", heard.Joined());
}

// Bob's role lacks the rights to drive another user's camera and video.
class FeatureHandlersWithoutRights : public FeatureHandlers {
protected:
    // Used by the base SetUp when it delivers the role table. The first two rights matter for the
    // camera and device requests, the recording right for the test of the refused recording.
    std::vector<std::string> Permissions() override {
        return AllBut({CONFIG_OTHERS_PTZ_CAMERA, CONFIG_OTHERS_VIDEO, OPERATE_MEETING_RECORD});
    }
};

TEST_F(FeatureHandlersWithoutRights, CameraAndDeviceRequestsOfASenderWithoutTheRightAreDropped) {
    RemotePTZCameraParam camera;
    camera.media_id = 1;
    // The payloads are made once and passed by copying the pointer, so the room's dispatch and the
    // direct calls get the same messages.
    const SessionMsgPtr control = MakeSessionMsg<RV_BYTE, RV_BYTE>(RV_BYTE{5}, RV_BYTE{1});
    const SessionMsgPtr setting = MakeSessionMsg<RemotePTZCameraParam>(camera);
    const SessionMsgPtr device = MakeSessionMsg<RV_INT32>(3);
    // Through the room and straight at the features' entry points.
    Deliver(6700, Transfer(6702, control));
    Deliver(6700, Transfer(6710, setting));
    Deliver(6700, Transfer(6707, device));
    // The direct calls go past the dispatch of 6700, so this test passes only if the handlers
    // themselves also turn the request down.
    auto* ptz = Concrete<MeetingRoom::MeetingPTZCameraControl>(&MeetingRoomFeatures::ptz_camera_control);
    auto* virtual_device = Concrete<MeetingRoom::VirtualVideoDevice>(&MeetingRoomFeatures::virtual_video_device);
    ASSERT_NE(nullptr, ptz);
    ASSERT_NE(nullptr, virtual_device);
    ptz->OnControlCamera(kPeer, kLocalId, control);
    ptz->OnSetCameraParam(kPeer, kLocalId, setting);
    virtual_device->OnSetVirtualVideoDev(kPeer, kLocalId, device);
    EXPECT_EQ("", heard.Joined());
    // What only informs still arrives.
    Deliver(6700, Transfer(6708, SessionMsgPtr()));
    Deliver(6700, Transfer(6709, MakeSessionMsg<RemotePTZCameraParamList>(RemotePTZCameraParamList{camera})));
    // The baud rate was not set on this camera, hence "1:0" rather than the "1:9600" of the full
    // table.
    EXPECT_EQ("camera query 7; camera params 7 1:0", heard.Joined());
}

TEST_F(FeatureHandlersWithoutRights, RecordingIsRefusedWithoutTheLocalUsersRight) {
    auto* recorder = FeatureOf<IMeetingRecorderAction>(room.get(), &MeetingRoomFeatures::meeting_recorder);
    ASSERT_NE(nullptr, recorder);
    // StartRecord returns 0 for a missing recording component as well, so the result cannot tell a
    // refusal from that. The log line can, and the log is cleared first so that the line must come
    // from this call.
    ClientLog().Clear();
    EXPECT_EQ(0, recorder->StartRecord());
    EXPECT_TRUE(ClientLog().Contains("MeetingRecorder::StartRecord no right to record, refused."))
        << ClientLog().Text();
}

TEST_F(FeatureHandlers, TheRecorderWithoutARecordingComponentGivesTheEmptyAnswers) {
    // The local user has every right here, so the missing component is what leads to the empty
    // answers. The path has to be an empty string and not null, so that a caller can read it
    // without a check.
    ASSERT_EQ(nullptr, meeting->data.av_share);
    auto* recorder = FeatureOf<IMeetingRecorderAction>(room.get(), &MeetingRoomFeatures::meeting_recorder);
    ASSERT_NE(nullptr, recorder);
    EXPECT_EQ(0, recorder->StartRecord());
    recorder->StopRecord();
    recorder->PauseRestoreRecord();
    recorder->SelectPlayDataSource(true);
    EXPECT_EQ(0, recorder->GetRecordState());
    ASSERT_NE(nullptr, recorder->GetRecordFilePath());
    EXPECT_STREQ("", recorder->GetRecordFilePath());
    EXPECT_EQ(0u, recorder->GetRecordSeconds());
}

// A file-share component that keeps its observers as the real one does and
// answers each file-list operation at once through them.
class ListedFileShare : public IFileShareComponent {
public:
    multiwhiteboard::IMultiWhiteBoard* GetMultiWB() override { return nullptr; }
    multiwhiteboard::IMultiWBGraphicsHelper* GetMultiWBHelper() override { return nullptr; }
    void AddFileServerNotify(IFileShareComponentNotify* it) override { observers.Add(it); }
    void RemoveFileServerNotify(IFileShareComponentNotify* it) override { observers.Remove(it); }
    void RemoveAllFileServerNotify() override { observers.RemoveAll(); }
    // Observers are told before the call returns, so a caller has its notification by the time it
    // sees the result. The result depends on the folder alone: false for null or an empty string.
    bool LoginFileServer(const TCHAR* folder) override {
        ++logins;
        Each([](IFileShareComponentNotify* n) { n->OnFileServerLogined(0); });
        return folder && *folder;
    }
    void LogoutFileServer() override {}
    bool LoginWBServer(const TCHAR*, multiwhiteboard::IMultiWhiteBoardNotify*) override { return false; }
    void LogoutWBServer() override {}
    HRESULT InitRemoteFileConvertComponent() override { return S_OK; }
    // The id is dereferenced, so it must not be null. The rename and the deletion report back
    // through the observers; the two directory operations below stay silent.
    void ReName(GUID* guid, const TCHAR* name) override {
        Each([&](IFileShareComponentNotify* n) { n->OnRenameRep(*guid, name, 0); });
    }
    void DelFile(GUID* guid) override {
        Each([&](IFileShareComponentNotify* n) { n->OnDelFile(*guid); });
    }
    void DelDir(GUID*) override {}
    void AddDir(GUID*, const GUID&, const TCHAR*) override {}

    // Counts the registrations still in force. Entries out of force are cleared first and the flag
    // is still checked, so a removed observer is not counted.
    size_t Effective() {
        observers.ClearNotEffective();
        size_t n = 0;
        for (auto& o : observers.GetContainer()) n += o.effective ? 1 : 0;
        return n;
    }
    // The flag is read right before each call, so an entry that went out of force during an
    // earlier callback of the same round is passed over.
    template <class Fn>
    void Each(Fn fn) {
        observers.ClearNotEffective();
        for (auto& o : observers.GetContainer())
            if (o.effective && o.excutor) fn(o.excutor);
    }

    commonutil::ExcutorContainer<IFileShareComponentNotify, bool> observers;
    // Counts the calls, not the registrations, which lets a test tell a repeated login from a
    // repeated registration.
    int logins = 0;
};

class FileFeature : public FeatureHandlers {
protected:
    void SetUp() override {
        FeatureHandlers::SetUp();
        // The container reaches its file-share component through the hook's view.
        MeetingParts().file_share.view = [this](FileShareComponent*) -> IFileShareComponent* { return &files; };
        // The pointer only has to be non-null and of the declared type. The view set above ignores
        // its argument and returns the real object, so the cast pointer is not used as a
        // FileShareComponent there.
        meeting->data.file_share = reinterpret_cast<FileShareComponent*>(&files);
        file = FeatureOf<IMeetingFileAction>(room.get(), &MeetingRoomFeatures::file);
        ASSERT_NE(nullptr, file);
    }
    // The room goes while the component is still in place, because the feature takes its
    // registration back at that moment. The pointer is then cleared, since the component belongs
    // to this fixture and not to the meeting data that the base destroys next.
    void TearDown() override {
        room.reset();
        meeting->data.file_share = nullptr;
        FeatureHandlers::TearDown();
    }
    ListedFileShare files;
    IMeetingFileAction* file = nullptr;
};

TEST_F(FileFeature, LoggingInTwiceLeavesOneRegistrationAndTheListIsRelayed) {
    // Both logins reach the component and both are reported, but the feature must be registered
    // once. With two registrations the second login would be heard twice, giving three login lines
    // instead of two, and the rename and the deletion would double as well.
    EXPECT_TRUE(file->LoginFileServer("/tmp/work/"));
    EXPECT_TRUE(file->LoginFileServer("/tmp/work/"));
    EXPECT_EQ(2, files.logins);
    EXPECT_EQ(1u, files.Effective());
    GUID guid = MakeGuid(3);
    file->ReName(&guid, "minutes.txt");
    file->DelFile(&guid);
    EXPECT_EQ("file login 0; file login 0; file renamed 3 minutes.txt 0; file deleted 3", heard.Joined());
}

TEST_F(FileFeature, TheRoomGoingUnregistersTheFeature) {
    ASSERT_TRUE(file->LoginFileServer("/tmp/work/"));
    ASSERT_EQ(1u, files.Effective());
    // The component outlives the room here, so a registration left behind would point at a
    // destroyed feature.
    room.reset();
    EXPECT_EQ(0u, files.Effective());
}

TEST_F(FeatureHandlers, WithoutAFileShareComponentTheFileListDoesNothing) {
    auto* file = FeatureOf<IMeetingFileAction>(room.get(), &MeetingRoomFeatures::file);
    ASSERT_NE(nullptr, file);
    EXPECT_FALSE(file->LoginFileServer("/tmp/work/"));
    GUID guid = MakeGuid(3);
    file->ReName(&guid, "x");
    file->DelFile(&guid);
    file->DelDir(&guid);
    file->AddDir(&guid, GUID_NULL, "x");
    EXPECT_EQ("", heard.Joined());
}

// The room's own file server, as the login reply gave it.
void SetRoomFileServer(MeetingDataContainer* data, const std::string& link) {
    // Gives the room two endpoints on purpose: the port in the link, which the test sets to 2000,
    // and the address entry with port 2100. A notice may name either of them.
    ServerParam server;
    server.type = ST_FILE;
    server.link = link;
    server.address.push_back(Address("127.0.0.1", 2100));
    data->meeting_config->WriteServerParam(ST_FILE, server);
}

// The type list is the order in which the fields are unpacked: sender, file id, name, size and
// server. Only the server's link is filled in, as that is what the notice is judged by.
SessionMsgPtr FileNotice(const std::string& name, const std::string& link) {
    ServerParam server;
    server.link = link;
    return MakeSessionMsg<RV_UINT32, GUID, RV_STRING, RV_UINT32, ServerParam>(kPeer, MakeGuid(4), name, 1234u, server);
}

TEST_F(FeatureHandlers, AFileNoticeIsPassedOnOnlyForTheRoomsFileServerWithTheBaseName) {
    SetRoomFileServer(&meeting->data, "TCP:127.0.0.1:2000;");
    struct Case {
        std::string name;
        std::string link;
        std::string heard;
    };
    // The link is compared by endpoint, not by text: lower case and a missing final semicolon
    // still match, and the text is passed on as it came. One foreign endpoint beside a matching
    // one is enough to drop the notice. Names are cut after the last slash or backslash, so "../"
    // leaves nothing and is dropped like an empty name.
    const Case cases[] = {
        {"report.pdf", "TCP:127.0.0.1:2000;", "file 7 4 report.pdf 1234 TCP:127.0.0.1:2000;"},
        {"report.pdf", "TCP:127.0.0.1:2100;", "file 7 4 report.pdf 1234 TCP:127.0.0.1:2100;"},
        {"../../home/u/.bashrc", "TCP:127.0.0.1:2000;", "file 7 4 .bashrc 1234 TCP:127.0.0.1:2000;"},
        {"C:\\Users\\x\\plan.doc", "tcp:127.0.0.1:2000", "file 7 4 plan.doc 1234 tcp:127.0.0.1:2000"},
        // A server of the peer's choosing would take the download elsewhere.
        {"report.pdf", "TCP:203.0.113.9:2000;", ""},
        {"report.pdf", "TCP:127.0.0.1:2000;TCP:203.0.113.9:2000;", ""},
        {"report.pdf", "", ""},
        {"../", "TCP:127.0.0.1:2000;", ""},
        {"", "TCP:127.0.0.1:2000;", ""},
    };
    for (const Case& c : cases) {
        heard.Clear();
        Deliver(6616, FileNotice(c.name, c.link));
        EXPECT_EQ(c.heard, heard.Joined()) << c.name << " " << c.link;
    }
}

TEST_F(FeatureHandlers, AFileNoticeInARoomWithoutAFileServerIsDropped) {
    // The same notice is passed on in the test above. Without a configured file server there is no
    // endpoint it could match.
    Deliver(6616, FileNotice("report.pdf", "TCP:127.0.0.1:2000;"));
    EXPECT_EQ("", heard.Joined());
}

}  // namespace
