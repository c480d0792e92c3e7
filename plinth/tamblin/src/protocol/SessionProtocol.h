#pragma once
// The session wire protocol, in one place. Every multi-byte field is
// big-endian. Every packet starts with the same 5-byte header:
//
//   offset 0  u16  wPacketSize    whole packet, header included (5 to 65,535)
//   offset 2  u16  wDstSessionID  receiver's session id; 0 in a request and in pings
//   offset 4  u8   (bPacketType << 4) | bVersion
//
// Session ids are 16-bit; 0 is "no session". The same packets travel one
// per datagram over UDP, back to back in a TCP stream, and a KCP segment
// rides as the payload of a data packet.
#include "wbaselib/wintypes.h"

namespace tamblin {

// --- header -----------------------------------------------------------------

constexpr RV_UINT32 kHeaderSize = 5;
constexpr RV_UINT32 kMaxPacketSize = 65535;  // wPacketSize is 16 bits
// This side speaks version 3; requests, answers and pings always carry it.
constexpr RV_UINT8 kProtocolVersion = 3;
constexpr RV_UINT8 kVersionMask = 0x0F;  // low nibble of byte 4
constexpr RV_UINT8 kTypeShift = 4;       // high nibble of byte 4 (PacketType)

constexpr RV_UINT32 kOffSize = 0;
constexpr RV_UINT32 kOffDstSession = 2;
constexpr RV_UINT32 kOffTypeVersion = 4;

// --- packet types (high nibble of byte 4) --------------------------------------

constexpr RV_UINT8 SESSION_PACKET_DATA = 0;          // header [+ wSeqnum] + transformed payload
constexpr RV_UINT8 SESSION_PACKET_REQ = 1;           // open a session
constexpr RV_UINT8 SESSION_PACKET_ACK = 2;           // answer to REQ or REREQ
constexpr RV_UINT8 SESSION_PACKET_BYE = 3;           // bare header
constexpr RV_UINT8 SESSION_PACKET_REREQ = 4;         // reconnect an existing session
constexpr RV_UINT8 SESSION_PACKET_DATAACK = 5;       // cumulative data acknowledgement
constexpr RV_UINT8 SESSION_PACKET_HEARTBEAT = 6;     // bare header
constexpr RV_UINT8 SESSION_PACKET_PING = 7;          // server selector's ping, UDP only
constexpr RV_UINT8 SESSION_PACKET_PINGREP = 8;       // ping echoed
constexpr RV_UINT8 SESSION_PACKET_HEARTBEATACK = 9;  // bare header
constexpr RV_UINT8 kPacketTypeCount = 10;            // 10 to 15 do not exist

// --- DATA (type 0) ------------------------------------------------------------
//   5  u16 wSeqnum     reliable sessions only (the pair is SESSIONDATARELIABLE)
//   5|7               payload after the session's security transform
constexpr RV_UINT32 kDataHeaderSize = 5;          // unreliable and half-reliable sessions
constexpr RV_UINT32 kDataReliableHeaderSize = 7;  // reliable sessions
constexpr RV_UINT32 kOffDataSeqnum = 5;
// Largest message a data packet can carry.
constexpr RV_UINT32 kMaxReliablePayload = kMaxPacketSize - kDataReliableHeaderSize;  // 65,528
constexpr RV_UINT32 kMaxUnreliablePayload = kMaxPacketSize - kDataHeaderSize;        // 65,530
constexpr RV_UINT32 kMaxAesPayload = 65520;  // 7 + 1 + 16 * 4095 = 65,528 on a reliable session

// --- REQ (type 1), 10 + n bytes -------------------------------------------------
//   5  low nibble  bSessionType    SESSIONTYPE asked for
//   5  high nibble bSecurityCount  n, offered security types
//   6  u16 wApplictionID           application id on the answering side
//   8  u16 wSrcSessionID           requester's own session id
//  10  n bytes bSecurityTypes      offered types, one byte each
constexpr RV_UINT32 kReqFixedSize = 10;
constexpr RV_UINT32 kReqBufferSize = 266;  // fixed part and up to 256 offered types
constexpr RV_UINT32 kOffReqTypeCount = 5;
constexpr RV_UINT32 kOffReqAppId = 6;
constexpr RV_UINT32 kOffReqSrcSession = 8;
constexpr RV_UINT32 kOffReqSecurityTypes = 10;

// --- ACK (type 2), 10 bytes ---------------------------------------------------
//   5  low nibble  bAck           0 accepted, 0xF rejected
//   5  high nibble bSecurityType  type the session will use
//   6  u16 wSrcSessionID          answerer's session id
//   8  u16 wAckSeqnum             answer to REREQ: last received data seqnum; else 0
constexpr RV_UINT32 kAckSize = 10;
constexpr RV_UINT8 kAckAccepted = 0;
constexpr RV_UINT8 kAckRejected = 0xFF;  // low nibble 0xF reaches the wire
constexpr RV_UINT32 kOffAckFlags = 5;
constexpr RV_UINT32 kOffAckSrcSession = 6;
constexpr RV_UINT32 kOffAckSeqnum = 8;
constexpr RV_UINT8 kAckTypeVersion = 0x23;  // answers always say version 3

// --- BYE (3), HEARTBEAT (6), HEARTBEATACK (9): the bare 5-byte header ---------------
constexpr RV_UINT32 kBareSize = 5;

// --- REREQ (type 4), 12 bytes -------------------------------------------------
//   5  low nibble  bSessionType
//   5  high nibble bSecurityType  agreed when the session was opened
//   6  u16 wApplictionID
//   8  u16 wSrcSessionID
//  10  u16 wAckSeqnum             requester's last received data seqnum
constexpr RV_UINT32 kRereqSize = 12;
constexpr RV_UINT32 kOffRereqFlags = 5;
constexpr RV_UINT32 kOffRereqAppId = 6;
constexpr RV_UINT32 kOffRereqSrcSession = 8;
constexpr RV_UINT32 kOffRereqSeqnum = 10;

// --- DATAACK (type 5), 8 bytes ------------------------------------------------
//   5  low nibble  bAckType   1 = cumulative (the only kind)
//   5  high nibble bReserved  0
//   6  u16 wAckSeqnum         last data packet received in order
constexpr RV_UINT32 kDataAckSize = 8;
constexpr RV_UINT8 kDataAckCumulative = 1;
constexpr RV_UINT32 kOffDataAckFlags = 5;
constexpr RV_UINT32 kOffDataAckSeqnum = 6;

// --- PING (7) and PINGREP (8), 13 bytes, always version 3 ------------------------
//   5  u32 dwDestIP     address pinged (the network layer's 32-bit value)
//   9  u32 dwTimeStamp  pinger's millisecond tick when it sent the ping
constexpr RV_UINT32 kPingSize = 13;
constexpr RV_UINT32 kOffPingDestIp = 5;
constexpr RV_UINT32 kOffPingTimeStamp = 9;
constexpr RV_UINT8 kPingTypeVersion = 0x73;
constexpr RV_UINT8 kPingRepTypeVersion = 0x83;

// The fewest bytes a packet of each type must have before any of its fields
// is read. A data packet needs 2 more on a reliable session; a request needs
// its n offered types as well (see RequiredPacketSize).
constexpr RV_UINT32 kMinPacketSize[kPacketTypeCount] = {
    kDataHeaderSize,  // DATA
    kReqFixedSize,    // REQ
    kAckSize,         // ACK
    kBareSize,        // BYE
    kRereqSize,       // REREQ
    kDataAckSize,     // DATAACK
    kBareSize,        // HEARTBEAT
    kPingSize,        // PING
    kPingSize,        // PINGREP
    kBareSize,        // HEARTBEATACK
};

// Byte 4 of the header and byte 5 of REQ, ACK, REREQ and DATAACK each pack
// two 4-bit fields.
constexpr RV_UINT8 kNibbleMask = 0x0F;
constexpr RV_UINT8 kHighNibbleShift = 4;
constexpr RV_UINT8 LowNibble(RV_UINT8 b) { return static_cast<RV_UINT8>(b & kNibbleMask); }
constexpr RV_UINT8 HighNibble(RV_UINT8 b) { return static_cast<RV_UINT8>(b >> kHighNibbleShift); }
constexpr RV_UINT8 PackNibbles(RV_UINT8 high, RV_UINT8 low) {
    return static_cast<RV_UINT8>((high << kHighNibbleShift) | (low & kNibbleMask));
}

constexpr RV_UINT8 MakeTypeVersion(RV_UINT8 type, RV_UINT8 version) { return PackNibbles(type, version); }
// The type and version of the packet whose header starts at p.
constexpr RV_UINT8 PacketType(const BYTE* p) { return HighNibble(p[kOffTypeVersion]); }
constexpr RV_UINT8 PacketVersion(const BYTE* p) { return LowNibble(p[kOffTypeVersion]); }

// --- big-endian access --------------------------------------------------------

inline RV_UINT16 ReadU16(const BYTE* p) { return static_cast<RV_UINT16>(p[0] << 8 | p[1]); }
inline RV_UINT32 ReadU32(const BYTE* p) {
    return static_cast<RV_UINT32>(p[0]) << 24 | static_cast<RV_UINT32>(p[1]) << 16 | static_cast<RV_UINT32>(p[2]) << 8 |
           p[3];
}
inline void WriteU16(BYTE* p, RV_UINT16 v) {
    p[0] = static_cast<BYTE>(v >> 8);
    p[1] = static_cast<BYTE>(v);
}
inline void WriteU32(BYTE* p, RV_UINT32 v) {
    p[0] = static_cast<BYTE>(v >> 24);
    p[1] = static_cast<BYTE>(v >> 16);
    p[2] = static_cast<BYTE>(v >> 8);
    p[3] = static_cast<BYTE>(v);
}

}  // namespace tamblin

// The header as it lies on the wire (wire byte order until a reader converts it).
#pragma pack(push, 1)
struct SESSION_PACKET_HEADER {
    RV_UINT16 wPacketSize;
    RV_UINT16 wDstSessionID;
    RV_UINT8 bTypeVersion;  // (bPacketType << 4) | bVersion
};
#pragma pack(pop)
static_assert(sizeof(SESSION_PACKET_HEADER) == tamblin::kHeaderSize, "the header is 5 bytes");
