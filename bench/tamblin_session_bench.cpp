// One reliable session through the transport component on loopback against a plain TCP socket pair measured
// in the same run: bulk goodput with 1 KiB and 64 KiB messages, the rate of
// 64-byte messages, and round-trip latency (p50, p99). Ratios are printed
// when every run carried its whole stream; goals: bulk goodput at least half
// the socket's, p50 round trip within three times the socket's.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include "BenchUtil.h"
#include "ComponentEndpoint.h"

using namespace sessiontest;
using comptest::ComponentEndpoint;

namespace {

constexpr RV_UINT16 kApp = 20;

// One session between two Tamblin instances created through the stand-in
// core, as the program uses the transport.
struct SessionRig {
    SessionRig() {
        p.serverEvents.SetKeepData(false);
        p.clientEvents.SetKeepData(false);
        p.serverEvents.OnEvent([this](RV_UINT16 id, const SESSION_EVENT& ev) {
            if (ev.nEventType != SESSION_EVENT_DATA) return;
            bytes += ev.dwDataLen;
            if (echo) SendAll(p.server, id, std::vector<BYTE>(ev.pbData, ev.pbData + ev.dwDataLen));
        });
        p.clientEvents.OnEvent([this](RV_UINT16, const SESSION_EVENT& ev) {
            if (ev.nEventType == SESSION_EVENT_DATA) ++echoes;
            if (ev.nEventType == SESSION_EVENT_WRITABLE) {
                std::lock_guard<std::mutex> g(lock);
                ++writable;
                wake.notify_all();
            }
        });
        p.Open(c, s);
    }
    // Sends as a transport user does: on E_PENDING it waits for WRITABLE.
    // False when the session refuses the message.
    bool Send(const std::vector<BYTE>& m) {
        for (;;) {
            uint64_t seen = 0;
            {
                std::lock_guard<std::mutex> g(lock);
                seen = writable;
            }
            const HRESULT hr = p.client.Send(c, m.data(), static_cast<RV_UINT32>(m.size()));
            if (hr != E_PENDING) return hr == S_OK;
            std::unique_lock<std::mutex> g(lock);
            wake.wait_for(g, std::chrono::milliseconds(50), [&] { return writable != seen; });
        }
    }
    // Declared first: the collectors' handlers use them until the pair goes.
    std::atomic<uint64_t> bytes{0};
    std::atomic<uint64_t> echoes{0};
    std::atomic<bool> echo{false};
    std::mutex lock;
    std::condition_variable wake;
    uint64_t writable = 0;
    comptest::ComponentPair p;
    ComponentEndpoint& client = p.client;
    RV_UINT16 c = 0;
    RV_UINT16 s = 0;
};

// Sends a whole buffer on a blocking socket; false when the socket fails.
bool SendAll(int fd, const BYTE* p, size_t n) {
    while (n > 0) {
        const ssize_t r = send(fd, p, n, MSG_NOSIGNAL);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// Reads exactly n bytes; false when the socket fails or closes first.
bool RecvAll(int fd, BYTE* p, size_t n) {
    while (n > 0) {
        const ssize_t r = recv(fd, p, n, 0);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// A connected loopback TCP pair with Nagle off on both ends; error() names
// the first call that failed.
struct SocketRig {
    SocketRig() {
        const int l = socket(AF_INET, SOCK_STREAM, 0);
        if (l < 0) {
            failed = "socket";
            return;
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        if (bind(l, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
            failed = "bind";
        } else if (listen(l, 1) != 0) {
            failed = "listen";
        } else if (getsockname(l, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            failed = "getsockname";
        } else if ((tx = socket(AF_INET, SOCK_STREAM, 0)) < 0) {
            failed = "socket";
        } else if (connect(tx, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
            failed = "connect";
        } else if ((rx = accept(l, nullptr, nullptr)) < 0) {
            failed = "accept";
        } else {
            const int one = 1;
            if (setsockopt(tx, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one)) != 0 ||
                setsockopt(rx, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one)) != 0)
                failed = "setsockopt";
        }
        close(l);
    }
    ~SocketRig() {
        if (tx >= 0) close(tx);
        if (rx >= 0) close(rx);
    }
    SocketRig(const SocketRig&) = delete;
    SocketRig& operator=(const SocketRig&) = delete;
    int tx = -1;
    int rx = -1;
    const char* failed = nullptr;
};

// How long one run may wait for its stream before it counts as broken.
constexpr auto kGiveUp = std::chrono::seconds(30);

// Waits until done() holds or the run gives up; false when it gave up.
template <typename Done>
bool WaitFor(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + kGiveUp;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

void Bulk(benchmark::State& state, bool session, size_t size) {
    const size_t count = std::max<size_t>(64, (32u << 20) / size);
    const uint64_t whole = static_cast<uint64_t>(count) * size;
    const std::vector<BYTE> m(size, 0x5A);
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        uint64_t arrived = 0;
        if (session) {
            SessionRig rig;
            t0 = std::chrono::steady_clock::now();
            for (size_t i = 0; i < count; ++i) {
                if (!rig.Send(m)) break;
            }
            WaitFor([&] { return rig.bytes.load() >= whole; });
            arrived = rig.bytes.load();
        } else {
            SocketRig rig;
            if (rig.failed) {
                state.SkipWithError(rig.failed);
                break;
            }
            std::thread reader([&] {
                std::vector<BYTE> buf(1 << 16);
                while (arrived < whole) {
                    const ssize_t r = recv(rig.rx, buf.data(), buf.size(), 0);
                    if (r <= 0) break;
                    arrived += static_cast<uint64_t>(r);
                }
            });
            t0 = std::chrono::steady_clock::now();
            for (size_t i = 0; i < count; ++i) {
                if (!SendAll(rig.tx, m.data(), m.size())) break;
            }
            shutdown(rig.tx, SHUT_WR);  // a reader short of the stream sees its end
            reader.join();
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (!benchutil::RequireWhole(state, arrived, whole)) break;
        total += static_cast<double>(whole);
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
}

void Latency(benchmark::State& state, bool session) {
    const int rounds = 2000;
    std::vector<double> us;
    for (auto _ : state) {
        const std::vector<BYTE> m(64, 1);
        int done = 0;
        if (session) {
            SessionRig rig;
            rig.echo = true;
            for (; done < rounds; ++done) {
                const uint64_t before = rig.echoes.load();
                auto t0 = std::chrono::steady_clock::now();
                if (!rig.Send(m) || !WaitFor([&] { return rig.echoes.load() != before; })) break;
                us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            }
        } else {
            SocketRig rig;
            if (rig.failed) {
                state.SkipWithError(rig.failed);
                break;
            }
            std::thread echo([&] {
                BYTE b[64];
                for (int i = 0; i < rounds; ++i) {
                    if (!RecvAll(rig.rx, b, sizeof(b)) || !SendAll(rig.rx, b, sizeof(b))) break;
                }
            });
            BYTE b[64];
            for (; done < rounds; ++done) {
                auto t0 = std::chrono::steady_clock::now();
                if (!SendAll(rig.tx, m.data(), m.size()) || !RecvAll(rig.tx, b, sizeof(b))) break;
                us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            }
            shutdown(rig.tx, SHUT_RDWR);  // an echo still waiting sees the end
            echo.join();
        }
        if (!benchutil::RequireWhole(state, static_cast<uint64_t>(done), rounds)) return;
    }
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
}

void BM_Bulk1K_Socket(benchmark::State& s) { Bulk(s, false, 1024); }
void BM_Bulk1K_Session(benchmark::State& s) { Bulk(s, true, 1024); }
void BM_Bulk64K_Socket(benchmark::State& s) { Bulk(s, false, 65528); }
void BM_Bulk64K_Session(benchmark::State& s) { Bulk(s, true, 65528); }
void BM_Rate64_Socket(benchmark::State& s) { Bulk(s, false, 64); }
void BM_Rate64_Session(benchmark::State& s) { Bulk(s, true, 64); }
void BM_RoundTrip_Socket(benchmark::State& s) { Latency(s, false); }
void BM_RoundTrip_Session(benchmark::State& s) { Latency(s, true); }

BENCHMARK(BM_Bulk1K_Socket)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bulk1K_Session)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bulk64K_Socket)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bulk64K_Session)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rate64_Socket)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rate64_Session)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTrip_Socket)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTrip_Session)->Iterations(1)->Unit(benchmark::kMillisecond);

void PrintRatios(const benchutil::RatioReporter& r) {
    const char* bulk = "/iterations:3/manual_time";
    for (const char* kind : {"Bulk1K", "Bulk64K", "Rate64"}) {
        const std::string ours = std::string("BM_") + kind + "_Session" + bulk;
        const std::string base = std::string("BM_") + kind + "_Socket" + bulk;
        const std::string what = std::string("goodput ") + kind + ", session / socket" +
                                 (std::string(kind) == "Rate64" ? "" : " (goal >= 0.5)");
        r.PrintRatio(what.c_str(), "bytes_per_second", ours.c_str(), base.c_str(), 1e6, " MB/s");
    }
    r.PrintRatio("p50 round trip, session / socket (goal <= 3)", "p50_us", "BM_RoundTrip_Session/iterations:1",
                 "BM_RoundTrip_Socket/iterations:1", 1, " us");
}

}  // namespace

int main(int argc, char** argv) {
    tamtest::Framework framework;
    framework.SetUp();
    const int rc = benchutil::RunAndPrintRatios(argc, argv, PrintRatios);
    framework.TearDown();
    return rc;
}
