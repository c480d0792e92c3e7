// A KCP engine pair in the session configuration over an in-memory link with
// a fixed one-way delay and random loss. The sender offers one 1,000-byte
// message per link tick (1 ms); the receiver drains every tick. Reported:
// goodput in bytes per tick, the 99th percentile of the delay from send to
// delivery in ticks, and engine CPU throughput. Ratios against the loss-free
// link (and against the link's own delay) are printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kcp/KcpSession.h"

namespace {

constexpr IUINT32 kOneWayDelay = 5;  // ticks
constexpr int kTicks = 3000;
constexpr int kMessageSize = 1000;

struct Datagram {
    IUINT32 due;
    std::vector<char> bytes;
};

struct Direction {
    std::vector<Datagram> inFlight;
    std::mt19937* rng = nullptr;
    double loss = 0;
    IUINT32* now = nullptr;
};

int Output(const char* buf, int len, ikcpcb*, void* user) {
    auto* d = static_cast<Direction*>(user);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    if (u(*d->rng) >= d->loss) d->inFlight.push_back({*d->now + kOneWayDelay, std::vector<char>(buf, buf + len)});
    return 0;
}

void Deliver(Direction& d, ikcpcb* to, IUINT32 now) {
    size_t kept = 0;
    for (size_t i = 0; i < d.inFlight.size(); ++i) {
        if (static_cast<IINT32>(now - d.inFlight[i].due) >= 0) {
            ikcp_input(to, d.inFlight[i].bytes.data(), static_cast<long>(d.inFlight[i].bytes.size()));
        } else {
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
    for (int t = 0; t < kTicks * 4 && delivered < static_cast<size_t>(kTicks) * kMessageSize; ++t) {
        ++now;
        if (t < kTicks) {
            const IUINT32 seq = static_cast<IUINT32>(sentAt.size());
            std::copy(reinterpret_cast<const char*>(&seq), reinterpret_cast<const char*>(&seq) + 4, message.begin());
            sentAt.push_back(now);
            tamblin::KcpSessionSend(a, message.data(), kMessageSize);
        }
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
    const double p99 = delays.empty() ? 0 : delays[std::min(delays.size() - 1, delays.size() * 99 / 100)];
    return {lastDelivery ? static_cast<double>(delivered) / lastDelivery : 0, p99, delivered};
}

void BM_KcpPairOverLossyLink(benchmark::State& state) {
    const double loss = static_cast<double>(state.range(0)) / 100.0;
    Outcome last{};
    size_t bytes = 0;
    unsigned seed = 1;
    for (auto _ : state) {
        last = RunScenario(loss, seed++);
        bytes += last.bytes;
    }
    state.counters["goodput_bytes_per_tick"] = last.goodputPerTick;
    state.counters["p99_delay_ticks"] = last.p99Delay;
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_KcpPairOverLossyLink)->Arg(0)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& r : reports) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            for (const char* c : {"goodput_bytes_per_tick", "p99_delay_ticks"}) {
                auto it = r.counters.find(c);
                if (it != r.counters.end()) m_values[r.benchmark_name() + ":" + c] = it->second.value;
            }
        }
    }
    void PrintRatios() const {
        const std::string base = "BM_KcpPairOverLossyLink/0:";
        for (const char* loss : {"2", "10"}) {
            const std::string ours = std::string("BM_KcpPairOverLossyLink/") + loss + ":";
            Print((std::string("goodput, ") + loss + " % loss / loss-free").c_str(), ours + "goodput_bytes_per_tick",
                  base + "goodput_bytes_per_tick");
            Print((std::string("p99 delay, ") + loss + " % loss / loss-free").c_str(), ours + "p99_delay_ticks",
                  base + "p99_delay_ticks");
        }
        for (const char* loss : {"0", "2", "10"}) {
            auto it = m_values.find(std::string("BM_KcpPairOverLossyLink/") + loss + ":p99_delay_ticks");
            if (it != m_values.end()) {
                std::printf("ratio p99 delay at %s %% loss / one-way link delay (%u ticks): %.3f\n", loss,
                            kOneWayDelay, it->second / kOneWayDelay);
            }
        }
        std::printf("offered load: %d bytes per tick\n", kMessageSize);
    }

private:
    void Print(const char* what, const std::string& ours, const std::string& base) const {
        auto a = m_values.find(ours);
        auto b = m_values.find(base);
        if (a == m_values.end() || b == m_values.end() || b->second == 0) {
            std::printf("ratio %s: not measured\n", what);
            return;
        }
        std::printf("ratio %s: %.3f (%.4g vs %.4g)\n", what, a->second / b->second, a->second, b->second);
    }
    std::map<std::string, double> m_values;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
