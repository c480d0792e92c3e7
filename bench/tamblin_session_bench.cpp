// One reliable session through the transport component on loopback against a plain TCP socket pair measured
// in the same run: bulk goodput with 1 KiB and 64 KiB messages, the rate of
// 64-byte messages, and round-trip latency (p50, p99). Ratios are printed;
// goals: bulk goodput at least half the socket's, p50 round trip within
// three times the socket's.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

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
    void Send(const std::vector<BYTE>& m) {
        for (;;) {
            uint64_t seen = 0;
            {
                std::lock_guard<std::mutex> g(lock);
                seen = writable;
            }
            const HRESULT hr = p.client.Send(c, m.data(), static_cast<RV_UINT32>(m.size()));
            if (hr != E_PENDING) return;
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

struct SocketRig {
    SocketRig() {
        int l = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = inet_addr("127.0.0.1");
        bind(l, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        listen(l, 1);
        socklen_t len = sizeof(a);
        getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
        tx = socket(AF_INET, SOCK_STREAM, 0);
        connect(tx, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        rx = accept(l, nullptr, nullptr);
        close(l);
        int one = 1;
        setsockopt(tx, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        setsockopt(rx, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    }
    ~SocketRig() {
        close(tx);
        close(rx);
    }
    int tx = -1;
    int rx = -1;
};

double g_result[2][4];  // [socket, session][1 KiB, 64 KiB, 64 B rate, p50 us]

void Bulk(benchmark::State& state, bool session, size_t size, int slot) {
    const size_t count = std::max<size_t>(64, (32u << 20) / size);
    const std::vector<BYTE> m(size, 0x5A);
    double total = 0, seconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (session) {
            SessionRig rig;
            t0 = std::chrono::steady_clock::now();
            for (size_t i = 0; i < count; ++i) rig.Send(m);
            while (rig.bytes.load() < count * size) std::this_thread::yield();
        } else {
            SocketRig rig;
            std::thread reader([&] {
                std::vector<BYTE> buf(1 << 16);
                size_t got = 0;
                while (got < count * size) {
                    const ssize_t r = recv(rig.rx, buf.data(), buf.size(), 0);
                    if (r <= 0) break;
                    got += static_cast<size_t>(r);
                }
            });
            t0 = std::chrono::steady_clock::now();
            for (size_t i = 0; i < count; ++i) send(rig.tx, m.data(), m.size(), 0);
            reader.join();
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        total += static_cast<double>(count * size);
        seconds += s;
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
    g_result[session][slot] = total / seconds;
}

void Latency(benchmark::State& state, bool session) {
    const int rounds = 2000;
    std::vector<double> us;
    for (auto _ : state) {
        const std::vector<BYTE> m(64, 1);
        if (session) {
            SessionRig rig;
            rig.echo = true;
            for (int i = 0; i < rounds; ++i) {
                const uint64_t before = rig.echoes.load();
                auto t0 = std::chrono::steady_clock::now();
                rig.Send(m);
                while (rig.echoes.load() == before) std::this_thread::yield();
                us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            }
        } else {
            SocketRig rig;
            std::thread echo([&] {
                BYTE b[64];
                for (int i = 0; i < rounds; ++i) {
                    size_t got = 0;
                    while (got < 64) got += static_cast<size_t>(recv(rig.rx, b + got, 64 - got, 0));
                    send(rig.rx, b, 64, 0);
                }
            });
            BYTE b[64];
            for (int i = 0; i < rounds; ++i) {
                auto t0 = std::chrono::steady_clock::now();
                send(rig.tx, m.data(), 64, 0);
                size_t got = 0;
                while (got < 64) got += static_cast<size_t>(recv(rig.tx, b + got, 64 - got, 0));
                us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            }
            echo.join();
        }
    }
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
    g_result[session][3] = us[us.size() / 2];
}

void BM_Bulk1K_Socket(benchmark::State& s) { Bulk(s, false, 1024, 0); }
void BM_Bulk1K_Session(benchmark::State& s) { Bulk(s, true, 1024, 0); }
void BM_Bulk64K_Socket(benchmark::State& s) { Bulk(s, false, 65528, 1); }
void BM_Bulk64K_Session(benchmark::State& s) { Bulk(s, true, 65528, 1); }
void BM_Rate64_Socket(benchmark::State& s) { Bulk(s, false, 64, 2); }
void BM_Rate64_Session(benchmark::State& s) { Bulk(s, true, 64, 2); }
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

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tamtest::Framework framework;
    framework.SetUp();
    benchmark::RunSpecifiedBenchmarks();
    std::printf("session/socket goodput 1 KiB: %.2f (goal >= 0.5)\n", g_result[1][0] / g_result[0][0]);
    std::printf("session/socket goodput 64 KiB: %.2f (goal >= 0.5)\n", g_result[1][1] / g_result[0][1]);
    std::printf("session/socket rate of 64-byte messages: %.2f\n", g_result[1][2] / g_result[0][2]);
    std::printf("session/socket p50 round trip: %.2f (goal <= 3)\n", g_result[1][3] / g_result[0][3]);
    framework.TearDown();
    benchmark::Shutdown();
    return 0;
}
