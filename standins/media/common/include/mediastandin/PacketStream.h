#pragma once
// Reading and writing relay packets on a non-blocking TCP socket. Neither
// class locks: each is used by one thread at a time (the owner says which).
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "mediastandin/MediaRelayProtocol.h"
#include "mediastandin/PacketBytes.h"

namespace mediastandin {

// One whole packet; shared by every queue it is forwarded to.
typedef std::shared_ptr<const PacketBytes> PacketPtr;

// A header-only packet (ANNOUNCE, SUBSCRIBE, DEMAND, SOURCE_STATE).
PacketPtr MakeBarePacket(RV_UINT8 kind, RV_UINT32 user, RV_UINT8 type, RV_UINT8 id, RV_UINT8 flag);
// A packet with a body of `length` bytes copied from `body` (may be null for 0).
PacketPtr MakePacket(const PacketHeader& header, const BYTE* body, RV_UINT32 length);
// A MEDIA packet: width and height (0 for audio) and the payload.
PacketPtr MakeMediaPacket(RV_UINT32 user, RV_UINT8 type, RV_UINT8 id, RV_UINT32 width, RV_UINT32 height,
                          const BYTE* payload, RV_UINT32 length);

// True when a MEDIA body of this header is well formed (see the protocol
// header); *width and *height get the picture size (0 for audio).
bool CheckMediaBody(const PacketHeader& header, const BYTE* body, RV_UINT32* width, RV_UINT32* height);

// The key of a stream: (user id, media type, media id).
typedef std::tuple<RV_UINT32, RV_UINT8, RV_UINT8> StreamKey;

// Splits the byte stream into packets. A body longer than kMaxBodyLength
// cannot be skipped safely and ends the stream. The buffer of the last large
// packet handed out is filled again with the next large one once nobody
// holds it any more (no allocation and fresh pages per picture), so every
// packet it hands out stays on the reader's thread, or leaves it only by a
// swap of its bytes under a lock.
class PacketReader {
public:
    enum Result { READ_MORE, READ_CLOSED, READ_FAILED, READ_TOO_LONG };

    // Reads what the socket holds, appending every completed packet to *out.
    // READ_MORE while the connection lasts; the others end it.
    Result ReadFrom(int fd, std::vector<std::shared_ptr<PacketBytes>>* out);

private:
    BYTE m_header[kHeaderSize] = {};
    RV_UINT32 m_header_got = 0;
    // Packets from this size on keep their buffer for the next one.
    static constexpr size_t kReuseFrom = 64 * 1024;

    std::shared_ptr<PacketBytes> m_packet;  // header and body being filled
    RV_UINT32 m_body_got = 0;
    std::shared_ptr<PacketBytes> m_last;  // the last large packet handed out
};

// What waits to be written to one socket: control packets in order, and per
// stream the newest media (one video frame, or up to kAudioBlocksHeld audio
// blocks), taken round-robin so no stream starves the others.
class PacketWriter {
public:
    // Control packets beyond this mean the peer stopped reading; Push fails.
    static constexpr size_t kMaxControlPackets = 4096;

    // False when the control queue is full.
    bool PushControl(PacketPtr packet);
    // Replaces the stream's older video frame, or drops its oldest audio block
    // beyond the held count; each replaced or dropped packet counts as dropped.
    void PushMedia(const StreamKey& key, RV_UINT8 media_type, PacketPtr packet);
    // Forgets what waits for the stream (the packet being written goes on).
    void DropStream(const StreamKey& key);

    // Writes until the socket would block or nothing waits. False on a socket error.
    bool FlushTo(int fd);
    bool WantsWrite() const { return m_current || !m_control.empty() || !m_media.empty(); }

    // Bytes held in queued packets, including the one being written.
    size_t HeldBytes() const { return m_held_bytes; }
    RV_UINT64 DroppedCount() const { return m_dropped; }

private:
    bool TakeNext();
    void Hold(const PacketPtr& p) { m_held_bytes += p->size(); }
    void Unhold(const PacketPtr& p) { m_held_bytes -= p->size(); }

    std::deque<PacketPtr> m_control;
    std::map<StreamKey, std::deque<PacketPtr>> m_media;
    StreamKey m_last_key{0, 0, 0};  // round-robin position
    PacketPtr m_current;
    size_t m_current_sent = 0;
    size_t m_held_bytes = 0;
    RV_UINT64 m_dropped = 0;
};

}  // namespace mediastandin
