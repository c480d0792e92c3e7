/*
 * Holds one application's events between the threads that deliver them and the user who takes
 * them. Claim points a matched TCP socket at the working thread, whose events then enter through
 * OnTcpNetworkMsg; Queue appends and notifies, and TakeEvent removes from the front. One lock
 * covers the list, its count, the pause flag and the set of claimed sockets, which must change
 * together.
 */
#include "raw/RawApplication.h"

#include <cctype>
#include <cstring>

#include "log/TamblinLog.h"

using tamblin::TamblinLog;

RawApplication::RawApplication(const SESSIONRAWAPP& app, const WBASE_NOTIFY& target, IWNetwork* network)
    : dwFlagLen(app.dwFlagLen),
      bCaseSensitive(app.bCaseSensitive),
      bSupportTCP(app.bSupportTCP),
      bSupportUDP(app.bSupportUDP),
      notify(target),
      pNetwork(network) {
    // No length check here: the caller must have made sure that dwFlagLen is at most
    // SESSION_RAWAPP_FLAG_MAX.
    memcpy(pbFlagData, app.pbFlagData, dwFlagLen);
}

RawApplication::~RawApplication() { Stop(); }

BOOL RawApplication::Start(NetMsgAllocator* pMsgAllocator) {
    if (!bSupportTCP) return TRUE;
    return TcpWorkingThread.Start(pNetwork, this, pMsgAllocator);
}

void RawApplication::Stop() {
    // Must run before the lock is taken: the working thread's handler takes the same lock, so
    // joining it with the lock held could deadlock.
    TcpWorkingThread.Stop();
    std::set<RV_UINT32> socks;
    std::list<WNET_EVENT*> events;
    {
        WBASELIB::WAutoLock guard(&lock);
        // Swapping into locals lets the network calls below run without the lock, and leaves
        // nothing for a second Stop to free twice.
        socks.swap(m_claimedSocks);
        events.swap(lsEvent);
        lEventCount = 0;
        bPause = FALSE;
    }
    if (!pNetwork) return;
    // The claimed connections still name the stopped thread as their target:
    // detach them first, then close them, so none of their events can reach it.
    const WBASE_NOTIFY none{};
    for (RV_UINT32 sock : socks) {
        pNetwork->TcpSetNotify(sock, &none);
        pNetwork->TcpClose(sock);
    }
    for (WNET_EVENT* e : events) {
        if (e->nEventType == WNET_UDP_DATA || e->nEventType == WNET_UDP_CLOSED)
            pNetwork->UdpFreeEvent(e->sock, e);
        else
            pNetwork->TcpFreeEvent(e->sock, e);
    }
}

BOOL RawApplication::Matches(const BYTE* pData, RV_INT32 nDataLen) const {
    // A 4-byte pattern needs at least 5 bytes of data. An empty pattern matches any data of 1 byte
    // or more. The sign is tested before the cast, which would turn a negative length into a huge
    // one.
    if (!pData || nDataLen < 0 || static_cast<RV_UINT32>(nDataLen) <= dwFlagLen) return FALSE;
    if (bCaseSensitive) return memcmp(pData, pbFlagData, dwFlagLen) == 0 ? TRUE : FALSE;
    for (RV_UINT32 i = 0; i < dwFlagLen; ++i) {
        if (tolower(pData[i]) != tolower(pbFlagData[i])) return FALSE;
    }
    return TRUE;
}

void RawApplication::Claim(RV_UINT32 sock) {
    {
        WBASELIB::WAutoLock guard(&lock);
        // Recorded before the target changes, so that a close event on the working thread finds
        // the socket to erase.
        m_claimedSocks.insert(sock);
    }
    WBASE_NOTIFY target{};
    TcpWorkingThread.GetTcpNotify(target);
    // With the id set, an event that still arrives through the manager is routed by id instead of
    // by pattern.
    pNetwork->TcpSetUserData(sock, dwRawAppID);
    pNetwork->TcpSetNotify(sock, &target);
}

// Under lock.
void RawApplication::Queue(WNET_EVENT* pEvent) {
    lsEvent.push_back(pEvent);
    ++lEventCount;
    // The event is already in the list when the target hears of it. In callback mode the user's
    // function runs with this lock held.
    RawAppNotify(this, pEvent);
}

BOOL RawApplication::OnTcpNetworkMsg(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) {
    WBASELIB::WAutoLock guard(&lock);
    // With 5000 events waiting, the next one pauses the thread but is still queued, since dropping
    // it would tear a hole in the TCP stream. bPause keeps the pause from being repeated for
    // events already on their way.
    if (lEventCount >= kRawAppEventsFull && !bPause) {
        bPause = TRUE;
        TcpWorkingThread.Pause(TRUE);
        TamblinLog("Raw application %d's event list is full,so pause working thread.\n", dwRawAppID);
    }
    // A closed connection needs no detaching when the application goes.
    if (pEvent->nEventType == WNET_TCP_CLOSED) m_claimedSocks.erase(sock);
    Queue(pEvent);
    *bpFreeEvent = FALSE;
    return TRUE;
}

BOOL RawApplication::OnUdpNetworkMsg(RV_UINT32, WNET_EVENT* pEvent, BOOL* bpFreeEvent) {
    WBASELIB::WAutoLock guard(&lock);
    // *bpFreeEvent keeps the TRUE set by the manager, so the dropped datagram is freed by the
    // caller.
    if (lEventCount >= kRawAppEventsFull) return TRUE;
    Queue(pEvent);
    *bpFreeEvent = FALSE;
    return TRUE;
}

WNET_EVENT* RawApplication::TakeEvent() {
    WBASELIB::WAutoLock guard(&lock);
    if (lsEvent.empty()) return nullptr;
    WNET_EVENT* e = lsEvent.front();
    lsEvent.pop_front();
    --lEventCount;
    // A paused thread resumes when the count goes from 2500 to 2499. The distance from the 5000
    // mark keeps it from switching at every event.
    if (bPause && lEventCount < kRawAppEventsLow) {
        TcpWorkingThread.Pause(FALSE);
        bPause = FALSE;
        TamblinLog("Raw application %d's event list is low,so resume working thread.\n", dwRawAppID);
    }
    return e;
}

RV_INT32 RawApplication::EventCount() {
    WBASELIB::WAutoLock guard(&lock);
    return lEventCount;
}

BOOL RawApplication::IsPaused() {
    WBASELIB::WAutoLock guard(&lock);
    return bPause;
}

BOOL RawAppNotify(RawApplication* pApp, WNET_EVENT* pEvent) {
    const WBASE_NOTIFY& n = pApp->notify;
    if (n.nNotifyMode == WBASE_NOTIFYMODE_CALLBACK) {
        if (n.pCallback) n.pCallback(n.nMsgID, static_cast<WPARAM>(pEvent->nEventType), pEvent->sock, 0, n.dwUserData);
        return TRUE;
    }
    if (n.nNotifyMode == WBASE_NOTIFYMODE_MSGQUEUE) {
        // An id of -1 means there is no queue to send to; the event stays in the list and can
        // still be fetched.
        if (n.nMsgQueueID != -1) WBaseNotify(n, static_cast<WPARAM>(pEvent->nEventType), pEvent->sock);
        return TRUE;
    }
    return FALSE;
}
