/*
 * Builds relay packets by hand over one blocking TCP connection, opened in the constructor and
 * closed in the destructor. The methods for login, media and bodyless packets fill in a header and
 * pass through Send, which sets the body length and gives Write one contiguous buffer; calling
 * Write directly puts out bytes that need not form a packet. Incoming bytes are consumed strictly
 * in order, and ReadKind and Closed throw away what they pass over, so a packet that matters must
 * be read before calling them. Nothing reads in the background: unread data stays in the kernel's
 * buffers and can stall the relay.
 */
#pragma once
// A relay client on a blocking socket, for tests that play a misbehaving or
// slow media processor: it writes any bytes and reads when the test says so.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "mediastandin/MediaRelayProtocol.h"
#include "wbaselib/unknwn.h"

namespace mediatest {

class RawRelayClient {
public:
    // Connects to 127.0.0.1:port; a small receive buffer makes it slow to drain.
    explicit RawRelayClient(RV_UINT16 port, int receive_buffer = 0) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        // Set before connect, because TCP settles its window scaling during the handshake. Zero
        // keeps the system's default size.
        if (receive_buffer) setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof(receive_buffer));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A failed connect is only remembered, so a test has to ask Connected() before relying on
        // the socket.
        m_connected = connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
        timeval tv{20, 0};
        // The 20 s apply to each recv, not to a whole packet, and do not limit a send that blocks.
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    }
    ~RawRelayClient() { close(m_fd); }
    RawRelayClient(const RawRelayClient&) = delete;
    RawRelayClient& operator=(const RawRelayClient&) = delete;

    bool Connected() const { return m_connected; }

    bool Write(const std::vector<BYTE>& bytes) {
        // MSG_NOSIGNAL turns a write to a closed connection into a false result; otherwise SIGPIPE
        // would end the test process. A partial send also counts as failure.
        return send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    bool Send(const mediastandin::PacketHeader& h, const std::vector<BYTE>& body = {}) {
        std::vector<BYTE> p(mediastandin::kHeaderSize + body.size());
        // The copy gets the real body size, so a body_length set by the caller is ignored. A
        // packet whose length lies has to go through Write.
        mediastandin::PacketHeader with = h;
        with.body_length = static_cast<RV_UINT32>(body.size());
        mediastandin::WriteHeader(p.data(), with);
        if (!body.empty()) std::memcpy(p.data() + mediastandin::kHeaderSize, body.data(), body.size());
        return Write(p);
    }
    bool Bare(RV_UINT8 kind, RV_UINT32 user, RV_UINT8 type, RV_UINT8 id, RV_UINT8 flag) {
        mediastandin::PacketHeader h;
        h.kind = kind;
        h.user_id = user;
        h.media_type = type;
        h.media_id = id;
        h.flag = flag;
        return Send(h);
    }
    bool SendLogin(const GUID& room, RV_UINT32 user) {
        // The vector starts zeroed, so whatever follows the room's bytes in the body is sent as
        // zeros. The reply is left for the caller to read.
        std::vector<BYTE> body(mediastandin::kLoginBodySize);
        std::memcpy(body.data(), &room, sizeof(room));
        mediastandin::PacketHeader h;
        h.kind = mediastandin::PACKET_LOGIN;
        h.user_id = user;
        return Send(h, body);
    }
    // Logs in and returns the relay's result (-1 when no reply came).
    long Login(const GUID& room, RV_UINT32 user) {
        if (!SendLogin(room, user)) return -1;
        mediastandin::PacketHeader h;
        std::vector<BYTE> body;
        // The reply must be the very next packet: one of another kind ahead of it is consumed and
        // gives -1.
        if (!Read(&h, &body) || h.kind != mediastandin::PACKET_LOGIN_REPLY || body.size() != 4) return -1;
        return static_cast<long>(mediastandin::Get32(body.data()));
    }
    bool SendMedia(RV_UINT32 user, RV_UINT8 type, RV_UINT8 id, RV_UINT32 width, RV_UINT32 height,
                   const std::vector<BYTE>& payload) {
        std::vector<BYTE> body(mediastandin::kMediaHeaderSize + payload.size());
        // Width goes at byte 0, height at byte 4 and the payload from byte 8.
        mediastandin::Put32(body.data(), width);
        mediastandin::Put32(body.data() + 4, height);
        if (!payload.empty()) std::memcpy(body.data() + 8, payload.data(), payload.size());
        mediastandin::PacketHeader h;
        h.kind = mediastandin::PACKET_MEDIA;
        h.user_id = user;
        h.media_type = type;
        h.media_id = id;
        return Send(h, body);
    }

    // One whole packet; false when the relay closed or nothing came in 20 s.
    bool Read(mediastandin::PacketHeader* h, std::vector<BYTE>* body) {
        BYTE head[mediastandin::kHeaderSize];
        if (!ReadExactly(head, sizeof(head))) return false;
        *h = mediastandin::ReadHeader(head);
        // Resizing also for length 0 drops the bytes of an earlier packet when the caller reuses
        // the vector. If the body then fails to arrive, h is already overwritten.
        body->resize(h->body_length);
        return h->body_length == 0 || ReadExactly(body->data(), body->size());
    }
    // Reads packets until one of this kind arrives.
    bool ReadKind(RV_UINT8 kind, mediastandin::PacketHeader* h, std::vector<BYTE>* body) {
        while (Read(h, body)) {
            if (h->kind == kind) return true;
        }
        return false;
    }
    // True when the relay closed the connection (reads until the end).
    bool Closed() {
        BYTE buf[4096];
        for (;;) {
            ssize_t n = recv(m_fd, buf, sizeof(buf), 0);
            // Zero is an orderly close; a reset is how a close shows when the relay still had
            // unread bytes from this client. A timeout falls to the next line and means still
            // open.
            if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
            if (n < 0) return false;
        }
    }

private:
    bool ReadExactly(BYTE* p, size_t n) {
        while (n) {
            // TCP keeps no packet boundaries, so one recv may bring just a part: of 10 bytes
            // wanted, 4 arrive, p moves on by 4 and 6 remain.
            ssize_t got = recv(m_fd, p, n, 0);
            if (got <= 0) return false;
            p += got;
            n -= static_cast<size_t>(got);
        }
        return true;
    }

    int m_fd = -1;
    bool m_connected = false;
};

}  // namespace mediatest
