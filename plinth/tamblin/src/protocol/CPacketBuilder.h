#pragma once
// Writes each packet type into a caller's byte buffer, in wire order. Every
// function returns the packet's length; the buffer must hold at least that
// many bytes (the sizes are the constants of SessionProtocol.h).
#include "protocol/SessionProtocol.h"

namespace tamblin {

class CPacketBuilder {
public:
    static void WriteHeader(BYTE* p, RV_UINT16 size, RV_UINT16 dst, RV_UINT8 type, RV_UINT8 version);

    // Header (and wSeqnum on a reliable session) of a data packet whose
    // transformed payload is payloadLen bytes: the header length, 5 or 7.
    static RV_UINT32 DataHeader(BYTE* p, RV_UINT16 dst, RV_UINT8 version, RV_UINT8 sessionType, RV_UINT16 seqnum,
                                RV_UINT32 payloadLen);
    // n offered types (masked to 4 bits) follow the fixed part; p holds kReqBufferSize.
    static RV_UINT32 Req(BYTE* p, RV_UINT16 appId, RV_UINT16 srcSession, RV_UINT8 sessionType,
                         const RV_UINT8* securityTypes, RV_UINT32 n);
    static RV_UINT32 Rereq(BYTE* p, RV_UINT16 dst, RV_UINT8 version, RV_UINT16 appId, RV_UINT16 srcSession,
                           RV_UINT8 sessionType, RV_UINT8 securityType, RV_UINT16 ackSeqnum);
    static RV_UINT32 Ack(BYTE* p, RV_UINT16 dst, RV_UINT16 srcSession, RV_UINT8 ack, RV_UINT8 securityType,
                         RV_UINT16 ackSeqnum);
    // BYE, HEARTBEAT or HEARTBEATACK.
    static RV_UINT32 Bare(BYTE* p, RV_UINT8 type, RV_UINT16 dst, RV_UINT8 version);
    static RV_UINT32 DataAck(BYTE* p, RV_UINT16 dst, RV_UINT8 version, RV_UINT16 ackSeqnum);
    // PING or PINGREP.
    static RV_UINT32 Ping(BYTE* p, RV_UINT8 type, RV_UINT32 destIp, RV_UINT32 timeStamp);
};

}  // namespace tamblin
