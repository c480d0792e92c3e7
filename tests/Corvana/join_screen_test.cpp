// The join screen: model, presenter and view proxy over a recording join
// sequence, with the real QML engine (no window shown).
#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QVariantMap>

#include "Common/AppLocalDataHelper.h"
#include "Common/MsgSendUtil.h"
#include "CorvanaUiTestSupport.h"
#include "GuiTestEnvironment.h"
#include "MeetingFront/LoginView/LoginViewProxy.h"
#include "MeetingFront/LoginView/StartupMeetingPresenter.h"
#include "MeetingFront/MeetingFrontDataContainer.h"
#include "MeetingInside/MeetingInsideDataContainer.h"

namespace {

::testing::Environment* const kGui = ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment);

// TakeBox compares each box's first argument with this, so a text check also covers the title.
const QString kTitle = QString::fromUtf8("Lumeo云会议");

// The room id is passed as text, which lets tests send numbers that do not fit 32 bits.
QVariantMap Request(const QString& room, const QString& pwd = "pw", const QString& nick = "nick") {
    QVariantMap m;
    m["roomId"] = room;
    m["roomPwd"] = pwd;
    m["nickName"] = nick;
    m["openCamera"] = false;
    return m;
}

// Each test gets a fresh presenter, containers and meeting around its own recording action, so
// counters start at zero and no busy state carries over.
class JoinScreenTest : public ::testing::Test {
protected:
    // A failed ASSERT in Start only leaves Start, but GoogleTest then skips the test body and
    // still runs TearDown.
    void SetUp() override { Start(&action); }
    // The presenter and containers go first and the meeting last, because Start handed them its
    // raw pointer.
    void TearDown() override {
        StartupMeetingPresenter::GetInstance()->Destroy();
        StartupMeetingPresenter::DestroyInstance();
        MeetingFrontDataContainer::DestroyInstance();
        MeetingInsideDataContainer::DestroyInstance();
        delete meeting;
    }
    // The order matters: the container and the model get the meeting before the view is built, and
    // the spy needs the proxy that InitView returns.
    void Start(RecordingStartupAction* a) {
        meeting = new TestMeeting(a);
        ASSERT_TRUE(MeetingFrontDataContainer::GetInstance()->Init(meeting));
        presenter = StartupMeetingPresenter::GetInstance();
        ASSERT_TRUE(presenter->InitModel(meeting));
        proxy = dynamic_cast<LoginViewProxy*>(presenter->InitView(nullptr));
        ASSERT_NE(proxy, nullptr);
        boxes = std::make_unique<QSignalSpy>(proxy, &LoginViewProxy::signalMessageBoxInformation);
    }
    // The single message box text shown since the last call.
    QString TakeBox() {
        // Messages reach the view through the event loop, so they must be delivered before
        // counting.
        Drain();
        // Any count but one comes back as a marker, and tests compare with "<0 boxes>" to prove
        // silence. The recorded signals stay in the spy in this case.
        if (boxes->count() != 1) return QString("<%1 boxes>").arg(boxes->count());
        // Taking the entry out empties the spy, so the next call counts from zero again.
        const QList<QVariant> args = boxes->takeFirst();
        return args.at(0).toString() == kTitle ? args.at(1).toString() : "<wrong title>";
    }

    RecordingStartupAction action;
    TestMeeting* meeting = nullptr;
    StartupMeetingPresenter* presenter = nullptr;
    LoginViewProxy* proxy = nullptr;
    std::unique_ptr<QSignalSpy> boxes;
};

TEST_F(JoinScreenTest, JoinHandsTheEntriesToTheJoinSequence) {
    // The configuration's default front servers until the user sets one.
    EXPECT_EQ(action.server_link, "");
    // 4294967295 is 2^32 - 1, the largest id that fits 32 bits. The non-ASCII password and name
    // would expose a wrong text conversion on the way.
    proxy->onLogin(Request("4294967295", "pässword", "小明"));
    EXPECT_TRUE(proxy->logining());
    ASSERT_EQ(action.connect_count, 1);
    EXPECT_EQ(action.last_param.room_info, 4294967295u);
    EXPECT_EQ(action.last_param.room_password, "pässword");
    EXPECT_EQ(action.last_param.account_name, "小明");
    EXPECT_EQ(action.last_param.account_type, meetingcore::LAT_NONE);
    EXPECT_TRUE(action.last_auto);

    // Pressing again while a join runs only ends the busy state.
    proxy->onLogin(Request("1"));
    EXPECT_FALSE(proxy->logining());
    EXPECT_EQ(action.connect_count, 1);
    EXPECT_EQ(TakeBox(), "<0 boxes>");
}

// One row: a label for the trace, the callback to fire as the engine would, and the expected UTF-8
// box text.
struct FailureText {
    const char* what;
    std::function<void(meetingcore::IStartupMeetingNotify*)> report;
    const char* text;
};

TEST_F(JoinScreenTest, EachEngineFailureShowsItsTextCancelsAndReenablesJoin) {
    // Arguments pick the text as well as the callback: OnServerError with false blames the service
    // and with true the meeting link, while OnStartupFail tells 8457 (password) from 8458 (login).
    const FailureText table[] = {
        {"front link", [](auto* n) { n->OnServerError(false, meetingcore::SE_CREATE_FAIL); },
         "入会失败：连接服务失败！"},
        {"unreachable", [](auto* n) { n->OnServerError(false, meetingcore::SE_CLOSED); }, "入会失败：连接服务失败！"},
        {"user", [](auto* n) { n->OnConnectServer(3); }, "入会失败：校验用户失败！"},
        {"refused room", [](auto* n) { n->OnWillStartup(12, meetingcore::RoomInfo()); }, "入会失败：校验会议室失败！"},
        {"meeting link", [](auto* n) { n->OnServerError(true, meetingcore::SE_CLOSED); }, "入会失败：连接会议失败！"},
        {"password 8457", [](auto* n) { n->OnStartupFail(8457); }, "入会失败：会议室密码错误！"},
        {"login", [](auto* n) { n->OnStartupFail(8458); }, "入会失败：登陆会议失败！"},
        {"failed steps", [](auto* n) { n->OnStartupComplete(2); }, "启动会议失败：异常错误！"},
    };
    int cancels = 0;
    // All rows share one presenter, so each must end idle; otherwise the next onLogin would only
    // end the busy state instead of joining.
    for (const FailureText& row : table) {
        SCOPED_TRACE(row.what);
        proxy->onLogin(Request("800"));
        ASSERT_TRUE(proxy->logining());
        ASSERT_NE(action.notify, nullptr);
        row.report(action.notify);
        // The view learns of it only in a later turn of the loop.
        EXPECT_TRUE(proxy->logining());
        // TakeBox runs the event loop, so the busy state changes here; the checks before and after
        // it cannot swap places.
        EXPECT_EQ(TakeBox(), QString::fromUtf8(row.text));
        EXPECT_FALSE(proxy->logining());
        // Exactly one cancel per failure: the expected count goes from 1 in the first row to 8 in
        // the last.
        EXPECT_EQ(action.cancel_count, ++cancels);
    }
    EXPECT_EQ(action.done_count, 0);
}

TEST_F(JoinScreenTest, ZeroResultsAndStatesShowNoBox) {
    proxy->onLogin(Request("800"));
    // Zero means success in these callbacks, unlike the 3 and 8457 that raise boxes in the failure
    // table.
    action.notify->OnConnectServer(0);
    action.notify->OnStartupFail(0);
    action.notify->OnStartupState(meetingcore::SS_LOGIN_ROOM);
    EXPECT_EQ(TakeBox(), "<0 boxes>");
    EXPECT_TRUE(proxy->logining());
    EXPECT_EQ(action.cancel_count, 0);
    // A chosen room goes on with an empty room password.
    action.notify->OnWillStartup(0, meetingcore::RoomInfo());
    EXPECT_EQ(action.startup_count, 1);
}

TEST_F(JoinScreenTest, RoomZeroIsRefusedWithItsReason) {
    // Fault: a refused join left the busy indicator running with no message.
    proxy->onLogin(Request("0"));
    EXPECT_EQ(action.connect_count, 0);
    EXPECT_EQ(TakeBox(), QString::fromUtf8("入会失败：会议号无效！"));
    EXPECT_FALSE(proxy->logining());
}

TEST_F(JoinScreenTest, RoomBeyond32BitsIsRefusedNotCut) {
    // Fault: 4294967296 reached the engine as room 0 and 4294967297 as room 1.
    for (const char* room : {"4294967296", "4294967297", "999999999999"}) {
        // Cut to 32 bits, 999999999999 would become 3567587327, a plausible room number, so a
        // check for zero after the cut would miss it.
        SCOPED_TRACE(room);
        proxy->onLogin(Request(room));
        EXPECT_EQ(action.connect_count, 0);
        EXPECT_EQ(TakeBox(), QString::fromUtf8("入会失败：会议号无效！"));
        EXPECT_FALSE(proxy->logining());
    }
}

TEST_F(JoinScreenTest, JoinRefusedByTheEngineShowsWhyAndReenables) {
    // Fault: a join the engine refused at once kept the busy indicator forever.
    action.connect_answer = meetingcore::LPE_IS_LOGINING;
    proxy->onLogin(Request("77"));
    EXPECT_EQ(action.connect_count, 1);
    EXPECT_EQ(TakeBox(), QString::fromUtf8("入会失败：正在入会，请稍候！"));
    EXPECT_FALSE(proxy->logining());
    // The second attempt reaches the engine only because the first one ended the busy state;
    // another code must give another text.
    action.connect_answer = meetingcore::LPE_SERVER_ADDRESS_ERROR;
    proxy->onLogin(Request("77"));
    EXPECT_EQ(TakeBox(), QString::fromUtf8("入会失败：入会参数无效！"));
    EXPECT_FALSE(proxy->logining());
}

TEST_F(JoinScreenTest, SuccessfulJoinSavesEntriesAndClosesTheWindow) {
    QSignalSpy succ(proxy, &LoginViewProxy::signalStartupSucc);
    proxy->onLogin(Request("4321", "roompw", "昵称"));
    // The engine-side effects, done_count and the status flag, are checked before Drain because
    // they happen inside this call; the window's signal comes only with the event loop.
    action.notify->OnStartupComplete(0);
    EXPECT_EQ(action.done_count, 1);
    EXPECT_FALSE(MeetingFrontDataContainer::GetInstance()->CheckStatus(MeetingFrontDataContainer::IS_NEVER_ENTER_ROOM));
    Drain();
    EXPECT_EQ(succ.count(), 1);
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_FALSE(proxy->logining());
    meetingcore::LoginParam stored;
    // Reading back through the helper checks what was really stored, not what the proxy still
    // holds.
    AppLocalDataHelper::GetInstance()->ReadLoginParam(&stored);
    EXPECT_EQ(stored.room_info, 4321u);
    EXPECT_EQ(stored.room_password, "roompw");
    EXPECT_EQ(stored.account_name, "昵称");
}

TEST_F(JoinScreenTest, NetworkSettingsReachTheJoinSequence) {
    EXPECT_TRUE(proxy->setStartServerInfo("127.0.0.1", 1089));
    EXPECT_EQ(action.server, "127.0.0.1");
    EXPECT_EQ(action.port, 1089u);
    // An empty address with port 0 is accepted too and replaces the earlier values.
    EXPECT_TRUE(proxy->setStartServerInfo("", 0));
    EXPECT_EQ(action.server, "");
    EXPECT_EQ(action.port, 0u);
}

TEST_F(JoinScreenTest, AfterDestroyRequestsAreDropped) {
    // The proxy outlives Destroy and may still be called. TearDown calls Destroy again, so a
    // second call must be harmless.
    presenter->Destroy();
    EXPECT_EQ(action.notify, nullptr);
    proxy->onLogin(Request("5"));
    EXPECT_EQ(action.connect_count, 0);
    EXPECT_FALSE(proxy->setStartServerInfo("h", 1));
}

TEST(JoinScreenNoSequenceTest, JoinWithoutJoinSequenceFailsClearly) {
    // Fault: without a join sequence the join neither failed nor ended.
    TestMeeting meeting(nullptr);
    MeetingFrontDataContainer::GetInstance()->Init(&meeting);
    StartupMeetingPresenter* presenter = StartupMeetingPresenter::GetInstance();
    // The model initialises even without a join sequence; the failure shows only when the user
    // tries to join.
    ASSERT_TRUE(presenter->InitModel(&meeting));
    auto* proxy = dynamic_cast<LoginViewProxy*>(presenter->InitView(nullptr));
    ASSERT_NE(proxy, nullptr);
    QSignalSpy boxes(proxy, &LoginViewProxy::signalMessageBoxInformation);
    proxy->onLogin(Request("123"));
    Drain();
    // This must be an ASSERT, since the next line reads the first entry.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.at(0).at(1).toString(), QString::fromUtf8("入会失败：入会服务不可用！"));
    EXPECT_FALSE(proxy->logining());
    // The meeting is a local here, so the singletons that were given its address are torn down
    // before it goes out of scope.
    presenter->Destroy();
    StartupMeetingPresenter::DestroyInstance();
    MeetingFrontDataContainer::DestroyInstance();
}

TEST(JoinScreenFillTest, FirstStartShowsRoomZeroAndTheHomeName) {
    // Clears entries that earlier tests saved, such as room 4321. The temporary QSettings writes
    // its changes when destroyed at the end of this statement, before the proxy reads the file.
    QSettings(QString::fromStdString(AppLocalDataHelper::GetInstance()->IniFile()), QSettings::IniFormat).clear();
    LoginViewProxy proxy;
    ASSERT_TRUE(proxy.initUI(nullptr));
    EXPECT_EQ(proxy.roomId(), 0u);
    EXPECT_EQ(proxy.roomPwd(), "");
    const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    // "/home/user" gives "user"; without a slash lastIndexOf returns -1 and mid(0) keeps the whole
    // text.
    EXPECT_EQ(proxy.nickName(), home.mid(home.lastIndexOf('/') + 1));
}

TEST(JoinScreenFillTest, StoredEntriesFillTheWindow) {
    meetingcore::LoginParam p;
    p.room_info = 987654;
    p.room_password = "pw!";
    p.account_name = "王五";
    // The entries must be stored before the proxy is created and initialised, as it is not told of
    // later changes here.
    AppLocalDataHelper::GetInstance()->WriteLoginParam(p);
    LoginViewProxy proxy;
    ASSERT_TRUE(proxy.initUI(nullptr));
    EXPECT_EQ(proxy.roomId(), 987654u);
    EXPECT_EQ(proxy.roomPwd(), "pw!");
    EXPECT_EQ(proxy.nickName(), QString::fromUtf8("王五"));
}

TEST(ViewMessagesTest, QueuedInOrderOnlyToTheLastViewAndLostBeforeInit) {
    auto* util = MsgSendUtil<LoginViewProxy>::GetInstance();
    // The sender is a singleton, so a view registered by an earlier test is dropped first.
    util->unInit();
    LoginViewProxy first, second;
    QSignalSpy a(&first, &LoginViewProxy::signalMessageBoxInformation);
    QSignalSpy b(&second, &LoginViewProxy::signalMessageBoxInformation);
    util->sendMsg(LVM_STARTUP_FAIL, STARTUP_VERIFY_USER_FAIL, 0);  // no view yet: lost
    ASSERT_TRUE(util->init(&first));
    // The second init takes over from the first view, which then receives nothing.
    ASSERT_TRUE(util->init(&second));
    util->sendMsg(LVM_STARTUP_FAIL, STARTUP_CONNECT_SERVER_FAIL, 0);
    // The last argument carries the engine's code; 8457 turns the general login failure into the
    // password text.
    util->sendMsg(LVM_STARTUP_FAIL, STARTUP_LOGIN_ROOM_FAIL, 8457);
    EXPECT_EQ(b.count(), 0);  // never inside the sending call
    Drain();
    EXPECT_EQ(a.count(), 0);
    ASSERT_EQ(b.count(), 2);
    EXPECT_EQ(b.at(0).at(1).toString(), QString::fromUtf8("入会失败：连接服务失败！"));
    EXPECT_EQ(b.at(1).at(1).toString(), QString::fromUtf8("入会失败：会议室密码错误！"));
    // Both views are locals, so the singleton lets go before they are destroyed; the message sent
    // next is dropped and the count stays at 2.
    util->unInit();
    util->sendMsg(LVM_STARTUP_FAIL, STARTUP_CONNECT_SERVER_FAIL, 0);
    Drain();
    EXPECT_EQ(b.count(), 2);
    EXPECT_FALSE(util->init(nullptr));
}

}  // namespace
