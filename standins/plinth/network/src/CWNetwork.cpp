/*
 * One I/O thread waits in epoll and turns readiness into events queued on sockets, while callers'
 * threads open, write to and close those sockets by handle. A handle with news goes on m_due;
 * RunDue then notifies the consumer, who takes the event by handle and gives it back. Sockets are
 * held by shared pointer, so one can leave the map while another thread still works on it. A
 * socket's lock is taken before m_mapLock or m_dueLock, never after, and a listener's before its
 * child's. Start must succeed before use, and the last Release ends the thread.
 */
#include "CWNetwork.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "NetEvent.h"
#include "NetLog.h"
#include "StandinNetwork.h"
#include "wbaselib/WTime.h"

namespace plinthnet {
namespace {

// The largest UDP payload over IPv4 is 65507 bytes, so one chunk of 65536 holds a whole datagram.
constexpr size_t kReadChunk = 64 * 1024;
// The per-wake limits keep one busy socket from starving the others: 16 reads of 64 KiB are at
// most 1 MiB of a stream per turn. Epoll is level-triggered here, so what is left over is reported
// again in the next round.
constexpr int kReadsPerWake = 16;
constexpr int kAcceptsPerWake = 64;
constexpr int kDatagramsPerWake = 64;
constexpr RV_UINT32 kLingerMs = 5000;  // how long a closed socket may flush what it was given
constexpr RV_UINT32 kBackoffMs = 100;  // a listener's rest after running out of descriptors
constexpr int kTimedCheckMs = 100;     // how often the timed list is looked at while it holds sockets
constexpr RV_UINT64 kWakeToken = 0;    // epoll data of the wake-up descriptor

std::atomic<RV_INT32> g_liveNetworks{0};
// Process-wide, so a handle never names two sockets, whichever layer made them.
std::atomic<RV_UINT32> g_lastHandle{0};

// Zero is skipped because it means failure to callers and the wake-up descriptor to epoll. With
// the counter at 0xFFFFFFFF the sum wraps to 0, and the second pass returns 1.
RV_UINT32 NextHandle() {
    for (;;) {
        RV_UINT32 h = g_lastHandle.fetch_add(1, std::memory_order_relaxed) + 1;
        if (h != 0) return h;
    }
}

// The address is taken in network byte order and copied as it is; the port comes in host order and
// is converted.
sockaddr_in MakeAddr(RV_UINT32 ip, RV_UINT16 port) {
    sockaddr_in a;
    std::memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = ip;
    a.sin_port = htons(port);
    return a;
}

// Asks the kernel for the address it really bound, which matters when the caller left the port or
// the address as zero. If the query fails, ip and port keep their old values.
void LocalName(int fd, RV_UINT32& ip, RV_UINT16& port) {
    sockaddr_in a;
    socklen_t len = sizeof(a);
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
        ip = a.sin_addr.s_addr;
        port = ntohs(a.sin_port);
    }
}

// Turns off Nagle's algorithm, so a small write does not wait for the acknowledgement of an
// earlier one.
void SetNoDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
}

// These errors mean no progress for now, and callers leave the socket as it is. Other errors are
// judged by each caller, since a stream, a listener and a datagram socket differ in what they
// survive.
bool TransientError(int e) { return e == EAGAIN || e == EWOULDBLOCK || e == EINTR; }

}  // namespace

// m_ioBuffer is shared by the read handlers without a lock, which works because they run on the
// I/O thread alone; code that may run elsewhere needs its own buffer, as in DieTcp.
CWNetwork::CWNetwork() : m_ioBuffer(kReadChunk) { g_liveNetworks.fetch_add(1, std::memory_order_relaxed); }

CWNetwork::~CWNetwork() {
    Shutdown();
    g_liveNetworks.fetch_sub(1, std::memory_order_relaxed);
}

// On failure the descriptors already made stay in their members, and the destructor's Shutdown
// closes them. The thread starts last, when epoll and the wake-up descriptor are ready for it.
bool CWNetwork::Start() {
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_epoll < 0 || m_wake < 0) {
        NetLog("network: epoll or eventfd failed, errno %d", errno);
        return false;
    }
    epoll_event ev;
    std::memset(&ev, 0, sizeof(ev));
    ev.events = EPOLLIN;
    ev.data.u64 = kWakeToken;
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &ev) != 0) return false;
    m_thread = std::thread([this] {
        IoLoop();
        // The last reference went on this thread: nothing may free the layer
        // while its loop still runs, so the layer goes here, once the loop is left.
        if (m_freeOnExit) delete this;
    });
    return true;
}

// Also serves a layer whose Start failed: without a joinable thread it goes straight to the
// descriptors. The stop flag is set before the wake-up, so the loop sees it when epoll_wait
// returns.
void CWNetwork::Shutdown() {
    if (m_thread.joinable()) {
        m_stop = true;
        Wake();
        // A thread cannot join itself. This branch is reached through m_freeOnExit, when the loop
        // has already been left.
        if (std::this_thread::get_id() == m_ioThreadId) {
            NetLog("network: released on its own I/O thread, thread left to end by itself");
            m_thread.detach();
        } else {
            m_thread.join();
        }
    }
    std::unordered_map<RV_UINT32, SocketPtr> sockets;
    {
        // The map is swapped into a local one, so that sockets are destroyed without m_mapLock
        // held.
        std::lock_guard<std::mutex> lk(m_mapLock);
        sockets.swap(m_sockets);
    }
    sockets.clear();  // closes every descriptor and frees what was queued
    if (m_wake >= 0) ::close(m_wake);
    if (m_epoll >= 0) ::close(m_epoll);
    m_wake = m_epoll = -1;
}

HRESULT CWNetwork::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IWNetwork) {
        *ppvObject = static_cast<IWNetwork*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG CWNetwork::AddRef() { return m_ref.fetch_add(1) + 1; }

// The result comes from a local copy, since the object may no longer exist after the delete. On
// the I/O thread no wake-up is needed: the loop tests m_stop as soon as the callback returns to
// it.
ULONG CWNetwork::Release() {
    ULONG left = m_ref.fetch_sub(1) - 1;
    if (left != 0) return left;
    if (std::this_thread::get_id() == m_ioThreadId) {
        // From a notify callback: the I/O thread frees the layer when it ends.
        m_freeOnExit = true;
        m_stop = true;
    } else {
        delete this;
    }
    return left;
}

// ---- socket map ----

CWNetwork::SocketPtr CWNetwork::FindOpen(RV_UINT32 h, bool tcp) const {
    // Only presence and family are checked here. A closed socket that is still flushing stays in
    // the map and can be returned, and another thread may close one right after the lookup, so
    // callers test closed again under the socket's own lock.
    std::lock_guard<std::mutex> lk(m_mapLock);
    auto it = m_sockets.find(h);
    if (it == m_sockets.end() || it->second->IsTcpFamily() != tcp) return nullptr;
    return it->second;
}

// Takes either family, for the I/O thread and for PauseRead, which get a bare handle.
CWNetwork::SocketPtr CWNetwork::FindAny(RV_UINT32 h) const {
    std::lock_guard<std::mutex> lk(m_mapLock);
    auto it = m_sockets.find(h);
    return it == m_sockets.end() ? nullptr : it->second;
}

// Callers hold the new socket's lock across this call, so a thread that finds the handle at once
// still waits until the setup is finished.
void CWNetwork::Insert(const SocketPtr& s) {
    std::lock_guard<std::mutex> lk(m_mapLock);
    m_sockets[s->handle] = s;
}

// An unknown handle is ignored. Callers hold the socket's lock and a pointer of their own, so the
// lock they hold outlives the removal.
void CWNetwork::Erase(RV_UINT32 h) {
    SocketPtr gone;  // destroyed after the map lock is released
    std::lock_guard<std::mutex> lk(m_mapLock);
    auto it = m_sockets.find(h);
    if (it != m_sockets.end()) {
        gone = std::move(it->second);
        m_sockets.erase(it);
    }
}

// ---- per-socket work, s.lock held ----

void CWNetwork::UpdateInterest(NetSocket& s) {
    // Derives the epoll mask from the socket's state and makes at most one epoll_ctl call to match
    // it. Call it after each change of the closed, dead, connecting, backoff or pause flags, or
    // when pendingBytes leaves or reaches zero. EPOLLOUT is asked for only while there is
    // something to write, as an idle socket is nearly always writable and the loop would spin.
    // Example: a connected socket wants EPOLLIN; with 10 bytes pending it wants EPOLLIN and
    // EPOLLOUT.
    RV_UINT32 want = 0;
    if (s.closed) {
        // After the close nothing is read any more; the socket stays in the set just to finish its
        // pending bytes.
        if (!s.dead && s.pendingBytes > 0) want = EPOLLOUT;
    } else if (!s.dead) {
        switch (s.kind) {
            case NetSocket::Kind::TcpListen:
                if (!s.backoff) want = EPOLLIN;
                break;
            case NetSocket::Kind::Tcp:
                // A non-blocking connect reports its end, good or bad, as writability.
                if (s.connecting) {
                    want = EPOLLOUT;
                } else {
                    if (s.ReadingAllowed()) want |= EPOLLIN;
                    if (s.pendingBytes > 0) want |= EPOLLOUT;
                }
                break;
            case NetSocket::Kind::Udp:
                if (s.ReadingAllowed()) want = EPOLLIN;
                break;
        }
    }
    // Errors and hang-ups are reported even for an empty mask, so a socket
    // that wants nothing leaves the set instead.
    if (s.fd < 0) want = 0;
    epoll_event ev;
    std::memset(&ev, 0, sizeof(ev));
    ev.events = want;
    ev.data.u64 = s.handle;
    if (want == 0) {
        if (s.registered) ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, s.fd, &ev);
        s.registered = false;
    } else if (!s.registered) {
        // If the add fails, registered stays false, so the next call tries to add again instead of
        // modifying an entry that does not exist.
        if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, s.fd, &ev) == 0) s.registered = true;
    } else if (want != s.interest) {
        ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, s.fd, &ev);
    }
    s.interest = want;
}

void CWNetwork::QueueEvent(NetSocket& s, WNET_EVENT* ev) {
    // The handle goes on the due list only when Push returns true. The caller holds s.lock, so the
    // event's order in the queue is the order of these calls.
    if (s.Push(ev)) MarkDue(s.handle);
}

void CWNetwork::QueueSimple(NetSocket& s, RV_INT32 type) {
    // Makes an event without payload. When memory runs out the event is lost and logged, but the
    // state change it was to report stays in force.
    WNET_EVENT* ev = NewNetEvent(type, s.handle, nullptr, 0);
    if (!ev) {
        NetLog("network: no memory for event %d of socket %u", type, s.handle);
        return;
    }
    s.FillAddresses(ev);
    QueueEvent(s, ev);
}

// Writes queued buffers until the queue is empty or the kernel takes no more. False means the
// connection broke; true can still leave bytes behind, so callers look at pendingBytes as well.
bool CWNetwork::FlushPending(NetSocket& s) {
    while (s.pendingBytes > 0) {
        iovec iov[64];
        int n = 0;
        // pendingOffset counts the bytes of the front buffer that are already sent. It shifts the
        // first entry only; the later buffers start at their beginning.
        size_t offset = s.pendingOffset;
        for (auto it = s.pending.begin(); it != s.pending.end() && n < 64; ++it, ++n) {
            iov[n].iov_base = it->data() + offset;
            iov[n].iov_len = it->size() - offset;
            offset = 0;
        }
        msghdr msg;
        std::memset(&msg, 0, sizeof(msg));
        msg.msg_iov = iov;
        msg.msg_iovlen = static_cast<size_t>(n);
        // MSG_NOSIGNAL turns a write to a broken connection into an error instead of a SIGPIPE
        // that would end the process.
        ssize_t sent = ::sendmsg(s.fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (TransientError(errno)) break;
            return false;
        }
        // Takes the sent bytes off the front. Example: buffers of 100 and 50 bytes, offset 30, 90
        // bytes sent. The first has 70 left and is popped, the other 20 move the offset in the
        // second to 20, and pendingBytes falls from 120 to 30.
        size_t left = static_cast<size_t>(sent);
        s.pendingBytes -= left;
        while (left > 0) {
            size_t inFront = s.pending.front().size() - s.pendingOffset;
            if (left >= inFront) {
                left -= inFront;
                s.pending.pop_front();
                s.pendingOffset = 0;
            } else {
                s.pendingOffset += left;
                left = 0;
            }
        }
    }
    // TcpSend sets the flag when it refuses data. The event waits until the queue is fully empty,
    // not merely below the cap, and clearing the flag gives one event however many sends were
    // refused.
    if (s.pendingBytes == 0 && s.wantSendComplete && !s.closed) {
        s.wantSendComplete = false;
        QueueSimple(s, WNET_TCP_SEND_COMPLETE);
    }
    return true;
}

// With ignorePause this is the last drain made by DieTcp: it has no round limit, passes over
// pauses, and must not call DieTcp, which is not yet marked dead at that point and would start
// over.
void CWNetwork::ReadTcp(NetSocket& s, bool ignorePause, RV_UINT8* buf) {
    for (int i = 0; ignorePause || i < kReadsPerWake; ++i) {
        // Tested in each round, because queueing the previous chunk may have paused the socket.
        if (!ignorePause && !s.ReadingAllowed()) return;
        ssize_t n = ::recv(s.fd, buf, kReadChunk, MSG_DONTWAIT);
        if (n > 0) {
            WNET_EVENT* ev = NewNetEvent(WNET_TCP_DATA, s.handle, buf, static_cast<RV_UINT32>(n));
            if (!ev) {
                NetLog("network: no memory for %zd received bytes of socket %u, connection dropped", n, s.handle);
                // Skipping the bytes would leave a silent gap in the stream, so the connection
                // ends instead.
                if (!ignorePause) DieTcp(s);
                return;
            }
            s.FillAddresses(ev);
            QueueEvent(s, ev);
            // The cap is tested after the chunk is queued, so received bytes are not thrown away
            // for exceeding it. While reading rests, the kernel's buffer fills and TCP flow
            // control slows the peer.
            if (s.queuedBytes >= kTcpQueueCap && !s.pausedByQueue) {
                s.pausedByQueue = true;
                UpdateInterest(s);
            }
            continue;
        }
        // EINTR is handled first, because TransientError includes it and would end the reading
        // with data still waiting.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && TransientError(errno)) return;
        // End of stream or a socket error: everything before it is queued.
        if (!ignorePause) DieTcp(s);
        return;
    }
}

void CWNetwork::DieTcp(NetSocket& s) {
    // Safe to repeat: only the first call drains, clears and reports. The drain comes before the
    // dead flag and the final event, so the consumer sees the data before the closing. The
    // descriptor and handle remain until the consumer closes the socket, which lets it still take
    // the queued events.
    if (s.dead) return;
    if (!s.closed && s.fd >= 0) {
        // What arrived before the break still reaches the consumer. Any
        // thread may get here, so it reads into a buffer of its own.
        std::vector<RV_UINT8> buf(kReadChunk);
        ReadTcp(s, true, buf.data());
    }
    s.dead = true;
    s.connected = false;
    // Unsent bytes can no longer leave, and with pendingBytes at zero a later close takes the
    // immediate path.
    s.pending.clear();
    s.pendingBytes = 0;
    s.pendingOffset = 0;
    s.wantSendComplete = false;
    if (!s.closed) QueueSimple(s, s.kind == NetSocket::Kind::TcpListen ? WNET_TCP_LISTEN_FAILED : WNET_TCP_CLOSED);
    UpdateInterest(s);
}

void CWNetwork::CompleteConnect(NetSocket& s) {
    // SO_ERROR holds the outcome of the connect that was started earlier; zero means connected. If
    // the query itself fails, its own errno stands in for the outcome.
    int err = 0;
    socklen_t len = sizeof(err);
    if (::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    s.connecting = false;
    if (err == 0) {
        s.connected = true;
        // The kernel picks the local address and port while connecting, so they are recorded here,
        // before the event copies them.
        LocalName(s.fd, s.localIP, s.localPort);
        QueueSimple(s, WNET_TCP_CONNECTED);
    } else {
        NetLog("network: connect of socket %u failed, errno %d", s.handle, err);
        s.dead = true;
        QueueSimple(s, WNET_TCP_CONNECT_FAILED);
    }
    UpdateInterest(s);
}

// The dead flag makes UpdateInterest compute an empty mask and remove the descriptor from epoll
// while it is still open. The -1 afterwards prevents use of a number the kernel may already have
// given to another file.
void CWNetwork::CloseDescriptor(NetSocket& s) {
    s.dead = true;
    UpdateInterest(s);
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
}

// Reading stops at the cap but resumes only below half of it, so a queue near the limit does not
// switch epoll on and off with each event. Were the cap 1000 bytes, a paused socket would stay
// paused at 500 and resume at 499.
void CWNetwork::MaybeResume(NetSocket& s) {
    size_t cap = s.kind == NetSocket::Kind::Udp ? kUdpQueueCap : kTcpQueueCap;
    if (s.pausedByQueue && s.queuedBytes < cap / 2) {
        s.pausedByQueue = false;
        UpdateInterest(s);
    }
}

// ---- notify ----

void CWNetwork::MarkDue(RV_UINT32 h) {
    {
        std::lock_guard<std::mutex> lk(m_dueLock);
        m_due.push_back(h);
    }
    // Socket handlers on the I/O thread need no wake-up, since RunDue follows them in the same
    // round; another thread must end the sleep in epoll_wait.
    if (std::this_thread::get_id() != m_ioThreadId) Wake();
}

// Each write adds one to the eventfd counter, so several wake-ups before the loop runs merge into
// one.
void CWNetwork::Wake() {
    RV_UINT64 one = 1;
    ssize_t n = ::write(m_wake, &one, sizeof(one));
    (void)n;  // a full counter already wakes the loop
}

// Both lists are swapped out first, so no lock is held during a callback and the consumer may call
// back into the layer from there.
void CWNetwork::RunDue() {
    std::vector<RV_UINT32> due;
    std::vector<std::pair<WBASE_NOTIFY, RV_UINT32>> pings;
    {
        std::lock_guard<std::mutex> lk(m_dueLock);
        due.swap(m_due);
        pings.swap(m_pings);
    }
    for (RV_UINT32 h : due) {
        if (m_stop) return;  // released meanwhile: nobody is told any more
        SocketPtr s = FindAny(h);
        if (!s) continue;
        WBASE_NOTIFY target;
        WPARAM type = 0;
        bool tell = false;
        {
            std::lock_guard<std::mutex> lk(s->lock);
            // The handle was listed earlier, so everything is tested anew: meanwhile the consumer
            // may have closed the socket, removed its notification or taken the events.
            if (s->notifyDue && !s->closed && s->hasNotify && !s->events.empty()) {
                target = s->notify;
                type = static_cast<WPARAM>(s->events.front()->nEventType);
                s->notified = true;
                tell = true;
            }
            s->notifyDue = false;
        }
        // The message carries the handle and the type of the oldest event, not the event itself;
        // the consumer fetches that with TcpGetEvent or UdpGetEvent.
        if (tell) WBaseNotify(target, type, static_cast<LPARAM>(h));
    }
    // No raw sockets here: every ping ends at once without a result, and the
    // caller measures with its own ping packets.
    for (auto& p : pings) {
        if (m_stop) return;
        WBaseNotify(p.first, 0, static_cast<LPARAM>(p.second));
    }
}

// ---- I/O thread ----

void CWNetwork::IoLoop() {
    // Release, Shutdown, MarkDue and CloseSocket compare against this id to learn whether they run
    // inside the loop.
    m_ioThreadId = std::this_thread::get_id();
    epoll_event events[256];
    while (!m_stop) {
        // Only the sockets on the timed list (a closed one flushing, a
        // listener resting) need the clock; without them the loop sleeps until
        // a socket or the wake descriptor (work queued from another thread, a
        // ping, a time-list entry, the stop) is ready.
        int timeout = -1;
        {
            std::lock_guard<std::mutex> lk(m_dueLock);
            if (!m_timed.empty()) timeout = kTimedCheckMs;
        }
        int n = ::epoll_wait(m_epoll, events, 256, timeout);
        // An interrupted wait is no failure: n is -1, so the event loop below is skipped while
        // timers and due handles are still served.
        if (n < 0 && errno != EINTR) {
            NetLog("network: epoll_wait failed, errno %d", errno);
            break;
        }
        for (int i = 0; i < n && !m_stop; ++i) {
            if (events[i].data.u64 == kWakeToken) {
                RV_UINT64 count;
                // Reading resets the counter to zero. Left unread, the descriptor would stay ready
                // and epoll_wait would return at once each time.
                while (::read(m_wake, &count, sizeof(count)) > 0) {
                }
                continue;
            }
            // Epoll carries the handle and not a pointer, so an event for a socket erased earlier
            // in the same batch simply finds nothing.
            SocketPtr s = FindAny(static_cast<RV_UINT32>(events[i].data.u64));
            if (!s) continue;
            switch (s->kind) {
                case NetSocket::Kind::TcpListen: OnListenReady(s, events[i].events); break;
                case NetSocket::Kind::Tcp: OnTcpReady(s, events[i].events); break;
                case NetSocket::Kind::Udp: OnUdpReady(s, events[i].events); break;
            }
        }
        CheckTimers();
        RunDue();
    }
}

void CWNetwork::OnListenReady(const SocketPtr& s, RV_UINT32 events) {
    std::lock_guard<std::mutex> lk(s->lock);
    if (s->closed || s->dead) return;
    if (events & EPOLLERR) {
        DieTcp(*s);
        return;
    }
    for (int i = 0; i < kAcceptsPerWake; ++i) {
        sockaddr_in peer;
        socklen_t len = sizeof(peer);
        int fd = ::accept4(s->fd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // ECONNABORTED means the peer gave up while waiting in the backlog; the next
            // connection may be fine.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (TransientError(errno)) return;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                NetLog("network: listener %u cannot accept (errno %d), resting", s->handle, errno);
                // The waiting connection stays in the backlog and would keep the listener ready,
                // so the loop would spin on the same error. Leaving the epoll set for a while
                // stops that, and CheckTimers brings the listener back.
                s->backoff = true;
                s->backoffUntil = WBASELIB::GetTickCount() + kBackoffMs;
                UpdateInterest(*s);
                std::lock_guard<std::mutex> dl(m_dueLock);
                m_timed.push_back(s->handle);
                return;
            }
            DieTcp(*s);
            return;
        }
        SetNoDelay(fd);
        auto child = std::make_shared<NetSocket>(NextHandle(), fd, NetSocket::Kind::Tcp);
        // The child is locked before it enters the map, so no other thread can use it half set up.
        std::lock_guard<std::mutex> ck(child->lock);
        child->connected = true;
        child->remoteIP = peer.sin_addr.s_addr;
        child->remotePort = ntohs(peer.sin_port);
        LocalName(fd, child->localIP, child->localPort);
        // The child starts with the notification the listener has at this moment. Its first event
        // is WNET_TCP_ACCEPTED, queued under the child's own handle, which is how the consumer
        // learns that handle.
        if (s->hasNotify) child->SetNotify(&s->notify);
        Insert(child);
        QueueSimple(*child, WNET_TCP_ACCEPTED);
        UpdateInterest(*child);
    }
}

void CWNetwork::OnTcpReady(const SocketPtr& s, RV_UINT32 events) {
    std::lock_guard<std::mutex> lk(s->lock);
    if (s->dead) return;
    if (s->closed) {
        // A closed socket only finishes writing what it was given.
        if (!FlushPending(*s) || s->pendingBytes == 0) {
            if (s->pendingBytes == 0) ::shutdown(s->fd, SHUT_WR);
            CloseDescriptor(*s);
            Erase(s->handle);
        }
        return;
    }
    // Any readiness ends the connecting phase, errors included, as CompleteConnect reads the real
    // outcome.
    if (s->connecting) {
        CompleteConnect(*s);
        return;
    }
    if (events & EPOLLOUT) {
        if (!FlushPending(*s)) {
            DieTcp(*s);
            return;
        }
        // Once the queue is empty this drops EPOLLOUT again.
        UpdateInterest(*s);
    }
    if (events & (EPOLLIN | EPOLLERR | EPOLLHUP)) {
        if (s->ReadingAllowed()) ReadTcp(*s, false, m_ioBuffer.data());
        // With EPOLLIN set, recv meets the end of the stream by itself after the remaining data. A
        // socket whose reading is paused does not ask for EPOLLIN, so a break shows up without it,
        // and DieTcp collects the unread bytes.
        if (!s->dead && (events & (EPOLLERR | EPOLLHUP)) && !(events & EPOLLIN)) DieTcp(*s);
    }
}

void CWNetwork::OnUdpReady(const SocketPtr& s, RV_UINT32 events) {
    std::lock_guard<std::mutex> lk(s->lock);
    if (s->closed || s->dead) return;
    if (events & EPOLLERR) {
        // ICMP errors of earlier sends; the socket itself still works.
        int err = 0;
        // Reading SO_ERROR also clears it; otherwise EPOLLERR would be reported again in each
        // round.
        socklen_t len = sizeof(err);
        ::getsockopt(s->fd, SOL_SOCKET, SO_ERROR, &err, &len);
    }
    RV_UINT8* buf = m_ioBuffer.data();
    for (int i = 0; i < kDatagramsPerWake && s->ReadingAllowed(); ++i) {
        sockaddr_in from;
        iovec iov = {buf, kReadChunk};
        char control[CMSG_SPACE(sizeof(in_pktinfo))];
        msghdr msg;
        std::memset(&msg, 0, sizeof(msg));
        msg.msg_name = &from;
        msg.msg_namelen = sizeof(from);
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof(control);
        ssize_t n = ::recvmsg(s->fd, &msg, MSG_DONTWAIT);
        if (n < 0) {
            // ECONNREFUSED belongs to an earlier send to some peer and says nothing about
            // datagrams from others.
            if (errno == EINTR || errno == ECONNREFUSED) continue;
            if (TransientError(errno)) return;
            NetLog("network: UDP socket %u failed, errno %d", s->handle, errno);
            s->dead = true;
            QueueSimple(*s, WNET_UDP_CLOSED);
            UpdateInterest(*s);
            return;
        }
        if (msg.msg_flags & MSG_TRUNC) {
            NetLog("network: datagram of socket %u longer than %zu bytes dropped", s->handle, kReadChunk);
            continue;
        }
        // A length of 0 is an empty datagram, not an end of stream, and produces an event like the
        // rest.
        WNET_EVENT* ev = NewNetEvent(WNET_UDP_DATA, s->handle, buf, static_cast<RV_UINT32>(n));
        if (!ev) {
            NetLog("network: no memory for a datagram of socket %u, dropped", s->handle);
            continue;
        }
        s->FillAddresses(ev);
        // For received datagrams the destination fields hold the sender, so a reply can be sent
        // straight to them.
        ev->dwDestIP = from.sin_addr.s_addr;
        ev->wDestPort = ntohs(from.sin_port);
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                in_pktinfo info;
                std::memcpy(&info, CMSG_DATA(c), sizeof(info));
                // On a socket bound to all addresses the recorded local address is no real one;
                // the packet information gives the address this datagram was sent to.
                ev->dwLocalIP = info.ipi_addr.s_addr;
            }
        }
        QueueEvent(*s, ev);
        // While paused, datagrams collect in the kernel's receive buffer, and the kernel drops
        // those that no longer fit.
        if (s->queuedBytes >= kUdpQueueCap && !s->pausedByQueue) {
            s->pausedByQueue = true;
            UpdateInterest(*s);
        }
    }
}

// The list is swapped out because the loop takes socket locks, and CloseSocket takes m_dueLock
// while holding one. Holding m_dueLock here would reverse that order and could deadlock.
void CWNetwork::CheckTimers() {
    std::vector<RV_UINT32> timed;
    {
        std::lock_guard<std::mutex> lk(m_dueLock);
        if (m_timed.empty()) return;
        timed.swap(m_timed);
    }
    RV_UINT32 now = WBASELIB::GetTickCount();
    std::vector<RV_UINT32> keep;
    for (RV_UINT32 h : timed) {
        SocketPtr s = FindAny(h);
        if (!s) continue;
        std::lock_guard<std::mutex> lk(s->lock);
        if (s->closed) {
            if (s->dead) continue;
            // The difference of unsigned ticks survives a wrap of the clock: closed at 0xFFFFFF00
            // and checked at 0x00001400, it is 0x1500, or 5376 ms, and the linger time is over.
            if (now - s->closeTime >= kLingerMs) {
                NetLog("network: closed socket %u dropped %zu unsent bytes", h, s->pendingBytes);
                CloseDescriptor(*s);
                Erase(h);
                continue;
            }
        } else if (s->backoff) {
            // Tells past from future across a wrap. 10 ms before the deadline the difference is
            // 0xFFFFFFF6, which is too large, so the listener rests on; 10 ms after it the
            // difference is 10 and accepting resumes.
            if (now - s->backoffUntil < 0x80000000u) {
                s->backoff = false;
                UpdateInterest(*s);
                continue;
            }
        } else {
            continue;
        }
        keep.push_back(h);
    }
    std::lock_guard<std::mutex> lk(m_dueLock);
    // Appended rather than assigned, since other threads may have added sockets while the list was
    // out.
    m_timed.insert(m_timed.end(), keep.begin(), keep.end());
}

// ---- TCP ----

RV_UINT32 CWNetwork::TcpListen(RV_UINT32 dwBindIP, RV_UINT16 wBindPort, const WBASE_NOTIFY* pNotify) {
    // Returns 0 when the socket cannot be made, bound or set to listen; nothing is in the map by
    // then. SO_REUSEADDR lets a restarted listener take a port whose old connections are still in
    // TIME_WAIT.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in a = MakeAddr(dwBindIP, wBindPort);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return 0;
    }
    auto s = std::make_shared<NetSocket>(NextHandle(), fd, NetSocket::Kind::TcpListen);
    std::lock_guard<std::mutex> lk(s->lock);
    // With port 0 the kernel chooses one, and this records it for the events.
    LocalName(fd, s->localIP, s->localPort);
    s->SetNotify(pNotify);
    Insert(s);
    UpdateInterest(*s);
    return s->handle;
}

HRESULT CWNetwork::TcpCloseListen(RV_UINT32 sock) { return CloseSocket(sock, true); }

RV_UINT32 CWNetwork::TcpConnect(RV_UINT32 dwRemoteIP, RV_UINT16 wRemotePort, RV_UINT32 dwLocalIP,
                                const WBASE_NOTIFY* pNotify, RV_UINT dwUserData) {
    // A return of 0 means no socket came into being. Once there is a handle, the outcome of the
    // connection arrives as an event, even when it is known before the return.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    SetNoDelay(fd);
    // A zero address leaves the choice to the kernel; otherwise just the address is fixed and the
    // port stays free.
    if (dwLocalIP != 0) {
        sockaddr_in local = MakeAddr(dwLocalIP, 0);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
            ::close(fd);
            return 0;
        }
    }
    auto s = std::make_shared<NetSocket>(NextHandle(), fd, NetSocket::Kind::Tcp);
    // Held until the end, so the I/O thread cannot handle this socket before connecting or
    // connected is set.
    std::lock_guard<std::mutex> lk(s->lock);
    s->userData = dwUserData;
    s->remoteIP = dwRemoteIP;
    s->remotePort = wRemotePort;
    s->SetNotify(pNotify);
    Insert(s);
    sockaddr_in a = MakeAddr(dwRemoteIP, wRemotePort);
    int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    if (rc == 0) {
        s->connected = true;
        LocalName(fd, s->localIP, s->localPort);
        QueueSimple(*s, WNET_TCP_CONNECTED);
    } else if (errno == EINPROGRESS || errno == EINTR) {
        // An interrupted connect goes on in the background just like one in progress, so both wait
        // for writability.
        s->connecting = true;
    } else {
        // Reported like a late failure, so callers have one path.
        NetLog("network: connect of socket %u failed, errno %d", s->handle, errno);
        s->dead = true;
        QueueSimple(*s, WNET_TCP_CONNECT_FAILED);
    }
    UpdateInterest(*s);
    return s->handle;
}

HRESULT CWNetwork::TcpSetNotify(RV_UINT32 sock, const WBASE_NOTIFY* pNotify) {
    return SetNotifyOf(sock, true, pNotify);
}

HRESULT CWNetwork::PauseRead(RV_UINT32 sock, BOOL bPause) {
    SocketPtr s = FindAny(sock);
    if (!s) return E_INVALIDARG;
    std::lock_guard<std::mutex> lk(s->lock);
    if (s->closed) return E_INVALIDARG;
    // Kept apart from pausedByQueue, so MaybeResume cannot lift a pause the consumer asked for.
    s->pausedByUser = bPause != FALSE;
    UpdateInterest(*s);
    return S_OK;
}

HRESULT CWNetwork::TcpSetUserData(RV_UINT32 sock, RV_UINT dwUserData) {
    SocketPtr s = FindOpen(sock, true);
    if (!s) return E_INVALIDARG;
    std::lock_guard<std::mutex> lk(s->lock);
    if (s->closed) return E_INVALIDARG;
    s->userData = dwUserData;
    return S_OK;
}

// Takes all of the data or none: WNET_OK means each byte was written or copied to the queue, while
// WNET_WOULD_BLOCK means nothing was kept and WNET_TCP_SEND_COMPLETE will follow once the queue
// drains.
RV_INT32 CWNetwork::TcpSend(RV_UINT32 sock, const BYTE* pData, RV_UINT32 dwLen) {
    if (!pData && dwLen > 0) return WNET_INVALID_ARG;
    SocketPtr s = FindOpen(sock, true);
    if (!s || s->kind != NetSocket::Kind::Tcp) return WNET_INVALID_ARG;
    std::lock_guard<std::mutex> lk(s->lock);
    if (s->closed) return WNET_INVALID_ARG;
    if (s->dead || !s->connected) return WNET_FAILED;
    if (dwLen == 0) return WNET_OK;
    // The limit is tested before adding, so a send that starts just below the cap is accepted
    // whole and may carry the queue beyond it.
    if (s->pendingBytes >= kSendCap) {
        s->wantSendComplete = true;
        return WNET_WOULD_BLOCK;
    }
    size_t written = 0;
    // Writes directly only when nothing is queued, as new bytes would otherwise overtake older
    // ones.
    if (s->pendingBytes == 0) {
        ssize_t n = ::send(s->fd, pData, dwLen, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            written = static_cast<size_t>(n);
        } else if (!TransientError(errno)) {
            DieTcp(*s);
            return WNET_FAILED;
        }
    }
    // Example: of 1000 bytes the kernel takes 600; the other 400 are copied, pendingBytes becomes
    // 400, and UpdateInterest asks for EPOLLOUT so the I/O thread can finish.
    if (written < dwLen) {
        s->pending.emplace_back(pData + written, pData + dwLen);
        s->pendingBytes += dwLen - written;
        UpdateInterest(*s);
    }
    return WNET_OK;
}

WNET_EVENT* CWNetwork::TcpGetEvent(RV_UINT32 sock, RV_UINT32) { return GetEventOf(sock, true); }

// The handle is ignored, so an event taken earlier can be given back after its socket was closed.
HRESULT CWNetwork::TcpFreeEvent(RV_UINT32, WNET_EVENT* pEvent) { return FreeNetEvent(pEvent) ? S_OK : E_INVALIDARG; }

HRESULT CWNetwork::TcpSetOption(RV_UINT32 sock, RV_UINT32 nOption, const void* pValue, RV_UINT32* pSize) {
    return SetOptionOf(sock, true, nOption, pValue, pSize);
}

HRESULT CWNetwork::TcpGetOption(RV_UINT32 sock, RV_UINT32 nOption, void* pValue, RV_UINT32* pSize) {
    return GetOptionOf(sock, true, nOption, pValue, pSize);
}

HRESULT CWNetwork::TcpClose(RV_UINT32 sock) { return CloseSocket(sock, true); }

// ---- UDP ----

RV_UINT32 CWNetwork::UdpOpen(RV_UINT32 dwBindIP, RV_UINT16 wBindPort, BOOL, const WBASE_NOTIFY* pNotify,
                             RV_UINT dwUserData) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    // Asks the kernel to attach the destination address to each datagram, which OnUdpReady reads.
    int one = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &one, sizeof(one));
    sockaddr_in a = MakeAddr(dwBindIP, wBindPort);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
        ::close(fd);
        return 0;
    }
    auto s = std::make_shared<NetSocket>(NextHandle(), fd, NetSocket::Kind::Udp);
    std::lock_guard<std::mutex> lk(s->lock);
    LocalName(fd, s->localIP, s->localPort);
    s->userData = dwUserData;
    s->SetNotify(pNotify);
    Insert(s);
    UpdateInterest(*s);
    return s->handle;
}

HRESULT CWNetwork::UdpSetNotify(RV_UINT32 sock, const WBASE_NOTIFY* pNotify) {
    return SetNotifyOf(sock, false, pNotify);
}

// Datagrams are not queued: on WNET_WOULD_BLOCK the caller must send again itself, and no
// send-complete event follows for UDP. One too long for the socket counts as an invalid argument.
RV_INT32 CWNetwork::UdpSend(RV_UINT32 sock, const BYTE* pData, RV_UINT32 dwLen, RV_UINT32 dwRemoteIP,
                            RV_UINT16 wRemotePort) {
    if (!pData && dwLen > 0) return WNET_INVALID_ARG;
    SocketPtr s = FindOpen(sock, false);
    if (!s) return WNET_INVALID_ARG;
    std::lock_guard<std::mutex> lk(s->lock);
    if (s->closed) return WNET_INVALID_ARG;
    if (s->dead) return WNET_FAILED;
    sockaddr_in a = MakeAddr(dwRemoteIP, wRemotePort);
    ssize_t n = ::sendto(s->fd, pData, dwLen, MSG_NOSIGNAL | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    if (n == static_cast<ssize_t>(dwLen)) return WNET_OK;
    if (n < 0 && (TransientError(errno) || errno == ENOBUFS)) return WNET_WOULD_BLOCK;
    if (n < 0 && errno == EMSGSIZE) return WNET_INVALID_ARG;
    return WNET_FAILED;
}

WNET_EVENT* CWNetwork::UdpGetEvent(RV_UINT32 sock, RV_UINT32) { return GetEventOf(sock, false); }

HRESULT CWNetwork::UdpFreeEvent(RV_UINT32, WNET_EVENT* pEvent) { return FreeNetEvent(pEvent) ? S_OK : E_INVALIDARG; }

HRESULT CWNetwork::UdpSetOption(RV_UINT32 sock, RV_UINT32 nOption, const void* pValue, RV_UINT32* pSize) {
    return SetOptionOf(sock, false, nOption, pValue, pSize);
}

HRESULT CWNetwork::UdpGetOption(RV_UINT32 sock, RV_UINT32 nOption, void* pValue, RV_UINT32* pSize) {
    return GetOptionOf(sock, false, nOption, pValue, pSize);
}

HRESULT CWNetwork::UdpClose(RV_UINT32 sock) { return CloseSocket(sock, false); }

// ---- the rest ----

HRESULT CWNetwork::InitPacedCtr(BOOL, RV_UINT32) { return S_OK; }

// The target is copied and the answer comes from RunDue on the I/O thread, not from inside this
// call.
HRESULT CWNetwork::StartPing(RV_UINT32 dwIP, const WBASE_NOTIFY* pNotify) {
    if (!pNotify) return E_POINTER;
    {
        std::lock_guard<std::mutex> lk(m_dueLock);
        m_pings.emplace_back(*pNotify, dwIP);
    }
    Wake();
    return S_OK;
}

// The outputs are zeroed despite the failure, so a caller that ignores the result reads no
// leftover values.
HRESULT CWNetwork::GetPingResult(RV_UINT32, RV_UINT32* pdwSent, RV_UINT32* pdwReceived, RV_UINT32* pdwRtt) {
    if (pdwSent) *pdwSent = 0;
    if (pdwReceived) *pdwReceived = 0;
    if (pdwRtt) *pdwRtt = 0;
    return E_FAIL;
}

HRESULT CWNetwork::GetProxySettings(WNET_PROXY* pProxy) {
    if (!pProxy) return E_POINTER;
    std::memset(pProxy, 0, sizeof(*pProxy));
    pProxy->nProxyType = WNET_PROXY_NONE;
    return S_OK;
}

// Ends in one of two ways: a stream with unsent bytes stays in the map to flush them, and any
// other socket goes at once. Either way the handle is finished for callers, and a second close
// returns E_INVALIDARG.
HRESULT CWNetwork::CloseSocket(RV_UINT32 h, bool tcp) {
    SocketPtr s = FindOpen(h, tcp);
    if (!s) return E_INVALIDARG;
    std::lock_guard<std::mutex> lk(s->lock);
    if (s->closed) return E_INVALIDARG;
    s->closed = true;
    s->ClearQueue();
    s->hasNotify = false;
    if (s->kind == NetSocket::Kind::Tcp && !s->dead && s->pendingBytes > 0) {
        // The bytes TcpSend took still go out, for a while.
        s->closeTime = WBASELIB::GetTickCount();
        UpdateInterest(*s);
        {
            std::lock_guard<std::mutex> dl(m_dueLock);
            // The timed list bounds the flushing: a peer that stops reading would otherwise keep
            // the socket alive without end.
            m_timed.push_back(h);
        }
        // The loop may be sleeping without a timeout and has to see the new entry. On the I/O
        // thread itself, the next round looks at the list before it sleeps.
        if (std::this_thread::get_id() != m_ioThreadId) Wake();
        return S_OK;
    }
    CloseDescriptor(*s);
    Erase(h);
    return S_OK;
}

HRESULT CWNetwork::SetNotifyOf(RV_UINT32 h, bool tcp, const WBASE_NOTIFY* pNotify) {
    SocketPtr s = FindOpen(h, tcp);
    if (!s) return E_INVALIDARG;
    std::lock_guard<std::mutex> lk(s->lock);
    if (s->closed) return E_INVALIDARG;
    // On a true return the handle goes through the due list, so the consumer is called from the
    // I/O thread and without the socket's lock.
    if (s->SetNotify(pNotify)) MarkDue(h);
    return S_OK;
}

// Works on dead sockets too, so what was queued before a break can still be fetched. Null means
// that nothing is waiting or the handle is not usable.
WNET_EVENT* CWNetwork::GetEventOf(RV_UINT32 h, bool tcp) {
    SocketPtr s = FindOpen(h, tcp);
    if (!s) return nullptr;
    std::lock_guard<std::mutex> lk(s->lock);
    if (s->closed) return nullptr;
    WNET_EVENT* ev = s->Take();
    if (ev) {
        // The user data is stamped on when the event is taken, so a value set after its arrival
        // applies as well.
        ev->dwUserData = s->userData;
        MaybeResume(*s);
    }
    return ev;
}

HRESULT CWNetwork::SetOptionOf(RV_UINT32 h, bool tcp, RV_UINT32 nOption, const void* pValue, RV_UINT32* pSize) {
    // The size is optional: without it the caller must supply four bytes. memcpy below allows the
    // pointer to be unaligned.
    if (!pValue || (pSize && *pSize < sizeof(RV_UINT32))) return E_INVALIDARG;
    SocketPtr s = FindOpen(h, tcp);
    if (!s) return E_INVALIDARG;
    RV_UINT32 value;
    std::memcpy(&value, pValue, sizeof(value));
    std::lock_guard<std::mutex> lk(s->lock);
    if (s->closed) return E_INVALIDARG;
    int v = static_cast<int>(value);
    switch (nOption) {
        case WNET_SOCKOPT_SNDBUF: return ::setsockopt(s->fd, SOL_SOCKET, SO_SNDBUF, &v, sizeof(v)) == 0 ? S_OK : E_FAIL;
        case WNET_SOCKOPT_RCVBUF: return ::setsockopt(s->fd, SOL_SOCKET, SO_RCVBUF, &v, sizeof(v)) == 0 ? S_OK : E_FAIL;
        case WNET_SOCKOPT_8193: s->option8193 = value; return S_OK;
        case WNET_SOCKOPT_8199: s->option8199 = value; return S_OK;
        default: return S_OK;  // no meaning here: accepted and ignored
    }
}

HRESULT CWNetwork::GetOptionOf(RV_UINT32 h, bool tcp, RV_UINT32 nOption, void* pValue, RV_UINT32* pSize) {
    if (!pValue || (pSize && *pSize < sizeof(RV_UINT32))) return E_INVALIDARG;
    SocketPtr s = FindOpen(h, tcp);
    if (!s) return E_INVALIDARG;
    std::lock_guard<std::mutex> lk(s->lock);
    if (s->closed) return E_INVALIDARG;
    RV_UINT32 value = 0;
    int v = 0;
    socklen_t len = sizeof(v);
    switch (nOption) {
        // Halving undoes the kernel's doubling: a buffer set to 65536 is reported by Linux as
        // 131072 and returned as 65536, unless a system limit changed it.
        case WNET_SOCKOPT_SNDBUF:
        case WNET_SOCKOPT_RCVBUF:
            if (::getsockopt(s->fd, SOL_SOCKET, nOption == WNET_SOCKOPT_SNDBUF ? SO_SNDBUF : SO_RCVBUF, &v, &len) != 0)
                return E_FAIL;
            // Linux reports twice the size asked for (its bookkeeping share).
            value = static_cast<RV_UINT32>(v) / 2;
            break;
        case WNET_SOCKOPT_8193: value = s->option8193; break;
        case WNET_SOCKOPT_8199: value = s->option8199; break;
        // An unknown option reads as 0 with S_OK, matching SetOptionOf, which accepts and ignores
        // it.
        default: break;
    }
    std::memcpy(pValue, &value, sizeof(value));
    if (pSize) *pSize = sizeof(value);
    return S_OK;
}

}  // namespace plinthnet

// ---- entry ----

IWNetwork* CreateStandinNetwork() {
    auto* net = new plinthnet::CWNetwork();
    if (!net->Start()) {
        // Dropping the sole reference deletes the layer, and its destructor closes whatever Start
        // had opened.
        net->Release();
        return nullptr;
    }
    return net;
}

RV_INT32 StandinNetworkLiveObjects() { return plinthnet::g_liveNetworks.load(std::memory_order_relaxed); }

RV_INT32 StandinNetworkLiveSockets() { return plinthnet::LiveNetSockets(); }

RV_INT32 StandinNetworkLiveEvents() { return plinthnet::LiveNetEvents(); }
