#pragma once
// The single writer of every session packet. It keeps no mutable state: one
// instance serves every session and thread at once.
#include "IMemoryAllocator.h"
#include "IWNetwork.h"
#include "tamblin/SessionDefine.h"

class ISessionSecurity;

class CMsgWriter {
public:
    CMsgWriter() = default;
    virtual ~CMsgWriter() = default;
    CMsgWriter(const CMsgWriter&) = delete;
    CMsgWriter& operator=(const CMsgWriter&) = delete;

    // Borrows both (no reference taken); FALSE when either is null.
    BOOL Init(IWNetwork* pNetwork, IMemoryAllocator* pMemoryAllocator);
    void Release();

    // The Make operations return a new buffer with one reference for the
    // caller, who may send it any number of times; null when no buffer
    // could be had (or, for data, when the transform failed).
    IWBuffer* MakeSessionReq(RV_UINT16 wDstAppID, RV_UINT16 wSrcSessionID, SESSIONTYPE Type);
    IWBuffer* MakeSessionRereq(RV_UINT16 wDstSessionID, RV_UINT8 bProtocolVersion, RV_UINT16 wAppID,
                               RV_UINT16 wSrcSessionID, RV_UINT8 bSessionType, RV_UINT8 bSecurityType,
                               RV_UINT16 wAckSeqnum);
    // Reliable sessions (type 0) get wSeqnum in the packet and as the
    // buffer's user value. The size field carries the low 16 bits: the
    // session refuses messages that do not fit before it calls this.
    IWBuffer* MakeSessionData(RV_UINT16 wDstSessionID, RV_UINT8 bProtocolVersion, RV_UINT16 wSeqnum,
                              ISessionSecurity* pSecurity, RV_UINT8 bSessionType, const BYTE* pbData,
                              RV_UINT32 dwDataLen);

    // Sends bytes: E_HANDLE for socket 0, E_POINTER without a network;
    // otherwise the network's code mapped 0 -> S_OK, 5 -> E_INVALIDARG,
    // 8 -> E_PENDING, anything else -> E_FAIL. TCP ignores the address.
    HRESULT WriteData(const BYTE* pbData, RV_UINT32 dwDataLen, RV_UINT32 sock, BOOL bTcp, RV_UINT32 dwRemoteIP,
                      RV_UINT16 wRemotePort);
    HRESULT WriteData(IWBuffer* pBuffer, RV_UINT32 sock, BOOL bTcp, RV_UINT32 dwRemoteIP, RV_UINT16 wRemotePort);

    HRESULT WriteSessionAck(RV_UINT16 wDstSessionID, RV_UINT16 wSrcSessionID, RV_UINT8 bAck, RV_UINT8 bSecurityType,
                            RV_UINT16 wAckSeqnum, RV_UINT32 sock, BOOL bTcp, RV_UINT32 dwRemoteIP,
                            RV_UINT16 wRemotePort);
    HRESULT WriteSessionBye(RV_UINT16 wDstSessionID, RV_UINT8 bProtocolVersion, RV_UINT32 sock, BOOL bTcp,
                            RV_UINT32 dwRemoteIP, RV_UINT16 wRemotePort);
    HRESULT WriteSessionHeartbeat(RV_UINT16 wDstSessionID, RV_UINT8 bProtocolVersion, RV_UINT32 sock, BOOL bTcp,
                                  RV_UINT32 dwRemoteIP, RV_UINT16 wRemotePort);
    HRESULT WriteSessionHeartbeatAck(RV_UINT16 wDstSessionID, RV_UINT8 bProtocolVersion, RV_UINT32 sock, BOOL bTcp,
                                     RV_UINT32 dwRemoteIP, RV_UINT16 wRemotePort);
    HRESULT WriteSessionDataAck(RV_UINT16 wDstSessionID, RV_UINT8 bProtocolVersion, RV_UINT16 wAckSeqnum,
                                RV_UINT32 sock, BOOL bTcp, RV_UINT32 dwRemoteIP, RV_UINT16 wRemotePort);
    // Always UDP; the time stamp is the current millisecond tick.
    HRESULT WriteSessionPing(RV_UINT32 sock, RV_UINT32 dwRemoteIP, RV_UINT16 wRemotePort);
    HRESULT WriteSessionPingRep(RV_UINT32 sock, RV_UINT32 dwDestIP, RV_UINT32 dwTimeStamp, RV_UINT32 dwRemoteIP,
                                RV_UINT16 wRemotePort);

private:
    IWBuffer* NewBuffer(RV_UINT32 capacity);

    IWNetwork* m_pNetwork = nullptr;                 // borrowed
    IMemoryAllocator* m_pMemoryAllocator = nullptr;  // borrowed
};
