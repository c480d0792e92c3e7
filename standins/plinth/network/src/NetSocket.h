#pragma once
// One socket of the network layer: its descriptor, its event queue and notify
// target, and the bytes that TcpSend took but the kernel did not yet.
// Every member below `lock` is guarded by it, and the descriptor is used only
// under it: closing releases the descriptor at once, and the owning CWNetwork
// keeps the object in a shared_ptr while any thread still works on it.
#include <deque>
#include <mutex>
#include <vector>

#include "IWNetwork.h"

namespace plinthnet {

class NetSocket {
public:
    enum class Kind { TcpListen, Tcp, Udp };

    NetSocket(RV_UINT32 handle, int fd, Kind kind);
    ~NetSocket();
    NetSocket(const NetSocket&) = delete;
    NetSocket& operator=(const NetSocket&) = delete;

    bool IsTcpFamily() const { return kind != Kind::Udp; }

    // Appends an event; TRUE when the target must now be told (the queue
    // holds events, a target is set and has not been told yet).
    bool Push(WNET_EVENT* pEvent);
    // The oldest event or null; an emptied queue re-arms the notify.
    WNET_EVENT* Take();
    // Frees every queued event.
    void ClearQueue();
    // A new target (null clears it); TRUE when it must be told at once.
    bool SetNotify(const WBASE_NOTIFY* pNotify);
    bool ReadingAllowed() const { return !pausedByUser && !pausedByQueue; }
    void FillAddresses(WNET_EVENT* pEvent) const;

    const RV_UINT32 handle;
    const Kind kind;

    std::mutex lock;
    int fd;  // -1 once closed, so a closed port is free at once
    WBASE_NOTIFY notify{};
    bool hasNotify = false;
    bool notified = false;   // the target was told for the events now queued
    bool notifyDue = false;  // the I/O thread is to tell the target
    std::deque<WNET_EVENT*> events;
    size_t queuedBytes = 0;
    RV_UINT userData = 0;

    bool connecting = false;
    bool connected = false;
    bool dead = false;    // the final event (closed, failed) is queued; no more I/O
    bool closed = false;  // the user closed it; only a flush of pending bytes remains
    bool pausedByUser = false;
    bool pausedByQueue = false;
    bool backoff = false;  // a listener resting after running out of descriptors
    RV_UINT32 backoffUntil = 0;
    RV_UINT32 closeTime = 0;

    std::deque<std::vector<RV_UINT8>> pending;  // oldest first
    size_t pendingOffset = 0;                   // bytes of pending.front() already written
    size_t pendingBytes = 0;
    bool wantSendComplete = false;

    RV_UINT32 interest = 0;  // epoll mask registered now
    bool registered = false;

    RV_UINT32 localIP = 0, remoteIP = 0;
    RV_UINT16 localPort = 0, remotePort = 0;
    RV_UINT32 option8193 = 0, option8199 = 0;
};

RV_INT32 LiveNetSockets();

}  // namespace plinthnet
