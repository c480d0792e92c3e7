#pragma once
// The media processor's connection to the media relay: connects, logs in,
// then reads and writes relay packets on its own thread until stopped or cut.
//
// Threads and locks: the owner's callbacks all run on the link thread, never
// under m_lock. m_lock guards the writer; the Push operations take it from
// any thread (the owner may hold its own lock then, never the other way).
#include <netinet/in.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "mediastandin/MediaNet.h"
#include "mediastandin/PacketStream.h"

namespace avmpstandin {

class RelayLink {
public:
    class Owner {
    public:
        // Logged in; called before any packet is handed on.
        virtual void OnLinkUp() = 0;
        // A packet after the login (*packet holds header and body), valid only
        // during the call; the owner may take its bytes (swap them out).
        virtual void OnLinkPacket(const mediastandin::PacketHeader& header, mediastandin::PacketBytes* packet) = 0;
        // Once logged in, then every kTickMs while it returns true; after a
        // false, kTickMs after the next WantTicks.
        virtual bool OnLinkTick() = 0;
        // The link ended by itself: refused, failed login (was_up false) or cut
        // afterwards (true). Called once, and never after Stop returned.
        virtual void OnLinkDown(bool was_up) = 0;

    protected:
        ~Owner() = default;
    };

    static constexpr int kTickMs = 100;
    // The relay must answer the login within this.
    static constexpr int kLoginTimeoutMs = 15000;

    RelayLink(Owner* owner, const sockaddr_in& address, mediastandin::PacketPtr login);
    // Stops the link.
    ~RelayLink();
    RelayLink(const RelayLink&) = delete;
    RelayLink& operator=(const RelayLink&) = delete;

    // Starts connecting on the link thread; false when the socket cannot start.
    bool Start();
    // Closes the connection and joins the thread; no owner callback runs or
    // starts once it returns. Never call it from an owner callback.
    void Stop();

    // Queue for the relay; dropped silently when the link is down.
    void PushControl(mediastandin::PacketPtr packet);
    void PushMedia(const mediastandin::StreamKey& key, RV_UINT8 type, mediastandin::PacketPtr packet);
    RV_UINT64 DroppedCount();
    // The owner has something to tick again; any thread, any lock.
    void WantTicks();
    // Passes of the link thread through its poll, and owner ticks, so far.
    RV_UINT64 PassCount() const { return m_passes; }
    RV_UINT64 TickCount() const { return m_ticks; }
    // The link thread waits with no tick due, for a packet or a wake-up only.
    bool Sleeping() const { return m_sleeping; }

    // Links alive in the process.
    static int LiveObjectCount();

private:
    void Run();
    bool WaitConnected();
    // One pass over the socket; false when the link ended.
    enum LoginReply { REPLY_NONE, REPLY_OK, REPLY_REFUSED };
    LoginReply HandleLoginReply(const mediastandin::PacketHeader& h, const BYTE* body);

    Owner* m_owner;
    sockaddr_in m_address;
    mediastandin::PacketPtr m_login;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_tick_wanted{true};
    std::atomic<bool> m_sleeping{false};
    std::atomic<RV_UINT64> m_passes{0}, m_ticks{0};
    mediastandin::Waker m_waker;
    std::thread m_thread;
    std::mutex m_lock;
    mediastandin::PacketWriter m_writer;
    mediastandin::PacketReader m_reader;  // the link thread's own
};

}  // namespace avmpstandin
