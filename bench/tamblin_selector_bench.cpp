// A connection to servers measured before sorts from the ping cache without
// pinging: its cost against reading the same address link alone, printed as
// a ratio. The servers are 127.0.0.1 ports nobody answers, measured once (as
// unanswered) before the runs.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "config/CGlobalConfig.h"
#include "frameworksdk/FrameworkBootstrap.h"

namespace {

constexpr RV_UINT32 kMask = SESSION_ADDR_TCP | SESSION_ADDR_UDP | SESSION_ADDR_KCP;

IComponentFactory* g_factory = nullptr;
CGlobalConfig* g_config = nullptr;

std::string MakeLink(int servers) {
    std::string link;
    for (int i = 0; i < servers; ++i) {
        const std::string port = std::to_string(41000 + i);
        link += "UDP:127.0.0.1:" + port + ";KCP:127.0.0.1:" + port + ";TCP:127.0.0.1:" + port + ";";
    }
    return link;
}

void BM_ParseLink(benchmark::State& state) {
    const std::string link = MakeLink(static_cast<int>(state.range(0)));
    std::vector<ServerAddrInner> list;
    for (auto _ : state) {
        g_config->m_ServerSelector.ParseServerAddr(link.c_str(), list, kMask);
        benchmark::DoNotOptimize(list.data());
    }
}

void BM_SortFromCache(benchmark::State& state) {
    const std::string link = MakeLink(static_cast<int>(state.range(0)));
    std::vector<ServerAddrItem> out;
    for (auto _ : state) {
        g_config->m_ServerSelector.ParseAndSortServer(link.c_str(), out, kMask, TRUE);
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK(BM_ParseLink)->Arg(1)->Arg(8);
BENCHMARK(BM_SortFromCache)->Arg(1)->Arg(8);

void PrintRatios(const benchutil::RatioReporter& r) {
    for (const char* n : {"1", "8"}) {
        const std::string what = std::string("sort from cache / parse, ") + n + " servers";
        r.PrintRatio(what.c_str(), benchutil::kRealTime, (std::string("BM_SortFromCache/") + n).c_str(),
                     (std::string("BM_ParseLink/") + n).c_str(), 1, " ns");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (FAILED(FWInitFrameWorkFromPath(TRUE, nullptr, nullptr, &g_factory))) {
        std::printf("the framework core libplinth64.so was not found beside the benchmark\n");
        return 1;
    }
    g_config = new CGlobalConfig;
    if (FAILED(g_config->Init(g_factory, TRUE))) return 1;
    // Measure every server once: unanswered, each counts 2 s, after which
    // the results are cached for an hour.
    std::vector<ServerAddrItem> out;
    g_config->m_ServerSelector.ParseAndSortServer(MakeLink(8).c_str(), out, kMask, TRUE);

    const int rc = benchutil::RunAndPrintRatios(argc, argv, PrintRatios);

    g_config->Release();
    delete g_config;
    g_factory->Release();
    FWReleaseFrameWork();
    return rc;
}
