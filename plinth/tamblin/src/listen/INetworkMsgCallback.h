#pragma once
// The consumer of socket events that a working thread takes off the network
// layer. Runs on the working thread, one event at a time.
#include "wbaselib/wintypes.h"

struct WNET_EVENT;

class INetworkMsgCallback {
public:
    // *bpFreeEvent arrives TRUE; the callee sets it FALSE when it keeps the
    // event (and then gives it back to the network layer itself, later).
    // TRUE leaves the event to the working thread, which returns it at once.
    virtual BOOL OnUdpNetworkMsg(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) = 0;
    virtual BOOL OnTcpNetworkMsg(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) = 0;

protected:
    ~INetworkMsgCallback() = default;
};
