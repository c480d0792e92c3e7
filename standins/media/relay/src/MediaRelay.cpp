/*
 * Routes media packets between TCP connections logged in to the same room, on one thread. Run
 * polls a waker, the listener and the connections; Read hands complete packets to Handle, whose
 * handlers update rooms, announced sources and subscriptions and queue packets on the receivers'
 * writers, which Run flushes when the socket is writable. A failing connection is only flagged as
 * closing, and Run removes it at the end of a round, after Leave has told the others. Routing
 * state has no lock: Stop touches it only after joining the thread, and other threads read atomic
 * counters.
 */
#include "mediarelay/MediaRelay.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "mediastandin/MediaLog.h"
#include "mediastandin/MediaNet.h"
#include "mediastandin/PacketStream.h"

namespace mediarelay {

using namespace mediastandin;

namespace {
std::atomic<int> g_live{0};

typedef std::array<BYTE, kLoginRoomSize> RoomKey;
typedef std::pair<BYTE, BYTE> SourceKey;  // (media type, media id)

// Owns its socket: the destructor closes fd, so copies are ruled out. m_rooms holds plain pointers
// to these objects, so an entry there must go before its connection does.
struct Connection {
    Connection(int socket, const std::string& peer) : fd(socket), name(peer) { ++g_live; }
    ~Connection() {
        close(fd);
        --g_live;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd;
    std::string name;  // peer address, then "user@address" once logged in
    PacketReader reader;
    PacketWriter writer;
    bool logged_in = false;
    // Marks a connection that has ended or failed. It is no longer read or written and Find treats
    // it as gone, but the object stays until Run's sweep, so pointers held by running loops remain
    // valid.
    bool closing = false;
    RoomKey room{};
    RV_UINT32 user = 0;
    std::set<SourceKey> announced;
    // May name users who have not logged in yet; OnLogin searches these sets when one arrives.
    std::set<StreamKey> subscribed;
};
}  // namespace

// Everything below runs on the relay thread except Start, Stop and the counters.
class MediaRelay::Engine {
public:
    Engine() { ++g_live; }
    ~Engine() {
        Stop();
        --g_live;
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    bool Start(RV_UINT16 port);
    void Stop();

    std::atomic<RV_UINT16> port{0};
    std::atomic<size_t> connections{0};
    std::atomic<size_t> held{0};
    std::atomic<RV_UINT64> dropped{0};
    std::atomic<RV_UINT64> forwarded{0};

private:
    void Run();
    void Accept();
    void Read(Connection* c);
    void Handle(Connection* c, std::shared_ptr<PacketBytes> packet);
    void OnLogin(Connection* c, const PacketHeader& h, const BYTE* body);
    void OnAnnounce(Connection* c, const PacketHeader& h);
    void OnSubscribe(Connection* c, const PacketHeader& h);
    void OnMedia(Connection* c, const PacketHeader& h, std::shared_ptr<PacketBytes> packet);
    void Leave(Connection* c);
    void Send(Connection* to, const PacketPtr& p);
    void SendDemandIfChanged(const RoomKey& room, RV_UINT32 owner, BYTE type, BYTE id, bool added);
    Connection* Find(const RoomKey& room, RV_UINT32 user);
    size_t Subscribers(const RoomKey& room, const StreamKey& key);
    void UpdateCounters();

    std::mutex m_state_lock;  // Start / Stop against each other
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    Waker m_waker;
    int m_listener = -1;
    std::list<std::unique_ptr<Connection>> m_connections;
    std::map<RoomKey, std::map<RV_UINT32, Connection*>> m_rooms;
    RV_UINT64 m_dropped_closed = 0;  // drops counted by writers already gone
};

bool MediaRelay::Engine::Start(RV_UINT16 wanted) {
    std::lock_guard<std::mutex> guard(m_state_lock);
    if (m_thread.joinable() || !m_waker.Valid()) return false;
    RV_UINT16 bound = 0;
    m_listener = ListenLoopback(wanted, &bound);
    if (m_listener < 0) {
        MediaLog("MediaRelay: cannot listen on 127.0.0.1:%u.\n", wanted);
        return false;
    }
    port = bound;
    // Must be reset before the thread starts: after an earlier Stop it is still true, and Run
    // would return at once.
    m_stop = false;
    m_thread = std::thread(&Engine::Run, this);
    MediaLog("MediaRelay: listening on 127.0.0.1:%u.\n", bound);
    return true;
}

void MediaRelay::Engine::Stop() {
    std::lock_guard<std::mutex> guard(m_state_lock);
    if (!m_thread.joinable()) return;
    // Set before the wake-up: poll has no timeout, so Wake is what brings Run back to its loop
    // condition, which must then read true.
    m_stop = true;
    m_waker.Wake();
    m_thread.join();
    // With the thread joined, the caller may touch routing state. Rooms go first because they
    // point into m_connections. Peers get no parting packets, just closed sockets.
    m_rooms.clear();
    m_connections.clear();
    close(m_listener);
    m_listener = -1;
    port = 0;
    UpdateCounters();
}

void MediaRelay::Engine::Run() {
    std::vector<pollfd> fds;
    std::vector<Connection*> polled;
    while (!m_stop) {
        // The waker and the listener take slots 0 and 1, so polled[i] belongs to fds[i + 2].
        // Connections accepted during this round are not in polled and wait for the next poll.
        fds.assign({{m_waker.Fd(), POLLIN, 0}, {m_listener, POLLIN, 0}});
        polled.clear();
        for (auto& c : m_connections) {
            short events = POLLIN;
            // Asked for only while data is queued; an idle socket is usually writable, and poll
            // would then return at once in a busy loop.
            if (c->writer.WantsWrite()) events |= POLLOUT;
            fds.push_back({c->fd, events, 0});
            polled.push_back(c.get());
        }
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) m_waker.Drain();
        if (fds[1].revents & POLLIN) Accept();
        for (size_t i = 0; i < polled.size(); ++i) {
            Connection* c = polled[i];
            short ev = fds[i + 2].revents;
            // Hang-ups and errors go through Read too, so its result decides whether to close.
            // Read can flag c, hence the second test of closing before the flush.
            if (!c->closing && (ev & (POLLIN | POLLHUP | POLLERR))) Read(c);
            if (!c->closing && (ev & POLLOUT) && !c->writer.FlushTo(c->fd)) {
                MediaLog("MediaRelay: write to %s failed, closed.\n", c->name.c_str());
                c->closing = true;
            }
        }
        // Removal waits until here because polled holds plain pointers. Leave needs the
        // connection's sets, so it runs before the erase, and the writer's drops are saved first
        // so the total does not fall.
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if ((*it)->closing) {
                Leave(it->get());
                m_dropped_closed += (*it)->writer.DroppedCount();
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
        UpdateCounters();
    }
}

void MediaRelay::Engine::UpdateCounters() {
    size_t bytes = 0;
    // Summed in locals so that readers see no partial total. With 5 drops from closed writers and
    // 2 and 0 from two open ones, dropped becomes 7.
    RV_UINT64 drops = m_dropped_closed;
    for (auto& c : m_connections) {
        bytes += c->writer.HeldBytes();
        drops += c->writer.DroppedCount();
    }
    connections = m_connections.size();
    held = bytes;
    dropped = drops;
}

void MediaRelay::Engine::Accept() {
    for (;;) {
        sockaddr_in peer{};
        socklen_t len = sizeof(peer);
        int fd = accept4(m_listener, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
        if (fd < 0) return;
        if (!PrepareStream(fd)) {
            close(fd);
            continue;
        }
        m_connections.push_back(std::make_unique<Connection>(fd, AddressText(peer)));
    }
}

void MediaRelay::Engine::Read(Connection* c) {
    std::vector<std::shared_ptr<PacketBytes>> packets;
    PacketReader::Result r = c->reader.ReadFrom(c->fd, &packets);
    // Packets the read yielded are handled before its result is acted on, so messages sent just
    // before a disconnect still count. A handler may flag c, which discards the rest.
    for (auto& p : packets) {
        if (c->closing) break;
        Handle(c, std::move(p));
    }
    if (r == PacketReader::READ_TOO_LONG) {
        MediaLog("MediaRelay: packet from %s longer than %u bytes, connection closed.\n", c->name.c_str(),
                 kMaxBodyLength);
    }
    if (r != PacketReader::READ_MORE) c->closing = true;
}

void MediaRelay::Engine::Handle(Connection* c, std::shared_ptr<PacketBytes> packet) {
    PacketHeader h = ReadHeader(packet->data());
    const BYTE* body = packet->data() + kHeaderSize;
    // Lets the other handlers rely on c->room and c->user being set. The packet is dropped but the
    // connection stays open.
    if (!c->logged_in && h.kind != PACKET_LOGIN) {
        MediaLog("MediaRelay: packet kind %u from %s before its login, dropped.\n", h.kind, c->name.c_str());
        return;
    }
    switch (h.kind) {
        case PACKET_LOGIN: OnLogin(c, h, body); break;
        case PACKET_ANNOUNCE: OnAnnounce(c, h); break;
        case PACKET_SUBSCRIBE: OnSubscribe(c, h); break;
        case PACKET_MEDIA: OnMedia(c, h, std::move(packet)); break;
        default: MediaLog("MediaRelay: unexpected packet kind %u from %s, dropped.\n", h.kind, c->name.c_str()); break;
    }
}

// Only queues; Run writes the bytes later. A refusing writer gets its connection flagged, not
// erased, so callers can send while iterating over a room.
void MediaRelay::Engine::Send(Connection* to, const PacketPtr& p) {
    if (!to->writer.PushControl(p)) {
        MediaLog("MediaRelay: %s reads nothing any more, closed.\n", to->name.c_str());
        to->closing = true;
    }
}

Connection* MediaRelay::Engine::Find(const RoomKey& room, RV_UINT32 user) {
    auto r = m_rooms.find(room);
    if (r == m_rooms.end()) return nullptr;
    auto u = r->second.find(user);
    return u == r->second.end() || u->second->closing ? nullptr : u->second;
}

size_t MediaRelay::Engine::Subscribers(const RoomKey& room, const StreamKey& key) {
    auto r = m_rooms.find(room);
    if (r == m_rooms.end()) return 0;
    size_t n = 0;
    for (auto& entry : r->second) {
        if (!entry.second->closing && entry.second->subscribed.count(key)) ++n;
    }
    return n;
}

void MediaRelay::Engine::SendDemandIfChanged(const RoomKey& room, RV_UINT32 owner, BYTE type, BYTE id, bool added) {
    Connection* o = Find(room, owner);
    if (!o) return;
    // Called after one subscription was added or removed: only 0 <-> 1 changes the demand.
    size_t n = Subscribers(room, StreamKey(owner, type, id));
    // Two subscribers after an addition give n = 2, and one left after a removal gives n = 1:
    // nothing is sent. A first addition gives 1 and a last removal 0, and the owner is told.
    if (n != (added ? 1u : 0u)) return;
    Send(o, MakeBarePacket(PACKET_DEMAND, 0, type, id, added ? kFlagOn : kFlagOff));
}

void MediaRelay::Engine::OnLogin(Connection* c, const PacketHeader& h, const BYTE* body) {
    if (c->logged_in) {
        MediaLog("MediaRelay: second login from %s, dropped.\n", c->name.c_str());
        return;
    }
    RV_UINT32 result = LOGIN_OK;
    RoomKey room{};
    if (h.body_length != kLoginBodySize || h.user_id == 0) {
        MediaLog("MediaRelay: malformed login from %s (body %u bytes, user %u).\n", c->name.c_str(), h.body_length,
                 h.user_id);
        result = LOGIN_MALFORMED;
    } else {
        std::memcpy(room.data(), body + kOffLoginRoom, kLoginRoomSize);
        if (Find(room, h.user_id)) {
            MediaLog("MediaRelay: user %u from %s is already in the room, refused.\n", h.user_id, c->name.c_str());
            result = LOGIN_USER_PRESENT;
        }
    }
    PacketHeader reply;
    reply.kind = PACKET_LOGIN_REPLY;
    BYTE code[kLoginReplyBodySize];
    Put32(code, result);
    // A refused login is answered as well and leaves the connection open for another try. On
    // success the reply is queued ahead of the demands below.
    Send(c, MakePacket(reply, code, sizeof(code)));
    if (result != LOGIN_OK) return;
    c->logged_in = true;
    c->room = room;
    c->user = h.user_id;
    c->name = std::to_string(h.user_id) + "@" + c->name;
    m_rooms[room][h.user_id] = c;
    MediaLog("MediaRelay: user %u logged in from %s.\n", h.user_id, c->name.c_str());
    // Streams of this user that others asked for before it came.
    std::set<SourceKey> wanted;
    for (auto& entry : m_rooms[room]) {
        for (const StreamKey& k : entry.second->subscribed) {
            if (std::get<0>(k) == h.user_id) wanted.insert(SourceKey(std::get<1>(k), std::get<2>(k)));
        }
    }
    for (const SourceKey& s : wanted) Send(c, MakeBarePacket(PACKET_DEMAND, 0, s.first, s.second, kFlagOn));
}

void MediaRelay::Engine::OnAnnounce(Connection* c, const PacketHeader& h) {
    SourceKey source(h.media_type, h.media_id);
    bool on = h.flag != kFlagOff;
    // A repeated on or off changes nothing in the set, so it returns here and subscribers hear
    // only of real changes.
    if (on ? !c->announced.insert(source).second : c->announced.erase(source) == 0) return;
    StreamKey key(c->user, h.media_type, h.media_id);
    PacketPtr state = MakeBarePacket(PACKET_SOURCE_STATE, c->user, h.media_type, h.media_id, on ? kFlagOn : kFlagOff);
    for (auto& entry : m_rooms[c->room]) {
        if (entry.second->subscribed.count(key)) Send(entry.second, state);
    }
}

void MediaRelay::Engine::OnSubscribe(Connection* c, const PacketHeader& h) {
    if (h.user_id == c->user || h.user_id == 0) {
        MediaLog("MediaRelay: %s subscribed to user %u, dropped.\n", c->name.c_str(), h.user_id);
        return;
    }
    StreamKey key(h.user_id, h.media_type, h.media_id);
    bool on = h.flag != kFlagOff;
    if (on) {
        if (!c->subscribed.insert(key).second) return;
        // The subscriber is told the present state at once, off if the user is absent. The
        // subscription is kept either way, and OnLogin or OnAnnounce follows up later.
        Connection* owner = Find(c->room, h.user_id);
        bool present = owner && owner->announced.count(SourceKey(h.media_type, h.media_id));
        Send(c, MakeBarePacket(PACKET_SOURCE_STATE, h.user_id, h.media_type, h.media_id, present ? kFlagOn : kFlagOff));
    } else {
        if (c->subscribed.erase(key) == 0) return;
        c->writer.DropStream(key);
    }
    SendDemandIfChanged(c->room, h.user_id, h.media_type, h.media_id, on);
}

void MediaRelay::Engine::OnMedia(Connection* c, const PacketHeader& h, std::shared_ptr<PacketBytes> packet) {
    RV_UINT32 width = 0, height = 0;
    bool ok = CheckMediaBody(h, packet->data() + kHeaderSize, &width, &height);
    if (!ok) {
        MediaLog("MediaRelay: malformed media (type %u, id %u, %u bytes) from %s, dropped.\n", h.media_type, h.media_id,
                 h.body_length, c->name.c_str());
        return;
    }
    // The sender is who logged in on this connection, whatever it wrote.
    Put32(packet->data() + kOffUserId, c->user);
    // All receivers share this one buffer, so the user id had to be written before. h still holds
    // the id the sender wrote, which is why key takes c->user.
    PacketPtr shared = std::move(packet);
    StreamKey key(c->user, h.media_type, h.media_id);
    for (auto& entry : m_rooms[c->room]) {
        Connection* to = entry.second;
        if (to == c || to->closing || !to->subscribed.count(key)) continue;
        to->writer.PushMedia(key, h.media_type, shared);
        // Counts receivers, not frames: one frame to three subscribers adds 3.
        ++forwarded;
    }
}

void MediaRelay::Engine::Leave(Connection* c) {
    if (!c->logged_in) return;
    MediaLog("MediaRelay: user %u left.\n", c->user);
    auto room = m_rooms.find(c->room);
    if (room == m_rooms.end()) return;
    room->second.erase(c->user);
    for (const StreamKey& k : c->subscribed) {
        Connection* owner = Find(c->room, std::get<0>(k));
        if (owner && Subscribers(c->room, k) == 0) {
            Send(owner, MakeBarePacket(PACKET_DEMAND, 0, std::get<1>(k), std::get<2>(k), kFlagOff));
        }
    }
    for (const SourceKey& s : c->announced) {
        StreamKey key(c->user, s.first, s.second);
        PacketPtr state = MakeBarePacket(PACKET_SOURCE_STATE, c->user, s.first, s.second, kFlagOff);
        for (auto& entry : room->second) {
            if (entry.second->subscribed.count(key)) {
                // Drops queued packets of the ended stream before its off state is queued, so none
                // of them follows it.
                entry.second->writer.DropStream(key);
                Send(entry.second, state);
            }
        }
    }
    if (room->second.empty()) m_rooms.erase(room);
}

MediaRelay::MediaRelay() : m_engine(std::make_unique<Engine>()) {}
// Defaulted here because unique_ptr needs the complete Engine to delete it; ~Engine stops the
// thread.
MediaRelay::~MediaRelay() = default;
bool MediaRelay::Start(RV_UINT16 port) { return m_engine->Start(port); }
void MediaRelay::Stop() { m_engine->Stop(); }
RV_UINT16 MediaRelay::Port() const { return m_engine->port; }
size_t MediaRelay::ConnectionCount() const { return m_engine->connections; }
size_t MediaRelay::HeldBytes() const { return m_engine->held; }
RV_UINT64 MediaRelay::DroppedPackets() const { return m_engine->dropped; }
RV_UINT64 MediaRelay::ForwardedPackets() const { return m_engine->forwarded; }
int MediaRelay::LiveObjectCount() { return g_live; }

}  // namespace mediarelay
