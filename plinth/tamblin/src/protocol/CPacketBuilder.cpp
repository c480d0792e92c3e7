/*
 * Lays out session packets in a buffer the caller supplies and keeps no state between calls. Most
 * packets begin with the shared header writer, which stores the total length, the destination
 * session and one byte combining type and version; their own fields then follow at fixed offsets.
 * The returned length equals the size field, except for data, where only the header length is
 * returned although the size field counts the payload too.
 */
#include "protocol/CPacketBuilder.h"

#include <cstring>

namespace tamblin {

void CPacketBuilder::WriteHeader(BYTE* p, RV_UINT16 size, RV_UINT16 dst, RV_UINT8 type, RV_UINT8 version) {
    WriteU16(p + kOffSize, size);
    WriteU16(p + kOffDstSession, dst);
    p[kOffTypeVersion] = MakeTypeVersion(type, version);
}

// The payload is not written here: it belongs at p plus the returned length, and payloadLen only
// feeds the size field. With 100 payload bytes, session type 0 stores 107 and returns 7; another
// type stores 105 and returns 5.
RV_UINT32 CPacketBuilder::DataHeader(BYTE* p, RV_UINT16 dst, RV_UINT8 version, RV_UINT8 sessionType, RV_UINT16 seqnum,
                                     RV_UINT32 payloadLen) {
    const RV_UINT32 h = sessionType == 0 ? kDataReliableHeaderSize : kDataHeaderSize;
    // Only the low 16 bits: the session refuses longer packets before sending.
    WriteHeader(p, static_cast<RV_UINT16>(h + payloadLen), dst, SESSION_PACKET_DATA, version);
    if (h == kDataReliableHeaderSize) WriteU16(p + kOffDataSeqnum, seqnum);
    return h;
}

RV_UINT32 CPacketBuilder::Req(BYTE* p, RV_UINT16 appId, RV_UINT16 srcSession, RV_UINT8 sessionType,
                              const RV_UINT8* securityTypes, RV_UINT32 n) {
    // The count shares one byte with the session type, so 4 bits must hold it: 15 stays 15, 16
    // becomes 0, 17 becomes 1. Masking before the size is computed keeps size field, count and
    // copy in agreement.
    n &= 0x0F;
    const RV_UINT32 size = kReqFixedSize + n;
    WriteHeader(p, static_cast<RV_UINT16>(size), 0, SESSION_PACKET_REQ, kProtocolVersion);
    p[kOffReqTypeCount] = PackNibbles(n, sessionType);
    WriteU16(p + kOffReqAppId, appId);
    WriteU16(p + kOffReqSrcSession, srcSession);
    if (n > 0 && securityTypes) std::memcpy(p + kOffReqSecurityTypes, securityTypes, n);
    return size;
}

RV_UINT32 CPacketBuilder::Rereq(BYTE* p, RV_UINT16 dst, RV_UINT8 version, RV_UINT16 appId, RV_UINT16 srcSession,
                                RV_UINT8 sessionType, RV_UINT8 securityType, RV_UINT16 ackSeqnum) {
    WriteHeader(p, kRereqSize, dst, SESSION_PACKET_REREQ, version);
    p[kOffRereqFlags] = PackNibbles(securityType, sessionType);
    WriteU16(p + kOffRereqAppId, appId);
    WriteU16(p + kOffRereqSrcSession, srcSession);
    WriteU16(p + kOffRereqSeqnum, ackSeqnum);
    return kRereqSize;
}

RV_UINT32 CPacketBuilder::Ack(BYTE* p, RV_UINT16 dst, RV_UINT16 srcSession, RV_UINT8 ack, RV_UINT8 securityType,
                              RV_UINT16 ackSeqnum) {
    WriteU16(p + kOffSize, kAckSize);
    WriteU16(p + kOffDstSession, dst);
    // Type and version come as one ready constant here, so the header fields are written singly
    // instead of through WriteHeader().
    p[kOffTypeVersion] = kAckTypeVersion;
    p[kOffAckFlags] = PackNibbles(securityType, ack);
    WriteU16(p + kOffAckSrcSession, srcSession);
    WriteU16(p + kOffAckSeqnum, ackSeqnum);
    return kAckSize;
}

RV_UINT32 CPacketBuilder::Bare(BYTE* p, RV_UINT8 type, RV_UINT16 dst, RV_UINT8 version) {
    WriteHeader(p, kBareSize, dst, type, version);
    return kBareSize;
}

RV_UINT32 CPacketBuilder::DataAck(BYTE* p, RV_UINT16 dst, RV_UINT8 version, RV_UINT16 ackSeqnum) {
    WriteHeader(p, kDataAckSize, dst, SESSION_PACKET_DATAACK, version);
    p[kOffDataAckFlags] = kDataAckCumulative;
    WriteU16(p + kOffDataAckSeqnum, ackSeqnum);
    return kDataAckSize;
}

RV_UINT32 CPacketBuilder::Ping(BYTE* p, RV_UINT8 type, RV_UINT32 destIp, RV_UINT32 timeStamp) {
    WriteHeader(p, kPingSize, 0, type, kProtocolVersion);
    WriteU32(p + kOffPingDestIp, destIp);
    WriteU32(p + kOffPingTimeStamp, timeStamp);
    return kPingSize;
}

}  // namespace tamblin
