// Loopback TCP throughput through the stand-in network layer against a plain
// blocking socket pair moving the same bytes in the same run; the ratio is
// printed at the end.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "BenchUtil.h"
#include "StandinNetwork.h"

namespace {

// Moves 64 MiB per iteration over loopback TCP in 64 KiB chunks, once through an IWNetwork and
// once through plain blocking sockets. In both benchmarks a sender thread lives for one iteration
// while the benchmark thread receives. The layer signals progress by callback, which Waker turns
// into a counter that NextEvent waits on; the plain version blocks in send and recv instead.
// PrintRatios divides the two bytes_per_second figures.
constexpr size_t kBytesPerIteration = 64 * 1024 * 1024;
constexpr size_t kChunk = 64 * 1024;

RV_UINT32 Loopback() { return htonl(INADDR_LOOPBACK); }

// A notify target that wakes whoever waits on it.
class Waker {
public:
    WBASE_NOTIFY Target() {
        WBASE_NOTIFY n;
        n.nNotifyMode = WBASE_NOTIFYMODE_CALLBACK;
        n.nMsgID = 201;
        n.pCallback = &Waker::Callback;
        // The raw address travels as user data and Callback casts it back, so a Waker must not
        // move while a target made from it is in use.
        n.dwUserData = reinterpret_cast<RV_UINT>(this);
        return n;
    }
    RV_UINT64 Seen() {
        std::lock_guard<std::mutex> lk(m_lock);
        return m_count;
    }
    RV_UINT32 LastSocket() {
        std::lock_guard<std::mutex> lk(m_lock);
        return m_last;
    }
    // Returns after 20 ms even if nothing came, so callers must poll again. The predicate tests
    // the count, so a callback that ran before the wait began is not lost.
    void WaitBeyond(RV_UINT64 seen) {
        std::unique_lock<std::mutex> lk(m_lock);
        m_cv.wait_for(lk, std::chrono::milliseconds(20), [&] { return m_count > seen; });
    }

private:
    static BOOL Callback(UINT, WPARAM, LPARAM l, RV_UINT, RV_UINT user) {
        auto* self = reinterpret_cast<Waker*>(user);
        {
            std::lock_guard<std::mutex> lk(self->m_lock);
            ++self->m_count;
            self->m_last = static_cast<RV_UINT32>(l);
        }
        // Notified after the lock is released, so a woken waiter does not run straight into a held
        // mutex.
        self->m_cv.notify_all();
        return TRUE;
    }
    std::mutex m_lock;
    std::condition_variable m_cv;
    RV_UINT64 m_count = 0;
    RV_UINT32 m_last = 0;
};

// Takes the socket's next event, waiting for it.
WNET_EVENT* NextEvent(IWNetwork* net, RV_UINT32 sock, Waker& waker) {
    for (;;) {
        // The count is read before polling. A callback that lands just after an empty TcpGetEvent
        // then already exceeds seen, and the wait ends at once. The event returned must be freed
        // by the caller with TcpFreeEvent.
        RV_UINT64 seen = waker.Seen();
        if (WNET_EVENT* ev = net->TcpGetEvent(sock, 0)) return ev;
        waker.WaitBeyond(seen);
    }
}

void BM_LayerLoopbackTcp(benchmark::State& state) {
    Waker serverWaker, clientWaker;  // outlive the layer's I/O thread
    IWNetwork* net = CreateStandinNetwork();
    WBASE_NOTIFY serverTarget = serverWaker.Target(), clientTarget = clientWaker.Target();
    RV_UINT32 listener = 0;
    RV_UINT16 port = 0;
    // Tries ports 41000 to 41999 until one listens; port keeps the last one tried, which is the
    // one to connect to.
    for (RV_UINT16 p = 41000; p < 42000 && !listener; ++p) {
        listener = net->TcpListen(Loopback(), p, &serverTarget);
        port = p;
    }
    RV_UINT32 client = net->TcpConnect(Loopback(), port, 0, &clientTarget, 0);
    WNET_EVENT* ev = NextEvent(net, client, clientWaker);
    // The type is copied out first because the event is freed before the check.
    bool connected = ev->nEventType == WNET_TCP_CONNECTED;
    net->TcpFreeEvent(client, ev);
    if (!listener || !connected) {
        state.SkipWithError("no loopback connection");
        net->Release();
        return;
    }
    // The accepted socket is the one the listener's target is told about.
    while (serverWaker.Seen() == 0) serverWaker.WaitBeyond(0);
    RV_UINT32 server = serverWaker.LastSocket();
    // Nothing has been sent yet, so the event dropped here cannot hold payload that the receive
    // loop should count.
    ev = NextEvent(net, server, serverWaker);
    net->TcpFreeEvent(server, ev);

    std::vector<BYTE> chunk(kChunk, 0x5A);
    for (auto _ : state) {
        std::thread sender([&] {
            size_t sent = 0;
            while (sent < kBytesPerIteration) {
                // WNET_OK counts the whole chunk as sent. On WNET_WOULD_BLOCK sent stays put, so
                // the same chunk is offered again after the wait.
                RV_INT32 r = net->TcpSend(client, chunk.data(), static_cast<RV_UINT32>(kChunk));
                if (r == WNET_OK) {
                    sent += kChunk;
                    continue;
                }
                if (r != WNET_WOULD_BLOCK) return;
                // Other events of the client socket are freed and skipped until the send
                // completion shows up.
                for (;;) {
                    WNET_EVENT* e = NextEvent(net, client, clientWaker);
                    bool complete = e->nEventType == WNET_TCP_SEND_COMPLETE;
                    net->TcpFreeEvent(client, e);
                    if (complete) break;
                }
            }
        });
        size_t received = 0;
        // Data events need not match the sender's chunks, so their lengths are summed until
        // 67,108,864 bytes have arrived.
        while (received < kBytesPerIteration) {
            WNET_EVENT* e = NextEvent(net, server, serverWaker);
            if (e->nEventType == WNET_TCP_DATA) received += static_cast<size_t>(e->nDataLen);
            bool broken = e->nEventType == WNET_TCP_CLOSED;
            net->TcpFreeEvent(server, e);
            if (broken) break;
        }
        // The sender uses chunk and net by reference, and destroying an unjoined thread would
        // terminate the program.
        sender.join();
        if (received < kBytesPerIteration) state.SkipWithError("connection broke");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytesPerIteration);
    net->Release();
}

void BM_PlainBlockingLoopbackTcp(benchmark::State& state) {
    int lfd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(lfd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in a;
    std::memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = Loopback();
    socklen_t len = sizeof(a);
    // Port 0 lets the kernel choose; getsockname writes the chosen port back into a, which the
    // connect below uses.
    if (::bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(lfd, 1) != 0 ||
        ::getsockname(lfd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        state.SkipWithError("no listening socket");
        ::close(lfd);
        return;
    }
    int cfd = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(cfd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    // One thread can connect first and accept afterwards because the kernel completes the
    // connection in the listen backlog.
    int sfd = ::accept(lfd, nullptr, nullptr);
    std::vector<char> out(kChunk, 0x5A), in(kChunk);
    for (auto _ : state) {
        std::thread sender([&] {
            size_t sent = 0;
            while (sent < kBytesPerIteration) {
                // A short send only advances sent by n. Restarting at the front of the buffer is
                // fine since its bytes are all equal. MSG_NOSIGNAL turns a broken connection into
                // an error return instead of SIGPIPE.
                ssize_t n = ::send(cfd, out.data(), kChunk, MSG_NOSIGNAL);
                if (n <= 0) return;
                sent += static_cast<size_t>(n);
            }
        });
        size_t received = 0;
        while (received < kBytesPerIteration) {
            ssize_t n = ::recv(sfd, in.data(), in.size(), 0);
            if (n <= 0) break;
            received += static_cast<size_t>(n);
        }
        sender.join();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytesPerIteration);
    ::close(sfd);
    ::close(cfd);
    ::close(lfd);
}

// UseRealTime makes rates follow wall time, as the sender thread's work is outside the benchmark
// thread's CPU time. It also adds the /real_time suffix that PrintRatios looks up.
BENCHMARK(BM_LayerLoopbackTcp)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBlockingLoopbackTcp)->UseRealTime()->Unit(benchmark::kMillisecond);

void PrintRatios(const benchutil::RatioReporter& r) {
    r.PrintRatio("loopback TCP throughput, layer / plain sockets", "bytes_per_second", "BM_LayerLoopbackTcp/real_time",
                 "BM_PlainBlockingLoopbackTcp/real_time", 1e6, " MB/s");
}

}  // namespace

int main(int argc, char** argv) { return benchutil::RunAndPrintRatios(argc, argv, PrintRatios); }
