// Copy + mirror of I420 frames as the frame callback does it, against memcpy
// of the same bytes; texture uploads against new frames drawn by the scene
// graph (goal: one upload per new frame, none for a repaint without one).
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <vector>

#include "BenchUtil.h"
#include "MeetingInside/MeetingRoom/Video/I420Layout.h"
#include "MeetingInside/MeetingRoom/Video/I420Mirror.h"
#include "MeetingInside/MeetingRoom/Video/VideoFrameProvider.h"
#include "MeetingInside/MeetingRoom/Video/VideoRenderItem.h"
#include "MeetingInside/MeetingRoom/Video/VideoRenderNode.h"

namespace {

// Runs two kinds of measurement on synthetic frames built here. The copy benchmarks work on plain
// memory and are compared by time per frame. The upload benchmark puts a provider and an item in a
// real window, forces a draw per iteration and takes the difference of a global upload counter
// around the loop. PrintRatios reads the results back by their full names, sizes and iteration
// count included.
std::vector<unsigned char> Source(int w, int h) {
    std::vector<unsigned char> f(I420Layout::of(w, h).frameSize);
    // The cast keeps the low 8 bits, so the pattern wraps: index 36 gives 252, index 37 gives 259
    // - 256 = 3.
    for (size_t i = 0; i < f.size(); ++i) f[i] = static_cast<unsigned char>(i * 7);
    return f;
}

void BM_CopyAndMirror(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const std::vector<unsigned char> src = Source(w, h);
    const I420Layout layout = I420Layout::of(w, h);
    for (auto _ : state) {
        // The result is returned by value and destroyed within the iteration, so that cost is
        // timed too, while BM_Memcpy reuses one destination buffer.
        QByteArray bytes = i420mirror::copyFrame(src.data(), layout, true);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size()));
}

void BM_Memcpy(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const std::vector<unsigned char> src = Source(w, h);
    std::vector<unsigned char> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size()));
}

BENCHMARK(BM_CopyAndMirror)->Args({1280, 720})->Args({1920, 1080});
BENCHMARK(BM_Memcpy)->Args({1280, 720})->Args({1920, 1080});

// One window with one render item at 640 x 360, drawn by grabbing the window.
struct Scene {
    Scene() {
        window.resize(640, 360);
        item = new VideoRenderItem(window.contentItem());
        item->setSize(QSizeF(640, 360));
        item->setFrameProvider(&provider);
        window.show();
        // A window that is not exposed only prints a notice; the benchmark still runs, and its
        // upload figures then say little.
        if (!QTest::qWaitForWindowExposed(&window)) std::printf("window not exposed: nothing is drawn\n");
    }
    QQuickWindow window;
    VideoFrameProvider provider;
    VideoRenderItem* item;
};

// arg 0: every iteration brings a new frame; arg 1: repaints only.
void BM_Uploads(benchmark::State& state) {
    const bool newFrames = state.range(0) == 0;
    Scene scene;
    const int w = 1280, h = 720;
    const std::vector<unsigned char> src = Source(w, h);
    QByteArray frame(reinterpret_cast<const char*>(src.data()), static_cast<int>(src.size()));
    scene.provider.setRes(w, h);
    scene.provider.setFrameData(frame);
    // Draws the first frame before the counter is read, so the upload that sets up the scene is
    // not charged to the loop.
    scene.window.grabWindow();
    const quint64 start = Shader::uploadCount();
    int64_t frames = 0;
    for (auto _ : state) {
        if (newFrames) {
            // QByteArray is implicitly shared: if the provider still holds these bytes, this write
            // detaches first and leaves its copy unchanged. The first pass writes 0, the value
            // Source already put there, so a new frame here means a setFrameData call, not
            // different content.
            frame[0] = static_cast<char>(frames);
            scene.provider.setFrameData(frame);
            ++frames;
        } else {
            scene.item->update();
        }
        // Grabbing renders the scene before it returns, so the draw for this iteration is done
        // before the next one replaces the frame.
        scene.window.grabWindow();
    }
    const double uploads = static_cast<double>(Shader::uploadCount() - start);
    state.counters["uploads_per_second"] = benchmark::Counter(uploads, benchmark::Counter::kIsRate);
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    // Plain totals beside the rates above, because PrintRatios divides uploads by frames and needs
    // counts that do not depend on elapsed time.
    state.counters["uploads"] = uploads;
    state.counters["frames"] = static_cast<double>(frames);
}

// Iterations(100) adds "/iterations:100" to the reported names; a new count must also go into the
// lookups and the "100 repaints" text in PrintRatios.
BENCHMARK(BM_Uploads)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(100);

void PrintRatios(const benchutil::RatioReporter& r) {
    r.PrintRatio("copy+mirror vs memcpy 1280x720", benchutil::kRealTime, "BM_CopyAndMirror/1280/720",
                 "BM_Memcpy/1280/720", 1, " ns");
    r.PrintRatio("copy+mirror vs memcpy 1920x1080", benchutil::kRealTime, "BM_CopyAndMirror/1920/1080",
                 "BM_Memcpy/1920/1080", 1, " ns");
    const double* uploads = r.Value("uploads", "BM_Uploads/0/iterations:100");
    const double* frames = r.Value("frames", "BM_Uploads/0/iterations:100");
    const double* repaintUploads = r.Value("uploads", "BM_Uploads/1/iterations:100");
    // Value gives pointers, tested before use because a run may have been filtered out; the frame
    // test prevents a division by zero. 100 uploads for 100 frames print 1.000.
    if (uploads && frames && *frames > 0)
        std::printf("ratio uploads per new frame: %.3f (%.0f uploads for %.0f frames)\n", *uploads / *frames, *uploads,
                    *frames);
    else
        std::printf("ratio uploads per new frame: not measured\n");
    if (repaintUploads) std::printf("uploads for 100 repaints without a new frame: %.0f\n", *repaintUploads);
}

}  // namespace

int main(int argc, char** argv) {
    // Must exist before Scene creates a window, and it takes Qt's own options out of argv before
    // the benchmark library parses the rest.
    QGuiApplication app(argc, argv);
    return benchutil::RunAndPrintRatios(argc, argv, PrintRatios);
}
