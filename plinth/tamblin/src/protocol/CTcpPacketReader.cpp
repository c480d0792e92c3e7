/*
 * Reassembles packets from a TCP stream that may be split or joined at any byte. Header bytes are
 * collected first; once complete they are checked and a buffer of the announced size is allocated,
 * then the body is appended until the packet is whole and goes to the callback. The partial
 * header, its byte count and the buffer persist between receive events, so events must be
 * processed in stream order. Init() has to succeed before Process() does anything.
 */
#include "protocol/CTcpPacketReader.h"

#include <cstring>

#include "log/TamblinLog.h"
#include "protocol/CPacketParser.h"

using tamblin::TamblinLog;

BOOL CTcpPacketReader::Init(IMemoryAllocator* pMemoryAllocator, ITcpPacketCallback* pCallback) {
    if (!pMemoryAllocator || !pCallback) return FALSE;
    m_pMemoryAllocator = pMemoryAllocator;
    m_pCallback = pCallback;
    return TRUE;
}

// The stored header bytes may stay, because a count of 0 makes the next ones overwrite them.
// Socket and protocol version are kept as well.
void CTcpPacketReader::Clear() {
    m_pRecvBuffer.Reset();
    m_nRecvHeaderLen = 0;
}

void CTcpPacketReader::Release() {
    Clear();
    m_pMemoryAllocator = nullptr;
    m_pCallback = nullptr;
}

BOOL CTcpPacketReader::CheckPacketHead(RV_UINT16 wOwnerSessionID, RV_UINT16 wDstSessionID, RV_UINT16 wPacketSize,
                                       RV_UINT8 bVersion, RV_UINT8 bPacketType) {
    if (wDstSessionID != wOwnerSessionID) {
        TamblinLog("CheckPacketHead error,wUserSessionID = %d, wDstSessionID = %d.\n", wOwnerSessionID, wDstSessionID);
        return FALSE;
    }
    // The size includes the 5-byte header. Process() subtracts the bytes already held from it, so
    // a smaller value would wrap around to a huge body length.
    if (wPacketSize <= 4) {
        TamblinLog("CheckPacketHead error,wPacketSize too small. wPacketSize = %d, DstSessionID = %d.\n", wPacketSize,
                   wDstSessionID);
        return FALSE;
    }
    if (bVersion != m_bProtocolVersion) {
        TamblinLog("CheckPacketHead error,bVersion = %d.\n", bVersion);
        return FALSE;
    }
    if (bPacketType > 9) {
        TamblinLog("CheckPacketHead error,bPacketType = %d.\n", bPacketType);
        return FALSE;
    }
    return TRUE;
}

// Turns the collected wire bytes into host-order fields and a buffer that already contains the
// header. A refused header stays collected, so later data on the same socket is tested against it
// again until Clear() is called.
BOOL CTcpPacketReader::BeginPacket(RV_UINT16 wOwnerSessionID) {
    BYTE wire[tamblin::kHeaderSize];
    std::memcpy(wire, &m_PacketHeader, sizeof(wire));
    const RV_UINT16 size = tamblin::ReadU16(wire + tamblin::kOffSize);
    const RV_UINT16 dst = tamblin::ReadU16(wire + tamblin::kOffDstSession);
    const RV_UINT8 tv = wire[tamblin::kOffTypeVersion];
    if (!CheckPacketHead(wOwnerSessionID, dst, size, tamblin::LowNibble(tv), tamblin::HighNibble(tv))) {
        return FALSE;
    }
    IWBuffer* buffer = nullptr;
    if (FAILED(m_pMemoryAllocator->AllocBuffer(size, &buffer)) || !buffer || buffer->GetCapacity() < size) {
        if (buffer) buffer->Release();
        TamblinLog("Process TcpPacket error,out of memory,wPacketSize = %d, DstSessionID = %d.\n", size, dst);
        return FALSE;
    }
    m_pRecvBuffer.Reset(buffer);
    // The data length serves as the count of bytes held, header included, so it has to start from
    // 0.
    buffer->SetDataLen(0);
    if (FAILED(buffer->Append(wire, sizeof(wire)))) {
        TamblinLog("Process TcpPacket error,out of memory,wPacketSize = %d, DstSessionID = %d.\n", size, dst);
        Clear();
        return FALSE;
    }
    // The host-order values replace the wire bytes only now that the buffer exists; Process()
    // takes an existing buffer as the sign that this step is done and does not repeat it.
    m_PacketHeader.wPacketSize = size;
    m_PacketHeader.wDstSessionID = dst;
    return TRUE;
}

BOOL CTcpPacketReader::AppendBody(const BYTE* pData, RV_UINT32 dwLen, RV_UINT32 dwRemain, RV_UINT32 dwEventLen) {
    if (dwLen == 0 || SUCCEEDED(m_pRecvBuffer->Append(pData, dwLen))) return TRUE;
    TamblinLog(
        "Process TcpPacket error,Append data OUTOFMEMORY,wPacketSize = %d, DstSessionID = %d, total datalen = "
        "%d, remainLen = %d, revcLength = %d.\n",
        m_PacketHeader.wPacketSize, m_PacketHeader.wDstSessionID, static_cast<int>(m_pRecvBuffer->GetDataLen()),
        static_cast<int>(dwRemain), static_cast<int>(dwEventLen));
    return FALSE;
}

BOOL CTcpPacketReader::Process(WNET_EVENT* pEvent, RV_UINT16 wOwnerSessionID) {
    if (!m_pMemoryAllocator || !m_pCallback || !pEvent) return FALSE;
    // A partial packet from another connection cannot be continued by this one's bytes, so it is
    // dropped before anything is read.
    if (pEvent->sock != m_sock) {
        Clear();
        m_sock = pEvent->sock;
    }
    if (pEvent->nDataLen <= 0 || !pEvent->pData) return TRUE;

    const BYTE* p = pEvent->pData;
    const RV_UINT32 eventLen = static_cast<RV_UINT32>(pEvent->nDataLen);
    RV_UINT32 remain = eventLen;
    BOOL result = TRUE;

    // Example: a 12-byte packet arrives as 3 and 9 bytes. The first event stores 3 header bytes
    // and returns. The second supplies the missing 2, the buffer starts with 5 held, need is 7,
    // and the remaining 7 bytes complete the packet.
    for (;;) {
        if (m_nRecvHeaderLen < static_cast<RV_INT32>(tamblin::kHeaderSize)) {
            const RV_UINT32 want = tamblin::kHeaderSize - static_cast<RV_UINT32>(m_nRecvHeaderLen);
            const RV_UINT32 take = want < remain ? want : remain;
            std::memcpy(reinterpret_cast<BYTE*>(&m_PacketHeader) + m_nRecvHeaderLen, p, take);
            m_nRecvHeaderLen += static_cast<RV_INT32>(take);
            p += take;
            remain -= take;
            // result rather than TRUE, since an earlier packet of this event may have been refused
            // by the callback.
            if (m_nRecvHeaderLen < static_cast<RV_INT32>(tamblin::kHeaderSize)) return result;
        }
        if (!m_pRecvBuffer && !BeginPacket(wOwnerSessionID)) return FALSE;

        const RV_UINT32 size = m_PacketHeader.wPacketSize;
        const RV_UINT32 held = m_pRecvBuffer->GetDataLen();
        const RV_UINT32 need = size - held;
        // A header-only packet has need 0 and so completes at once, even when the event has no
        // bytes left.
        if (remain < need) {
            if (!AppendBody(p, remain, remain, eventLen)) return FALSE;
            return result;
        }
        if (!AppendBody(p, need, remain, eventLen)) return FALSE;
        // What this packet took leaves the event before the counters are reset,
        // so the next packet of the same event starts at the right byte.
        p += need;
        remain -= need;

        // The reader's state is reset before the callback runs, so a Clear() made from inside it
        // cannot touch the packet being delivered.
        WBASELIB::ComRef<IWBuffer> packet(m_pRecvBuffer.Detach());
        const RV_UINT16 dst = m_PacketHeader.wDstSessionID;
        m_nRecvHeaderLen = 0;
        // Session type 1 asks only for the plain data header; the reliable length is left to
        // DecodeData(). The packet's bytes are already consumed, so dropping it leaves the stream
        // aligned and result unchanged.
        if (tamblin::CPacketParser::CheckLength(packet->GetBuffer(), packet->GetDataLen(), 1)) {
            result = m_pCallback->OnTcpPacket(dst, pEvent, packet.Get(), wOwnerSessionID);
        }
        if (remain == 0) return result;
    }
}
