// The payload transforms against memcpy of the same bytes (a KCP segment's
// payload, 1,376 bytes, and a large 64 KiB message). Ratios are printed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "security/CSessionSecurityFacroty.h"

namespace {

void BM_Memcpy(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<BYTE> in(n, 0x5A), out(n + 17);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

void Transform(benchmark::State& state, ISessionSecurity& security, bool decrypt) {
    const RV_UINT32 n = static_cast<RV_UINT32>(state.range(0));
    std::vector<BYTE> in(n, 0x5A), framed(n + 17), out(n + 17);
    RV_UINT32 inUsed = 0, framedLen = 0, outUsed = 0;
    security.Encrypt(in.data(), n, inUsed, framed.data(), static_cast<RV_UINT32>(framed.size()), framedLen);
    for (auto _ : state) {
        const bool ok = decrypt ? security.Decrypt(framed.data(), framedLen, inUsed, out.data(),
                                                   static_cast<RV_UINT32>(out.size()), outUsed)
                                : security.Encrypt(in.data(), n, inUsed, out.data(), static_cast<RV_UINT32>(out.size()),
                                                   outUsed);
        if (!ok) {
            state.SkipWithError("transform failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

void BM_AesEcbEncrypt(benchmark::State& state) { Transform(state, SecurityAesEcb, false); }
void BM_AesEcbDecrypt(benchmark::State& state) { Transform(state, SecurityAesEcb, true); }
void BM_XorEncrypt(benchmark::State& state) { Transform(state, SecurityXor, false); }

BENCHMARK(BM_Memcpy)->Arg(1376)->Arg(65536);
BENCHMARK(BM_AesEcbEncrypt)->Arg(1376)->Arg(65536);
BENCHMARK(BM_AesEcbDecrypt)->Arg(1376)->Arg(65536);
BENCHMARK(BM_XorEncrypt)->Arg(1376)->Arg(65536);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& r : reports) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            auto it = r.counters.find("bytes_per_second");
            if (it != r.counters.end()) m_bps[r.benchmark_name()] = it->second.value;
        }
    }
    void PrintRatios() const {
        for (const char* size : {"1376", "65536"}) {
            const std::string base = std::string("BM_Memcpy/") + size;
            for (const char* t : {"BM_AesEcbEncrypt", "BM_AesEcbDecrypt", "BM_XorEncrypt"}) {
                auto a = m_bps.find(std::string(t) + "/" + size);
                auto b = m_bps.find(base);
                if (a == m_bps.end() || b == m_bps.end() || b->second == 0) {
                    std::printf("ratio %s/%s / memcpy: not measured\n", t, size);
                    continue;
                }
                std::printf("ratio %s/%s throughput / memcpy: %.4f (%.4g vs %.4g bytes/s)\n", t, size,
                            a->second / b->second, a->second, b->second);
            }
        }
    }

private:
    std::map<std::string, double> m_bps;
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
