// Frames per second and copy cost of camera pictures from the camera
// stand-in, sent by one meeting's share component through the media relay on
// 127.0.0.1, to the raw-frame callback of another meeting's remote view (two
// clients of one room in the whole application over the stand-in core).
// The camera paces the pictures (at most 60 a second), so the cost is the
// process's CPU time per delivered picture; the baseline is a memcpy of the
// same bytes in the same run.
#include <time.h>

#include <QCoreApplication>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "AVShareTestEnv.h"
#include "BenchUtil.h"
#include "mediarelay/MediaRelay.h"

namespace {

using namespace avsharetest;

constexpr RV_UINT32 kSender = 1001;
constexpr RV_UINT32 kReceiver = 1002;
constexpr int kFrameRate = 60;

double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Counts the received pictures of one size, on the render thread.
class Arrivals {
public:
    static LONG Callback(LPVOID object, BITMAPINFOHEADER* header, PBYTE data, RV_UINT32 length) {
        auto* self = static_cast<Arrivals*>(object);
        if (!self || !header || !data) return 0;
        std::lock_guard<std::mutex> guard(self->m_lock);
        if (static_cast<RV_UINT32>(header->biWidth) == self->m_width &&
            static_cast<RV_UINT32>(header->biHeight) == self->m_height &&
            length >= self->m_width * self->m_height * 3 / 2) {
            ++self->m_count;
            self->m_changed.notify_all();
        }
        return 0;
    }
    void Expect(RV_UINT32 width, RV_UINT32 height) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_width = width;
        m_height = height;
        m_count = 0;
    }
    uint64_t Count() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_count;
    }
    bool WaitCount(uint64_t count) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_count >= count; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    RV_UINT32 m_width = 0, m_height = 0;
    uint64_t m_count = 0;
};

// Sender and receiver meetings of one application, the receiver showing the
// sender's first camera.
struct Clients {
    bool Start() {
        meetingcore::ResetMeetingParts();
        meetingcore::InstallMeetingParts();
        if (!meetingcore::MeetingParts().user_manager.Installed()) {
            meetingcore::InstallPart(&meetingcore::MeetingParts().user_manager,
                                     [] { return new meetingcore::MeetingUserManager(); });
        }
        if (!relay.Start(0) || run.Start() != appenv::Step::Done) return false;
        sender = DataOf(run.meeting);
        if (!meetingcore::CVApplication::GetInstance()->CreateMeeting(run.app_pump, nullptr, &second) ||
            !second->InitMeetingComponent()) {
            return false;
        }
        receiver = DataOf(second);
        if (!sender || !receiver || !sender->av_share || !receiver->av_share) return false;
        // A room that allows the camera's rate, so that no picture is dropped on the way.
        if (!LoginClients(sender, kSender, receiver, kReceiver, relay.Port(), &observer_a, &observer_b, kFrameRate)) {
            return false;
        }
        std::vector<int> cameras;
        sender->av_share->GetLocalVideoDevice(cameras);
        if (cameras.empty()) return false;
        local.channel = static_cast<meetingcore::RV_BYTE>(cameras.front());
        local.area = RECT{0, 0, 320, 240};
        if (!sender->av_share->CreateLocalVideoView(&local, nullptr, nullptr, nullptr) || !local.device) return false;
        remote.user = kSender;
        remote.channel = local.channel;
        remote.area = RECT{0, 0, 320, 240};
        if (!receiver->av_share->CreateRemoteVideoView(&remote, nullptr, &arrivals, &Arrivals::Callback)) return false;
        receiver->av_share->RecvVideo(&remote, 2);
        return true;
    }
    // Sets the camera's size and waits for its first picture at that size.
    bool Resize(RV_UINT32 width, RV_UINT32 height) {
        Video_Param param;
        param.CapParam.nCapDevIndex = local.channel;
        param.CapParam.nWidth = static_cast<RV_INT32>(width);
        param.CapParam.nHeight = static_cast<RV_INT32>(height);
        param.CapParam.nFrameRate = kFrameRate;
        arrivals.Expect(width, height);
        return local.device->SetVideoParam(&param) == S_OK && arrivals.WaitCount(1);
    }
    void Stop() {
        if (receiver && remote.render_id) receiver->av_share->DestroyVideoView(&remote, true);
        if (sender && local.render_id) sender->av_share->DestroyVideoView(&local, false);
        if (second) meetingcore::CVApplication::GetInstance()->DestoryMeeting(second);
        second = nullptr;
        run.Shutdown();
        appenv::Drain();
        relay.Stop();
        meetingcore::ResetMeetingParts();
    }

    AppMainThreadPump root;
    appenv::AppRun run{&root};
    mediarelay::MediaRelay relay;
    meetingcore::IMeetingApplication* second = nullptr;
    MeetingDataContainer* sender = nullptr;
    MeetingDataContainer* receiver = nullptr;
    LoginObserver observer_a, observer_b;
    meetingcore::VideoViewInfo local, remote;
    Arrivals arrivals;
};

Clients* g_clients = nullptr;

void BM_CameraToRemoteCallback(benchmark::State& state) {
    const RV_UINT32 w = static_cast<RV_UINT32>(state.range(0)), h = static_cast<RV_UINT32>(state.range(1));
    if (!g_clients || !g_clients->Resize(w, h)) {
        state.SkipWithError("the camera's pictures did not arrive");
        return;
    }
    // Every thread of the road: camera, processors, relay, render, callback.
    const double cpu_start = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    uint64_t next = g_clients->arrivals.Count() + 1;
    for (auto _ : state) {
        if (!g_clients->arrivals.WaitCount(next++)) {
            state.SkipWithError("a picture did not arrive");
            break;
        }
    }
    const double cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_start;
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w * h * 3 / 2));
    state.counters["cpu_us_per_frame"] = state.iterations() ? cpu * 1e6 / static_cast<double>(state.iterations()) : 0;
}

void BM_Memcpy(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0) * state.range(1) * 3 / 2);
    std::vector<BYTE> from(size, 0x5A), to(size);
    // This thread only: the application's threads keep running beside it.
    const double cpu_start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    const double cpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu_start;
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
    state.counters["cpu_us_per_frame"] = state.iterations() ? cpu * 1e6 / static_cast<double>(state.iterations()) : 0;
}

// A second of pictures per size.
BENCHMARK(BM_CameraToRemoteCallback)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Iterations(kFrameRate)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Args({1280, 720})->Args({1920, 1080})->UseRealTime()->Unit(benchmark::kMicrosecond);

void PrintRatios(const benchutil::RatioReporter& r) {
    for (const char* size : {"1280/720", "1920/1080"}) {
        const std::string ours = std::string("BM_CameraToRemoteCallback/") + size + "/iterations:60/real_time";
        const std::string base = std::string("BM_Memcpy/") + size + "/real_time";
        const std::string cost = std::string("CPU per picture ") + size + ", camera to remote callback / memcpy";
        const std::string rate = std::string("pictures per second ") + size + ", camera to remote callback / memcpy";
        r.PrintRatio(cost.c_str(), "cpu_us_per_frame", ours.c_str(), base.c_str(), 1, " us");
        r.PrintRatio(rate.c_str(), "items_per_second", ours.c_str(), base.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int code = 1;
    {
        Clients clients;
        if (clients.Start()) g_clients = &clients;
        code = benchutil::RunAndPrintRatios(argc, argv, PrintRatios);
        g_clients = nullptr;
        clients.Stop();
    }
    return code;
}
