/*
 * Connects to the relay without blocking, sends the login packet, then serves the connection from
 * one thread that sleeps in poll. Run goes through three stages: WaitConnected, the login reply,
 * and a loop that flushes queued packets, hands received ones to the owner and ticks it. Other
 * threads reach that loop only by queueing under m_lock or setting an atomic flag, then waking it.
 * Start must come before the rest. Stop joins the thread and may be repeated.
 */
#include "RelayLink.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "mediastandin/MediaLog.h"

namespace avmpstandin {

using namespace mediastandin;

namespace {
std::atomic<int> g_live{0};
typedef std::chrono::steady_clock Clock;

int MsUntil(Clock::time_point t) { return PollTimeoutMs(t, Clock::now()); }
}  // namespace

int RelayLink::LiveObjectCount() { return g_live; }

RelayLink::RelayLink(Owner* owner, const sockaddr_in& address, PacketPtr login)
    : m_owner(owner), m_address(address), m_login(std::move(login)) {
    ++g_live;
}

RelayLink::~RelayLink() {
    Stop();
    --g_live;
}

bool RelayLink::Start() {
    if (!m_waker.Valid()) return false;
    m_fd = ConnectNonBlocking(m_address);
    if (m_fd < 0) return false;
    m_thread = std::thread(&RelayLink::Run, this);
    return true;
}

void RelayLink::Stop() {
    // Not joinable when Start failed or an earlier Stop joined already, so the destructor can call
    // this again.
    if (m_thread.joinable()) {
        // The flag is set before the wake-up, so the woken thread finds it.
        m_stop = true;
        m_waker.Wake();
        m_thread.join();
    }
    // Closed only after the join, since the link thread polls and reads this descriptor until it
    // ends.
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
}

void RelayLink::PushControl(PacketPtr packet) {
    if (m_ended) return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A packet the writer does not take causes no wake-up.
        if (!m_writer.PushControl(std::move(packet))) return;
    }
    m_waker.Wake();
}

void RelayLink::PushMedia(const StreamKey& key, RV_UINT8 type, PacketPtr packet) {
    if (m_ended) return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_writer.PushMedia(key, type, std::move(packet));
    }
    m_waker.Wake();
}

void RelayLink::WantTicks() {
    m_tick_wanted = true;
    m_waker.Wake();
}

RV_UINT64 RelayLink::DroppedCount() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_writer.DroppedCount();
}

bool RelayLink::WaitConnected() {
    // One fixed deadline for the whole wait: a wake-up after 5 s leaves poll 10 s of the 15, not a
    // fresh 15.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kLoginTimeoutMs);
    while (!m_stop) {
        pollfd fds[2] = {{m_waker.Fd(), POLLIN, 0}, {m_fd, POLLOUT, 0}};
        int n = poll(fds, 2, MsUntil(deadline));
        if (n == 0) break;
        if (fds[0].revents) m_waker.Drain();
        if (fds[1].revents) {
            int error = 0;
            socklen_t len = sizeof(error);
            // A non-blocking connect reports its end as writable whether it worked or not; only
            // SO_ERROR tells which.
            getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &len);
            if (error == 0) return true;
            MediaLog("MultiAVMP: cannot connect to %s (error %d).\n", AddressText(m_address).c_str(), error);
            return false;
        }
    }
    // A stop request also ends the loop, but is not logged as a timeout.
    if (!m_stop) MediaLog("MultiAVMP: no connection to %s in time.\n", AddressText(m_address).c_str());
    return false;
}

RelayLink::LoginReply RelayLink::HandleLoginReply(const PacketHeader& h, const BYTE* body) {
    if (h.kind != PACKET_LOGIN_REPLY) {
        MediaLog("MultiAVMP: packet kind %u before the login reply, dropped.\n", h.kind);
        // Not a failure: the caller goes on waiting, still under the login deadline.
        return REPLY_NONE;
    }
    // Checked before Get32 reads the body, so a short reply is not read past its end.
    if (h.body_length != kLoginReplyBodySize) {
        MediaLog("MultiAVMP: login reply of %u bytes, login failed.\n", h.body_length);
        return REPLY_REFUSED;
    }
    RV_UINT32 result = Get32(body);
    if (result != LOGIN_OK) {
        MediaLog("MultiAVMP: the relay refused the login (%u).\n", result);
        return REPLY_REFUSED;
    }
    return REPLY_OK;
}

void RelayLink::Run() {
    bool up = false;
    if (!WaitConnected()) {
        m_ended = true;
        if (!m_stop) m_owner->OnLinkDown(false);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_writer.PushControl(m_login);
    }
    // The login gets its own 15 s after the connect, so both stages together may take nearly 30 s.
    Clock::time_point login_deadline = Clock::now() + std::chrono::milliseconds(kLoginTimeoutMs);
    // Already due once the login succeeds, so the first owner tick normally follows in the same
    // pass as the reply.
    Clock::time_point next_tick = Clock::now();
    bool ticking = true;  // the owner asked for its next tick
    std::vector<std::shared_ptr<PacketBytes>> packets;
    bool refused = false;
    while (!m_stop && !refused) {
        bool wants_write;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (!m_writer.FlushTo(m_fd)) break;
            wants_write = m_writer.WantsWrite();
        }
        // With nothing to tick the link sleeps until a packet or a wake-up. A
        // wish ticks one period later, not at once: a new channel's relay
        // answers first whether it has a sender.
        if (!ticking && m_tick_wanted.exchange(false)) {
            ticking = true;
            next_tick = Clock::now() + std::chrono::milliseconds(kTickMs);
        }
        // Before login the wait ends at the login deadline, afterwards at the next tick; with no
        // tick due, -1 waits without limit.
        int timeout = !up ? MsUntil(login_deadline) : ticking ? MsUntil(next_tick) : -1;
        pollfd fds[2] = {{m_waker.Fd(), POLLIN, 0},
                         {m_fd, static_cast<short>(POLLIN | (wants_write ? POLLOUT : 0)), 0}};
        m_sleeping = timeout < 0;
        poll(fds, 2, timeout);
        m_sleeping = false;
        ++m_passes;
        if (fds[0].revents) m_waker.Drain();
        if (m_stop) break;
        if (!up && Clock::now() >= login_deadline) {
            MediaLog("MultiAVMP: no login reply from %s in time.\n", AddressText(m_address).c_str());
            break;
        }
        // Hang-up and error also go to the reader, whose result then ends the loop.
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            packets.clear();
            PacketReader::Result r = m_reader.ReadFrom(m_fd, &packets);
            // Packets that came in before a close are still handed on; the read result is looked
            // at only after this loop.
            for (auto& p : packets) {
                PacketHeader h = ReadHeader(p->data());
                const BYTE* body = p->data() + kHeaderSize;
                if (!up) {
                    LoginReply reply = HandleLoginReply(h, body);
                    if (reply == REPLY_OK) {
                        up = true;
                        m_owner->OnLinkUp();
                    } else if (reply == REPLY_REFUSED) {
                        // The break leaves only the packet loop; the flag ends the link and skips
                        // what followed the refusal.
                        refused = true;
                        break;
                    }
                } else {
                    m_owner->OnLinkPacket(h, p.get());
                }
            }
            if (r == PacketReader::READ_TOO_LONG) MediaLog("MultiAVMP: relay packet too long, link closed.\n");
            if (refused || r != PacketReader::READ_MORE) break;
        }
        if (up && ticking && Clock::now() >= next_tick) {
            // Cleared first: a wish made while the owner looks is seen next time.
            m_tick_wanted = false;
            ticking = m_owner->OnLinkTick();
            ++m_ticks;
            next_tick = Clock::now() + std::chrono::milliseconds(kTickMs);
        }
    }
    // Set before the callback, so that packets the owner pushes from OnLinkDown are dropped rather
    // than queued for a dead link.
    m_ended = true;
    if (!m_stop) m_owner->OnLinkDown(up);
}

}  // namespace avmpstandin
