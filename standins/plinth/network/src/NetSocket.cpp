/*
 * Keeps a socket's event queue and decides when its notify target must be told. Push and SetNotify
 * return true just when they set notifyDue themselves, so a telling already due is not requested
 * twice. While notified is set, further pushes stay silent until the queue runs empty.
 */
#include "NetSocket.h"

#include <unistd.h>

#include <atomic>

#include "NetEvent.h"

namespace plinthnet {
namespace {
std::atomic<RV_INT32> g_liveSockets{0};
}

NetSocket::NetSocket(RV_UINT32 h, int f, Kind k) : handle(h), kind(k), fd(f) {
    g_liveSockets.fetch_add(1, std::memory_order_relaxed);
}

NetSocket::~NetSocket() {
    ClearQueue();
    if (fd >= 0) ::close(fd);
    g_liveSockets.fetch_sub(1, std::memory_order_relaxed);
}

bool NetSocket::Push(WNET_EVENT* pEvent) {
    events.push_back(pEvent);
    queuedBytes += static_cast<size_t>(pEvent->nDataLen);
    if (hasNotify && !notified && !notifyDue) {
        notifyDue = true;
        return true;
    }
    return false;
}

WNET_EVENT* NetSocket::Take() {
    if (events.empty()) {
        notified = false;
        return nullptr;
    }
    WNET_EVENT* ev = events.front();
    events.pop_front();
    queuedBytes -= static_cast<size_t>(ev->nDataLen);
    // Taking the last event re-arms at once, without waiting for a Take that returns null: after
    // three events under one telling, the third Take lets the next Push request another.
    if (events.empty()) notified = false;
    return ev;
}

void NetSocket::ClearQueue() {
    for (WNET_EVENT* ev : events) FreeNetEvent(ev);
    events.clear();
    queuedBytes = 0;
    notified = false;
}

bool NetSocket::SetNotify(const WBASE_NOTIFY* pNotify) {
    hasNotify = pNotify != nullptr;
    if (pNotify) notify = *pNotify;
    notified = false;
    if (hasNotify && !events.empty() && !notifyDue) {
        notifyDue = true;
        return true;
    }
    return false;
}

void NetSocket::FillAddresses(WNET_EVENT* pEvent) const {
    pEvent->dwDestIP = remoteIP;
    pEvent->wDestPort = remotePort;
    pEvent->dwLocalIP = localIP;
    pEvent->wLocalPort = localPort;
}

RV_INT32 LiveNetSockets() { return g_liveSockets.load(std::memory_order_relaxed); }

}  // namespace plinthnet
