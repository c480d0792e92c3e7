// 64 loopback TCP connections through two network layers, each moving 10 MB
// both ways at once; every byte is checked. Each layer's events are taken on
// one working thread that the notify targets post to, as the transport does.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "NetTestUtil.h"

using nettest::Loopback;

namespace {

constexpr int kConnections = 64;
// Payload only; the 4-byte connection id that the client sends first is not counted in it.
constexpr size_t kBytesEachWay = 10 * 1024 * 1024;
constexpr size_t kChunk = 64 * 1024;
constexpr size_t kTable = 1024 * 1024;

// Stream byte i of connection c in direction d is Table()[(i + Base(c, d)) % kTable];
// the table repeats its first kChunk bytes at its end so any chunk is contiguous.
const std::vector<RV_UINT8>& Table() {
    // A local static is initialised once even when several threads arrive together, which matters
    // because the working threads of both sides read the table.
    static const std::vector<RV_UINT8> table = [] {
        std::vector<RV_UINT8> t(kTable + kChunk);
        // The fixed seed gives the same bytes in each run, so a reported offset can be looked at
        // again.
        std::mt19937 gen(12345);
        for (size_t i = 0; i < kTable; ++i) t[i] = static_cast<RV_UINT8>(gen());
        std::memcpy(t.data() + kTable, t.data(), kChunk);
        return t;
    }();
    return table;
}

// Gives each connection and direction its own start in the table, so bytes that stray to another
// stream do not match. For connection 1, direction 0 starts at 7919 and direction 1 at 7919 +
// 104729 = 112648.
size_t Base(RV_UINT32 id, int direction) { return (id * 7919u + direction * 104729u) % kTable; }

// The pointer is good for at most kChunk bytes. The latest start is kTable - 1, and a full chunk
// from there runs into the copy at the table's end; callers with more data must ask again for each
// chunk.
const RV_UINT8* StreamAt(RV_UINT32 id, int direction, size_t offset) {
    return Table().data() + (offset + Base(id, direction)) % kTable;
}

// One layer with its working thread.
class Side {
public:
    // The thread starts inside the initialiser list and uses the other members at once. That works
    // because m_thread is declared last, so they are all built before it.
    Side(IWNetwork* net, bool client, std::atomic<int>& done)
        : m_net(net), m_client(client), m_done(done), m_thread([this] { Run(); }) {}

    ~Side() { Stop(); }

    // Ends the working thread; the notify target stays usable until the
    // object goes, so the layer may still be told things meanwhile.
    void Stop() {
        {
            // The flag changes under the lock so that the working thread cannot test it, miss the
            // change and then sleep through the wake-up.
            std::lock_guard<std::mutex> lk(m_lock);
            m_stop = true;
        }
        m_cv.notify_all();
        // The test calls Stop itself and the destructor calls it again; joinable is false the
        // second time, so the join is skipped.
        if (m_thread.joinable()) m_thread.join();
    }

    WBASE_NOTIFY Target() {
        WBASE_NOTIFY n;
        n.nNotifyMode = WBASE_NOTIFYMODE_CALLBACK;
        n.nMsgID = 201;
        n.pCallback = &Side::Callback;
        // The object's address travels as the user value and Callback turns it back. The Side must
        // therefore stay in place for as long as the layer can still call the target.
        n.dwUserData = reinterpret_cast<RV_UINT>(this);
        return n;
    }

    // Returns a copy made under the lock, since the main thread polls this while the working
    // thread may be adding text.
    std::string Errors() {
        std::lock_guard<std::mutex> lk(m_lock);
        return m_errors;
    }

    // Sockets the working thread has seen; read after the run.
    std::vector<RV_UINT32> Sockets() {
        std::lock_guard<std::mutex> lk(m_lock);
        return m_sockets;
    }

private:
    // Progress of one socket. Sent counts bytes the layer has accepted, received counts bytes
    // already compared, and neither includes the id header. Finished is set once, so an endpoint
    // adds to the shared total a single time.
    struct Endpoint {
        RV_UINT32 id = 0;
        bool known = false;  // the server learns the id from the first 4 bytes
        RV_UINT8 header[4] = {};
        size_t headerLen = 0;
        bool headerSent = false;
        size_t sent = 0, received = 0;
        bool finished = false;
    };

    // Does no network work: it queues the socket handle from the notice and wakes the working
    // thread, so the caller is held up only for the short lock.
    static BOOL Callback(UINT, WPARAM, LPARAM l, RV_UINT, RV_UINT user) {
        auto* self = reinterpret_cast<Side*>(user);
        {
            std::lock_guard<std::mutex> lk(self->m_lock);
            self->m_queue.push_back(static_cast<RV_UINT32>(l));
        }
        self->m_cv.notify_one();
        return TRUE;
    }

    void Run() {
        for (;;) {
            RV_UINT32 sock;
            {
                std::unique_lock<std::mutex> lk(m_lock);
                m_cv.wait(lk, [&] { return m_stop || !m_queue.empty(); });
                // Stopping wins over queued handles; what is left in the queue is dropped.
                if (m_stop) return;
                sock = m_queue.front();
                m_queue.pop_front();
            }
            // Called with the lock released, because Drain reaches Remember and Fail, which take
            // the same non-recursive mutex.
            Drain(sock);
        }
    }

    void Fail(RV_UINT32 sock, const std::string& what) {
        std::lock_guard<std::mutex> lk(m_lock);
        m_errors += "socket " + std::to_string(sock) + ": " + what + "\n";
    }

    // Takes events until none is left. A notice comes only when a queue turns from empty to
    // non-empty, so stopping early could leave events that nobody is told about again.
    void Drain(RV_UINT32 sock) {
        while (WNET_EVENT* ev = m_net->TcpGetEvent(sock, 0)) {
            // The first event of a socket creates its entry. References into a std::map stay valid
            // when others are added.
            Endpoint& ep = m_endpoints[sock];
            switch (ev->nEventType) {
                case WNET_TCP_CONNECTED:
                    // The connection number was given to TcpConnect as the user value and comes
                    // back with this event, so the client knows its id without a header.
                    ep.id = static_cast<RV_UINT32>(ev->dwUserData);
                    ep.known = true;
                    Remember(sock);
                    Pump(sock, ep);
                    break;
                // The server sends nothing yet: it cannot pick its stream until the id has
                // arrived.
                case WNET_TCP_ACCEPTED: Remember(sock); break;
                case WNET_TCP_DATA: Receive(sock, ep, ev->pData, static_cast<size_t>(ev->nDataLen)); break;
                case WNET_TCP_SEND_COMPLETE: Pump(sock, ep); break;
                default:
                    // Other events, such as the peer closing, are expected once both directions
                    // are complete; before that they count as an error.
                    if (!ep.finished) Fail(sock, "event " + std::to_string(ev->nEventType) + " before the end");
                    break;
            }
            // Freed after the switch, because Receive compares directly against the event's
            // buffer.
            m_net->TcpFreeEvent(sock, ev);
        }
    }

    void Remember(RV_UINT32 sock) {
        std::lock_guard<std::mutex> lk(m_lock);
        m_sockets.push_back(sock);
    }

    void Receive(RV_UINT32 sock, Endpoint& ep, const RV_UINT8* data, size_t len) {
        if (!m_client && !ep.known) {
            // TCP may split the header anywhere. With blocks of 3 and then 5 bytes, the first call
            // stores 3 and returns; the second takes 1, learns the id and checks the remaining 4
            // as stream data.
            size_t take = std::min(len, 4 - ep.headerLen);
            std::memcpy(ep.header + ep.headerLen, data, take);
            ep.headerLen += take;
            data += take;
            len -= take;
            if (ep.headerLen < 4) return;
            std::memcpy(&ep.id, ep.header, 4);
            ep.known = true;
            // Knowing the id, the server can begin its own direction. The rest of this block is
            // still checked below.
            Pump(sock, ep);
        }
        // The client sends direction 0 and receives direction 1; the server does the reverse.
        int direction = m_client ? 1 : 0;
        while (len > 0) {
            // An event may hold more than kChunk bytes, but StreamAt promises no more than that in
            // one piece.
            size_t n = std::min(len, kChunk);
            // Tested before the comparison, because the table wraps round and would go on matching
            // beyond the end of the stream.
            if (ep.received + n > kBytesEachWay) {
                Fail(sock, "more bytes than were sent");
                return;
            }
            if (std::memcmp(data, StreamAt(ep.id, direction, ep.received), n) != 0) {
                Fail(sock, "bytes differ near offset " + std::to_string(ep.received));
                return;
            }
            ep.received += n;
            data += n;
            len -= n;
        }
        Check(ep);
    }

    // Sends as much as the layer accepts and leaves the position in the endpoint, so a later call
    // carries on from there. It runs on connecting, on learning the id and on each send
    // completion.
    void Pump(RV_UINT32 sock, Endpoint& ep) {
        if (!ep.known) return;
        if (m_client && !ep.headerSent) {
            // The id goes out in the machine's own byte order, which suits two ends in one
            // process. A refused send takes nothing, so the whole header is tried again next time.
            RV_INT32 r = m_net->TcpSend(sock, reinterpret_cast<const BYTE*>(&ep.id), 4);
            if (r == WNET_WOULD_BLOCK) return;
            if (r != WNET_OK) return Fail(sock, "header send gave " + std::to_string(r));
            ep.headerSent = true;
        }
        int direction = m_client ? 0 : 1;
        while (ep.sent < kBytesEachWay) {
            size_t n = std::min(kChunk, kBytesEachWay - ep.sent);
            RV_INT32 r = m_net->TcpSend(sock, StreamAt(ep.id, direction, ep.sent), static_cast<RV_UINT32>(n));
            if (r == WNET_WOULD_BLOCK) return;  // WNET_TCP_SEND_COMPLETE follows
            if (r != WNET_OK) return Fail(sock, "send gave " + std::to_string(r));
            ep.sent += n;
        }
        // Either direction may end last, so both Pump and Receive finish with this check.
        Check(ep);
    }

    // Each connection has an endpoint on either side, so 64 connections bring the shared count to
    // 128.
    void Check(Endpoint& ep) {
        if (!ep.finished && ep.sent == kBytesEachWay && ep.received == kBytesEachWay) {
            ep.finished = true;
            m_done.fetch_add(1);
        }
    }

    IWNetwork* m_net;
    bool m_client;
    std::atomic<int>& m_done;
    std::map<RV_UINT32, Endpoint> m_endpoints;  // working thread only
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::deque<RV_UINT32> m_queue;
    std::vector<RV_UINT32> m_sockets;
    std::string m_errors;
    bool m_stop = false;
    std::thread m_thread;
};

TEST(TcpStress, SixtyFourConnectionsMoveTenMegabytesEachWayIntact) {
    std::atomic<int> done{0};
    {
        nettest::Network serverNet, clientNet;
        Side server(serverNet.get(), false, done);
        Side client(clientNet.get(), true, done);
        WBASE_NOTIFY serverTarget = server.Target();
        WBASE_NOTIFY clientTarget = client.Target();
        RV_UINT16 port = 0;
        RV_UINT32 listener = nettest::ListenAnywhere(serverNet.get(), &serverTarget, port);
        ASSERT_NE(0u, listener);
        // The loop index becomes the user value and so the connection id that selects the streams.
        for (int i = 0; i < kConnections; ++i)
            ASSERT_NE(0u, clientNet->TcpConnect(Loopback(), port, 0, &clientTarget, static_cast<RV_UINT>(i)));

        // Polls every 10 ms for up to 500 seconds, but leaves as soon as either side reports an
        // error.
        for (int waited = 0; done.load() < 2 * kConnections && waited < 500000; waited += 10) {
            if (!server.Errors().empty() || !client.Errors().empty()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ("", server.Errors());
        EXPECT_EQ("", client.Errors());
        EXPECT_EQ(2 * kConnections, done.load());

        // Both lists are read while the working threads still run, hence the copies that Sockets
        // returns. Closing everything by hand lets each result be checked.
        for (RV_UINT32 s : client.Sockets()) EXPECT_EQ(S_OK, clientNet->TcpClose(s));
        for (RV_UINT32 s : server.Sockets()) EXPECT_EQ(S_OK, serverNet->TcpClose(s));
        EXPECT_EQ(S_OK, serverNet->TcpCloseListen(listener));
        // Working threads first, then the layers (their I/O threads may still
        // tell the targets until they stop), then the targets.
        server.Stop();
        client.Stop();
        serverNet.Reset();
        clientNet.Reset();
    }
    EXPECT_EQ(0, StandinNetworkLiveObjects());
    EXPECT_EQ(0, StandinNetworkLiveSockets());
    EXPECT_EQ(0, StandinNetworkLiveEvents());
}

}  // namespace
