#pragma once
// The media relay's wire protocol, in one place: media processors and the
// relay exchange these packets back to back over one TCP connection each.
// Every multi-byte field is big-endian. Every packet starts with the same
// 12-byte header:
//
//   offset 0  u32  body_length  bytes after the header (0 to kMaxBodyLength)
//   offset 4  u8   kind         one of the PACKET_ kinds below
//   offset 5  u8   media_type   1 audio, 2 video (0 where the kind has no stream)
//   offset 6  u8   media_id     channel of the stream
//   offset 7  u8   flag         on (1) / off (0) for the switching kinds, else 0
//   offset 8  u32  user_id      see each kind
//
// A stream is keyed by (user id, media type, media id). Media travels only
// to connections of the same room that subscribed to its key; a receiver
// that reads slower than the sender writes gets the newest frame of a video
// stream and the newest kAudioBlocksHeld blocks of an audio stream.
#include <cstddef>

#include "wbaselib/wintypes.h"

namespace mediastandin {

// --- header -------------------------------------------------------------------

constexpr RV_UINT32 kHeaderSize = 12;
constexpr RV_UINT32 kOffBodyLength = 0;
constexpr RV_UINT32 kOffKind = 4;
constexpr RV_UINT32 kOffMediaType = 5;
constexpr RV_UINT32 kOffMediaId = 6;
constexpr RV_UINT32 kOffFlag = 7;
constexpr RV_UINT32 kOffUserId = 8;

// A 4096 x 2304 I420 picture and its media header; a longer body cannot be
// skipped safely, so the connection is closed.
constexpr RV_UINT32 kMaxVideoWidth = 4096;
constexpr RV_UINT32 kMaxVideoHeight = 2304;
constexpr RV_UINT32 kMediaHeaderSize = 8;
constexpr RV_UINT32 kMaxBodyLength = kMediaHeaderSize + kMaxVideoWidth * kMaxVideoHeight * 3 / 2;
constexpr RV_UINT32 kMaxAudioBlock = 64 * 1024;

// Audio blocks of one stream held for a slow receiver before the oldest goes.
constexpr size_t kAudioBlocksHeld = 16;

constexpr RV_UINT8 kFlagOff = 0;
constexpr RV_UINT8 kFlagOn = 1;

// --- packet kinds (byte 4) ------------------------------------------------------

constexpr RV_UINT8 PACKET_LOGIN = 1;         // processor -> relay, first packet, body LOGIN
constexpr RV_UINT8 PACKET_LOGIN_REPLY = 2;   // relay -> processor, body LOGIN_REPLY
constexpr RV_UINT8 PACKET_ANNOUNCE = 3;      // processor -> relay: flag on = it has source (type, id)
constexpr RV_UINT8 PACKET_SUBSCRIBE = 4;     // processor -> relay: flag on = receive (user, type, id)
constexpr RV_UINT8 PACKET_DEMAND = 5;        // relay -> processor: flag on = someone receives its (type, id)
constexpr RV_UINT8 PACKET_SOURCE_STATE = 6;  // relay -> processor: flag on = (user, type, id) has a sender
constexpr RV_UINT8 PACKET_MEDIA = 7;         // both ways, body MEDIA
constexpr RV_UINT8 kPacketKindLast = PACKET_MEDIA;

// user_id: LOGIN the logging-in user; SUBSCRIBE and SOURCE_STATE the stream's
// owner; MEDIA the sender (the relay stamps it from the login, whatever the
// sender wrote); ANNOUNCE, DEMAND and LOGIN_REPLY 0.

// --- LOGIN body, 24 bytes ----------------------------------------------------------
//   0  16 bytes room     the media server's GUID given to the login, as laid out
//                        in memory; connections with equal bytes share a room
//  16  u32 check_code    passed on, not checked by the relay
//  20  u16 app_id
//  22  u16 reserved      0
constexpr RV_UINT32 kLoginBodySize = 24;
constexpr RV_UINT32 kOffLoginRoom = 0;
constexpr RV_UINT32 kLoginRoomSize = 16;
constexpr RV_UINT32 kOffLoginCode = 16;
constexpr RV_UINT32 kOffLoginAppId = 20;

// --- LOGIN_REPLY body, 4 bytes -------------------------------------------------------
//   0  u32 result        one of the LOGIN_ results
constexpr RV_UINT32 kLoginReplyBodySize = 4;
constexpr RV_UINT32 LOGIN_OK = 0;
constexpr RV_UINT32 LOGIN_MALFORMED = 1;     // body of the wrong length, or user id 0
constexpr RV_UINT32 LOGIN_USER_PRESENT = 2;  // the user is logged in to the room on another connection

// --- ANNOUNCE, SUBSCRIBE, DEMAND, SOURCE_STATE: the bare header ----------------------------

// --- MEDIA body, 8 + n bytes -----------------------------------------------------------
//   0  u32 width         video: picture width (1 to kMaxVideoWidth); audio: 0
//   4  u32 height        video: picture height (1 to kMaxVideoHeight); audio: 0
//   8  n bytes           video: the I420 picture, n = width * height * 3 / 2
//                        exactly; audio: one block, 1 to kMaxAudioBlock bytes
constexpr RV_UINT32 kOffMediaWidth = 0;
constexpr RV_UINT32 kOffMediaHeight = 4;
constexpr RV_UINT32 kOffMediaPayload = kMediaHeaderSize;

constexpr RV_UINT8 kMediaTypeAudio = 1;
constexpr RV_UINT8 kMediaTypeVideo = 2;

static_assert(kOffUserId + 4 == kHeaderSize, "the header ends with the user id");
static_assert(kOffLoginAppId + 4 == kLoginBodySize, "the login body ends with app id and reserved");
static_assert(kOffMediaHeight + 4 == kMediaHeaderSize, "the media header is width and height");
static_assert(kMaxBodyLength < 0x7FFFFFFFu, "a body length fits a signed 32-bit count");

// --- fields ----------------------------------------------------------------------------

inline void Put16(BYTE* p, RV_UINT16 v) {
    p[0] = static_cast<BYTE>(v >> 8);
    p[1] = static_cast<BYTE>(v);
}
inline void Put32(BYTE* p, RV_UINT32 v) {
    p[0] = static_cast<BYTE>(v >> 24);
    p[1] = static_cast<BYTE>(v >> 16);
    p[2] = static_cast<BYTE>(v >> 8);
    p[3] = static_cast<BYTE>(v);
}
inline RV_UINT16 Get16(const BYTE* p) { return static_cast<RV_UINT16>((p[0] << 8) | p[1]); }
inline RV_UINT32 Get32(const BYTE* p) {
    return (static_cast<RV_UINT32>(p[0]) << 24) | (static_cast<RV_UINT32>(p[1]) << 16) |
           (static_cast<RV_UINT32>(p[2]) << 8) | p[3];
}

// The parsed header of one packet.
struct PacketHeader {
    RV_UINT32 body_length = 0;
    RV_UINT8 kind = 0;
    RV_UINT8 media_type = 0;
    RV_UINT8 media_id = 0;
    RV_UINT8 flag = 0;
    RV_UINT32 user_id = 0;
};

inline void WriteHeader(BYTE* p, const PacketHeader& h) {
    Put32(p + kOffBodyLength, h.body_length);
    p[kOffKind] = h.kind;
    p[kOffMediaType] = h.media_type;
    p[kOffMediaId] = h.media_id;
    p[kOffFlag] = h.flag;
    Put32(p + kOffUserId, h.user_id);
}

inline PacketHeader ReadHeader(const BYTE* p) {
    PacketHeader h;
    h.body_length = Get32(p + kOffBodyLength);
    h.kind = p[kOffKind];
    h.media_type = p[kOffMediaType];
    h.media_id = p[kOffMediaId];
    h.flag = p[kOffFlag];
    h.user_id = Get32(p + kOffUserId);
    return h;
}

// Bytes of an I420 picture; 0 when either side is 0 or beyond the limits.
inline RV_UINT32 I420Size(RV_UINT32 width, RV_UINT32 height) {
    if (width == 0 || height == 0 || width > kMaxVideoWidth || height > kMaxVideoHeight) return 0;
    return width * height * 3 / 2;
}

}  // namespace mediastandin
