// Idle processor use, as a share of one core, of what a user leaves alone:
// one session between two transport instances in this process, the program
// at its join window, the program in a meeting of the test server's demo
// room with camera and microphone off, and the test server with no client.
// The join window is measured once the program has been left alone for
// longer than the time after which text cursors stop blinking.
// Each is the process's CPU time (user + system) over a few seconds of wall
// time once it has settled; the baseline is no work at all, so the share is
// printed as it is. Goal: each at most 1 % of one core.
//
// The program needs a display: run under tests/Corvana/run-under-xvfb.sh, or
// the children fall back to the offscreen platform. IDLE_CPU_SECONDS sets
// the measured time (default 5); IDLE_CPU_VERBOSE keeps the children's
// error output.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QGuiApplication>
#include <QQmlContext>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantMap>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchUtil.h"
#include "Common/AppStartup.h"
#include "Common/CVAppRuntime.h"
#include "Common/CursorBlinkTimeout.h"
#include "Common/RvGuiApplication.h"
#include "Common/RvQmlEngine.h"
#include "ComponentEndpoint.h"
#include "assembly/MeetingAssembly.h"

namespace {

constexpr const char* kIdleClientArg = "--idle-client";
constexpr const char* kInMeetingLine = "idle-client in meeting";

double MeasureSeconds() {
    const char* v = std::getenv("IDLE_CPU_SECONDS");
    const double s = v ? std::atof(v) : 0;
    return s > 0 ? s : 5.0;
}

double Seconds(const struct timeval& tv) {
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
}

double SelfCpuSeconds() {
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return Seconds(ru.ru_utime) + Seconds(ru.ru_stime);
}

// User + system time of a child from /proc/<pid>/stat; negative when it is gone.
double ChildCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return -1;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
        if (i == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Sleeps the measured time and reports the CPU that cpu() counted in it.
template <typename Cpu>
void MeasureIdle(benchmark::State& state, Cpu cpu) {
    const double seconds = MeasureSeconds();
    double share = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpu();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const double c1 = cpu();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(wall);
        if (c0 < 0 || c1 < 0) {
            state.SkipWithError("the process ended while it was measured");
            return;
        }
        share = (c1 - c0) / wall;
    }
    state.counters["cpu_percent_of_core"] = share * 100;
}

// A child process with its output on a pipe, ended with SIGTERM (then SIGKILL).
class Child {
public:
    // Starts program with args; env entries "NAME=value" are added.
    bool Start(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env) {
        int out[2];
        if (pipe(out) != 0) return false;
        m_pid = fork();
        if (m_pid < 0) return false;
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            if (!std::getenv("IDLE_CPU_VERBOSE")) {
                const int null = open("/dev/null", O_WRONLY);
                if (null >= 0) dup2(null, STDERR_FILENO);
            }
            close(out[0]);
            close(out[1]);
            for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(program.c_str()));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        m_out = out[0];
        return true;
    }
    // Reads the output until it holds text; false when the child ends first.
    bool WaitForOutput(const char* text) {
        char buffer[512];
        while (m_printed.find(text) == std::string::npos) {
            const ssize_t n = read(m_out, buffer, sizeof(buffer));
            if (n <= 0) return false;
            m_printed.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }
    pid_t Pid() const { return m_pid; }
    ~Child() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            for (int i = 0; i < 100; ++i) {
                if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                    m_pid = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (m_pid > 0) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
            }
        }
        if (m_out >= 0) close(m_out);
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_printed;
};

std::string g_self;

std::string BinDir() { return g_self.substr(0, g_self.rfind('/')); }

// What the program's children need: a display (offscreen when there is
// none) and a home of their own, so no user's settings are read or written.
std::vector<std::string> ProgramEnv(const QTemporaryDir& home) {
    std::vector<std::string> env{"HOME=" + home.path().toStdString(),
                                 "XDG_CONFIG_HOME=" + home.path().toStdString() + "/.config",
                                 "XDG_DATA_HOME=" + home.path().toStdString() + "/.local/share"};
    if (!std::getenv("DISPLAY")) env.push_back("QT_QPA_PLATFORM=offscreen");
    return env;
}

// The test server on a free port; false when it did not start listening.
bool StartServer(Child& server, RV_UINT16* port) {
    *port = tamtest::FreePort();
    return *port && server.Start(BinDir() + "/corvana-test-server", {"--port", std::to_string(*port)}, {}) &&
           server.WaitForOutput("demo room");
}

void BM_IdleSession(benchmark::State& state) {
    comptest::ComponentPair pair;
    RV_UINT16 c = 0, s = 0;
    if (!pair.Open(c, s)) {
        state.SkipWithError("the session did not open");
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    MeasureIdle(state, SelfCpuSeconds);
}

void BM_IdleTestServer(benchmark::State& state) {
    Child server;
    RV_UINT16 port = 0;
    if (!StartServer(server, &port)) {
        state.SkipWithError("the test server did not start");
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    MeasureIdle(state, [&] { return ChildCpuSeconds(server.Pid()); });
}

void BM_IdleProgramAtJoinWindow(benchmark::State& state) {
    QTemporaryDir home;
    Child program;
    if (!program.Start(BinDir() + "/Corvana", {}, ProgramEnv(home))) {
        state.SkipWithError("the program did not start");
        return;
    }
    // Nothing tells from outside that the join window is up: give it time,
    // and the time after which a program left alone stops blinking its cursor.
    std::this_thread::sleep_for(std::chrono::milliseconds(CursorBlinkTimeout::kDefaultTimeoutMs + 3000));
    MeasureIdle(state, [&] { return ChildCpuSeconds(program.Pid()); });
}

void BM_IdleProgramInMeeting(benchmark::State& state) {
    Child server;
    RV_UINT16 port = 0;
    if (!StartServer(server, &port)) {
        state.SkipWithError("the test server did not start");
        return;
    }
    QTemporaryDir home;
    Child program;
    if (!program.Start(g_self, {kIdleClientArg, std::to_string(port)}, ProgramEnv(home)) ||
        !program.WaitForOutput(kInMeetingLine)) {
        state.SkipWithError("the program did not enter the meeting");
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    MeasureIdle(state, [&] { return ChildCpuSeconds(program.Pid()); });
}

#define IDLE_BENCHMARK(fn) BENCHMARK(fn)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond)
IDLE_BENCHMARK(BM_IdleSession);
IDLE_BENCHMARK(BM_IdleProgramAtJoinWindow);
IDLE_BENCHMARK(BM_IdleProgramInMeeting);
IDLE_BENCHMARK(BM_IdleTestServer);

void PrintShares(const benchutil::RatioReporter& r) {
    const struct {
        const char* what;
        const char* name;
    } rows[] = {
        {"one idle session, both transport ends", "BM_IdleSession"},
        {"the program at its join window", "BM_IdleProgramAtJoinWindow"},
        {"the program in a meeting, camera and microphone off", "BM_IdleProgramInMeeting"},
        {"the test server with no client", "BM_IdleTestServer"},
    };
    for (const auto& row : rows) {
        const double* v = r.Value("cpu_percent_of_core", std::string(row.name) + "/iterations:1/manual_time");
        if (v) {
            std::printf("idle CPU, %s: %.2f %% of one core (goal <= 1 %%)\n", row.what, *v);
        } else {
            std::printf("idle CPU, %s: not measured\n", row.what);
        }
    }
}

QObject* ContextObject(RvGuiApplication* app, const char* name) {
    return app->qmlEngin()->rootContext()->contextProperty(name).value<QObject*>();
}

bool MeetingWindowShown() {
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (w->objectName() == QLatin1String("meetingWindow") && w->isVisible()) return true;
    }
    return false;
}

// The program joining the demo room with its camera off; prints a line once
// the meeting window is shown and then stays idle until it is ended.
int IdleClientMain(int port) {
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    meetingcore::InstallMeetingParts();
    CVAppRuntime runtime;
    AppStartupOptions options;
    options.on_shown = [port](RvGuiApplication* app) {
        QObject* login = ContextObject(app, "O_LoginViewProxy");
        if (!login) return;
        bool set = false;
        QMetaObject::invokeMethod(login, "setStartServerInfo", Q_RETURN_ARG(bool, set), Q_ARG(QString, "127.0.0.1"),
                                  Q_ARG(int, port));
        QVariantMap request;
        request["roomId"] = "100200";
        request["roomPwd"] = "1234";
        request["nickName"] = "idle";
        request["openCamera"] = false;
        QMetaObject::invokeMethod(login, "onLogin", Q_ARG(QVariant, request));
        auto* timer = new QTimer(app);
        QObject::connect(timer, &QTimer::timeout, [timer] {
            if (!MeetingWindowShown()) return;
            std::printf("%s\n", kInMeetingLine);
            std::fflush(stdout);
            timer->stop();
        });
        timer->start(100);
    };
    static char arg0[] = "Corvana";
    static char* argv[] = {arg0, nullptr};
    int argc = 1;
    return RunCorvana(argc, argv, runtime, options);
}

}  // namespace

int main(int argc, char** argv) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) return 1;
    self[n] = 0;
    g_self = self;
    if (argc == 3 && std::strcmp(argv[1], kIdleClientArg) == 0) return IdleClientMain(std::atoi(argv[2]));
    signal(SIGPIPE, SIG_IGN);
    tamtest::Framework framework;
    framework.SetUp();
    const int rc = benchutil::RunAndPrintRatios(argc, argv, PrintShares);
    framework.TearDown();
    return rc;
}
