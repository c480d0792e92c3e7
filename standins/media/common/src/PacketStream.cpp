/*
 * Builds relay packets as single buffers of header plus body, splits a received byte stream back
 * into them, and queues them for sending. PacketReader fills the 12-byte header first, sizes the
 * packet from it, then fills the body, keeping partial progress in its members between calls.
 * PacketWriter takes control packets before media and holds the packet being written in m_current
 * until its last byte has gone, so packets never interleave on the socket.
 */
#include "mediastandin/PacketStream.h"

#include <errno.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace mediastandin {

PacketPtr MakePacket(const PacketHeader& header, const BYTE* body, RV_UINT32 length) {
    auto p = std::make_shared<PacketBytes>(kHeaderSize + length);
    PacketHeader h = header;
    // Overwrites whatever length the caller's header carried, so the header agrees with the buffer
    // size.
    h.body_length = length;
    WriteHeader(p->data(), h);
    if (length) std::memcpy(p->data() + kHeaderSize, body, length);
    return p;
}

PacketPtr MakeBarePacket(RV_UINT8 kind, RV_UINT32 user, RV_UINT8 type, RV_UINT8 id, RV_UINT8 flag) {
    PacketHeader h;
    h.kind = kind;
    h.user_id = user;
    h.media_type = type;
    h.media_id = id;
    h.flag = flag;
    return MakePacket(h, nullptr, 0);
}

PacketPtr MakeMediaPacket(RV_UINT32 user, RV_UINT8 type, RV_UINT8 id, RV_UINT32 width, RV_UINT32 height,
                          const BYTE* payload, RV_UINT32 length) {
    auto p = std::make_shared<PacketBytes>(kHeaderSize + kMediaHeaderSize + length);
    PacketHeader h;
    h.body_length = kMediaHeaderSize + length;
    h.kind = PACKET_MEDIA;
    h.user_id = user;
    h.media_type = type;
    h.media_id = id;
    BYTE* b = p->data();
    WriteHeader(b, h);
    Put32(b + kHeaderSize + kOffMediaWidth, width);
    Put32(b + kHeaderSize + kOffMediaHeight, height);
    if (length) std::memcpy(b + kHeaderSize + kOffMediaPayload, payload, length);
    return p;
}

bool CheckMediaBody(const PacketHeader& header, const BYTE* body, RV_UINT32* width, RV_UINT32* height) {
    if (header.body_length < kMediaHeaderSize) return false;
    RV_UINT32 w = Get32(body + kOffMediaWidth), h = Get32(body + kOffMediaHeight);
    RV_UINT32 payload = header.body_length - kMediaHeaderSize;
    bool ok;
    if (header.media_type == kMediaTypeVideo) {
        RV_UINT32 size = I420Size(w, h);
        // A 320 x 240 picture needs exactly 115200 payload bytes, so body_length must be 115208.
        ok = size != 0 && payload == size;
    } else {
        ok = header.media_type == kMediaTypeAudio && w == 0 && h == 0 && payload > 0 && payload <= kMaxAudioBlock;
    }
    if (ok) {
        *width = w;
        *height = h;
    }
    return ok;
}

PacketReader::Result PacketReader::ReadFrom(int fd, std::vector<std::shared_ptr<PacketBytes>>* out) {
    for (;;) {
        BYTE* dst;
        size_t want;
        if (m_header_got < kHeaderSize) {
            dst = m_header + m_header_got;
            want = kHeaderSize - m_header_got;
        } else {
            dst = m_packet->data() + kHeaderSize + m_body_got;
            want = m_packet->size() - kHeaderSize - m_body_got;
        }
        ssize_t n = want ? ::recv(fd, dst, want, 0) : 0;
        // A peer may also close in the middle of a packet; the partial one is not handed out.
        if (want && n == 0) return READ_CLOSED;
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return READ_MORE;
            return READ_FAILED;
        }
        if (m_header_got < kHeaderSize) {
            m_header_got += static_cast<RV_UINT32>(n);
            if (m_header_got < kHeaderSize) continue;
            RV_UINT32 length = Get32(m_header + kOffBodyLength);
            if (length > kMaxBodyLength) return READ_TOO_LONG;
            const size_t size = kHeaderSize + length;
            // Small packets get a fresh buffer and leave m_last alone, so those arriving between
            // two pictures do not cost the kept buffer.
            if (size < kReuseFrom) {
                m_packet = std::make_shared<PacketBytes>(size);
            } else {
                // A buffer far larger than needed is not kept busy.
                if (m_last && m_last.use_count() == 1 && m_last->capacity() <= 2 * size) {
                    m_packet = std::move(m_last);
                    m_packet->resize(size);
                } else {
                    m_packet = std::make_shared<PacketBytes>(size);
                }
                // Matters when m_last was not reused: a buffer still held elsewhere or too large
                // is let go here.
                m_last.reset();
            }
            std::memcpy(m_packet->data(), m_header, kHeaderSize);
            m_body_got = 0;
        } else {
            m_body_got += static_cast<RV_UINT32>(n);
        }
        // Also reached right after the header, so a bare packet of 12 bytes completes in the same
        // pass and recv is not asked for zero bytes.
        if (m_header_got == kHeaderSize && kHeaderSize + m_body_got == m_packet->size()) {
            // Takes a second reference before the move below empties m_packet.
            if (m_packet->size() >= kReuseFrom) m_last = m_packet;
            out->push_back(std::move(m_packet));
            m_packet.reset();
            m_header_got = 0;
            m_body_got = 0;
        }
    }
}

bool PacketWriter::PushControl(PacketPtr packet) {
    if (m_control.size() >= kMaxControlPackets) return false;
    Hold(packet);
    m_control.push_back(std::move(packet));
    return true;
}

void PacketWriter::PushMedia(const StreamKey& key, RV_UINT8 media_type, PacketPtr packet) {
    std::deque<PacketPtr>& q = m_media[key];
    size_t keep = media_type == kMediaTypeAudio ? kAudioBlocksHeld : 1;
    // A waiting video frame gives way to the new one, while audio loses its oldest block when the
    // 17th arrives. A packet already in m_current has left the queue and is unaffected.
    while (q.size() >= keep) {
        Unhold(q.front());
        q.pop_front();
        ++m_dropped;
    }
    Hold(packet);
    q.push_back(std::move(packet));
}

void PacketWriter::DropStream(const StreamKey& key) {
    auto it = m_media.find(key);
    if (it == m_media.end()) return;
    for (const PacketPtr& p : it->second) Unhold(p);
    m_media.erase(it);
}

bool PacketWriter::TakeNext() {
    if (!m_control.empty()) {
        m_current = std::move(m_control.front());
        m_control.pop_front();
    } else if (!m_media.empty()) {
        // Picks the first key after the last one served, wrapping at the end: with streams A, B
        // and C in key order and B served last, C is next, then A. The last key need not still be
        // in the map.
        auto it = m_media.upper_bound(m_last_key);
        if (it == m_media.end()) it = m_media.begin();
        m_last_key = it->first;
        m_current = std::move(it->second.front());
        it->second.pop_front();
        // Empty queues must go: WantsWrite takes a non-empty map as work to do, and front() above
        // needs a packet.
        if (it->second.empty()) m_media.erase(it);
    } else {
        return false;
    }
    m_current_sent = 0;
    return true;
}

bool PacketWriter::FlushTo(int fd) {
    for (;;) {
        if (!m_current && !TakeNext()) return true;
        const PacketBytes& p = *m_current;
        // MSG_NOSIGNAL makes a closed peer an EPIPE error here instead of a SIGPIPE that could end
        // the process.
        ssize_t n = ::send(fd, p.data() + m_current_sent, p.size() - m_current_sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            // On a full socket m_current and m_current_sent stay as they are, so the next FlushTo
            // resumes at the first unsent byte.
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        m_current_sent += static_cast<size_t>(n);
        if (m_current_sent == p.size()) {
            Unhold(m_current);
            m_current.reset();
        }
    }
}

}  // namespace mediastandin
