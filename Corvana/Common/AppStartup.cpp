/*
 * Runs the program from runtime set-up through the event loop to tear-down. RunCorvana prepares
 * the runtime and the GUI application, StartMeetingScreens builds pumps, devices, meeting and join
 * window, and the loop is entered only if all of that succeeded. Whatever the outcome, control
 * then falls through the same tear-down, in which screens go before the meeting and the meeting
 * before the runtime.
 */
#include "Common/AppStartup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QThread>
#include <memory>
#include <string>

#include "Common/AppAVConfigHelper.h"
#include "Common/AppLocalDataHelper.h"
#include "Common/AppMainThreadPump.h"
#include "Common/IAppRuntime.h"
#include "Common/QmlGlobal.h"
#include "Common/RvGuiApplication.h"
#include "Common/RvQmlEngine.h"
#include "MeetingCore/IMeetingApplication.h"
#include "MeetingFront/LoginView/StartupMeetingPresenter.h"
#include "MeetingFront/MeetingFrontDataContainer.h"
#include "MeetingInside/MeetingInsideDataContainer.h"
#include "MeetingInside/MeetingRoom/MeetingRoomPresenter.h"

std::string ExecutableDirectory() {
    char path[4096];
    // readlink adds no terminator, so one byte is kept free for it.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return std::string();
    path[n] = '\0';
    std::string dir(path);
    const size_t slash = dir.rfind('/');
    // The slash is kept: "/opt/app/prog" gives "/opt/app/".
    return slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
}

namespace {

// The data directory: "data/" under the working directory, 0700; the working
// directory itself when it cannot be made.
QString MakeDataDirectory(const QString& working) {
    const QString data = working + "data/";
    if (!QDir().mkpath(data)) return working;
    ::chmod(QFile::encodeName(data).constData(), 0700);
    return data;
}

// The steps between the GUI application and the event loop; false at the
// first one that fails.
bool StartMeetingScreens(IAppRuntime& runtime, AppMainThreadPump& root, const QString& data_dir,
                         meetingcore::IMeetingApplication** meeting) {
    // The order follows the dependencies: the application pump needs the root pump, the meeting
    // needs the application pump, and the helpers and presenter need the meeting.
    if (!runtime.Init()) return false;
    AppLocalDataHelper::GetInstance()->Init(QDir::cleanPath(data_dir).toUtf8().toStdString());
    commonutil::IMsgPump* app_pump = runtime.CreateAppPump(&root);
    if (!app_pump) return false;
    runtime.SetParentPump(app_pump);
    runtime.InitDevices();
    if (!runtime.CreateMeeting(app_pump, meeting) || !*meeting) return false;
    if (!(*meeting)->InitMeetingComponent()) return false;
    AppAVConfigHelper::GetInstance()->Init(*meeting);
    if (!MeetingFrontDataContainer::GetInstance()->Init(*meeting)) return false;
    StartupMeetingPresenter* presenter = StartupMeetingPresenter::GetInstance();
    // The window is shown only once the model has accepted the meeting.
    return presenter->InitModel(*meeting) && presenter->DoShow();
}

}  // namespace

int RunCorvana(int argc, char** argv, IAppRuntime& runtime, const AppStartupOptions& options) {
    qDebug() << " ------------------main::thread_id=" << QThread::currentThreadId();
    QByteArray config;
    {
        // Qt resources can be read before the GUI application exists. If the file does not open,
        // PreInit receives an empty configuration.
        QFile file(":/res/config.xml");
        if (file.open(QIODevice::ReadOnly)) config = file.readAll();
    }
    // Stays -1 unless the event loop is reached and returns its own code.
    int result = -1;
    {
        // Declared first in this block, so it is destroyed last, after DestroyApplication at the
        // end of the block.
        AppMainThreadPump root;
        runtime.CreateApplication();
        qDebug() << "thread: " << getpid();
        const QString working = QDir::currentPath() + "/";
        QDir::setCurrent(working);
        const QString data_dir = MakeDataDirectory(working);
        meetingcore::IMeetingApplication* meeting = nullptr;
        std::unique_ptr<RvGuiApplication> app;
        bool started = false;
        if (runtime.PreInit(config.toStdString(), ExecutableDirectory(), data_dir.toUtf8().toStdString())) {
            // Qt needs this attribute set before the application object is constructed.
            QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
            app = std::make_unique<RvGuiApplication>(argc, argv);
            app->setWindowIcon(QIcon(":/res/qml/Image/Public/Corvana.ico"));
            app->qmlEngin()->qmlGlobal()->setLogDirectory(data_dir);
            started = StartMeetingScreens(runtime, root, data_dir, &meeting);
            if (started) {
                if (options.on_shown) options.on_shown(app.get());
                result = app->exec();
                MeetingRoomPresenter::GetInstance()->Destroy();
            }
        }
        // The GUI application goes first, while the presenters and data containers it may have
        // used still exist. It is null if PreInit failed, and reset then does nothing.
        app.reset();
        MeetingRoomPresenter::DestroyInstance();
        MeetingInsideDataContainer::DestroyInstance();
        StartupMeetingPresenter::DestroyInstance();
        MeetingFrontDataContainer::DestroyInstance();
        // Forgets the meeting pointer before the meeting is destroyed below.
        AppAVConfigHelper::GetInstance()->Release();
        // The meeting can still be null here, when start-up ended before creating it.
        if (runtime.HasApplication()) {
            runtime.DestoryMeeting(meeting);
            runtime.UnInit();
        }
        // Outside the test above, so it runs even if no application was obtained.
        runtime.DestroyApplication();
    }
    return result;
}
