/*
 * Checks and decodes received session packets without keeping state. A datagram is first
 * classified by its header; a decoder for the expected type then passes through a common gate that
 * tests header, type and length in that order, and only afterwards reads the fields. Security type
 * lists and data payloads are returned as pointers into the packet, so they are valid only as long
 * as its bytes are.
 */
#include "protocol/CPacketParser.h"

#include "log/TamblinLog.h"

namespace tamblin {

bool CPacketParser::ReadHeader(const BYTE* p, RV_UINT32 len, PacketHeader& out) {
    if (!p || len < kHeaderSize) return false;
    out.wPacketSize = ReadU16(p + kOffSize);
    out.wDstSessionID = ReadU16(p + kOffDstSession);
    out.bPacketType = PacketType(p);
    out.bVersion = PacketVersion(p);
    return true;
}

RV_UINT32 CPacketParser::RequiredSize(const BYTE* p, RV_UINT32 len, RV_UINT8 sessionType) {
    if (!p || len < kHeaderSize) return kHeaderSize;
    const RV_UINT8 type = PacketType(p);
    // 0 means no known minimum, which CheckLength() lets pass; callers have to reject unknown
    // types themselves.
    if (type >= kPacketTypeCount) return 0;
    if (type == SESSION_PACKET_DATA) return sessionType == 0 ? kDataReliableHeaderSize : kDataHeaderSize;
    if (type == SESSION_PACKET_REQ) {
        // The count byte has not arrived yet, so it must not be read. The fixed size returned is
        // already more than len, and the length check fails as it should. With the byte present, a
        // count of 3 gives 10 + 3 = 13.
        if (len <= kOffReqTypeCount) return kReqFixedSize;
        return kReqFixedSize + HighNibble(p[kOffReqTypeCount]);
    }
    return kMinPacketSize[type];
}

bool CPacketParser::CheckLength(const BYTE* p, RV_UINT32 len, RV_UINT8 sessionType) {
    if (!p || len < kHeaderSize) {
        TamblinLog("Drop session packet,shorter than a header,len = %u.\n", len);
        return false;
    }
    const RV_UINT32 need = RequiredSize(p, len, sessionType);
    if (need == 0 || len >= need) return true;
    TamblinLog("Drop session packet,too short for its type,type = %d,len = %u,need = %u.\n", PacketType(p), len, need);
    return false;
}

DatagramKind CPacketParser::ClassifyDatagram(const BYTE* p, RV_UINT32 len, PacketHeader& out) {
    // A size field that differs from the datagram length marks raw traffic, whatever the type
    // nibble says. out may already be filled in that case.
    if (!ReadHeader(p, len, out) || out.wPacketSize != len) return DatagramKind::kRaw;
    if (out.bPacketType >= kPacketTypeCount) return DatagramKind::kUnknownType;
    // The session type is not known at this point, so 1 selects the 5-byte data minimum. A 6-byte
    // data packet passes here and is refused later by DecodeData() if its session is reliable.
    return CheckLength(p, len, 1) ? DatagramKind::kSession : DatagramKind::kShort;
}

// The type is compared before the length so that the length is measured against the type the
// decoder will read. sessionType matters only for data packets; the other decoders pass 0.
bool CPacketParser::Expect(const BYTE* p, RV_UINT32 len, RV_UINT8 type, RV_UINT8 sessionType) {
    if (!p || len < kHeaderSize) {
        TamblinLog("Drop session packet,shorter than a header,len = %u.\n", len);
        return false;
    }
    const RV_UINT8 got = PacketType(p);
    if (got != type) {
        TamblinLog("Drop session packet,type = %d where %d was expected.\n", got, type);
        return false;
    }
    return CheckLength(p, len, sessionType);
}

bool CPacketParser::DecodeReq(const BYTE* p, RV_UINT32 len, ReqFields& out) {
    if (!Expect(p, len, SESSION_PACKET_REQ, 0)) return false;
    out.bSessionType = LowNibble(p[kOffReqTypeCount]);
    out.bSecurityCount = HighNibble(p[kOffReqTypeCount]);
    out.wApplictionID = ReadU16(p + kOffReqAppId);
    out.wSrcSessionID = ReadU16(p + kOffReqSrcSession);
    // Expect() has already required 10 plus the count in bytes, so the whole list lies inside the
    // packet.
    out.pbSecurityTypes = p + kOffReqSecurityTypes;
    return true;
}

bool CPacketParser::DecodeAck(const BYTE* p, RV_UINT32 len, AckFields& out) {
    if (!Expect(p, len, SESSION_PACKET_ACK, 0)) return false;
    out.bAck = LowNibble(p[kOffAckFlags]);
    out.bSecurityType = HighNibble(p[kOffAckFlags]);
    out.wSrcSessionID = ReadU16(p + kOffAckSrcSession);
    out.wAckSeqnum = ReadU16(p + kOffAckSeqnum);
    return true;
}

bool CPacketParser::DecodeRereq(const BYTE* p, RV_UINT32 len, RereqFields& out) {
    if (!Expect(p, len, SESSION_PACKET_REREQ, 0)) return false;
    out.bSessionType = LowNibble(p[kOffRereqFlags]);
    out.bSecurityType = HighNibble(p[kOffRereqFlags]);
    out.wApplictionID = ReadU16(p + kOffRereqAppId);
    out.wSrcSessionID = ReadU16(p + kOffRereqSrcSession);
    out.wAckSeqnum = ReadU16(p + kOffRereqSeqnum);
    return true;
}

bool CPacketParser::DecodeDataAck(const BYTE* p, RV_UINT32 len, DataAckFields& out) {
    if (!Expect(p, len, SESSION_PACKET_DATAACK, 0)) return false;
    out.bAckType = LowNibble(p[kOffDataAckFlags]);
    out.wAckSeqnum = ReadU16(p + kOffDataAckSeqnum);
    return true;
}

bool CPacketParser::DecodePing(const BYTE* p, RV_UINT32 len, PingFields& out) {
    // The type byte cannot be read from such a short packet; Expect() is called only to log it and
    // return false.
    if (!p || len < kHeaderSize) return Expect(p, len, SESSION_PACKET_PING, 0);
    const RV_UINT8 type = PacketType(p);
    if (!Expect(p, len, type == SESSION_PACKET_PINGREP ? SESSION_PACKET_PINGREP : SESSION_PACKET_PING, 0)) {
        return false;
    }
    out.dwDestIP = ReadU32(p + kOffPingDestIp);
    out.dwTimeStamp = ReadU32(p + kOffPingTimeStamp);
    return true;
}

bool CPacketParser::DecodeData(const BYTE* p, RV_UINT32 len, RV_UINT8 sessionType, DataFields& out) {
    if (!Expect(p, len, SESSION_PACKET_DATA, sessionType)) return false;
    const RV_UINT32 h = sessionType == 0 ? kDataReliableHeaderSize : kDataHeaderSize;
    out.wSeqnum = h == kDataReliableHeaderSize ? ReadU16(p + kOffDataSeqnum) : 0;
    out.pbPayload = p + h;
    // Expect() guarantees len >= h, so this cannot wrap. A 7-byte packet on a reliable session
    // yields a payload length of 0.
    out.dwPayloadLen = len - h;
    return true;
}

}  // namespace tamblin
