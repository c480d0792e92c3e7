#pragma once
// Cuts one session's TCP byte stream back into packets, across any split of
// the stream into receive events. Used only by the thread that delivers the
// session's TCP events and by the session's own disconnect and close paths.
#include "IMemoryAllocator.h"
#include "IWNetwork.h"
#include "protocol/ITcpPacketCallback.h"
#include "protocol/SessionProtocol.h"
#include "wbaselib/ComRef.h"

class CTcpPacketReader {
public:
    CTcpPacketReader() = default;
    virtual ~CTcpPacketReader() = default;
    CTcpPacketReader(const CTcpPacketReader&) = delete;
    CTcpPacketReader& operator=(const CTcpPacketReader&) = delete;

    // Both borrowed; FALSE when either is null.
    BOOL Init(IMemoryAllocator* pMemoryAllocator, ITcpPacketCallback* pCallback);
    // Drops the packet being assembled.
    void Clear();
    void Release();

    // Consumes one receive event. FALSE means the stream is broken (bad
    // header, no memory) or the last packet completed in this event was
    // refused by the callback. A packet too short for its type is dropped
    // (logged) without breaking the stream.
    BOOL Process(WNET_EVENT* pEvent, RV_UINT16 wOwnerSessionID);

    // Whether a header may start a packet on this stream (each failure logged).
    BOOL CheckPacketHead(RV_UINT16 wOwnerSessionID, RV_UINT16 wDstSessionID, RV_UINT16 wPacketSize, RV_UINT8 bVersion,
                         RV_UINT8 bPacketType);

    // The version every packet must carry; set when the session is established.
    void SetProtocolVersion(RV_UINT8 bVersion) { m_bProtocolVersion = bVersion; }
    RV_UINT8 GetProtocolVersion() const { return m_bProtocolVersion; }

private:
    // Starts the buffer of the packet whose header is complete; FALSE on a bad header or no memory.
    BOOL BeginPacket(RV_UINT16 wOwnerSessionID);
    BOOL AppendBody(const BYTE* pData, RV_UINT32 dwLen, RV_UINT32 dwRemain, RV_UINT32 dwEventLen);

    WBASELIB::ComRef<IWBuffer> m_pRecvBuffer;  // the packet being assembled
    // Wire order until the packet's buffer exists, host order afterwards.
    SESSION_PACKET_HEADER m_PacketHeader{};
    RV_INT32 m_nRecvHeaderLen = 0;
    RV_UINT8 m_bProtocolVersion = 0;
    IMemoryAllocator* m_pMemoryAllocator = nullptr;  // borrowed
    ITcpPacketCallback* m_pCallback = nullptr;       // borrowed
    RV_UINT32 m_sock = 0;
};
