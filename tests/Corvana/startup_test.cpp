// The program's start-up and shut-down order, with the real GUI application,
// QML engine and join window under Xvfb.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Common/AppAVConfigHelper.h"
#include "Common/AppStartup.h"
#include "Common/RvGuiApplication.h"
#include "Common/RvQmlEngine.h"
#include "CorvanaUiTestSupport.h"
#include "GuiTestEnvironment.h"
#include "MeetingFront/LoginView/LoginViewProxy.h"
#include "MeetingFront/LoginView/StartupMeetingPresenter.h"
#include "MeetingFront/MeetingFrontDataContainer.h"
#include "MeetingInside/MeetingInsideDataContainer.h"
#include "XStacking.h"

namespace {

// A writable array, because argv elements are char* and a string literal would not convert.
char kArg0[] = "Corvana";
// Ends with a null pointer, as argv[argc] does for main().
char* kArgv[] = {kArg0, nullptr};

// Runs every test in a fresh working directory.
class StartupTest : public ::testing::Test {
protected:
    // The program places its data under the working directory, so a test without its own directory
    // would find what an earlier one left.
    void SetUp() override {
        ASSERT_TRUE(work.isValid());
        old = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(work.path()));
    }
    // Runs before the members are destroyed, so the process has left the temporary directory by
    // the time it is removed.
    void TearDown() override { QDir::setCurrent(old); }

    // Blocks until the program has shut down again. Whatever a test does to the running program
    // therefore has to be scheduled through options.on_shown before the call.
    int Run(StepRuntime& runtime, const AppStartupOptions& options = AppStartupOptions()) {
        int argc = 1;
        return RunCorvana(argc, kArgv, runtime, options);
    }

    QTemporaryDir work;
    QString old;
};

// Gives null while no root object of that name is loaded, so callers can poll it.
QQuickWindow* LoginWindow(RvGuiApplication* app) {
    for (QObject* root : app->qmlEngin()->rootObjects()) {
        if (root->objectName() == "loginWindow") return qobject_cast<QQuickWindow*>(root);
    }
    return nullptr;
}

// One way for the start-up to fail: either the runtime step named by fail gives a bad answer, or
// fail_component lets all steps pass and the meeting's own component set-up fails. calls is the
// full expected record, shut-down included.
struct FailCase {
    StepRuntime::Step fail;
    bool fail_component;
    std::vector<std::string> calls;
};

// Runs the program once per case and demands the result -1, the exact call order, and no
// application, singleton binding or listener left behind.
TEST_F(StartupTest, EveryStartupFailureGivesMinusOneAndTheSameShutdown) {
    const std::vector<std::string> tail = {"DestoryMeeting(null)", "UnInit", "DestroyApplication"};
    // Adds the three shut-down calls to the start-up calls of a case, so the two calls
    // {CreateApplication, PreInit} become five. head is taken by value, which leaves to_meeting
    // unchanged for its second use.
    auto with_tail = [&](std::vector<std::string> head, const std::string& meeting = "DestoryMeeting(null)") {
        head.push_back(meeting);
        head.push_back("UnInit");
        head.push_back("DestroyApplication");
        return head;
    };
    const std::vector<std::string> to_meeting = {"CreateApplication", "PreInit",     "Init",         "CreateAppPump",
                                                 "SetParentPump",     "InitDevices", "CreateMeeting"};
    // The step that fails is the last start-up call in its record. Only in the last case does a
    // meeting exist, so only there does the shut-down name it instead of null.
    const FailCase cases[] = {
        {StepRuntime::PRE_INIT, false, with_tail({"CreateApplication", "PreInit"})},
        {StepRuntime::INIT, false, with_tail({"CreateApplication", "PreInit", "Init"})},
        {StepRuntime::APP_PUMP, false, with_tail({"CreateApplication", "PreInit", "Init", "CreateAppPump"})},
        {StepRuntime::CREATE_MEETING, false, with_tail(to_meeting)},
        {StepRuntime::NONE, true, with_tail(to_meeting, "DestoryMeeting(meeting)")},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "fail step " << c.fail << " component " << c.fail_component);
        // New objects in each round, so that records and answers of one case do not reach the
        // next.
        RecordingStartupAction action;
        TestMeeting meeting(&action);
        meeting.init_component_answer = !c.fail_component;
        StepRuntime runtime(&meeting);
        runtime.fail = c.fail;
        // Make the singletons exist, so the shut-down must destroy them.
        MeetingInsideDataContainer::GetInstance();
        StartupMeetingPresenter::GetInstance();
        MeetingFrontDataContainer::GetInstance();
        AppAVConfigHelper::GetInstance()->Init(&meeting);

        EXPECT_EQ(Run(runtime), -1);
        EXPECT_EQ(runtime.calls, c.calls);
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
        // The helper was bound to this round's meeting, which is destroyed at the end of the loop
        // body; a binding that outlived the run would point to a dead object.
        EXPECT_EQ(AppAVConfigHelper::GetInstance()->GetObj(), nullptr);
        // A fresh instance after the shut-down destroyed the old one: no status set.
        EXPECT_FALSE(
            MeetingFrontDataContainer::GetInstance()->CheckStatus(MeetingFrontDataContainer::IS_NEVER_ENTER_ROOM));
        // The start-up action outlives the run, so a listener still registered here would be a
        // pointer to a destroyed object.
        EXPECT_EQ(action.notify, nullptr);
        // The status check above brought an instance into being again; it is removed so that the
        // next round starts without one.
        MeetingFrontDataContainer::DestroyInstance();
    }
}

TEST_F(StartupTest, ComponentsComeFromTheExecutableDirectoryAndDataGoesToData) {
    RecordingStartupAction action;
    TestMeeting meeting(&action);
    StepRuntime runtime(&meeting);
    // Failing at INIT ends the run before any window is made, yet late enough for the runtime to
    // have been given both paths.
    runtime.fail = StepRuntime::INIT;
    ASSERT_EQ(Run(runtime), -1);
    // On Linux this link leads to the running binary, whatever the working directory is.
    const QFileInfo exe(QFileInfo("/proc/self/exe").canonicalFilePath());
    EXPECT_EQ(runtime.component_path, exe.absolutePath().toStdString() + "/");
    // The working directory is a temporary one here, so the two places differ and a mix-up would
    // be seen.
    EXPECT_NE(runtime.component_path, QDir::currentPath().toStdString() + "/");
    EXPECT_EQ(runtime.data_path, QDir(work.path()).canonicalPath().toStdString() + "/data/");
    // Qt keeps the rights in four hex digits: owner, user, group and others. The mask 0x7777 keeps
    // all four and the expected value is 0x7700, so group and others must have no right at all.
    EXPECT_EQ(QFile::permissions(work.filePath("data")) & 0x7777, QFile::ReadOwner | QFile::WriteOwner |
                                                                      QFile::ExeOwner | QFile::ReadUser |
                                                                      QFile::WriteUser | QFile::ExeUser);
}

TEST_F(StartupTest, UnwritableDataDirectoryFallsBackToTheWorkingDirectory) {
    // The unnamed QFile is closed at the end of the statement and leaves an empty file called data
    // behind, so no directory of that name can be made.
    ASSERT_TRUE(QFile(work.filePath("data")).open(QIODevice::WriteOnly));  // a file blocks the directory
    RecordingStartupAction action;
    TestMeeting meeting(&action);
    StepRuntime runtime(&meeting);
    runtime.fail = StepRuntime::INIT;
    ASSERT_EQ(Run(runtime), -1);
    // The fallback keeps the closing slash and drops only the data part.
    EXPECT_EQ(runtime.data_path, QDir(work.path()).canonicalPath().toStdString() + "/");
}

TEST_F(StartupTest, ShowsTheJoinWindowAndQuitsWithTheLoopCode) {
    RecordingStartupAction action;
    TestMeeting meeting(&action);
    StepRuntime runtime(&meeting);
    bool shown = false;
    QSize size;
    bool saved = false;
    AppStartupOptions options;
    // Run returns only after the event loop has ended, so the nested lambdas may hold the test's
    // locals by reference. app is copied, because it is a parameter of the outer lambda, which has
    // returned when the timer fires.
    options.on_shown = [&](RvGuiApplication* app) {
        // The zero timer moves the work into the running event loop; an exit() called before the
        // loop starts would have no effect.
        QTimer::singleShot(0, [&, app]() {
            QQuickWindow* win = nullptr;
            // The window is looked up again at every poll, and the && keeps isExposed() from being
            // called on null. The last window found stays in win for the steps below.
            shown = SpinUntil([&]() { return (win = LoginWindow(app)) && win->isExposed(); });
            if (shown) {
                size = win->size();
                QImage image;
                // A grab can come back null, so it is repeated until there is a picture.
                SpinUntil([&]() {
                    image = win->grabWindow();
                    return !image.isNull();
                });
                const QString out = QString::fromLocal8Bit(qgetenv("CORVANA_SCREENSHOT_DIR"));
                // Without the environment variable the picture goes to the temporary directory.
                // Saving a null image gives false, so a grab that never succeeded also shows up in
                // saved.
                saved = image.save(QDir(out.isEmpty() ? QDir::tempPath() : out).filePath("corvana_join_window.png"));
            }
            app->exit(0);
        });
    };
    // The 0 is the code given to app->exit(), passed on through the event loop.
    EXPECT_EQ(Run(runtime, options), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(size, QSize(640, 370));
    EXPECT_TRUE(saved);
    // The default front servers are used until the user sets one.
    EXPECT_EQ(action.server_link, "");
    EXPECT_EQ(runtime.calls.back(), "DestroyApplication");
    // The record must name the real meeting: a run that had lost it would show
    // DestoryMeeting(null) and still end with DestroyApplication.
    EXPECT_NE(std::find(runtime.calls.begin(), runtime.calls.end(), "DestoryMeeting(meeting)"), runtime.calls.end());
}

// Sends one key click per byte, so the text has to be plain ASCII.
void TypeText(QWindow* win, const char* text) {
    for (const char* c = text; *c; ++c) QTest::keyClick(win, *c);
}

// Searches the visual tree: pages of a stack are not QObject children of the window.
QQuickItem* FindItem(QQuickItem* item, const char* name) {
    // Looks at the item itself first and then depth first through its children, so with duplicate
    // names the first in that order wins. Null means that no item has the name.
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = FindItem(child, name)) return found;
    }
    return nullptr;
}

// The content item is the root of the window's visual tree, so everything shown in the window can
// be reached from it.
QQuickItem* Find(QQuickWindow* win, const char* name) { return FindItem(win->contentItem(), name); }

// Visibility is part of the match, because a closed box may remain among the top-level windows.
// Null therefore also means that the box has been closed.
QQuickWindow* MessageBoxWindow(RvGuiApplication* app) {
    for (QWindow* w : app->topLevelWindows()) {
        if (w->objectName() == "messageBox" && w->isVisible()) return qobject_cast<QQuickWindow*>(w);
    }
    return nullptr;
}

// Drives one join by keyboard alone: fill three fields, press Return, let the connection fail,
// close the box, and wait for the form to be usable again. The flags are collected inside the
// event loop and checked after the program has ended.
TEST_F(StartupTest, TypedEntriesAndEnterRunTheJoinAndAFailureReenablesIt) {
    RecordingStartupAction action;
    TestMeeting meeting(&action);
    StepRuntime runtime(&meeting);
    bool typed = false, busy = false, boxed = false, reenabled = false;
    QString box_text;
    AppStartupOptions options;
    options.on_shown = [&](RvGuiApplication* app) {
        QTimer::singleShot(0, [&, app]() {
            QQuickWindow* win = nullptr;
            // Each early exit has its own code, so the result of Run tells how far the steps came:
            // 1 for no window, 2 for a missing item.
            if (!SpinUntil([&]() { return (win = LoginWindow(app)) && win->isExposed(); })) return app->exit(1);
            win->requestActivate();
            QQuickItem* room = Find(win, "roomField");
            QQuickItem* pwd = Find(win, "pwdField");
            QQuickItem* nick = Find(win, "nickField");
            QQuickItem* button = Find(win, "joinButton");
            QQuickItem* spinner = Find(win, "joinBusy");
            if (!room || !pwd || !nick || !button || !spinner) return app->exit(2);
            // Clears whatever the field was filled with, so that the typed characters are its
            // entire text.
            room->setProperty("text", "");
            room->forceActiveFocus();
            TypeText(win, "4242x");  // the validator keeps digits only
            pwd->forceActiveFocus();
            TypeText(win, "pw1");
            nick->setProperty("text", "");
            nick->forceActiveFocus();
            TypeText(win, "tester");
            // Return goes to the nickname field, which has the focus, so the join has to start
            // without a click on the button.
            QTest::keyClick(win, Qt::Key_Return);
            typed = SpinUntil([&]() { return action.connect_count == 1; });
            // Sampled after the connect and before the failure is reported, the only span in which
            // the spinner must run and the button must be off.
            busy = spinner->property("running").toBool() && !button->isEnabled();
            // The room server refuses the password.
            if (action.notify) action.notify->OnStartupFail(8457);
            QQuickWindow* box = nullptr;
            boxed = SpinUntil([&]() { return (box = MessageBoxWindow(app)) != nullptr; });
            if (box) {
                QQuickItem* text = Find(box, "messageText");
                // A box without the text item gives an empty string, which fails the comparison
                // below instead of crashing here.
                box_text = text ? text->property("text").toString() : QString();
                box->close();
            }
            reenabled = SpinUntil([&]() { return button->isEnabled() && !spinner->property("running").toBool(); });
            app->exit(0);
        });
    };
    EXPECT_EQ(Run(runtime, options), 0);
    EXPECT_TRUE(typed);
    // Typing "4242x" has to arrive as the number 4242, so the x was dropped before the conversion.
    EXPECT_EQ(action.last_param.room_info, 4242u);
    EXPECT_EQ(action.last_param.room_password, "pw1");
    EXPECT_EQ(action.last_param.account_name, "tester");
    EXPECT_TRUE(busy);
    EXPECT_TRUE(boxed);
    EXPECT_EQ(box_text, QString::fromUtf8("入会失败：会议室密码错误！"));
    EXPECT_TRUE(reenabled);
    // The failure must cancel the attempt once, and the later shut-down must not cancel it again.
    EXPECT_EQ(action.cancel_count, 1);
}

// A window of that name that exists but is hidden counts as not found, so polling this waits for
// the window to be shown.
QQuickWindow* VisibleWindow(RvGuiApplication* app, const char* name) {
    for (QWindow* w : app->topLevelWindows()) {
        if (w->objectName() == name && w->isVisible()) return qobject_cast<QQuickWindow*>(w);
    }
    return nullptr;
}

// Join windows anywhere: loaded into the engine, or left as top-level windows.
int JoinWindowCount(RvGuiApplication* app) {
    int windows = 0;
    // The comparison gives 0 or 1, so the sum is the number of matching windows.
    for (QWindow* w : app->topLevelWindows()) windows += w->objectName() == "loginWindow";
    int roots = 0;
    for (QObject* root : app->qmlEngin()->rootObjects()) roots += root->objectName() == "loginWindow";
    // One window normally appears in both lists, so adding the counts would give 2 for it. The
    // larger count gives 1, and rises to 2 as soon as either list holds a second window.
    return std::max(windows, roots);
}

// QML animations of a window (animators included) that are running now.
int RunningAnimations(QQuickWindow* win) {
    int running = 0;
    for (QObject* o : win->findChildren<QObject*>()) {
        // Climbs the class chain and compares names, since the animation base class belongs to
        // Qt's private headers and cannot be named in a cast here. The break ends the climb at the
        // match, so each object is counted at most once.
        for (const QMetaObject* m = o->metaObject(); m; m = m->superClass()) {
            if (qstrcmp(m->className(), "QQuickAbstractAnimation") == 0) {
                running += o->property("running").toBool();
                break;
            }
        }
    }
    return running;
}

// Starts a join, reports it as completed while the spinner is still running, and then watches the
// animations of the window that has just been hidden.
TEST_F(StartupTest, AJoinThatCompletesLeavesNoAnimationRunningInTheHiddenJoinWindow) {
    // Fault: the busy indicator's fade-out, started as the join window closed,
    // never ended and kept the animation timer ticking through the meeting.
    RecordingStartupAction action;
    TestMeeting meeting(&action);
    StepRuntime runtime(&meeting);
    bool spun = false, hidden = false, still = false;
    AppStartupOptions options;
    options.on_shown = [&](RvGuiApplication* app) {
        QTimer::singleShot(0, [&, app]() {
            // Otherwise closing the join window, the last one open, would end the event loop
            // before the checks below are made.
            app->setQuitOnLastWindowClosed(false);
            QQuickWindow* win = nullptr;
            if (!SpinUntil([&]() { return (win = LoginWindow(app)) && win->isExposed(); })) return app->exit(1);
            // Takes the object that QML itself uses from the root context. A missing property or
            // another type gives null and ends the run with code 2.
            auto* proxy = qobject_cast<LoginViewProxy*>(
                app->qmlEngin()->rootContext()->contextProperty("O_LoginViewProxy").value<QObject*>());
            if (!proxy) return app->exit(2);
            // Passes the entries in the map form that QML would send, with the room number as
            // text.
            proxy->onLogin(QVariantMap{{"roomId", "4242"}, {"roomPwd", "pw"}, {"nickName", "n"}});
            // The spinner has to be seen running first; a count of 0 later would prove nothing if
            // it had never started.
            spun = SpinUntil([&]() { return RunningAnimations(win) > 0; });
            proxy->onMessage(LVM_STARTUP_COMPLETED, 0, 0);
            hidden = SpinUntil([&]() { return !win->isVisible(); });
            // Polled only after the window is hidden, because an animation still running while the
            // window is visible is no failure.
            still = SpinUntil([&]() { return RunningAnimations(win) == 0; });
            app->exit(0);
        });
    };
    EXPECT_EQ(Run(runtime, options), 0);
    EXPECT_TRUE(spun);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(still);
}

// Follows the cursor flash time through a full cycle: desktop value, 0 after the idle time,
// desktop value again at a key, and 0 once more.
TEST_F(StartupTest, CursorsStopBlinkingWhenTheProgramIsLeftAloneAndBlinkAgainAtAKey) {
    RecordingStartupAction action;
    TestMeeting meeting(&action);
    StepRuntime runtime(&meeting);
    // The start values cannot pass by accident: desktop must end above 0, while the other two must
    // equal it and begin at -1.
    int desktop = 0, after_key = -1, at_end = -1;
    bool stopped = false, again = false;
    AppStartupOptions options;
    options.on_shown = [&](RvGuiApplication* app) {
        QTimer::singleShot(0, [&, app]() {
            CursorBlinkTimeout* blink = app->cursorBlinkTimeout();
            // Read before the first idle stop, as the value to which every later key press has to
            // return.
            desktop = blink->flashTime();
            // A short timeout lets the test see two idle stops without waiting for the default one
            // twice.
            blink->setTimeout(200);
            QQuickWindow* win = nullptr;
            if (!SpinUntil([&]() { return (win = LoginWindow(app)) && win->isExposed(); })) return app->exit(1);
            win->requestActivate();
            QQuickItem* room = Find(win, "roomField");
            if (!room) return app->exit(2);
            room->forceActiveFocus();
            // A flash time of 0 is Qt's way of saying that the cursor does not blink.
            stopped = SpinUntil([&]() { return QGuiApplication::styleHints()->cursorFlashTime() == 0; });
            QTest::keyClick(win, Qt::Key_End);
            // Read straight after the key, without polling: the key itself must bring the blinking
            // back, and a wait could run into the next idle stop.
            after_key = QGuiApplication::styleHints()->cursorFlashTime();
            // The second stop shows that the key press started the idle time afresh instead of
            // ending the watch for good.
            again = SpinUntil([&]() { return QGuiApplication::styleHints()->cursorFlashTime() == 0; });
            // Restored before the last key, so that the short timeout cannot set the flash time to
            // 0 again before it is read.
            blink->setTimeout(CursorBlinkTimeout::kDefaultTimeoutMs);
            QTest::keyClick(win, Qt::Key_End);
            at_end = QGuiApplication::styleHints()->cursorFlashTime();
            app->exit(0);
        });
    };
    EXPECT_EQ(Run(runtime, options), 0);
    EXPECT_GT(desktop, 0);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(after_key, desktop);
    EXPECT_TRUE(again);
    EXPECT_EQ(at_end, desktop);
}

TEST_F(StartupTest, MenuPopUpOpensJustBelowItsButton) {
    // Fault: the pop-up opened at the centre of the screen, not under the button.
    RecordingStartupAction action;
    TestMeeting meeting(&action);
    StepRuntime runtime(&meeting);
    // got begins at a place the pop-up is not expected to take and keeps it if the pop-up never
    // shows.
    QPoint want, got(-1, -1);
    AppStartupOptions options;
    options.on_shown = [&](RvGuiApplication* app) {
        QTimer::singleShot(0, [&, app]() {
            QQuickWindow* win = nullptr;
            if (!SpinUntil([&]() { return (win = LoginWindow(app)) && win->isExposed(); })) return app->exit(1);
            QQuickItem* button = Find(win, "menuButton");
            if (!button) return app->exit(2);
            // The button's lower left corner on the screen. For a button at (100, 50) with height
            // 30 the local point (0, 30) becomes (100, 80).
            want = button->mapToGlobal(QPointF(0, button->height())).toPoint();
            // The click takes window coordinates, so the middle of the button is mapped to the
            // scene and not to the screen as above.
            QTest::mouseClick(win, Qt::LeftButton, Qt::NoModifier,
                              button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
            QQuickWindow* popup = nullptr;
            if (SpinUntil([&]() { return (popup = VisibleWindow(app, "loginMorePopup")) && popup->isExposed(); }))
                got = popup->position();
            app->exit(0);
        });
    };
    EXPECT_EQ(Run(runtime, options), 0);
    // A default QPoint is (0, 0), so this also catches a run that ended before the button was
    // measured.
    EXPECT_NE(want, QPoint(0, 0));
    EXPECT_EQ(std::make_pair(got.x(), got.y()), std::make_pair(want.x(), want.y()));
}

// Closes and shows the join window three times over and demands the same window object each time,
// with no second one in the engine or among the top-level windows.
TEST_F(StartupTest, EachReturnFromAMeetingShowsTheOneJoinWindow) {
    // Fault: each show loaded a new join window and kept the hidden old one.
    RecordingStartupAction action;
    TestMeeting meeting(&action);
    StepRuntime runtime(&meeting);
    std::vector<int> counts;
    bool same = true;
    AppStartupOptions options;
    options.on_shown = [&](RvGuiApplication* app) {
        QTimer::singleShot(0, [&, app]() {
            // In the program the meeting window is up while the join window is closed.
            app->setQuitOnLastWindowClosed(false);
            QQuickWindow* first = nullptr;
            if (!SpinUntil([&]() { return (first = LoginWindow(app)) && first->isExposed(); })) return app->exit(1);
            // Several rounds, because a window left over at each return would show as a count that
            // grows.
            for (int round = 0; round < 3; ++round) {
                // What a completed join does with the window.
                QMetaObject::invokeMethod(first, "close");
                if (!SpinUntil([&]() { return !first->isVisible(); })) return app->exit(2);
                StartupMeetingPresenter::GetInstance()->ReturnFromMeeting(std::string());
                // Shown again while it is up: still one.
                StartupMeetingPresenter::GetInstance()->DoShow();
                QQuickWindow* shown = nullptr;
                if (!SpinUntil([&]() { return (shown = VisibleWindow(app, "loginWindow")) && shown->isExposed(); }))
                    return app->exit(3);
                // The count alone would also accept a new window that replaced a deleted one;
                // comparing the pointers rules that out.
                same = same && shown == first;
                counts.push_back(JoinWindowCount(app));
            }
            app->exit(0);
        });
    };
    EXPECT_EQ(Run(runtime, options), 0);
    // Three entries also prove that all rounds ran; same starts as true and would hold even if
    // none had.
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(same);
}

// Returns from a meeting with a reason text and checks the box that shows it: its title and text,
// its tie to the join window, and its place above that window, also after the join window is shown
// again.
TEST_F(StartupTest, ReasonOfAnEndedMeetingLiesOverTheJoinWindowAsItsChild) {
    RecordingStartupAction action;
    TestMeeting meeting(&action);
    StepRuntime runtime(&meeting);
    bool over = false, child = false, stays = false, closed = false;
    QString title, text;
    AppStartupOptions options;
    options.on_shown = [&](RvGuiApplication* app) {
        QTimer::singleShot(0, [&, app]() {
            app->setQuitOnLastWindowClosed(false);
            QQuickWindow* join = nullptr;
            if (!SpinUntil([&]() { return (join = LoginWindow(app)) && join->isExposed(); })) return app->exit(1);
            QMetaObject::invokeMethod(join, "close");
            if (!SpinUntil([&]() { return !join->isVisible(); })) return app->exit(2);
            StartupMeetingPresenter::GetInstance()->ReturnFromMeeting("当前会议室已经关闭！");
            QQuickWindow* box = nullptr;
            if (!SpinUntil([&]() { return (box = MessageBoxWindow(app)) && box->isExposed(); })) return app->exit(3);
            title = box->property("msgTitle").toString();
            text = box->property("message").toString();
            // The transient parent tells the window system that the box belongs to the join
            // window, which is what keeps it above.
            child = box->transientParent() == join;
            // Polled, because the stacking order is kept by the X server and can change later than
            // Qt's own window state.
            over = SpinUntil([&]() { return join->isExposed() && StacksAbove(box, join); });
            // Another show of the join window leaves the box where it is.
            StartupMeetingPresenter::GetInstance()->ReturnFromMeeting(std::string());
            Drain();
            // Comparing with the first pointer shows that the box was neither replaced nor lowered
            // by the second return, which carried no reason.
            stays = MessageBoxWindow(app) == box && StacksAbove(box, join);
            box->close();
            // Null here means that no visible box is left at all, so the second return did not
            // leave another one behind.
            closed = SpinUntil([&]() { return MessageBoxWindow(app) == nullptr; });
            app->exit(0);
        });
    };
    EXPECT_EQ(Run(runtime, options), 0);
    EXPECT_EQ(title, QString::fromUtf8("Lumeo云会议"));
    EXPECT_EQ(text, QString::fromUtf8("当前会议室已经关闭！"));
    EXPECT_TRUE(child);
    EXPECT_TRUE(over);
    EXPECT_TRUE(stays);
    EXPECT_TRUE(closed);
}

}  // namespace
