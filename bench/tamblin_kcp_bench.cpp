// A KCP engine pair in the session configuration over an in-memory link with
// a fixed one-way delay and random loss. The sender offers one 1,000-byte
// message per link tick (1 ms); the receiver drains every tick. Reported:
// goodput in bytes per tick, the 99th percentile of the delay from send to
// delivery in ticks, and engine CPU throughput. Ratios against the loss-free
// link (and against the link's own delay) are printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "kcp/KcpSession.h"

namespace {

// Runs two KCP engines against each other in simulated time, where now advances by one per loop
// pass, so delays do not depend on the machine's speed. What an engine emits goes through Output
// into a Direction, which drops it or stamps it with a due tick, and Deliver feeds it to the other
// engine once due. Each message starts with its index, which looks up the send tick and gives its
// delay. RunScenario condenses a run into an Outcome, and the benchmark repeats it with a new seed
// per iteration.
constexpr IUINT32 kOneWayDelay = 5;  // ticks
constexpr int kTicks = 3000;
constexpr int kMessageSize = 1000;

struct Datagram {
    IUINT32 due;
    std::vector<char> bytes;
};

// One way of the link. Both ways point at the same generator and clock in RunScenario, so they
// draw from a single random sequence and must not outlive that call.
struct Direction {
    std::vector<Datagram> inFlight;
    std::mt19937* rng = nullptr;
    double loss = 0;
    IUINT32* now = nullptr;
};

int Output(const char* buf, int len, ikcpcb*, void* user) {
    auto* d = static_cast<Direction*>(user);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // The draw lies in [0, 1), so a loss of 0 drops nothing and 0.1 drops about one datagram in
    // ten. The bytes are copied because the engine reuses its buffer. A drop still returns 0, so
    // the engine has to detect it through missing acknowledgements.
    if (u(*d->rng) >= d->loss) d->inFlight.push_back({*d->now + kOneWayDelay, std::vector<char>(buf, buf + len)});
    return 0;
}

void Deliver(Direction& d, ikcpcb* to, IUINT32 now) {
    size_t kept = 0;
    for (size_t i = 0; i < d.inFlight.size(); ++i) {
        // The signed difference stays right when the tick counter wraps. At now = 12 a datagram
        // due at 10 gives 2 and is delivered, one due at 15 gives -3 and stays.
        if (static_cast<IINT32>(now - d.inFlight[i].due) >= 0) {
            ikcp_input(to, d.inFlight[i].bytes.data(), static_cast<long>(d.inFlight[i].bytes.size()));
        } else {
            // Survivors move to the front in their old order; the test avoids moving an element
            // onto itself.
            if (kept != i) d.inFlight[kept] = std::move(d.inFlight[i]);
            ++kept;
        }
    }
    d.inFlight.resize(kept);
}

struct Outcome {
    double goodputPerTick;
    double p99Delay;
    size_t bytes;
};

Outcome RunScenario(double loss, unsigned seed) {
    std::mt19937 rng(seed);
    IUINT32 now = 0;
    Direction ab{{}, &rng, loss, &now};
    Direction ba{{}, &rng, loss, &now};
    ikcpcb* a = tamblin::CreateSessionKcp(&ab, &Output, 0);
    ikcpcb* b = tamblin::CreateSessionKcp(&ba, &Output, 0);
    std::vector<char> message(kMessageSize);
    std::vector<char> in(tamblin::kKcpMaxMessage);
    std::vector<IUINT32> sentAt;
    std::vector<IUINT32> delays;
    size_t delivered = 0;
    IUINT32 lastDelivery = 0;
    // Messages are offered for the first 3,000 ticks; up to 9,000 more let retransmissions finish.
    // The loop ends early once all 3,000,000 bytes are in.
    for (int t = 0; t < kTicks * 4 && delivered < static_cast<size_t>(kTicks) * kMessageSize; ++t) {
        ++now;
        if (t < kTicks) {
            const IUINT32 seq = static_cast<IUINT32>(sentAt.size());
            std::copy(reinterpret_cast<const char*>(&seq), reinterpret_cast<const char*>(&seq) + 4, message.begin());
            sentAt.push_back(now);
            tamblin::KcpSessionSend(a, message.data(), kMessageSize);
        }
        // Arrivals go in before the updates, so an engine can react to them in the same tick. A
        // datagram emitted at tick 10 is due at 15 and its message can be received in that tick, a
        // delay of 5.
        Deliver(ab, b, now);
        Deliver(ba, a, now);
        ikcp_update(a, now);
        ikcp_update(b, now);
        int n;
        while ((n = ikcp_recv(b, in.data(), static_cast<int>(in.size()))) > 0) {
            IUINT32 seq = 0;
            std::copy(in.begin(), in.begin() + 4, reinterpret_cast<char*>(&seq));
            if (seq < sentAt.size()) delays.push_back(now - sentAt[seq]);
            delivered += static_cast<size_t>(n);
            lastDelivery = now;
        }
    }
    ikcp_release(a);
    ikcp_release(b);
    std::sort(delays.begin(), delays.end());
    // 3,000 sorted delays give index 2970, which leaves 29 larger ones; an empty list gives 0.
    const double p99 = delays.empty() ? 0 : delays[std::min(delays.size() - 1, delays.size() * 99 / 100)];
    // Goodput divides by the tick of the last delivery, so idle ticks after it do not count.
    // 3,000,000 bytes with the last at tick 3005 give about 998.3.
    return {lastDelivery ? static_cast<double>(delivered) / lastDelivery : 0, p99, delivered};
}

void BM_KcpPairOverLossyLink(benchmark::State& state) {
    const double loss = static_cast<double>(state.range(0)) / 100.0;
    Outcome last{};
    size_t bytes = 0;
    unsigned seed = 1;
    for (auto _ : state) {
        // Iterations use seeds 1, 2, 3 and so on, so a repeated run sees the same losses. The
        // counters show the last iteration, while bytes adds up all of them.
        last = RunScenario(loss, seed++);
        bytes += last.bytes;
        if (!benchutil::RequireWhole(state, last.bytes, static_cast<uint64_t>(kTicks) * kMessageSize)) break;
    }
    state.counters["goodput_bytes_per_tick"] = last.goodputPerTick;
    state.counters["p99_delay_ticks"] = last.p99Delay;
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_KcpPairOverLossyLink)->Arg(0)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond);

void PrintRatios(const benchutil::RatioReporter& r) {
    const std::string base = "BM_KcpPairOverLossyLink/0";
    for (const char* loss : {"2", "10"}) {
        const std::string ours = std::string("BM_KcpPairOverLossyLink/") + loss;
        // These names have no time suffix because the benchmark is registered without UseRealTime.
        r.PrintRatio((std::string("goodput, ") + loss + " % loss / loss-free").c_str(), "goodput_bytes_per_tick",
                     ours.c_str(), base.c_str());
        r.PrintRatio((std::string("p99 delay, ") + loss + " % loss / loss-free").c_str(), "p99_delay_ticks",
                     ours.c_str(), base.c_str());
    }
    for (const char* loss : {"0", "2", "10"}) {
        const double* p99 = r.Value("p99_delay_ticks", std::string("BM_KcpPairOverLossyLink/") + loss);
        if (p99) {
            std::printf("ratio p99 delay at %s %% loss / one-way link delay (%u ticks): %.3f\n", loss, kOneWayDelay,
                        *p99 / kOneWayDelay);
        } else {
            std::printf("ratio p99 delay at %s %% loss / one-way link delay: not measured\n", loss);
        }
    }
    std::printf("offered load: %d bytes per tick\n", kMessageSize);
}

}  // namespace

int main(int argc, char** argv) { return benchutil::RunAndPrintRatios(argc, argv, PrintRatios); }
