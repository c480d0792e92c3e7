// The meeting view proxy: view messages to layouts, the video views and their
// tiles, frames from the video component's threads, leave, kick and close.
#include <gtest/gtest.h>

#include <QQmlContext>
#include <QSignalSpy>
#include <functional>
#include <thread>

#include "Common/RvQmlEngine.h"
#include "GuiTestEnvironment.h"
#include "MeetingInside/MeetingRoom/MeetingRoomViewProxy.h"
#include "MeetingInside/MeetingRoom/Video/VideoFrameProvider.h"
#include "MeetingInside/MeetingRoom/Video/VideoInfo.h"
#include "MeetingInside/MeetingRoom/Video/VideoListModel.h"
#include "MeetingInside/MeetingRoom/Vnc/VncData.h"
#include "TilesTestSupport.h"

namespace {

::testing::Environment* const gui = ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment);

// Writes the exit, audio and video requests down as text in the order they arrive, so a test can
// compare the whole sequence at once. The other notifications are ignored.
class RecordingNotify : public IMeetingRoomView::Notify {
public:
    void OnUIComplete(bool) override {}
    void OnFullScreen(bool) override {}
    void OnMinimize() override {}
    void OnRestore() override {}
    void OnExit(bool close) override { calls.push_back(close ? "exit close" : "exit"); }
    void OnBroadcastAudio(bool on) override { calls.push_back(on ? "audio on" : "audio off"); }
    void OnBroadcastVideo(bool on) override { calls.push_back(on ? "video on" : "video off"); }
    std::vector<std::string> calls;
};

class ViewProxyTest : public TilesMeetingTest {
public:
    void SetUp() override {
        TilesMeetingTest::SetUp();
        // Users 2 to 12 exist in the room. The tests use 99 for a user it does not know.
        for (RV_UINT32 id = 2; id <= 12; ++id) AddUser(id, "user" + std::to_string(id));
        proxy.setViewNotify(&notify);
        // The static frame callback follows this setting, so it is put back to a known state
        // before each test.
        proxy.setVideoMirror(false);
    }
    void TearDown() override {
        // The notify object is detached first, so nothing done during the teardown is reported to
        // it. The tiles and their queued work go next, while the meeting beneath them still
        // stands; the base class comes last.
        proxy.setViewNotify(nullptr);
        proxy.videoListModel()->clearModelInfo();
        Drain();
        TilesMeetingTest::TearDown();
    }
    // The user travels in the first message parameter and the channel in the second. Together they
    // form the pair that identifies a view and its tile.
    void Open(RV_UINT32 user, BYTE channel = 0) { proxy.onMessage(MRVM_OPEN_VIDEO, user, channel); }
    void Close(RV_UINT32 user, BYTE channel = 0) { proxy.onMessage(MRVM_CLOSE_VIDEO, user, channel); }
    // Only changes the layout held by the data container. The tests send MRVM_UPDATE_LAYOUT
    // afterwards to make the proxy read it.
    void SetFullScreenBlock(meetingcore::RoomWndState::DataType type, RV_UINT32 user, RV_UINT32 channel,
                            bool splitBlocks = false) {
        meetingcore::MeetingLayoutInfo layout;
        layout.version = meetingcore::MeetingLayoutInfo::V3;
        meetingcore::RoomWndState& wnd = layout.wnd_state[0];
        wnd.screen_id = 0;
        wnd.full_data_block.data_type = type;
        wnd.full_data_block.data_id = user;
        wnd.full_data_block.user_data = channel;
        // One default block is enough: what matters for the page is that the split area is not
        // empty.
        if (splitBlocks) wnd.split_area.data_block_list.push_back(meetingcore::RoomWndState::DataBlock());
        MeetingInsideDataContainer::GetInstance()->OnUpdateRoomLayout(layout);
    }
    int TileCount() { return proxy.videoListModel()->count(); }

    RecordingNotify notify;
    MeetingRoomViewProxy proxy;
};

// Each row: what the room looks like, one view message, the layout after it.
struct LayoutCase {
    const char* what;
    std::function<void(ViewProxyTest*)> setup;
    uint msg, w;
    qlonglong l;
    const char* layout;
    const char* before;  // roomLayoutBeforFullScreen after the message
};

class LayoutTableTest : public ViewProxyTest {
public:
    // The setup runs first and may itself send messages, so the expected page is the result of the
    // whole sequence and not only of the last message.
    void Run(const LayoutCase& c) {
        SCOPED_TRACE(c.what);
        c.setup(this);
        proxy.onMessage(c.msg, c.w, c.l);
        EXPECT_EQ(proxy.roomLayout().toStdString(), c.layout);
        EXPECT_EQ(proxy.roomLayoutBeforFullScreen().toStdString(), c.before);
    }
};

TEST_F(LayoutTableTest, ViewMessagesPickTheLayoutPage) {
    using WS = meetingcore::RoomWndState;
    auto nothing = [](ViewProxyTest*) {};
    const LayoutCase cases[] = {
        {"no share, empty split area, no view", nothing, MRVM_UPDATE_LAYOUT, 0, 0, "comLayoutWelcome", ""},
        {"split area with blocks", [](ViewProxyTest* t) { t->SetFullScreenBlock(WS::DATA_TYPE_WB, 0, 0, true); },
         MRVM_UPDATE_LAYOUT, 0, 0, "comLayoutFocus1", ""},
        {"split layout, full block names no tile",
         [](ViewProxyTest* t) { t->SetFullScreenBlock(WS::DATA_TYPE_VIDEO, 9, 0); }, MRVM_UPDATE_LAYOUT, 1, 0,
         "comLayoutFocus1", ""},
        {"full block of another data type",
         [](ViewProxyTest* t) {
             // The tile of user 3 is open and the block names user 3, so only the data type keeps
             // this case off the full-screen page.
             t->Open(3);
             t->SetFullScreenBlock(WS::DATA_TYPE_APPSHARE, 3, 0);
         },
         MRVM_UPDATE_LAYOUT, 1, 0, "comLayoutFocus1", ""},
        {"full block names an open tile",
         [](ViewProxyTest* t) {
             // Opening the video has already led to comLayoutFocus1, and that is the page
             // remembered as the one before full screen.
             t->Open(3);
             t->SetFullScreenBlock(WS::DATA_TYPE_VIDEO, 3, 0);
         },
         MRVM_UPDATE_LAYOUT, 1, 0, "comLayoutVideoFullScreen", "comLayoutFocus1"},
        {"somebody shares a screen", [](ViewProxyTest* t) { t->SetScreenSharer(4); }, MRVM_UPDATE_LAYOUT, 0, 0,
         "comLayoutVnc", ""},
        {"screen share starts", nothing, MRVM_START_APPSHARE, 4, 0, "comLayoutVnc", ""},
        {"screen share stops without views", [](ViewProxyTest* t) { t->proxy.onMessage(MRVM_START_APPSHARE, 4, 0); },
         MRVM_STOP_APPSHARE, 4, 0, "comLayoutWelcome", ""},
        {"screen share stops with a view",
         [](ViewProxyTest* t) {
             // The view stays open behind the shared screen, so when sharing stops there is
             // something to show and the page is comLayoutFocus1 and not the welcome page.
             t->Open(3);
             t->proxy.onMessage(MRVM_START_APPSHARE, 4, 0);
         },
         MRVM_STOP_APPSHARE, 4, 0, "comLayoutFocus1", ""},
        {"video of a user the room does not know", nothing, MRVM_OPEN_VIDEO, 99, 0, "comLayoutFocus1", ""},
        {"video opens while a screen is shared", [](ViewProxyTest* t) { t->SetScreenSharer(4); }, MRVM_OPEN_VIDEO, 3, 0,
         "comLayoutWelcome", ""},
        {"last video closes", [](ViewProxyTest* t) { t->Open(3); }, MRVM_CLOSE_VIDEO, 3, 0, "comLayoutWelcome", ""},
        {"last video closes while a screen is shared",
         [](ViewProxyTest* t) {
             // The sharer is set in the room data and also announced by message. With the last
             // view gone, the page falls back to the shared screen because sharing still goes on.
             t->SetScreenSharer(4);
             t->proxy.onMessage(MRVM_START_APPSHARE, 4, 0);
             t->Open(3);
         },
         MRVM_CLOSE_VIDEO, 3, 0, "comLayoutVnc", ""},
        {"unknown message", nothing, 10, 0, 0, "comLayoutWelcome", ""},
    };
    for (const LayoutCase& c : cases) {
        // Each row starts from a fresh meeting. The calls stay paired: the first TearDown ends the
        // SetUp made by the framework, and the last SetUp is ended by the framework's own
        // TearDown.
        ViewProxyTest::TearDown();
        ViewProxyTest::SetUp();
        // The proxy is a member and lives through all rows, so the page names left by the previous
        // row have to be reset by hand.
        proxy.setRoomLayout("comLayoutWelcome");
        proxy.setRoomLayoutBeforFullScreen("");
        Run(c);
    }
}

TEST_F(ViewProxyTest, UnknownUserGetsNoTile) {
    Open(99);
    EXPECT_EQ(TileCount(), 0);
    // The request stops before the video component is asked, so there is no view that would have
    // to be closed later.
    EXPECT_EQ(meeting.video.open_calls, 0);
}

TEST_F(ViewProxyTest, ClosingTheFullScreenTileReturnsToFocusAndClosingAnotherKeepsFullScreen) {
    Open(3);
    Open(4);
    Open(5);
    SetFullScreenBlock(meetingcore::RoomWndState::DATA_TYPE_VIDEO, 4, 0);
    // Parameter 1 makes the proxy consider the full data block, which names the open tile of user
    // 4.
    proxy.onMessage(MRVM_UPDATE_LAYOUT, 1, 0);
    ASSERT_EQ(proxy.roomLayout(), "comLayoutVideoFullScreen");
    ASSERT_NE(proxy.fullScreenVideoInfo(), nullptr);
    // User 5 is not the one on the full-screen page, so closing this view must not disturb it.
    Close(5);
    EXPECT_EQ(proxy.roomLayout(), "comLayoutVideoFullScreen");
    Close(4);
    EXPECT_EQ(proxy.roomLayout(), "comLayoutFocus1");
    // Fault: the full-screen page kept a tile that the deferred delete was about to free.
    EXPECT_EQ(proxy.fullScreenVideoInfo(), nullptr);
    // Only the tile of user 3 is left, which is why the page is comLayoutFocus1 and not the
    // welcome page.
    EXPECT_EQ(TileCount(), 1);
}

TEST_F(ViewProxyTest, FailedViewLeavesNoTile) {
    // The component is asked once and refuses. The tile and the view count must both be back at
    // zero afterwards, or the limit on open views would slowly fill up with views that do not
    // exist.
    meeting.video.open_answer = false;
    Open(3);
    EXPECT_EQ(meeting.video.open_calls, 1);
    EXPECT_EQ(TileCount(), 0);
    EXPECT_EQ(MeetingAVOperateUtil::GetInstance()->getVideoCount(), 0);
}

TEST_F(ViewProxyTest, OpenTileCarriesUserChannelAndRenderId) {
    Open(3, 2);
    ASSERT_EQ(TileCount(), 1);
    VideoInfo* tile = proxy.videoListModel()->getModelInfo(0);
    EXPECT_EQ(tile->userId(), 3u);
    EXPECT_EQ(tile->mediaId(), 2);
    EXPECT_EQ(tile->userName(), "user3");
    EXPECT_EQ(tile->renderId(), 100);
    ASSERT_EQ(meeting.video.open.size(), 1u);
    // The video component hands this pointer back with each frame, so the callback finds its tile
    // without a lookup. It also means that the view has to be closed before the tile is freed.
    EXPECT_EQ(meeting.video.open[0].object, tile);
    EXPECT_EQ(meeting.video.open[0].callback, &MeetingRoomViewProxy::OnVideoRawData);
}

// Fault: a second open of an open pair added a second tile and a second view that nobody closed.
TEST_F(ViewProxyTest, SecondOpenOfAnOpenPairKeepsItsTileAndView) {
    Open(3);
    VideoInfo* first = proxy.videoListModel()->getModelInfo(0);
    Open(3);
    EXPECT_EQ(TileCount(), 1);
    // Compared by address: the tile must be the same object, since the open view still points to
    // it.
    EXPECT_EQ(proxy.videoListModel()->getModelInfo(0), first);
    EXPECT_EQ(meeting.video.open_calls, 1);
    // One close is enough after two opens; opens of the same pair are not counted.
    Close(3);
    EXPECT_EQ(TileCount(), 0);
    EXPECT_TRUE(meeting.video.open.empty());
    EXPECT_EQ(MeetingAVOperateUtil::GetInstance()->getVideoCount(), 0);
}

// Builds a frame of uniform luma with all chroma at 128. The length w * h * 3 / 2 fits the layout
// only for even sides, because odd ones round the chroma planes up.
std::vector<unsigned char> Frame(int w, int h, unsigned char luma) {
    std::vector<unsigned char> f(static_cast<size_t>(w) * h * 3 / 2, 128);
    std::fill(f.begin(), f.begin() + static_cast<size_t>(w) * h, luma);
    return f;
}

BITMAPINFOHEADER Header(int w, int h) {
    // Braces set the remaining fields to zero; the tests fill in only the fields below.
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof(bih);
    bih.biWidth = w;
    bih.biHeight = h;
    bih.biCompression = 0x30323449;
    return bih;
}

// Fault: every frame for a stalled GUI thread waited in the event queue, without bound.
TEST_F(ViewProxyTest, NineViewsAtMostAndForeignThreadFramesCoalesceToOnePerTile) {
    // Users 2 to 10 make nine views, the most the proxy keeps open.
    for (RV_UINT32 user = 2; user <= 10; ++user) Open(user);
    ASSERT_EQ(TileCount(), 9);
    // A page that opening a video would normally replace, so it also shows that the refused tenth
    // view leaves the layout alone.
    proxy.setRoomLayout("comLayoutAuto");
    Open(11);
    EXPECT_EQ(TileCount(), 9);
    EXPECT_EQ(meeting.video.open_calls, 9);
    EXPECT_EQ(proxy.roomLayout(), "comLayoutAuto");

    std::vector<int> refreshes(9, 0);
    for (int i = 0; i < 9; ++i) {
        QObject::connect(proxy.videoListModel()->getModelInfo(i)->videoFrameProvider(),
                         &VideoFrameProvider::signalRefresh, [&refreshes, i] { ++refreshes[i]; });
    }
    // The GUI thread does not turn while the video thread delivers 30 frames per view.
    const std::vector<RecordingVideoShare::View> views = meeting.video.open;
    std::thread video([&views] {
        BITMAPINFOHEADER bih = Header(32, 16);
        for (int n = 1; n <= 30; ++n) {
            // The buffer is destroyed at the end of each round, long before the GUI thread looks
            // at the frame, so the callback has to copy the bytes before it returns.
            std::vector<unsigned char> f = Frame(32, 16, static_cast<unsigned char>(n));
            for (const auto& v : views) v.callback(v.object, &bih, f.data(), static_cast<RV_UINT32>(f.size()));
        }
    });
    // Joined before the queue is drained, so all 270 calls, 30 for each of 9 tiles, are over when
    // the GUI thread handles the first one.
    video.join();
    Drain();
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        // Thirty deliveries lead to one refresh for each tile.
        EXPECT_EQ(refreshes[i], 1);
        VideoFrameProvider* p = proxy.videoListModel()->getModelInfo(i)->videoFrameProvider();
        EXPECT_EQ(p->resWidth(), 32u);
        EXPECT_EQ(p->resHeight(), 16u);
        ASSERT_EQ(p->frameData().size(), 32 * 16 * 3 / 2);
        // The newest frame wins: the luma carries the frame number, so 30 means that the earlier
        // ones were replaced and not the later ones dropped.
        EXPECT_EQ(static_cast<unsigned char>(p->frameData()[0]), 30);
        EXPECT_FALSE(p->loading());
    }
}

TEST_F(ViewProxyTest, FrameCallbackDropsWhatItCannotUseAndMirrorsWhenAsked) {
    Open(3);
    VideoInfo* tile = proxy.videoListModel()->getModelInfo(0);
    VideoFrameProvider* p = tile->videoFrameProvider();
    // A 4 x 2 frame takes 12 bytes: 8 of luma and 2 for each chroma plane.
    BITMAPINFOHEADER bih = Header(4, 2);
    std::vector<unsigned char> f = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(MeetingRoomViewProxy::OnVideoRawData(nullptr, &bih, f.data(), 12), 0);
    EXPECT_EQ(MeetingRoomViewProxy::OnVideoRawData(tile, &bih, nullptr, 12), 0);
    EXPECT_EQ(MeetingRoomViewProxy::OnVideoRawData(tile, &bih, f.data(), 0), 0);
    EXPECT_EQ(MeetingRoomViewProxy::OnVideoRawData(tile, &bih, f.data(), 11), 0);  // shorter than 4 x 2 x 3/2
    // The buffer is long enough here, so only the negative width can be the reason for dropping
    // the frame.
    BITMAPINFOHEADER bad = Header(-4, 2);
    EXPECT_EQ(MeetingRoomViewProxy::OnVideoRawData(tile, &bad, f.data(), 12), 0);
    // Frames reach the tile through the event queue, so without this the tile would look empty
    // even if a bad frame had been accepted.
    Drain();
    EXPECT_TRUE(p->frameData().isEmpty());

    proxy.setVideoMirror(true);
    MeetingRoomViewProxy::OnVideoRawData(tile, &bih, f.data(), 12);
    Drain();
    const QByteArray got = p->frameData();
    // The length is passed explicitly because the data contains a zero byte, where a plain C
    // string would end. Each plane is reversed on its own: 8, 9 becomes 9, 8 and 10, 11 becomes
    // 11, 10.
    const QByteArray mirrored("\x03\x02\x01\x00\x07\x06\x05\x04\x09\x08\x0b\x0a", 12);
    EXPECT_EQ(got, mirrored);
    EXPECT_EQ(f[0], 0);  // the caller's buffer is never touched
    proxy.setVideoMirror(false);
}

TEST(MirrorTest, EachPlaneIsReversedRowByRow) {
    // Works in place, unlike the callback, which leaves its source alone. The two luma rows are
    // bytes 0 to 3 and 4 to 7, followed by one row of 2 bytes for each chroma plane.
    unsigned char f[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    MeetingRoomViewProxy::mirrorI420(f, 4, 2);
    const unsigned char want[] = {3, 2, 1, 0, 7, 6, 5, 4, 9, 8, 11, 10};
    EXPECT_EQ(0, memcmp(f, want, sizeof(f)));
    // Odd width: chroma rows of (3 + 1) / 2 = 2 bytes.
    unsigned char g[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    MeetingRoomViewProxy::mirrorI420(g, 3, 2);
    const unsigned char want3[] = {3, 2, 1, 6, 5, 4, 8, 7, 10, 9};
    EXPECT_EQ(0, memcmp(g, want3, sizeof(g)));
}

TEST_F(ViewProxyTest, TitleShowsTheRoomNumberOnlyWithInviteCodes) {
    meetingcore::RoomInfo room;
    room.name = "A";
    room.id = 1234567;
    MeetingInsideDataContainer::GetInstance()->OnUpdateRoomInfo(0, room);
    proxy.onMessage(MRVM_UPDATE_ROOMINFO, 0, 0);
    // The room has an id already, but without an invite code the title is the bare name.
    EXPECT_EQ(proxy.roomTitle(), "A");
    // One entry is enough to bring the number into the title, and the title follows only after the
    // update message below.
    room.invite_codes["x"] = "y";
    MeetingInsideDataContainer::GetInstance()->OnUpdateRoomInfo(0, room);
    proxy.onMessage(MRVM_UPDATE_ROOMINFO, 0, 0);
    EXPECT_EQ(proxy.roomTitle(), QString::fromUtf8("A(会议室号：1234567)"));
}

TEST_F(ViewProxyTest, MicAndCameraAskThePresenterAndWaitForTheEngine) {
    // A press only asks: the state goes to 1 and "audio on" is recorded. It reaches 2 when the
    // engine's answer arrives as MRVM_LOCAL_AUDIO.
    proxy.onMic();
    EXPECT_EQ(proxy.audioState(), 1);
    proxy.onMessage(MRVM_LOCAL_AUDIO, 1, 0);
    EXPECT_EQ(proxy.audioState(), 2);
    meetingcore::RoomUserInfo local = *meeting.data.users.GetLocalUser();
    // The next press takes its direction from the local user's channel in the room data, so the
    // opened channel has to be written back there first.
    local.audio_channel.state = meetingcore::GloagValue::DONE;
    meeting.data.users.SetLocalUser(&local);
    proxy.onMic();
    // Switching off does not wait for an answer: the state returns to 0 with the press.
    EXPECT_EQ(proxy.audioState(), 0);

    // The camera follows the same steps as the microphone, with its own state and the first video
    // channel.
    proxy.onCamera();
    EXPECT_EQ(proxy.videoState(), 1);
    proxy.onMessage(MRVM_LOCAL_VIDEO, 1, 0);
    EXPECT_EQ(proxy.videoState(), 2);
    local.video_channels[0].state = 2;
    meeting.data.users.SetLocalUser(&local);
    proxy.onCamera();
    EXPECT_EQ(proxy.videoState(), 0);
    // A late answer that the camera is off must not trigger another request, so the list below
    // still has four entries.
    proxy.onMessage(MRVM_LOCAL_VIDEO, 0, 0);
    EXPECT_EQ(notify.calls, (std::vector<std::string>{"audio on", "audio off", "video on", "video off"}));

    proxy.setViewNotify(nullptr);
    // Without a notify object the presses have nobody to ask and must simply be survived; the
    // recorded calls stay at four.
    proxy.onMic();
    proxy.onCamera();
    EXPECT_EQ(notify.calls.size(), 4u);
}

TEST_F(ViewProxyTest, AdjustVideoResForwardsTheTileSize) {
    // A map without a user id is not forwarded at all.
    proxy.adjustVideoRes(QVariantMap());
    EXPECT_TRUE(meeting.video.adjusted.empty());
    proxy.adjustVideoRes({{"userId", 3}, {"mediaId", 1}, {"renderId", 100}, {"width", 640}, {"height", 360}});
    // Only the user id is required; the missing keys are passed on as 0.
    proxy.adjustVideoRes({{"userId", 4}});
    ASSERT_EQ(meeting.video.adjusted.size(), 2u);
    EXPECT_EQ(meeting.video.adjusted[0], (std::vector<RV_UINT32>{3, 1, 100, 640, 360}));
    EXPECT_EQ(meeting.video.adjusted[1], (std::vector<RV_UINT32>{4, 0, 0, 0, 0}));
}

TEST_F(ViewProxyTest, LeaveClosesEveryViewAndTheScreenShare) {
    Open(3);
    Open(4);
    proxy.onMessage(MRVM_START_APPSHARE, 5, 0);
    // Put on the full-screen page by hand, so that leaving has to let go of this pointer before
    // the tile is freed.
    proxy.setFullScreenVideoInfo(proxy.videoListModel()->getModelInfo(0));
    proxy.onClose();
    EXPECT_EQ(proxy.fullScreenVideoInfo(), nullptr);
    EXPECT_TRUE(meeting.video.open.empty());
    EXPECT_EQ(TileCount(), 0);
    // Sharing was started by user 5, so that user's shared screen is the one to be closed.
    EXPECT_EQ(meeting.app.calls.back(), "close 5");
    // Leaving reports a plain exit once, without the close flag, which would be recorded as "exit
    // close".
    EXPECT_EQ(notify.calls, (std::vector<std::string>{"exit"}));
}

// Fault: kick and room close left the views open, calling into tiles of a meeting that was gone.
TEST_F(ViewProxyTest, KickAndRoomCloseTearDownAsALeaveDoes) {
    const struct {
        uint msg, w;
        const char* text;
    } cases[] = {{MRVM_KICKED, 7, "您已经被踢出会议室！"},
                 {MRVM_MEETING_CLOSED, 1, "当前会议室已经关闭！"},
                 {MRVM_MEETING_CLOSED, 0, "当前会议室已经关闭！"}};
    // The proxy is reused from one case to the next. If one case left a view open, the next Open
    // of the same pair would keep the old tile and the counts would no longer fit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        notify.calls.clear();
        Open(3);
        Open(4);
        proxy.onMessage(MRVM_START_APPSHARE, 5, 0);
        // The reason goes with the way back to the join window, which shows it.
        std::vector<QString> reasons;
        // The handler holds a reference to the local vector, so it is taken off again at the end
        // of the round, before the vector goes away.
        proxy.setBackToJoin([&reasons](const QString& reason) { reasons.push_back(reason); });
        QSignalSpy show(&proxy, &MeetingRoomViewProxy::signalShowUi);
        proxy.onMessage(c.msg, c.w, 0);
        ASSERT_EQ(reasons.size(), 1u);
        EXPECT_EQ(reasons[0], QString::fromUtf8(c.text));
        ASSERT_EQ(show.count(), 1);
        // The signal's argument is false, the request to hide the room window.
        EXPECT_FALSE(show[0][0].toBool());
        EXPECT_TRUE(meeting.video.open.empty());
        EXPECT_EQ(MeetingAVOperateUtil::GetInstance()->getVideoCount(), 0);
        EXPECT_EQ(TileCount(), 0);
        // User id 0 means that no screen is being shared any more.
        EXPECT_EQ(proxy.vncData()->userId(), 0);
        EXPECT_EQ(meeting.app.calls.back(), "close 5");
        EXPECT_EQ(notify.calls, (std::vector<std::string>{"exit"}));
        proxy.setBackToJoin(nullptr);
    }
}

TEST_F(ViewProxyTest, InitUiPublishesTheProxyTileListAndScreenShare) {
    // A null argument has to be accepted here.
    EXPECT_TRUE(proxy.initUI(nullptr));
    QQmlContext* root = RvGuiApplication::currentEngine()->rootContext();
    // QML finds these objects by name in the root context, so the names are part of the contract
    // with the pages.
    EXPECT_EQ(root->contextProperty("O_MeetingRoomViewProxy").value<QObject*>(), &proxy);
    EXPECT_EQ(root->contextProperty("O_VideoListModel").value<QObject*>(), proxy.videoListModel());
    EXPECT_EQ(root->contextProperty("O_VncData").value<QObject*>(), proxy.vncData());
    QSignalSpy show(&proxy, &MeetingRoomViewProxy::signalShowUi);
    EXPECT_TRUE(proxy.showUI(true));
    ASSERT_EQ(show.count(), 1);
    EXPECT_TRUE(show[0][0].toBool());
    EXPECT_TRUE(proxy.loadFinished(true));
    // The engine can outlive this test, while the proxy and the objects it owns go away with the
    // fixture. The names are cleared so that no page evaluated later reaches a destroyed object.
    root->setContextProperty("O_MeetingRoomViewProxy", nullptr);
    root->setContextProperty("O_VideoListModel", nullptr);
    root->setContextProperty("O_VncData", nullptr);
}

}  // namespace
