// A whole join on loopback: from ConnectServer to OnStartupComplete through
// the front and meeting server of the test server's demo room, in the whole
// application over the stand-in core (the join's handlers on the Qt thread).
// Baseline in the same run: the join's five exchanges as raw TCP on loopback
// (connect, request/answer, request/answer, connect, request/answer) with an
// echo thread answering.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "BenchUtil.h"
#include "JoinTestEnv.h"

namespace {

using Clock = std::chrono::steady_clock;

// The size of a join command on the wire, roughly.
constexpr size_t kMessageBytes = 300;

// Ends the join's clock at the completion and cancels it right after.
struct CompletionClock : meetingcore::IStartupMeetingNotify {
    // The time is taken first, so the end of the join is the callback itself and not the later
    // moment when the waiting loop notices done.
    void OnStartupComplete(RV_INT32 failed) override {
        end = Clock::now();
        ok = failed == 0;
        done = true;
    }
    // Failures set only done: the wait ends, ok stays false and end keeps its default, so end may
    // be read only when ok is true.
    void OnStartupFail(RV_INT32) override { done = true; }
    void OnServerError(bool, meetingcore::SessionError) override { done = true; }
    // A zero result is just a step on the way and the join goes on; only a nonzero one ends the
    // wait.
    void OnWillStartup(RV_INT32 result, const meetingcore::RoomInfo&) override {
        if (result != 0) done = true;
    }
    void OnConnectServer(RV_INT32 result) override {
        if (result != 0) done = true;
    }
    Clock::time_point end;
    bool ok = false;
    bool done = false;
};

void BM_Join(benchmark::State& state) {
    jointest::JoinEnv env;
    if (!env.Start()) {
        state.SkipWithError("the application or the test server did not start");
        return;
    }
    CompletionClock clock;
    env.main.action->AddStartupMeetingNotify(&clock);
    uint64_t joined = 0;
    uint64_t tried = 0;
    for (auto _ : state) {
        // Reset by assignment, because the address registered above must stay the same for all
        // iterations.
        clock = CompletionClock();
        ++tried;
        const Clock::time_point start = Clock::now();
        // tried is already raised here, so a refused join shows up as a gap between tried and
        // joined.
        if (env.main.JoinRoom("bench") != meetingcore::LPE_NONE) break;
        appenv::RunUntil([&] { return clock.done; });
        if (clock.ok) {
            ++joined;
            state.SetIterationTime(std::chrono::duration<double>(clock.end - start).count());
        } else {
            // Manual timing has no other source for this iteration, and clock.end holds nothing
            // usable after a failure.
            state.SetIterationTime(0);
        }
        // Cancelling and draining come after the time is set, so they cost nothing in the result,
        // and they run before the next reset of the clock.
        env.main.action->Cancel();
        appenv::Drain();
    }
    // The notifier is a local, so it is taken off the list before it goes out of scope.
    env.main.action->RemoveStartupMeetingNorify(&clock);
    env.Stop();
    benchutil::RequireWhole(state, joined, tried);
}
// The fixed count becomes part of the benchmark's name; changing 50 means changing the names in
// PrintRatios too.
BENCHMARK(BM_Join)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// An echo server on loopback: each connection answers every message with one of the same size.
class EchoServer {
public:
    EchoServer() {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is left at zero, so the system picks a free one, which getsockname reads back.
        // On failure no thread is started, and Ready() reports that.
        if (bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(m_listen, 16) != 0) return;
        socklen_t length = sizeof(a);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &length);
        m_address = a;
        m_thread = std::thread([this] { Run(); });
    }
    ~EchoServer() {
        m_stop = true;
        // The shutdown wakes a blocked accept, which close alone need not do on Linux. The accept
        // thread is joined first because it is the one that appends to m_connections. Connection
        // threads end when their clients close, so clients must close their sockets before this
        // destructor runs.
        shutdown(m_listen, SHUT_RDWR);
        close(m_listen);
        if (m_thread.joinable()) m_thread.join();
        for (std::thread& t : m_connections) t.join();
    }
    const sockaddr_in& Address() const { return m_address; }
    bool Ready() const { return m_thread.joinable(); }

private:
    void Run() {
        while (!m_stop) {
            int fd = accept(m_listen, nullptr, nullptr);
            if (fd < 0) return;
            // Each connection needs its own thread: the client opens the second while the first is
            // still open, and a single loop would stay stuck reading the first. Finished threads
            // are kept until the destructor, two for each complete iteration.
            m_connections.emplace_back([fd] {
                int on = 1;
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
                std::vector<char> buffer(kMessageBytes);
                for (;;) {
                    size_t have = 0;
                    // TCP keeps no message boundaries: 300 bytes may come as 200 and then 100, so
                    // the second read asks only for the missing 100. Zero means the client closed,
                    // which is the normal end.
                    while (have < kMessageBytes) {
                        ssize_t n = read(fd, buffer.data() + have, kMessageBytes - have);
                        if (n <= 0) {
                            close(fd);
                            return;
                        }
                        have += static_cast<size_t>(n);
                    }
                    if (write(fd, buffer.data(), kMessageBytes) != static_cast<ssize_t>(kMessageBytes)) break;
                }
                close(fd);
            });
        }
    }

    int m_listen = -1;
    sockaddr_in m_address{};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::vector<std::thread> m_connections;
};

int Connect(const sockaddr_in& address) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    // Turns off Nagle's algorithm, so small writes are not held back waiting for acknowledgements.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// One request and its full answer. A short write, an error or an early close gives false; the
// bytes themselves are not compared, and the caller keeps the socket.
bool Exchange(int fd) {
    std::vector<char> buffer(kMessageBytes, 'x');
    if (write(fd, buffer.data(), kMessageBytes) != static_cast<ssize_t>(kMessageBytes)) return false;
    size_t have = 0;
    while (have < kMessageBytes) {
        ssize_t n = read(fd, buffer.data() + have, kMessageBytes - have);
        if (n <= 0) return false;
        have += static_cast<size_t>(n);
    }
    return true;
}

void BM_RawRoundTrips(benchmark::State& state) {
    EchoServer echo;
    if (!echo.Ready()) {
        state.SkipWithError("no echo server");
        return;
    }
    uint64_t whole = 0;
    uint64_t tried = 0;
    for (auto _ : state) {
        ++tried;
        const Clock::time_point start = Clock::now();
        // The join's exchanges: front connect, 30000, 30004, meeting connect, 6501.
        int front = Connect(echo.Address());
        // Each step runs only if the ones before it succeeded, so a failure skips the rest and
        // leaves whole behind tried.
        bool ok = front >= 0 && Exchange(front) && Exchange(front);
        int meeting = ok ? Connect(echo.Address()) : -1;
        ok = ok && meeting >= 0 && Exchange(meeting);
        // Set before the sockets are closed, so teardown is not timed, just as the join's cancel
        // is not.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (front >= 0) close(front);
        if (meeting >= 0) close(meeting);
        if (ok) ++whole;
    }
    benchutil::RequireWhole(state, whole, tried);
}
BENCHMARK(BM_RawRoundTrips)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void PrintRatios(const benchutil::RatioReporter& r) {
    r.PrintRatio("join / raw TCP round trips", benchutil::kRealTime, "BM_Join/iterations:50/manual_time",
                 "BM_RawRoundTrips/iterations:50/manual_time", 1, " ms");
}

}  // namespace

int main(int argc, char** argv) {
    // Qt gets its own argument list, so the benchmark flags reach RunAndPrintRatios untouched.
    // QCoreApplication keeps referring to these variables, so they are declared before it and
    // outlive it.
    int qt_argc = 1;
    char name[] = "join_bench";
    char* qt_argv[] = {name, nullptr};
    QCoreApplication app(qt_argc, qt_argv);
    return benchutil::RunAndPrintRatios(argc, argv, PrintRatios);
}
