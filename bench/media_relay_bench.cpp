// Frames per second and copy cost of one camera frame from a media
// processor's source, through the media relay on 127.0.0.1, to the other
// processor's remote render and its raw-frame callback (processors and
// render managers created through the stand-in core), against a memcpy of the
// same bytes in the same run.
#include <cstring>
#include <memory>

#include "BenchUtil.h"
#include "MediaTestEnv.h"
#include "mediarelay/MediaRelay.h"

namespace {

using namespace mediatest;

// Sender 1 and receiver 2 in one room, the receiver showing sender's camera 0.
struct Pair {
    bool Start() {
        if (!relay.Start(0)) return false;
        a = std::make_unique<MediaPeer>(1);
        b = std::make_unique<MediaPeer>(2);
        if (!a->avmp || !b->avmp || !a->Login(relay.Port(), kRoom) || !b->Login(relay.Port(), kRoom)) return false;
        if (a->avmp->AddSource2(MEDIA_TYPE_VIDEO, 0, &a->camera, CHANNELTYPE_UNRELIABLE) != S_OK) return false;
        RV_UINT32 id = 0;
        b->render->CreateRender(nullptr, nullptr, &id);
        b->render->SetRawDataCallBack(id, &recorder, &FrameRecorder::Callback);
        b->avmp->StartRecvMedia2(1, MEDIA_TYPE_VIDEO, 0, id, CHANNELTYPE_UNRELIABLE);
        return Eventually([&] { return a->Stats().streams_demanded == 1; });
    }
    void Stop() {
        b.reset();
        a.reset();
        relay.Stop();
    }

    mediarelay::MediaRelay relay;
    // Counting is all the loop needs; the relay tests check the bytes.
    FrameRecorder recorder{FrameRecorder::kCountOnly};
    std::unique_ptr<MediaPeer> a, b;
};

Pair* g_pair = nullptr;

void BM_RelayToRawCallback(benchmark::State& state) {
    const RV_UINT32 w = static_cast<RV_UINT32>(state.range(0)), h = static_cast<RV_UINT32>(state.range(1));
    if (!g_pair) {
        state.SkipWithError("no relay pair");
        return;
    }
    std::vector<BYTE> picture = Picture(w, h, 1);
    RV_UINT32 n = 0;
    for (auto _ : state) {
        // Each frame differs, and the next goes only after this one was shown.
        std::memcpy(picture.data(), &++n, sizeof(n));
        RV_UINT64 before = g_pair->recorder.Count();
        g_pair->a->camera.Push(w, h, picture);
        if (!g_pair->recorder.WaitCount(before + 1)) {
            state.SkipWithError("a frame did not arrive");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(picture.size()));
}

void BM_Memcpy(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0) * state.range(1) * 3 / 2);
    std::vector<BYTE> from = Picture(static_cast<RV_UINT32>(state.range(0)), static_cast<RV_UINT32>(state.range(1)), 1);
    std::vector<BYTE> to(size);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

BENCHMARK(BM_RelayToRawCallback)->Args({1280, 720})->Args({1920, 1080})->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Args({1280, 720})->Args({1920, 1080})->UseRealTime()->Unit(benchmark::kMicrosecond);

void PrintRatios(const benchutil::RatioReporter& r) {
    r.PrintRatio("frame 1280x720, relay to callback / memcpy", benchutil::kRealTime,
                 "BM_RelayToRawCallback/1280/720/real_time", "BM_Memcpy/1280/720/real_time", 1, " us");
    r.PrintRatio("frame 1920x1080, relay to callback / memcpy", benchutil::kRealTime,
                 "BM_RelayToRawCallback/1920/1080/real_time", "BM_Memcpy/1920/1080/real_time", 1, " us");
    r.PrintRatio("frames per second 1280x720, relay", "items_per_second", "BM_RelayToRawCallback/1280/720/real_time",
                 "BM_Memcpy/1280/720/real_time");
    r.PrintRatio("frames per second 1920x1080, relay", "items_per_second", "BM_RelayToRawCallback/1920/1080/real_time",
                 "BM_Memcpy/1920/1080/real_time");
}

}  // namespace

int main(int argc, char** argv) {
    Framework framework;
    framework.SetUp();
    if (!Framework::Factory()) return 1;
    int code;
    {
        Pair pair;
        if (pair.Start()) g_pair = &pair;
        code = benchutil::RunAndPrintRatios(argc, argv, PrintRatios);
        g_pair = nullptr;
        pair.Stop();
    }
    framework.TearDown();
    return code;
}
