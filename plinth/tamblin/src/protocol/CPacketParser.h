#pragma once
// Reads received packets. Every reader first checks that the bytes it has
// cover what the packet's type needs; a short packet is logged and refused
// before any field is read. Fields come back in host order; the received
// bytes are never modified.
#include "protocol/SessionProtocol.h"

namespace tamblin {

struct PacketHeader {
    RV_UINT16 wPacketSize;
    RV_UINT16 wDstSessionID;
    RV_UINT8 bPacketType;
    RV_UINT8 bVersion;
};

struct ReqFields {
    RV_UINT8 bSessionType;
    RV_UINT8 bSecurityCount;
    RV_UINT16 wApplictionID;
    RV_UINT16 wSrcSessionID;
    const BYTE* pbSecurityTypes;  // bSecurityCount bytes inside the packet
};

struct AckFields {
    RV_UINT8 bAck;  // low nibble: 0 accepted, 0xF rejected
    RV_UINT8 bSecurityType;
    RV_UINT16 wSrcSessionID;
    RV_UINT16 wAckSeqnum;
};

struct RereqFields {
    RV_UINT8 bSessionType;
    RV_UINT8 bSecurityType;
    RV_UINT16 wApplictionID;
    RV_UINT16 wSrcSessionID;
    RV_UINT16 wAckSeqnum;
};

struct DataAckFields {
    RV_UINT8 bAckType;
    RV_UINT16 wAckSeqnum;
};

struct PingFields {
    RV_UINT32 dwDestIP;
    RV_UINT32 dwTimeStamp;
};

struct DataFields {
    RV_UINT16 wSeqnum;      // reliable sessions; 0 otherwise
    const BYTE* pbPayload;  // transformed payload inside the packet
    RV_UINT32 dwPayloadLen;
};

// What a received datagram is.
enum class DatagramKind {
    kRaw,          // not a session packet: belongs to the raw applications
    kSession,      // a session packet of a known type, long enough for it
    kUnknownType,  // a session packet of type 10 to 15: counts as traffic, otherwise ignored
    kShort,        // a session packet shorter than its type needs: dropped (logged)
};

class CPacketParser {
public:
    // The header of len bytes; false below 5 bytes.
    static bool ReadHeader(const BYTE* p, RV_UINT32 len, PacketHeader& out);

    // The bytes a packet of this header needs: the type's minimum, 7 for data
    // on a reliable session, 10 + n for a request. 0 for an unknown type.
    static RV_UINT32 RequiredSize(const BYTE* p, RV_UINT32 len, RV_UINT8 sessionType);

    // True when len covers what the type needs; otherwise logs and returns false.
    static bool CheckLength(const BYTE* p, RV_UINT32 len, RV_UINT8 sessionType);

    // A datagram is a session packet when it is longer than 4 bytes and its
    // size field equals its length. Data packets are checked against the
    // unreliable header here; DecodeData checks the session's own.
    static DatagramKind ClassifyDatagram(const BYTE* p, RV_UINT32 len, PacketHeader& out);

    // Each decoder refuses (false, logged) a packet shorter than its type
    // needs or of another type.
    static bool DecodeReq(const BYTE* p, RV_UINT32 len, ReqFields& out);
    static bool DecodeAck(const BYTE* p, RV_UINT32 len, AckFields& out);
    static bool DecodeRereq(const BYTE* p, RV_UINT32 len, RereqFields& out);
    static bool DecodeDataAck(const BYTE* p, RV_UINT32 len, DataAckFields& out);
    static bool DecodePing(const BYTE* p, RV_UINT32 len, PingFields& out);  // PING or PINGREP
    static bool DecodeData(const BYTE* p, RV_UINT32 len, RV_UINT8 sessionType, DataFields& out);

private:
    static bool Expect(const BYTE* p, RV_UINT32 len, RV_UINT8 type, RV_UINT8 sessionType);
};

}  // namespace tamblin
