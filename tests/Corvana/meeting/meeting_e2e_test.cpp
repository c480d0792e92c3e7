// The whole program against the loopback test server's demo room: this
// process joins with its camera on while two more copies of it (remote mode)
// join and broadcast theirs; the meeting window must show the local camera
// tile and the two remote tiles in the grid (screenshot saved as PNG), and a
// confirmed leave must bring the join window back, and a second join must
// open the meeting window again as a new meeting.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantMap>
#include <QtTest/QTest>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "Common/AppStartup.h"
#include "Common/CVAppRuntime.h"
#include "Common/RvGuiApplication.h"
#include "Common/RvQmlEngine.h"
#include "MeetingCore/IMeetingApplication.h"
#include "MeetingCore/IMeetingUserControlAction.h"
#include "MeetingInside/MeetingRoom/MeetingRoomPresenter.h"
#include "MeetingInside/MeetingRoom/Video/VideoFrameProvider.h"
#include "MeetingInside/MeetingRoom/Video/VideoInfo.h"
#include "MeetingInside/MeetingRoom/Video/VideoListModel.h"
#include "XStacking.h"
#include "assembly/MeetingAssembly.h"

namespace {

QString g_exe;

QWindow* VisibleWindow(const char* name) {
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
    }
    return nullptr;
}

QObject* ContextObject(RvGuiApplication* app, const char* name) {
    return app->qmlEngin()->rootContext()->contextProperty(name).value<QObject*>();
}

QQuickItem* FindItem(QQuickItem* item, const char* name) {
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = FindItem(child, name)) return found;
    }
    return nullptr;
}

QQuickItem* FindIn(QWindow* win, const char* name) {
    auto* quick = qobject_cast<QQuickWindow*>(win);
    return quick ? FindItem(quick->contentItem(), name) : nullptr;
}

// The image a tool-bar button shows, by file name.
std::string IconOf(QWindow* meeting, const char* button) {
    QQuickItem* item = FindIn(meeting, button);
    return item ? item->property("source").toUrl().fileName().toStdString() : std::string("<no ") + button + ">";
}

int JoinWindowCount(RvGuiApplication* app) {
    int n = 0;
    for (QObject* root : app->qmlEngin()->rootObjects()) n += root->objectName() == "loginWindow";
    return n;
}

void Join(RvGuiApplication* app, int port, const QString& nick, bool camera = true) {
    QObject* login = ContextObject(app, "O_LoginViewProxy");
    ASSERT_NE(login, nullptr);
    bool set = false;
    QMetaObject::invokeMethod(login, "setStartServerInfo", Q_RETURN_ARG(bool, set), Q_ARG(QString, "127.0.0.1"),
                              Q_ARG(int, port));
    QVariantMap request;
    request["roomId"] = "100200";
    request["roomPwd"] = "1234";
    request["nickName"] = nick;
    request["openCamera"] = camera;
    QMetaObject::invokeMethod(login, "onLogin", Q_ARG(QVariant, request));
}

// Polls `step` every 100 ms on the GUI thread until it returns true.
void Poll(RvGuiApplication* app, std::function<bool()> step) {
    auto* timer = new QTimer(app);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (step()) timer->stop();
    });
    timer->start(100);
}

int RunClient(const QString& nick, std::function<void(RvGuiApplication*)> on_shown) {
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    meetingcore::InstallMeetingParts();
    CVAppRuntime runtime;
    AppStartupOptions options;
    options.on_shown = on_shown;
    static char arg0[] = "Corvana";
    static char* argv[] = {arg0, nullptr};
    int argc = 1;
    const int code = RunCorvana(argc, argv, runtime, options);
    if (code != 0) {
        // Its logs stay for a look at what went wrong.
        dir.setAutoRemove(false);
        std::fprintf(stderr, "client %s ended with %d; its data: %s\n", qPrintable(nick), code, qPrintable(dir.path()));
    }
    return code;
}

// A remote user; with `kick` it removes the user of that name as soon as
// that user's tile appears.
int RemoteMain(int port, const QString& nick, const QString& kick) {
    return RunClient(nick, [port, nick, kick](RvGuiApplication* app) {
        Join(app, port, nick);
        if (kick.isEmpty()) return;
        Poll(app, [app, kick] {
            auto* list = qobject_cast<VideoListModel*>(ContextObject(app, "O_VideoListModel"));
            MeetingRoomModel* model = MeetingRoomPresenter::GetInstance()->Model();
            meetingcore::IMeetingApplication* meeting = model ? model->GetObj() : nullptr;
            if (!list || !meeting) return false;
            for (int i = 0; i < list->count(); ++i) {
                VideoInfo* tile = list->getModelInfo(i);
                if (!tile || tile->userName() != kick) continue;
                auto* control = dynamic_cast<meetingcore::IMeetingUserControlAction*>(
                    meeting->GetMeetingRoomAction(meetingcore::MAT_USER_CONTROL));
                if (!control) return false;
                control->KickUser(static_cast<VeRazizud::RV_UINT32>(tile->userId()));
                return true;
            }
            return false;
        });
    });
}

// A TCP port on 127.0.0.1 that the system found free just now.
int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(a);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
        port = ntohs(a.sin_port);
    }
    ::close(fd);
    return port;
}

// The test server and remote clients around one test; all stopped at the end.
class Room {
public:
    // The port is one the system just found free; should something take it
    // before the server listens, the server ends and another port is tried.
    // Its media relay takes the next port, or any free one.
    Room() {
        server.setProcessChannelMode(QProcess::MergedChannels);
        for (int attempt = 0; attempt < 5 && !ready; ++attempt) {
            port = FreeLoopbackPort();
            if (!port) continue;
            server.start(QFileInfo(g_exe).absolutePath() + "/corvana-test-server", {"--port", QString::number(port)});
            if (!server.waitForStarted(10000)) return;
            QByteArray out;
            while (!out.contains("listening") && server.waitForReadyRead(10000)) out += server.readAll();
            ready = out.contains("listening");
            if (!ready) {
                std::fprintf(stderr, "test server on port %d did not listen:\n%s\n", port, out.constData());
                server.kill();
                server.waitForFinished(5000);
            }
        }
    }
    ~Room() {
        for (auto& p : remotes) {
            p->terminate();
            if (!p->waitForFinished(5000)) p->kill();
        }
        server.terminate();
        server.waitForFinished(5000);
        // A failed case shows what the server said after it listened.
        if (::testing::Test::HasFailure()) std::fprintf(stderr, "test server:\n%s\n", server.readAll().constData());
    }
    bool AddRemote(const char* nick, const char* kick = "") {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CORVANA_E2E_REMOTE", nick);
        env.insert("CORVANA_E2E_KICK", kick);
        env.insert("CORVANA_E2E_PORT", QString::number(port));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(g_exe, QStringList());
        const bool started = p->waitForStarted(10000);
        remotes.push_back(std::move(p));
        return started;
    }

    int port = 0;
    bool ready = false;
    QProcess server;
    std::vector<std::unique_ptr<QProcess>> remotes;
};

struct LocalResult {
    bool joined = false;
    int tiles = 0;
    int tiles_with_frames = 0;
    bool mic_and_camera_on = false;
    bool screenshot = false;
    bool join_window_back = false;
    int join_windows = 0;
    bool rejoined = false;
    std::string mic_icon, camera_icon;
    int audio_state = -1, video_state = -1;
    bool first_press_starts_the_mic = false;
};

TEST(MeetingEndToEnd, JoinShowsThreeTilesLeaveReturnsToTheJoinWindowAndAJoinReopensIt) {
    Room room;
    ASSERT_TRUE(room.ready);
    ASSERT_TRUE(room.AddRemote("remote-a"));
    ASSERT_TRUE(room.AddRemote("remote-b"));
    const int port = room.port;

    LocalResult r;
    const QString shot_dir = qEnvironmentVariable("CORVANA_SCREENSHOT_DIR", QDir::tempPath());
    const int code = RunClient("local", [&](RvGuiApplication* app) {
        Join(app, port, "local");
        int turns = 0, stage = 0;
        Poll(app, [&, app, turns, stage]() mutable {
            if (++turns > 900) {
                QCoreApplication::exit(2);
                return true;
            }
            QWindow* meeting = VisibleWindow("meetingWindow");
            auto* list = qobject_cast<VideoListModel*>(ContextObject(app, "O_VideoListModel"));
            if (stage == 0) {
                if (!meeting || !list) return false;
                r.joined = true;
                int n = list->count(), framed = 0;
                for (int i = 0; i < n; ++i) {
                    VideoInfo* tile = list->getModelInfo(i);
                    VideoFrameProvider* provider = tile ? tile->videoFrameProvider() : nullptr;
                    if (provider && provider->resWidth() > 0) ++framed;
                }
                r.tiles = n;
                r.tiles_with_frames = framed;
                if (n < 3 || framed < 3) return false;
                // The grid, as the layout bar's grid button shows it.
                ContextObject(app, "O_MeetingRoomViewProxy")->setProperty("roomLayout", "comLayoutAuto");
                QMetaObject::invokeMethod(ContextObject(app, "O_MeetingRoomViewProxy"), "onMic");
                stage = 4;
                return false;
            }
            if (stage == 4) {
                // Microphone and camera on when this meeting is left.
                QObject* proxy = ContextObject(app, "O_MeetingRoomViewProxy");
                if (proxy->property("audioState").toInt() != 2 || proxy->property("videoState").toInt() != 2)
                    return false;
                r.mic_and_camera_on = true;
                stage = 1;
                return false;
            }
            if (stage == 1) {
                if (turns % 10 != 0) return false;
                auto* quick = qobject_cast<QQuickWindow*>(meeting);
                const QString path = shot_dir + "/meeting_e2e.png";
                r.screenshot = quick && quick->grabWindow().save(path);
                QObject* proxy = ContextObject(app, "O_MeetingRoomViewProxy");
                // What "确定" in the leave confirmation does.
                QMetaObject::invokeMethod(proxy, "onClose");
                QMetaObject::invokeMethod(meeting, "preClose");
                stage = 2;
                return false;
            }
            if (stage == 2 && VisibleWindow("loginWindow") && !VisibleWindow("meetingWindow")) {
                r.join_window_back = true;
                // Fault: every return to the join window loaded one more.
                r.join_windows = JoinWindowCount(app);
                // Fault: a second join in the same run opened no meeting window.
                Join(app, port, "local", false);
                stage = 3;
                return false;
            }
            if (stage == 3 && meeting) {
                r.rejoined = true;
                // The two remote tiles: the new meeting runs.
                if (!list || list->count() < 2) return false;
                // Fault: the tool bar kept the last meeting's "on" icons while
                // microphone and camera were off.
                QObject* proxy = ContextObject(app, "O_MeetingRoomViewProxy");
                r.mic_icon = IconOf(meeting, "micButton");
                r.camera_icon = IconOf(meeting, "cameraButton");
                r.audio_state = proxy->property("audioState").toInt();
                r.video_state = proxy->property("videoState").toInt();
                // A press on the microphone that shows off starts it.
                QQuickItem* mic = FindIn(meeting, "micButton");
                if (mic) {
                    const QPointF centre = mic->mapToScene(QPointF(mic->width() / 2, mic->height() / 2));
                    QTest::mouseClick(meeting, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
                }
                stage = 5;
                return false;
            }
            if (stage == 5 && ContextObject(app, "O_MeetingRoomViewProxy")->property("audioState").toInt() != 0) {
                r.first_press_starts_the_mic = true;
                QCoreApplication::exit(0);
                return true;
            }
            return false;
        });
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(r.joined);
    EXPECT_EQ(r.tiles, 3);
    EXPECT_EQ(r.tiles_with_frames, 3);
    EXPECT_TRUE(r.mic_and_camera_on);
    EXPECT_TRUE(r.screenshot);
    EXPECT_TRUE(r.join_window_back);
    EXPECT_EQ(r.join_windows, 1);
    EXPECT_TRUE(r.rejoined);
    EXPECT_EQ(r.mic_icon, "tb_mic.png");
    EXPECT_EQ(r.camera_icon, "tb_video.png");
    EXPECT_EQ(r.audio_state, 0);
    EXPECT_EQ(r.video_state, 0);
    EXPECT_TRUE(r.first_press_starts_the_mic);
}

TEST(MeetingEndToEnd, KickedUserSeesTheMessageThenTheJoinWindow) {
    Room room;
    ASSERT_TRUE(room.ready);
    ASSERT_TRUE(room.AddRemote("chair", "local"));
    bool in_meeting = false, box = false, join_window = false, child = false, over = false;
    QString text;
    const int code = RunClient("local", [&](RvGuiApplication* app) {
        Join(app, room.port, "local");
        int turns = 0;
        Poll(app, [&, turns]() mutable {
            if (++turns > 900) {
                QCoreApplication::exit(2);
                return true;
            }
            if (VisibleWindow("meetingWindow")) in_meeting = true;
            QWindow* b = VisibleWindow("messageBox");
            if (b) {
                box = true;
                text = b->property("message").toString();
            }
            QWindow* join = VisibleWindow("loginWindow");
            if (in_meeting && box && join && !VisibleWindow("meetingWindow")) {
                join_window = true;
                // Fault: the box with the reason lay beneath the join window
                // that came back, so the user saw no reason.
                child = b && b->transientParent() == join;
                over = b && join->isExposed() && StacksAbove(b, join);
                if (!child || !over) return false;
                QCoreApplication::exit(0);
                return true;
            }
            return false;
        });
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(in_meeting);
    EXPECT_TRUE(box);
    EXPECT_EQ(text, QString::fromUtf8("您已经被踢出会议室！"));
    EXPECT_TRUE(join_window);
    EXPECT_TRUE(child);
    EXPECT_TRUE(over);
}

}  // namespace

int main(int argc, char** argv) {
    g_exe = QString::fromLocal8Bit(argv[0]);
    if (!QFileInfo(g_exe).isAbsolute()) g_exe = QDir::current().absoluteFilePath(g_exe);
    const QByteArray remote = qgetenv("CORVANA_E2E_REMOTE");
    if (!remote.isEmpty()) {
        return RemoteMain(qEnvironmentVariableIntValue("CORVANA_E2E_PORT"), QString::fromUtf8(remote),
                          qEnvironmentVariable("CORVANA_E2E_KICK"));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
