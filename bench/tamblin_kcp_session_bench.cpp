// A half-reliable KCP session between two Tamblin instances (created by
// class id through the stand-in core) against ENet's reliable channel, both through the same
// seeded lossy UDP relay with a 5 ms delay each way. Each run sends the same
// paced stream of messages that carry their send time; the receiver records
// the delay of every message. Reported per loss rate: goodput (payload bytes
// over the time from the first send to the last delivery) and the p99 delay,
// then the Tamblin / ENet ratios.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "IComponentFactory.h"
#include "LossyUdpRelay.h"
#include "frameworksdk/FrameworkBootstrap.h"
#include "tamblin/ITamblin2.h"

namespace {

// Sends 3,000 paced messages through a lossy relay, once over ENet and once over an ITamblin2
// session, and compares goodput and p99 delay. In each run one loop sends what is due, polls both
// ends and hands arrivals to Tally, which reads index and send time from the message itself.
// RunEnet and RunTamblin share a signature so that Measure can time either. main has to initialise
// ENet and obtain g_factory before the benchmarks start, because the runs depend on both.
constexpr int kMessages = 3000;
constexpr size_t kMessageSize = 1000;
// With 1,000-byte messages this offers 1 MB per second, which is also the ceiling for goodput.
constexpr int kPaceUs = 1000;  // one message per millisecond
constexpr int kDelayMs = 5;    // each way, in the relay
constexpr uint32_t kSeed = 20261219;
// The limit covers connecting and sending together, as each run sets its deadline before the
// handshake.
constexpr int kGiveUpMs = 60000;  // a run that delivers less is reported as it stands

using Clock = std::chrono::steady_clock;

// Sender and receiver share this process and its steady clock, so their times can be subtracted
// directly and wall clock changes have no effect.
uint64_t NowUs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count());
}

// The defaults describe a run that failed before measuring: nothing delivered and all figures
// zero.
struct RunResult {
    double goodputMBps = 0;
    double p99Ms = 0;
    int delivered = 0;
    int duplicates = 0;
    int outOfOrder = 0;
};

// Receiver side bookkeeping shared by both transports.
class Tally {
public:
    // Has to be called before the first send, since goodput is measured from this moment.
    void Start() { m_first = NowUs(); }
    void Receive(const uint8_t* p, size_t len) {
        // The header is a 4-byte index and an 8-byte send time, 12 bytes in all. memcpy is used
        // because the time starts at offset 4 and may be unaligned.
        if (len < 12) return;
        uint32_t seq;
        uint64_t sent;
        memcpy(&seq, p, 4);
        memcpy(&sent, p + 4, 8);
        const uint64_t now = NowUs();
        // Guards the index into m_seen. It also discards the greeting of RunTamblin, whose 0xFF
        // bytes read as index 4294967295.
        if (seq >= m_seen.size()) return;
        // A repeat is only counted; it adds neither a delay nor bytes, so Delivered is the number
        // of distinct messages.
        if (m_seen[seq]) {
            ++m_duplicates;
            return;
        }
        m_seen[seq] = true;
        // Compares with the previous new arrival, not with the highest index so far. The order 0,
        // 2, 1, 3 counts one, and so does 5, 1, 2. Starting m_last at -1 keeps index 0 from
        // counting when it comes first.
        if (static_cast<int64_t>(seq) < m_last) ++m_outOfOrder;
        m_last = seq;
        m_delays.push_back(static_cast<double>(now - sent) / 1000.0);
        m_bytes += len;
        m_lastDelivery = now;
    }
    int Delivered() const { return static_cast<int>(m_delays.size()); }
    RunResult Result() {
        RunResult r;
        r.delivered = Delivered();
        r.duplicates = m_duplicates;
        r.outOfOrder = m_outOfOrder;
        if (!m_delays.empty()) {
            std::sort(m_delays.begin(), m_delays.end());
            // 3,000 delays give index 2970. A short run takes the percentile of what did arrive:
            // 100 delays give index 99, the largest.
            r.p99Ms = m_delays[std::min(m_delays.size() - 1, m_delays.size() * 99 / 100)];
            // The span ends at the last new delivery, so waiting for messages that never came does
            // not lower goodput.
            const double secs = static_cast<double>(m_lastDelivery - m_first) / 1e6;
            r.goodputMBps = secs > 0 ? static_cast<double>(m_bytes) / secs / 1e6 : 0;
        }
        return r;
    }

private:
    std::vector<bool> m_seen = std::vector<bool>(kMessages, false);
    std::vector<double> m_delays;
    uint64_t m_first = 0;
    uint64_t m_lastDelivery = 0;
    size_t m_bytes = 0;
    int64_t m_last = -1;
    int m_duplicates = 0;
    int m_outOfOrder = 0;
};

// The send time is taken here, so a message must be built right before it is sent or the wait
// would count as delay. Index and time are in native byte order, which suffices within one
// process.
std::vector<uint8_t> Message(uint32_t seq) {
    std::vector<uint8_t> m(kMessageSize, static_cast<uint8_t>(seq));
    const uint64_t now = NowUs();
    memcpy(m.data(), &seq, 4);
    memcpy(m.data() + 4, &now, 8);
    return m;
}

tamblin_test::UdpLinkProfile Link(double loss) {
    tamblin_test::UdpLinkProfile p;
    p.loss = loss;
    p.delayMs = kDelayMs;
    return p;
}

// --- ENet ---------------------------------------------------------------------

RunResult RunEnet(double loss) {
    RunResult failed;
    ENetAddress bind{};
    // ENet takes the host in network byte order but the port in host order. Port 0 lets the system
    // choose, and the result is read from server->address below.
    bind.host = htonl(INADDR_LOOPBACK);
    bind.port = 0;
    ENetHost* server = enet_host_create(&bind, 4, 1, 0, 0);
    ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!server || !client) return failed;
    tamblin_test::LossyUdpRelay relay;
    if (!relay.Start(server->address.port, kSeed)) return failed;
    relay.SetForward(Link(loss));
    relay.SetBackward(Link(loss));
    ENetAddress to{};
    to.host = htonl(INADDR_LOOPBACK);
    // The client connects to the relay, not to the server, so traffic in both directions meets the
    // loss and the delay.
    to.port = relay.Port();
    ENetPeer* peer = enet_host_connect(client, &to, 1, 0);
    bool connected = false;
    Tally tally;
    ENetEvent ev;
    const uint64_t deadline = NowUs() + static_cast<uint64_t>(kGiveUpMs) * 1000;
    // Both hosts are serviced in turn because this one thread must also produce the server's half
    // of the handshake. The server's events are discarded here.
    while (!connected && NowUs() < deadline) {
        while (enet_host_service(client, &ev, 0) > 0)
            if (ev.type == ENET_EVENT_TYPE_CONNECT) connected = true;
        while (enet_host_service(server, &ev, 0) > 0) {
        }
        usleep(200);
    }
    if (!connected) return failed;
    tally.Start();
    int sent = 0;
    uint64_t nextSend = NowUs();
    while (tally.Delivered() < kMessages && NowUs() < deadline) {
        // Sends everything that is due, not just one message. A pass that begins 3 ms after
        // nextSend sends four, so a slow pass does not lower the average rate.
        while (sent < kMessages && NowUs() >= nextSend) {
            std::vector<uint8_t> m = Message(static_cast<uint32_t>(sent));
            // Without the no-allocate flag ENet copies the bytes, so m may go out of scope at
            // once. The queued packet then belongs to ENet.
            enet_peer_send(peer, 0, enet_packet_create(m.data(), m.size(), ENET_PACKET_FLAG_RELIABLE));
            ++sent;
            // Advances from the schedule rather than from the current time, so delays in the loop
            // do not add up.
            nextSend += kPaceUs;
        }
        // Servicing the client is what puts queued packets on the wire and handles
        // acknowledgements and retransmissions.
        while (enet_host_service(client, &ev, 0) > 0) {
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        }
        while (enet_host_service(server, &ev, 0) > 0) {
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                tally.Receive(ev.packet->data, ev.packet->dataLength);
                // A received packet belongs to the receiver, and Tally has finished reading it by
                // now.
                enet_packet_destroy(ev.packet);
            }
        }
        usleep(100);
    }
    RunResult r = tally.Result();
    // Drops the peer without a disconnect exchange, which would itself have to cross the lossy
    // link.
    enet_peer_reset(peer);
    enet_host_destroy(client);
    enet_host_destroy(server);
    relay.Stop();
    return r;
}

// --- Tamblin --------------------------------------------------------------------

std::atomic<RV_UINT16> g_accepted{0};

BOOL OnAccepted(UINT, WPARAM event, LPARAM session, RV_UINT, RV_UINT) {
    if (static_cast<RV_INT32>(event) == SESSION_EVENT_ACCEPTED) g_accepted = static_cast<RV_UINT16>(session);
    return TRUE;
}

BOOL Ignore(UINT, WPARAM, LPARAM, RV_UINT, RV_UINT) { return TRUE; }

IComponentFactory* g_factory = nullptr;

// A transport component created by class id through the stand-in core, started in server mode.
ITamblin2* NewTamblin() {
    ITamblin2* t = nullptr;
    if (!g_factory ||
        FAILED(g_factory->CreateComponent(CLSID_Tamblin2, IID_ITamblin2, nullptr, reinterpret_cast<void**>(&t))) || !t)
        return nullptr;
    // A component that does not start is released here. On success the reference passes to the
    // caller, which must stop and release it.
    if (FAILED(t->Start(TRUE))) {
        t->Release();
        return nullptr;
    }
    return t;
}

// Binds to port 0, reads the number the system chose and closes the socket. Another process can
// take the port before the listener binds it, so the caller has to be ready to try again.
RV_UINT16 FreeUdpPort() {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

RunResult RunTamblin(double loss) {
    RunResult r;
    constexpr RV_UINT16 kApp = 41;
    ITamblin2* server = NewTamblin();
    ITamblin2* client = NewTamblin();
    RV_UINT16 port = 0;
    // Up to 20 fresh ports are tried; if none can be listened on, port stays 0 and the run goes
    // straight to the cleanup.
    for (int i = 0; server && client && i < 20 && !port; ++i) {
        const RV_UINT16 p = FreeUdpPort();
        if (server->AddUdpListen2(htonl(INADDR_LOOPBACK), p, TRUE)) port = p;
    }
    WBASE_NOTIFY accept{};
    accept.nNotifyMode = WBASE_NOTIFYMODE_CALLBACK;
    accept.nMsgID = 1;
    accept.pCallback = OnAccepted;
    // Cleared before the callback is registered, or the id left by the previous run would pass for
    // a new acceptance.
    g_accepted = 0;
    tamblin_test::LossyUdpRelay relay;
    RV_UINT16 id = 0;
    RV_UINT16 peer = 0;
    if (port && server->RegisterApplication(kApp, &accept, 0) == S_OK && relay.Start(port, kSeed)) {
        // The handshake goes through a clean link; the loss starts with the measurement.
        WBASE_NOTIFY quiet{};
        quiet.nNotifyMode = WBASE_NOTIFYMODE_CALLBACK;
        quiet.pCallback = Ignore;
        const std::string link = "KCP:127.0.0.1:" + std::to_string(relay.Port()) + ";";
        // The link string names the relay's port, so the session's packets pass through the relay
        // instead of going directly to the listener.
        id = client->CreateSession(link.c_str(), SESSIONTYPE_HALFRELIABLE, kApp, &quiet);
        const uint64_t deadline = NowUs() + static_cast<uint64_t>(kGiveUpMs) * 1000;
        bool created = false;
        while (id && !created && NowUs() < deadline) {
            // Every event is freed whatever its type; only SESSION_EVENT_CREATED ends the wait.
            while (SESSION_EVENT* e = client->GetEvent(id)) {
                created = created || e->nEventType == SESSION_EVENT_CREATED;
                client->FreeEvent(id, e);
            }
            usleep(1000);
        }
        // The accepting side sees the session with its first packet.
        std::vector<uint8_t> hello(16, 0xFF);
        if (created) client->Send(id, hello.data(), static_cast<RV_UINT32>(hello.size()));
        while (created && g_accepted == 0 && NowUs() < deadline) usleep(1000);
        peer = g_accepted;
        if (created && peer) {
            relay.SetForward(Link(loss));
            relay.SetBackward(Link(loss));
            Tally tally;
            // Started after the handshake, as in RunEnet, so setup time enters neither goodput
            // figure.
            tally.Start();
            int sent = 0;
            uint64_t nextSend = NowUs();
            while (tally.Delivered() < kMessages && NowUs() < deadline) {
                while (sent < kMessages && NowUs() >= nextSend) {
                    std::vector<uint8_t> m = Message(static_cast<uint32_t>(sent));
                    // A refused send leaves sent and nextSend unchanged. The next pass rebuilds
                    // the same index with a new send time, so time spent refused shows in goodput
                    // but not in p99.
                    if (client->Send(id, m.data(), static_cast<RV_UINT32>(m.size())) != S_OK) break;
                    ++sent;
                    nextSend += kPaceUs;
                }
                while (SESSION_EVENT* e = server->GetEvent(peer)) {
                    // Tally copies what it needs out of the event's buffer before the event is
                    // freed.
                    if (e->nEventType == SESSION_EVENT_DATA) tally.Receive(e->pbData, e->dwDataLen);
                    server->FreeEvent(peer, e);
                }
                usleep(100);
            }
            r = tally.Result();
        }
    }
    // Reached from every stage of setup. Ids still at 0 and instances that were not created are
    // skipped; the others close the session first, then stop, then release.
    if (client) {
        if (id) client->CloseSession(id);
        client->Stop();
        client->Release();
    }
    if (server) {
        if (peer) server->CloseSession(peer);
        server->Stop();
        server->Release();
    }
    relay.Stop();
    return r;
}

void Report(benchmark::State& state, const RunResult& r) {
    state.counters["goodput_MBps"] = r.goodputMBps;
    state.counters["p99_ms"] = r.p99Ms;
    state.counters["delivered"] = r.delivered;
    state.counters["duplicates"] = r.duplicates;
    state.counters["out_of_order"] = r.outOfOrder;
    benchutil::RequireWhole(state, static_cast<uint64_t>(r.delivered), kMessages);
}

// One run of a transport over the relay at the loss the benchmark's argument gives in percent.
void Measure(benchmark::State& state, RunResult (*run)(double)) {
    const double loss = static_cast<double>(state.range(0)) / 100.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        RunResult r = run(loss);
        // The manual time spans the whole run including setup and teardown, so it is longer than
        // the span behind goodput.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        Report(state, r);
    }
}

void BM_TamblinKcpHalfReliable(benchmark::State& state) { Measure(state, RunTamblin); }
void BM_EnetReliable(benchmark::State& state) { Measure(state, RunEnet); }

// One iteration per loss rate, since Report overwrites the counters each time. Iterations(1) and
// UseManualTime add /iterations:1/manual_time to the names, which main has to spell out.
BENCHMARK(BM_EnetReliable)->Arg(0)->Arg(2)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TamblinKcpHalfReliable)
    ->Arg(0)
    ->Arg(2)
    ->Arg(10)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (enet_initialize() != 0) {
        fprintf(stderr, "ENet could not be initialised\n");
        return 1;
    }
    // Creates the factory NewTamblin uses; it must stay valid until the last benchmark has ended.
    if (FWInitFrameWorkFromPath(TRUE, nullptr, nullptr, &g_factory) != S_OK || !g_factory) {
        fprintf(stderr, "the stand-in core could not be loaded\n");
        return 1;
    }
    const int rc = benchutil::RunAndPrintRatios(argc, argv, [](const benchutil::RatioReporter& r) {
        for (const char* loss : {"0", "2", "10"}) {
            const std::string kcp = std::string("BM_TamblinKcpHalfReliable/") + loss + "/iterations:1/manual_time";
            const std::string enet = std::string("BM_EnetReliable/") + loss + "/iterations:1/manual_time";
            const std::string goodput = std::string("goodput KCP/ENet at ") + loss + "% loss";
            const std::string p99 = std::string("p99 delay KCP/ENet at ") + loss + "% loss";
            r.PrintRatio(goodput.c_str(), "goodput_MBps", kcp.c_str(), enet.c_str(), 1, " MB/s");
            r.PrintRatio(p99.c_str(), "p99_ms", kcp.c_str(), enet.c_str(), 1, " ms");
        }
        const double* k = r.Value("p99_ms", "BM_TamblinKcpHalfReliable/10/iterations:1/manual_time");
        const double* e = r.Value("p99_ms", "BM_EnetReliable/10/iterations:1/manual_time");
        // Lower is better and a tie counts as met. If either figure is absent the goal is reported
        // as not measured.
        printf("goal at 10%% loss, p99 delay no worse than ENet's: %s\n",
               !k || !e ? "not measured" : (*k <= *e ? "met" : "NOT met"));
    });
    // The factory reference is given back before the framework that supplied it is shut down.
    g_factory->Release();
    FWReleaseFrameWork();
    enet_deinitialize();
    return rc;
}
