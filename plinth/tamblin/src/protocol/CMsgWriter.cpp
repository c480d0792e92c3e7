/*
 * Builds session packets and sends them. The Make methods return a heap buffer that the caller
 * owns and sends later, while the WriteSession methods build a small packet on the stack and send
 * it at once. Each send ends in the raw WriteData, which picks TCP or UDP and maps the network
 * layer's code to an HRESULT. CPacketBuilder lays out the bytes; this class supplies memory,
 * encryption and lengths.
 */
#include "protocol/CMsgWriter.h"

#include "log/TamblinLog.h"
#include "protocol/CPacketBuilder.h"
#include "security/CSessionSecurityAesEcb.h"
#include "security/CSessionSecurityFacroty.h"
#include "wbaselib/ComRef.h"
#include "wbaselib/WTime.h"

using tamblin::CPacketBuilder;
using tamblin::TamblinLog;
using WBASELIB::ComRef;

namespace {
// Keeps a send that would block (E_PENDING) apart from a real error, so callers can tell the two
// cases. Codes not listed become E_FAIL.
HRESULT MapNetworkResult(RV_INT32 code) {
    switch (code) {
        case WNET_OK: return S_OK;
        case WNET_INVALID_ARG: return E_INVALIDARG;
        case WNET_WOULD_BLOCK: return E_PENDING;
        default: return E_FAIL;
    }
}
}  // namespace

// Stores both pointers without taking a reference, so they must stay valid until Release.
BOOL CMsgWriter::Init(IWNetwork* pNetwork, IMemoryAllocator* pMemoryAllocator) {
    if (!pNetwork || !pMemoryAllocator) return FALSE;
    m_pNetwork = pNetwork;
    m_pMemoryAllocator = pMemoryAllocator;
    return TRUE;
}

// Only forgets the pointers. Afterwards the Make methods return null and a send on a nonzero
// socket gives E_POINTER.
void CMsgWriter::Release() {
    m_pNetwork = nullptr;
    m_pMemoryAllocator = nullptr;
}

// Returns a buffer with at least the requested capacity, holding one reference for the caller, or
// null.
IWBuffer* CMsgWriter::NewBuffer(RV_UINT32 capacity) {
    if (!m_pMemoryAllocator) return nullptr;
    IWBuffer* buffer = nullptr;
    if (FAILED(m_pMemoryAllocator->AllocBuffer(capacity, &buffer)) || !buffer) return nullptr;
    // The packet builders write through a bare pointer and are told no capacity, so a buffer that
    // is too short must be refused here.
    if (buffer->GetCapacity() < capacity) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

IWBuffer* CMsgWriter::MakeSessionReq(RV_UINT16 wDstAppID, RV_UINT16 wSrcSessionID, SESSIONTYPE Type) {
    IWBuffer* buffer = NewBuffer(tamblin::kReqBufferSize);
    if (!buffer) return nullptr;
    // A type is one byte, so 256 entries have room for each distinct value.
    RV_UINT8 types[256];
    const RV_UINT32 n = CSessionSecurityFacroty::GetSecuritys(types, CSessionSecurityFacroty::GetSupportCount());
    const RV_UINT32 size =
        CPacketBuilder::Req(buffer->GetBuffer(), wDstAppID, wSrcSessionID, static_cast<RV_UINT8>(Type), types, n);
    // The builder writes into raw memory and the buffer does not notice, so the length has to be
    // set by hand. It is the size Req reports, not the size allocated.
    buffer->SetDataLen(size);
    return buffer;
}

IWBuffer* CMsgWriter::MakeSessionRereq(RV_UINT16 wDstSessionID, RV_UINT8 bProtocolVersion, RV_UINT16 wAppID,
                                       RV_UINT16 wSrcSessionID, RV_UINT8 bSessionType, RV_UINT8 bSecurityType,
                                       RV_UINT16 wAckSeqnum) {
    IWBuffer* buffer = NewBuffer(tamblin::kRereqSize);
    if (!buffer) return nullptr;
    const RV_UINT32 size = CPacketBuilder::Rereq(buffer->GetBuffer(), wDstSessionID, bProtocolVersion, wAppID,
                                                 wSrcSessionID, bSessionType, bSecurityType, wAckSeqnum);
    buffer->SetDataLen(size);
    return buffer;
}

// Lays out header and payload in one buffer, encrypted or plain. It returns null for bad
// arguments, a failed allocation or a failed encryption; otherwise the caller owns the result.
IWBuffer* CMsgWriter::MakeSessionData(RV_UINT16 wDstSessionID, RV_UINT8 bProtocolVersion, RV_UINT16 wSeqnum,
                                      ISessionSecurity* pSecurity, RV_UINT8 bSessionType, const BYTE* pbData,
                                      RV_UINT32 dwDataLen) {
    // Session type 0 is the reliable one and uses a header size of its own.
    const RV_UINT32 h = bSessionType == 0 ? tamblin::kDataReliableHeaderSize : tamblin::kDataHeaderSize;
    const RV_UINT8 securityType = pSecurity ? pSecurity->GetSecurityType() : 0;
    // The limit leaves 65535 (0xFFFFFFFF - 0xFFFF0000) for header and framing, so the sum below
    // does not wrap around and ask for a tiny buffer. Null data is accepted only with length 0.
    if (dwDataLen > 0xFFFF0000u || (dwDataLen > 0 && !pbData)) return nullptr;
    // Type 2 changes the payload's length, and the final length must be known now, both for the
    // allocation and for the header.
    const RV_UINT32 body = securityType == 2 ? CSessionSecurityAesEcb::FramedLength(dwDataLen) : dwDataLen;
    const RV_UINT32 length = h + body;

    // ComRef releases the buffer on each early return; Detach hands the reference to the caller on
    // success.
    ComRef<IWBuffer> buffer(NewBuffer(length));
    if (!buffer) {
        TamblinLog("MakeSessionData alloc memory failed,dst sessionid = %d,size = %d.\n", wDstSessionID,
                   static_cast<int>(length));
        return nullptr;
    }
    BYTE* data = buffer->GetBuffer();
    CPacketBuilder::DataHeader(data, wDstSessionID, bProtocolVersion, bSessionType, wSeqnum, body);
    // Reliable packets carry their sequence number beside the bytes too, so it can be read without
    // parsing the packet.
    if (h == tamblin::kDataReliableHeaderSize) buffer->SetUserData(wSeqnum);
    // Marks the header as filled, so that Append below puts plain data behind it. The encrypted
    // path writes at data + h directly and sets the full length afterwards.
    buffer->SetDataLen(h);

    if (pSecurity && securityType != 0) {
        RV_UINT32 inUsed = 0;
        RV_UINT32 outUsed = 0;
        // Gives Encrypt a valid pointer for an empty payload, which may arrive with null data.
        static const BYTE kEmpty[1] = {0};
        // The header was already built with body as the payload length, so output of another
        // length would contradict it and the packet is dropped.
        if (!pSecurity->Encrypt(pbData ? pbData : kEmpty, dwDataLen, inUsed, data + h, buffer->GetCapacity() - h,
                                outUsed) ||
            outUsed != body) {
            TamblinLog("MakeSessionData encrypt data failed,dst sessionid = %d,size = %d,security type = %d.\n",
                       wDstSessionID, static_cast<int>(dwDataLen), securityType);
            return nullptr;
        }
        buffer->SetDataLen(h + outUsed);
        return buffer.Detach();
    }
    if (dwDataLen > 0 && FAILED(buffer->Append(pbData, dwDataLen))) return nullptr;
    return buffer.Detach();
}

// The socket is checked before the network layer, so a zero socket gives E_HANDLE even before
// Init. The remote address is used for UDP only.
HRESULT CMsgWriter::WriteData(const BYTE* pbData, RV_UINT32 dwDataLen, RV_UINT32 sock, BOOL bTcp, RV_UINT32 dwRemoteIP,
                              RV_UINT16 wRemotePort) {
    if (sock == 0) return E_HANDLE;
    if (!m_pNetwork) return E_POINTER;
    const RV_INT32 code = bTcp ? m_pNetwork->TcpSend(sock, pbData, dwDataLen)
                               : m_pNetwork->UdpSend(sock, pbData, dwDataLen, dwRemoteIP, wRemotePort);
    return MapNetworkResult(code);
}

// Sends the bytes up to the data length, not the capacity. The buffer is not released, so the
// caller keeps its reference whatever the result.
HRESULT CMsgWriter::WriteData(IWBuffer* pBuffer, RV_UINT32 sock, BOOL bTcp, RV_UINT32 dwRemoteIP,
                              RV_UINT16 wRemotePort) {
    if (!pBuffer) return E_POINTER;
    return WriteData(pBuffer->GetBuffer(), pBuffer->GetDataLen(), sock, bTcp, dwRemoteIP, wRemotePort);
}

HRESULT CMsgWriter::WriteSessionAck(RV_UINT16 wDstSessionID, RV_UINT16 wSrcSessionID, RV_UINT8 bAck,
                                    RV_UINT8 bSecurityType, RV_UINT16 wAckSeqnum, RV_UINT32 sock, BOOL bTcp,
                                    RV_UINT32 dwRemoteIP, RV_UINT16 wRemotePort) {
    BYTE packet[tamblin::kAckSize];
    const RV_UINT32 n = CPacketBuilder::Ack(packet, wDstSessionID, wSrcSessionID, bAck, bSecurityType, wAckSeqnum);
    return WriteData(packet, n, sock, bTcp, dwRemoteIP, wRemotePort);
}

// Bye, heartbeat and heartbeat ack share the bare layout of kBareSize bytes and differ only in the
// packet type passed.
HRESULT CMsgWriter::WriteSessionBye(RV_UINT16 wDstSessionID, RV_UINT8 bProtocolVersion, RV_UINT32 sock, BOOL bTcp,
                                    RV_UINT32 dwRemoteIP, RV_UINT16 wRemotePort) {
    BYTE packet[tamblin::kBareSize];
    const RV_UINT32 n = CPacketBuilder::Bare(packet, tamblin::SESSION_PACKET_BYE, wDstSessionID, bProtocolVersion);
    return WriteData(packet, n, sock, bTcp, dwRemoteIP, wRemotePort);
}

HRESULT CMsgWriter::WriteSessionHeartbeat(RV_UINT16 wDstSessionID, RV_UINT8 bProtocolVersion, RV_UINT32 sock, BOOL bTcp,
                                          RV_UINT32 dwRemoteIP, RV_UINT16 wRemotePort) {
    BYTE packet[tamblin::kBareSize];
    const RV_UINT32 n =
        CPacketBuilder::Bare(packet, tamblin::SESSION_PACKET_HEARTBEAT, wDstSessionID, bProtocolVersion);
    return WriteData(packet, n, sock, bTcp, dwRemoteIP, wRemotePort);
}

HRESULT CMsgWriter::WriteSessionHeartbeatAck(RV_UINT16 wDstSessionID, RV_UINT8 bProtocolVersion, RV_UINT32 sock,
                                             BOOL bTcp, RV_UINT32 dwRemoteIP, RV_UINT16 wRemotePort) {
    BYTE packet[tamblin::kBareSize];
    const RV_UINT32 n =
        CPacketBuilder::Bare(packet, tamblin::SESSION_PACKET_HEARTBEATACK, wDstSessionID, bProtocolVersion);
    return WriteData(packet, n, sock, bTcp, dwRemoteIP, wRemotePort);
}

HRESULT CMsgWriter::WriteSessionDataAck(RV_UINT16 wDstSessionID, RV_UINT8 bProtocolVersion, RV_UINT16 wAckSeqnum,
                                        RV_UINT32 sock, BOOL bTcp, RV_UINT32 dwRemoteIP, RV_UINT16 wRemotePort) {
    BYTE packet[tamblin::kDataAckSize];
    const RV_UINT32 n = CPacketBuilder::DataAck(packet, wDstSessionID, bProtocolVersion, wAckSeqnum);
    return WriteData(packet, n, sock, bTcp, dwRemoteIP, wRemotePort);
}

// Ping and its reply go over UDP only, hence the fixed FALSE. The packet carries the address it is
// sent to and the sender's tick count.
HRESULT CMsgWriter::WriteSessionPing(RV_UINT32 sock, RV_UINT32 dwRemoteIP, RV_UINT16 wRemotePort) {
    BYTE packet[tamblin::kPingSize];
    const RV_UINT32 n =
        CPacketBuilder::Ping(packet, tamblin::SESSION_PACKET_PING, dwRemoteIP, WBASELIB::GetTickCount());
    return WriteData(packet, n, sock, FALSE, dwRemoteIP, wRemotePort);
}

// Takes the time stamp from the caller instead of reading the clock. If it is the ping's own
// stamp, the pinging side can subtract it from its tick count: 1040 - 1000 gives a round trip of
// 40. dwDestIP goes into the packet, while dwRemoteIP is where it is sent.
HRESULT CMsgWriter::WriteSessionPingRep(RV_UINT32 sock, RV_UINT32 dwDestIP, RV_UINT32 dwTimeStamp, RV_UINT32 dwRemoteIP,
                                        RV_UINT16 wRemotePort) {
    BYTE packet[tamblin::kPingSize];
    const RV_UINT32 n = CPacketBuilder::Ping(packet, tamblin::SESSION_PACKET_PINGREP, dwDestIP, dwTimeStamp);
    return WriteData(packet, n, sock, FALSE, dwRemoteIP, wRemotePort);
}
