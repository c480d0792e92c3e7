#pragma once
#include "IWBuffer.h"
#include "IWNetwork.h"

// Receives each whole packet cut from a TCP stream (the session).
class ITcpPacketCallback {
public:
    // packet holds exactly one packet, header in wire order. The reader drops
    // its own reference afterwards: a callback that keeps the packet takes
    // one. FALSE tells the reader's caller that the connection is broken.
    virtual BOOL OnTcpPacket(RV_UINT16 wDstSessionID, WNET_EVENT* pEvent, IWBuffer* pPacket, RV_UINT32 dwOwner) = 0;

protected:
    ~ITcpPacketCallback() = default;
};
