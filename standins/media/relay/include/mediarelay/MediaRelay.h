#pragma once
// The media relay that the test server runs at the media-server address it
// hands out: media processors connect over TCP on 127.0.0.1, log in with
// (room, user id), announce their sources and subscribe to other users'
// streams; frames and sound blocks go to every other connection of the room
// that subscribed to their (user, type, channel). Wire form:
// "mediastandin/MediaRelayProtocol.h".
//
// Threads: one relay thread owns every connection and all routing state; the
// operations below may be called from any thread. A slow receiver gets the
// newest frame of each stream (and the newest few sound blocks), so what the
// relay holds stays bounded by receivers x streams.
#include <memory>

#include "wbaselib/wintypes.h"

namespace mediarelay {

class MediaRelay {
public:
    MediaRelay();
    // Stops the relay.
    ~MediaRelay();
    MediaRelay(const MediaRelay&) = delete;
    MediaRelay& operator=(const MediaRelay&) = delete;

    // Listens on 127.0.0.1:port (0 = a free port) and starts the relay thread.
    // False when it already runs or the port cannot be bound.
    bool Start(RV_UINT16 port);
    // Closes the listener and every connection and joins the thread; nothing
    // is relayed once it returns. Harmless when not running.
    void Stop();

    // The port listened on; 0 while stopped.
    RV_UINT16 Port() const;
    // Connections accepted and not yet closed.
    size_t ConnectionCount() const;
    // Bytes of media and control packets waiting for receivers.
    size_t HeldBytes() const;
    // Media packets replaced by a newer one before a receiver read them.
    RV_UINT64 DroppedPackets() const;
    // Media packets handed to receivers' queues.
    RV_UINT64 ForwardedPackets() const;

    // Relays and their connections alive in the process.
    static int LiveObjectCount();

private:
    class Engine;
    std::unique_ptr<Engine> m_engine;
};

}  // namespace mediarelay
