// The payload transforms against memcpy of the same bytes (a KCP segment's
// payload, 1,376 bytes, and a large 64 KiB message). Ratios are printed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "security/CSessionSecurityFacroty.h"

namespace {

// Times one payload transform per iteration over a buffer of 0x5A bytes, with a plain copy as the
// yardstick. The cipher benchmarks hand a security object and a direction to Transform, which
// prepares its buffers before the timed loop. PrintRatios later finds the results by benchmark
// name and size, so names, sizes and lookup strings have to change together.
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
    // The 17 spare bytes leave room for output longer than the payload; framedLen, not
    // framed.size(), tells Decrypt how much was written.
    std::vector<BYTE> in(n, 0x5A), framed(n + 17), out(n + 17);
    RV_UINT32 inUsed = 0, framedLen = 0, outUsed = 0;
    // Runs before the timed loop, so a decrypt run times decryption alone.
    security.Encrypt(in.data(), n, inUsed, framed.data(), static_cast<RV_UINT32>(framed.size()), framedLen);
    for (auto _ : state) {
        const bool ok =
            decrypt ? security.Decrypt(framed.data(), framedLen, inUsed, out.data(), static_cast<RV_UINT32>(out.size()),
                                       outUsed)
                    : security.Encrypt(in.data(), n, inUsed, out.data(), static_cast<RV_UINT32>(out.size()), outUsed);
        // SkipWithError does not leave a range-based loop by itself, hence the break.
        if (!ok) {
            state.SkipWithError("transform failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Counts n payload bytes even when framedLen bytes are decrypted, so the rates share memcpy's
    // unit: 1,000 passes at 1376 give 1,376,000 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

void BM_AesEcbEncrypt(benchmark::State& state) { Transform(state, SecurityAesEcb, false); }
void BM_AesEcbDecrypt(benchmark::State& state) { Transform(state, SecurityAesEcb, true); }
void BM_XorEncrypt(benchmark::State& state) { Transform(state, SecurityXor, false); }

BENCHMARK(BM_Memcpy)->Arg(1376)->Arg(65536);
BENCHMARK(BM_AesEcbEncrypt)->Arg(1376)->Arg(65536);
BENCHMARK(BM_AesEcbDecrypt)->Arg(1376)->Arg(65536);
BENCHMARK(BM_XorEncrypt)->Arg(1376)->Arg(65536);

// Arg(1376) makes the reported name BM_Memcpy/1376, the form rebuilt here.
void PrintRatios(const benchutil::RatioReporter& r) {
    for (const char* size : {"1376", "65536"}) {
        const std::string base = std::string("BM_Memcpy/") + size;
        for (const char* t : {"BM_AesEcbEncrypt", "BM_AesEcbDecrypt", "BM_XorEncrypt"}) {
            const std::string ours = std::string(t) + "/" + size;
            const std::string what = ours + " throughput / memcpy";
            r.PrintRatio(what.c_str(), "bytes_per_second", ours.c_str(), base.c_str(), 1, " bytes/s");
        }
    }
}

}  // namespace

int main(int argc, char** argv) { return benchutil::RunAndPrintRatios(argc, argv, PrintRatios); }
