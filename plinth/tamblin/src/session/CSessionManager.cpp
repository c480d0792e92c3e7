/*
 * Owns the sessions, their event queues and the ids that join them, and routes API calls, timers
 * and socket events to the session with a given id. A closed session first leaves the map, then
 * waits on the free list until OnManagerTick frees it, and with that its id returns to the table.
 * Separate locks guard the session map, the queue map, the free and lingering lists, and the id
 * table. Start has to run before sessions can be created, and Stop returns everything to the
 * pools.
 */
#include "session/CSessionManager.h"

#include <arpa/inet.h>

#include <cstring>
#include <vector>

#include "log/TamblinLog.h"
#include "protocol/SessionProtocol.h"
#include "session/CWSession.h"
#include "session/KcpFlsuhThread.h"
#include "session/SessionServices.h"
#include "session/SessionTimings.h"
#include "wbaselib/WNetUtil.h"
#include "wbaselib/WTime.h"

using tamblin::TamblinLog;
using WBASELIB::WAutoLock;

namespace {

// One flag per usable id. Id 0 means no session, so flag i stands for id i + 1 and the ids run
// from 1 to 65535.
constexpr RV_UINT32 kIdCount = 65535;
constexpr RV_UINT32 kPoolBatch = 100;

RV_UINT32 Now() { return WBASELIB::GetTickCount(); }

using ReadGuard = WBASELIB::WAutoReadLock;

using WriteGuard = WBASELIB::WAutoWriteLock;

}  // namespace

// The search for ids starts at a point taken from the tick count, between 1 and 65534. A tick of
// 100000 gives index 34467, so the first id is 34468. The flag array is created zeroed, which
// marks every id as free.
CSessionManager::CSessionManager()
    : m_SessionAllocator(std::make_unique<WBASELIB::WElementAllocator<CWSession>>(kPoolBatch)),
      m_pbSessionIDFlag(new BYTE[kIdCount]()),
      m_dwSessionIDIndex(Now() % 65534 + 1),
      m_QueueAllocator(std::make_unique<WBASELIB::WElementAllocator<QueueSlot>>(kPoolBatch)) {}

CSessionManager::~CSessionManager() { Stop(); }

void CSessionManager::Start(SessionServices* pConfig, const Targets& targets, VerifyFn verify, RawTcpFn rawTcp) {
    m_pConfig = pConfig;
    m_targets = targets;
    m_verify = std::move(verify);
    m_rawTcp = std::move(rawTcp);
    m_dwLastAcceptCheck = Now();
    m_dwLastKcpPass = Now();
    m_kcpThread = std::make_unique<KcpFlsuhThread>([this](RV_UINT16 id) { KcpUpdateSession(id); });
    m_kcpThread->Start();
    // AllocSession copies this notify into new sessions, so it has to be filled before the first
    // one is allocated.
    m_kcpThread->GetThreadMsgNotify(m_kcpNotify, KCP_FLUSH_MSG_UPDATE);
}

// The KCP thread goes first, so that it starts no update on a session being closed. The
// configuration goes last, because FreeSessionQueue needs it to give back queued events.
void CSessionManager::Stop() {
    if (m_kcpThread) m_kcpThread->Stop();
    m_kcpThread.reset();
    m_kcpNotify = WBASE_NOTIFY{};
    {
        WAutoLock guard(&m_udpAcceptLock);
        m_mapUdpAccept.clear();
    }
    {
        WriteGuard guard(m_SessionLock);
        for (auto& entry : m_mapSession) {
            // Closing under the write lock waits for calls still inside a session. The ids are not
            // returned one by one here, since the whole table is cleared below.
            entry.second->Close();
            entry.second->SetSessionID(0);
            m_SessionAllocator->Free(entry.second);
        }
        m_mapSession.clear();
    }
    {
        WAutoLock guard(&m_QueueLock);
        for (auto& entry : m_mapQueue) FreeSessionQueue(entry.second);
        m_mapQueue.clear();
    }
    // This must happen before the pool is replaced, because the sessions on the list are returned
    // to it.
    FreeSessionList();
    {
        WAutoLock guard(&m_FreeSessionLock);
        m_setLingering.clear();
    }
    {
        WAutoLock guard(&m_SessionIDLock);
        // The tick-based start applies to a new manager only; after a stop the ids begin again at
        // 1.
        m_dwSessionIDIndex = 0;
        std::memset(m_pbSessionIDFlag.get(), 0, kIdCount);
    }
    // Pooled sessions hold timers of the process-wide wheel; they go with the pool.
    m_SessionAllocator = std::make_unique<WBASELIB::WElementAllocator<CWSession>>(kPoolBatch);
    m_QueueAllocator = std::make_unique<WBASELIB::WElementAllocator<QueueSlot>>(kPoolBatch);
    m_pConfig = nullptr;
}

// --- ids and pools ----------------------------------------------------------------

RV_UINT16 CSessionManager::AllocSessionID() {
    // The flags are searched as a ring from behind the last id given out, so a freed id is not
    // reused until the search comes round to it. If index 65534 is free it yields id 65535 and the
    // next search starts at 0. After a full round without a free flag the result is 0.
    WAutoLock guard(&m_SessionIDLock);
    RV_UINT32 i = m_dwSessionIDIndex % kIdCount;
    for (RV_UINT32 steps = 0; steps < kIdCount; ++steps) {
        if (!m_pbSessionIDFlag[i]) {
            m_pbSessionIDFlag[i] = 1;
            m_dwSessionIDIndex = i + 1 >= kIdCount ? 0 : i + 1;
            return static_cast<RV_UINT16>(i + 1);
        }
        i = i + 1 >= kIdCount ? 0 : i + 1;
    }
    m_dwSessionIDIndex = i;
    return 0;
}

void CSessionManager::FreeSessionID(RV_UINT16 id) {
    if (id == 0) return;
    WAutoLock guard(&m_SessionIDLock);
    m_pbSessionIDFlag[id - 1] = 0;
}

void CSessionManager::SetNextSessionIDForTest(RV_UINT16 id) {
    if (id == 0) return;
    WAutoLock guard(&m_SessionIDLock);
    // The next allocation yields this id if it is free, otherwise the next free one above it,
    // wrapping round at the end.
    m_dwSessionIDIndex = id - 1u;
}

// The session returned has an id but is in no map yet. The caller must initialise it and then
// either register it or hand it to FreeSession; if the pool has none, the id goes straight back.
CWSession* CSessionManager::AllocSession() {
    const RV_UINT16 id = AllocSessionID();
    if (id == 0) return nullptr;
    CWSession* session = m_SessionAllocator->Alloc();
    if (!session) {
        FreeSessionID(id);
        return nullptr;
    }
    session->SetSessionID(id);
    session->KcpSetNotify(m_kcpNotify);
    return session;
}

// The session must already be out of the map: once its flag is cleared, another thread can be
// given the same id.
void CSessionManager::FreeSession(CWSession* pSession) {
    if (!pSession) return;
    pSession->Close();
    const RV_UINT16 id = pSession->GetSessionID();
    FreeSessionID(id);
    pSession->SetSessionID(0);
    m_SessionAllocator->Free(pSession);
}

tamblin::SessionEventQueue* CSessionManager::AllocQueue(CWSession* pSession) {
    QueueSlot* slot = m_QueueAllocator->Alloc();
    if (!slot) return nullptr;
    // The queue carries its session's pointer, which lets GetEvent reach the session without
    // m_SessionLock. Slots are reused, so the flag and the stop mark are reset as well.
    slot->queue.SetUserData(reinterpret_cast<RV_UINT>(pSession));
    slot->queue.SetFlag(0);
    slot->queue.SetStop(FALSE);
    return &slot->queue;
}

void CSessionManager::FreeSessionQueue(tamblin::SessionEventQueue* pQueue) {
    if (!pQueue) return;
    // Events nobody fetched are given back before the queue is marked as stopped; a queue that is
    // stopped already is not drained.
    while (!pQueue->IsStop()) {
        SESSION_EVENT2* p = pQueue->PopMsg();
        if (!p) break;
        if (m_pConfig) m_pConfig->FreeEvent(p);
    }
    pQueue->SetStop(TRUE);
    pQueue->SetFlag(0);
    pQueue->SetUserData(0);
    // The queue is the slot's only member, at its start.
    m_QueueAllocator->Free(reinterpret_cast<QueueSlot*>(pQueue));
}

void CSessionManager::PutOnFreeList(CWSession* pSession) {
    {
        WAutoLock guard(&m_FreeSessionLock);
        pSession->m_dwFreeDelayTime = Now();
        // Leaving the lingering set and joining the free list happen under one lock, so
        // NextTickWait finds the session in one or the other.
        m_setLingering.erase(pSession->GetSessionID());
        m_lsFreeSession.push_back(pSession);
    }
    // The manager may be in an endless wait; the wake-up lets it work out a new one that covers
    // this session's delay.
    if (m_pConfig) m_pConfig->WakeManager();
}

// The caller must hold m_SessionLock and keep it for as long as it uses the pointer, because other
// threads remove sessions under that lock.
CWSession* CSessionManager::Find(RV_UINT16 id) {
    auto it = m_mapSession.find(id);
    return it == m_mapSession.end() ? nullptr : it->second;
}

RV_UINT32 CSessionManager::GetSessionCount() {
    ReadGuard guard(m_SessionLock);
    return static_cast<RV_UINT32>(m_mapSession.size());
}

// --- the session API ----------------------------------------------------------------

RV_UINT16 CSessionManager::CreateSession3(const char* szServerAddrLink, SESSIONTYPE Type, RV_UINT16 wDstApplicationID,
                                          const WBASE_NOTIFY* pNotify, RV_UINT32 udpSock, BOOL bShareTCP) {
    // The cast turns a negative type into a huge number, so one comparison rejects values on both
    // sides of 0 to 2.
    if (static_cast<RV_UINT32>(Type) > 2) {
        TamblinLog("Type is invalid!");
        return 0;
    }
    if (!szServerAddrLink || !pNotify) return 0;
    // A shared UDP socket serves unreliable sessions alone. With 0, an attempt of another type
    // over KCP opens a socket of its own.
    if (Type != SESSIONTYPE_UNRELIABLE) udpSock = 0;
    CWSession* session = m_pConfig ? AllocSession() : nullptr;
    tamblin::SessionEventQueue* queue = session ? AllocQueue(session) : nullptr;
    RV_UINT16 id = session ? session->GetSessionID() : 0;
    // A failure at any step, from the allocation to Create, falls through to the common cleanup
    // below.
    if (queue && session->Init(m_pConfig, queue, m_targets.udp, m_targets.tcp, m_targets.timer)) {
        // The queue is findable before the connector can report.
        {
            WAutoLock guard(&m_QueueLock);
            m_mapQueue[id] = queue;
        }
        if (session->Create(szServerAddrLink, Type, wDstApplicationID, pNotify, udpSock, bShareTCP)) {
            size_t count = 0;
            {
                WriteGuard guard(m_SessionLock);
                // The session enters the map only after Create has succeeded. Until then calls by
                // id cannot find it, although GetEvent already reaches it through its queue.
                m_mapSession[id] = session;
                count = m_mapSession.size();
            }
            TamblinLog("Current Session Count = %d.\n", static_cast<int>(count));
            TamblinLog(
                "Creating Session,sessionid = %d,sessiontype = %d,addrlink = %s,dst appid = %d,udplisten = "
                "%d,sharetcp = %d.\n",
                id, static_cast<int>(Type), szServerAddrLink, wDstApplicationID, static_cast<int>(udpSock),
                static_cast<int>(bShareTCP));
            return id;
        }
        // The queue leaves the map before it is freed, so GetEvent cannot pick up a queue that is
        // going away. The lock ends with this block, ahead of the cleanup.
        WAutoLock guard(&m_QueueLock);
        m_mapQueue.erase(id);
    }
    TamblinLog(
        "Creating Session,sessionid = %d,sessiontype = %d,addrlink = %s,dst appid = %d,udplisten = %d,sharetcp = "
        "%d.\n",
        0, static_cast<int>(Type), szServerAddrLink, wDstApplicationID, static_cast<int>(udpSock),
        static_cast<int>(bShareTCP));
    if (queue) FreeSessionQueue(queue);
    if (session) FreeSession(session);
    TamblinLog(
        "Failed to creating session,sessionid = %d,sessiontype = %d,addrlink = %s,dst appid = %d,udplisten = "
        "%d,sharetcp = %d.\n",
        0, static_cast<int>(Type), szServerAddrLink, wDstApplicationID, static_cast<int>(udpSock),
        static_cast<int>(bShareTCP));
    return 0;
}

HRESULT CSessionManager::Send(RV_UINT16 id, const BYTE* pbData, RV_UINT32 dwDataLen) {
    // Here and in the calls below, the lock is held for the whole session call, so the session
    // cannot be taken out and freed meanwhile. Send and the getters share the read lock; the
    // setters take the write lock. An unknown id gives E_FAIL.
    ReadGuard guard(m_SessionLock);
    CWSession* s = Find(id);
    return s ? s->Send(pbData, dwDataLen) : E_FAIL;
}

HRESULT CSessionManager::GetSessionInfo(RV_UINT16 id, SESSIONINFO* pInfo) {
    ReadGuard guard(m_SessionLock);
    CWSession* s = Find(id);
    return s ? s->GetSessionInfo(pInfo) : E_FAIL;
}

HRESULT CSessionManager::SetSessionNotify(RV_UINT16 id, const WBASE_NOTIFY* pNotify) {
    WriteGuard guard(m_SessionLock);
    CWSession* s = Find(id);
    return s ? s->SetSessionNotify(pNotify) : E_FAIL;
}

HRESULT CSessionManager::SetUserData(RV_UINT16 id, RV_UINT u1, RV_UINT u2) {
    WriteGuard guard(m_SessionLock);
    CWSession* s = Find(id);
    return s ? s->SetUserData(u1, u2) : E_FAIL;
}

HRESULT CSessionManager::SetSessionTimeout(RV_UINT16 id, RV_UINT32 dwTimeout) {
    WriteGuard guard(m_SessionLock);
    CWSession* s = Find(id);
    return s ? s->SetSessionTimeout(dwTimeout) : E_FAIL;
}

HRESULT CSessionManager::SetSessionParam(RV_UINT16 id, RV_INT32 type, const char* value, RV_INT32 size) {
    WriteGuard guard(m_SessionLock);
    CWSession* s = Find(id);
    return s ? s->SetSessionParam(type, value, size) : E_FAIL;
}

HRESULT CSessionManager::GetSessionParam(RV_UINT16 id, RV_INT32 type, char* value, RV_INT32* size) {
    ReadGuard guard(m_SessionLock);
    CWSession* s = Find(id);
    return s ? s->GetSessionParam(type, value, size) : E_FAIL;
}

// Takes the session from the application. The result is S_OK even for an unknown id, so a second
// close of the same id is no error.
HRESULT CSessionManager::CloseSession(RV_UINT16 id) {
    TamblinLog("Start to closing session %d.\n", id);
    CWSession* removed = nullptr;
    BOOL lingers = FALSE;
    size_t count = 0;
    {
        WriteGuard guard(m_SessionLock);
        CWSession* s = Find(id);
        if (s) {
            // TRUE means the session can go now. Otherwise it stays in the map, where network
            // events and timers still reach it, until OnSessionTimer or OnManagerTick takes it
            // out.
            if (s->PreClose()) {
                m_mapSession.erase(id);
                removed = s;
            } else {
                // m_FreeSessionLock is taken inside m_SessionLock here, so no code may take the
                // two in the opposite order.
                WAutoLock freeGuard(&m_FreeSessionLock);
                m_setLingering.insert(id);
                lingers = TRUE;
            }
        }
        count = m_mapSession.size();
    }
    // Without this wake-up the manager could sleep on in an endless wait and not look at the
    // lingering session.
    if (lingers && m_pConfig) m_pConfig->WakeManager();
    TamblinLog("Current Session Count = %d.\n", static_cast<int>(count));
    // The queue can still be found at this point and GetEvent may be using the session pointer in
    // it. The free delay keeps the session in existence while the queue is removed below.
    if (removed) PutOnFreeList(removed);
    {
        WAutoLock guard(&m_QueueLock);
        auto it = m_mapQueue.find(id);
        if (it != m_mapQueue.end()) {
            // The queue goes at once even if the session lingers, so from here on GetEvent returns
            // null for this id.
            FreeSessionQueue(it->second);
            m_mapQueue.erase(it);
        }
    }
    TamblinLog("Session %d is closed.\n", id);
    return S_OK;
}

// Hands out the next event, refills the queue from the session's backlog and, when the queue has
// drained far enough, lets the socket read again. The queue lock is held throughout, which keeps
// CloseSession from freeing the queue meanwhile.
SESSION_EVENT* CSessionManager::GetEvent(RV_UINT16 id) {
    WAutoLock guard(&m_QueueLock);
    auto it = m_mapQueue.find(id);
    if (it == m_mapQueue.end()) {
        TamblinLog("Failed get session event,session queue is not existed,sessionid = %d.\n", id);
        return nullptr;
    }
    tamblin::SessionEventQueue* queue = it->second;
    CWSession* session = reinterpret_cast<CWSession*>(queue->GetUserData());
    SESSION_EVENT2* p = nullptr;
    RV_UINT32 left = 0;
    BOOL backlogEmpty = TRUE;
    if (!queue->IsStop()) {
        p = queue->PopMsg(&left);
        // Messages that waited for room follow in their order.
        if (session) {
            // The pop comes first because it makes the room that a waiting message needs.
            session->MoveBacklogToQueue();
            left = queue->GetCount();
            // A queue that is still full may have left messages in the backlog; one with room has
            // taken them all.
            backlogEmpty = left < queue->GetMaxCount();
        }
    }
    // User data is filled in at delivery, so a change made with SetUserData also shows on events
    // queued before it.
    if (p && session) {
        RV_UINT u1 = 0;
        RV_UINT u2 = 0;
        if (SUCCEEDED(session->GetUserData(&u1, &u2))) {
            p->dwUserData1 = u1;
            p->dwUserData2 = u2;
        }
    }
    // Reading resumes below a fifth of the maximum, not at the first free place, so the socket
    // does not keep switching between paused and reading. With a maximum of 100, 19 events left
    // pass the test and 20 do not.
    if (session && backlogEmpty && left < queue->GetMaxCount() / 5) {
        const RV_UINT32 sock = session->GetSocket();
        IWNetwork* net = m_pConfig ? m_pConfig->m_pNetwork : nullptr;
        if (sock != 0 && net &&
            queue->ClearFlagIfBelow(queue->GetMaxCount() / 5, [&] { net->PauseRead(sock, FALSE); })) {
            TamblinLog("Restore sock read,sock = %d,sessionid = %d.\n", static_cast<int>(sock), id);
        }
    }
    return p;
}

HRESULT CSessionManager::FreeEvent(RV_UINT16 /*id*/, SESSION_EVENT* pEvent) {
    // The cast relies on the event having come from GetEvent, which hands out SESSION_EVENT2
    // objects. The id plays no part.
    if (pEvent && m_pConfig) m_pConfig->FreeEvent(static_cast<SESSION_EVENT2*>(pEvent));
    return S_OK;
}

// --- manager thread ---------------------------------------------------------------------

void CSessionManager::OnSessionTimer(RV_UINT16 id, RV_UINT32 dwTimerID) {
    CWSession* ended = nullptr;
    {
        WriteGuard guard(m_SessionLock);
        CWSession* s = Find(id);
        // A timer can still arrive after its session has left the map, so an unknown id is logged
        // and ignored.
        if (!s) {
            TamblinLog("Can't find session %d when timer %d triggered.", id, static_cast<int>(dwTimerID));
            return;
        }
        // A session whose timer reports the end is removed only if the application has closed it.
        // Otherwise it stays, so that the application can still query it and close it.
        if (!s->OnTimer(dwTimerID) && s->IsAppLayerClosed()) {
            m_mapSession.erase(id);
            ended = s;
        }
    }
    if (ended) PutOnFreeList(ended);
}

void CSessionManager::OnManagerTick() {
    UdpTick();
    // Lingering sessions that their last acknowledgement ended.
    std::vector<RV_UINT16> lingering;
    {
        WAutoLock guard(&m_FreeSessionLock);
        // The ids are copied so that m_SessionLock is not requested while m_FreeSessionLock is
        // held, which would reverse the order CloseSession uses.
        lingering.assign(m_setLingering.begin(), m_setLingering.end());
    }
    for (RV_UINT16 id : lingering) {
        CWSession* ended = nullptr;
        {
            WriteGuard guard(m_SessionLock);
            CWSession* s = Find(id);
            // The state is looked up afresh, since the session may have gone after the copy was
            // made. The end mark is taken only once the application is known to have closed the
            // session.
            if (s && s->IsAppLayerClosed() && (s->TakeLingerEnded() || s->GetState() == SESSION_CLOSED)) {
                m_mapSession.erase(id);
                ended = s;
            }
        }
        if (ended) PutOnFreeList(ended);
    }
    const RV_UINT32 delay = tamblin::GetSessionTimings().dwFreeDelay;
    for (;;) {
        CWSession* due = nullptr;
        {
            WAutoLock guard(&m_FreeSessionLock);
            if (m_lsFreeSession.empty()) return;
            CWSession* oldest = m_lsFreeSession.front();
            // Sessions are appended with their time set under this same lock, so the front is the
            // oldest, and the first one not yet due ends the pass.
            if (Now() - oldest->m_dwFreeDelayTime <= delay) return;
            m_lsFreeSession.pop_front();
            due = oldest;
        }
        // Freed outside the lock, because closing a session may take time and other threads need
        // the list.
        FreeSession(due);
    }
}

RV_UINT32 CSessionManager::NextTickWait(RV_UINT32 cadence) {
    // KCP and lingering sessions have no due time to calculate, so they keep the manager at the
    // regular cadence. With nothing pending at all, the wait is endless.
    if (m_pConfig && m_pConfig->m_lKcpSessions.load() > 0) return cadence;
    RV_UINT32 wait = WBASELIB::WAIT_INFINITE;
    {
        WAutoLock guard(&m_FreeSessionLock);
        if (!m_setLingering.empty()) return cadence;
        if (!m_lsFreeSession.empty()) {
            // Freed once more than the delay has passed.
            const RV_UINT32 delay = tamblin::GetSessionTimings().dwFreeDelay;
            const RV_UINT32 waited = Now() - m_lsFreeSession.front()->m_dwFreeDelayTime;
            // The extra millisecond matches the strict comparison in OnManagerTick: with a delay
            // of 5000 and 2000 already waited, the result is 3001. A wait of 3000 could wake the
            // manager just too early to free the session.
            wait = waited > delay ? 0 : delay + 1 - waited;
        }
    }
    if (GetPendingUdpAcceptCount() > 0) {
        // Checked once the expiry has passed since the last check.
        const RV_UINT32 expiry = tamblin::GetSessionTimings().dwUdpAcceptExpiry;
        // Read before Now(), so that the difference cannot wrap to a huge value if the check time
        // moves forward in between.
        const RV_UINT32 last = m_dwLastAcceptCheck;
        const RV_UINT32 waited = Now() - last;
        const RV_UINT32 check = waited >= expiry ? 0 : expiry - waited;
        // The earlier of the two deadlines wins: 3001 for the free list and 2000 for the accept
        // check give 2000.
        if (check < wait) wait = check;
    }
    return wait;
}

void CSessionManager::FreeSessionList() {
    std::list<CWSession*> all;
    {
        WAutoLock guard(&m_FreeSessionLock);
        // Swapping empties the list under the lock and leaves the closing of sessions outside it.
        // The free delay is not observed here.
        all.swap(m_lsFreeSession);
    }
    for (CWSession* s : all) FreeSession(s);
}

// --- TCP routing and acceptance ------------------------------------------------------------

void CSessionManager::CloseSessionOtherSocket(RV_UINT32 sock, BOOL bTcp) {
    IWNetwork* net = m_pConfig ? m_pConfig->m_pNetwork : nullptr;
    if (net) {
        if (bTcp) {
            net->TcpClose(sock);
        } else {
            net->UdpClose(sock);
        }
    }
    TamblinLog("CloseSessionOtherSocket,sock = %d,tcp = %d.\n", static_cast<int>(sock), static_cast<int>(bTcp));
}

void CSessionManager::RawOrClose(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) {
    // A handler that returns TRUE has taken over the socket. With no handler, or one that
    // declines, the socket is closed.
    if (!m_rawTcp || !m_rawTcp(sock, pEvent, bpFreeEvent)) CloseSessionOtherSocket(sock, TRUE);
}

BOOL CSessionManager::OnTcpNetworkMsg(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) {
    // The caller frees the event unless the session or the raw handler changes this to FALSE in
    // order to keep it.
    if (bpFreeEvent) *bpFreeEvent = TRUE;
    if (!pEvent || !m_pConfig) return TRUE;
    const RV_UINT owner = pEvent->dwUserData;
    // The user data tells whose socket this is: 1 to 65535 is a session id, 0 a socket without a
    // session yet, and anything larger belongs to the raw handler. The test must precede the cast,
    // which would turn 65537 into session 1.
    if (owner > 65535) {
        RawOrClose(sock, pEvent, bpFreeEvent);
        return TRUE;
    }
    const RV_UINT16 id = static_cast<RV_UINT16>(owner);
    switch (pEvent->nEventType) {
        case WNET_TCP_SEND_COMPLETE: {
            BOOL found = FALSE;
            if (id != 0) {
                ReadGuard guard(m_SessionLock);
                CWSession* s = Find(id);
                if (s) {
                    found = TRUE;
                    s->OnTcpSendComplete();
                }
            }
            // A socket whose session is gone has no owner left to close it, so it is closed here,
            // after the session lock is released.
            if (!found) CloseSessionOtherSocket(sock, TRUE);
            break;
        }
        case WNET_TCP_DATA: {
            if (id != 0) {
                BOOL found = FALSE;
                {
                    // Shared access lets several sessions take in data at the same time, while
                    // their removal has to wait.
                    ReadGuard guard(m_SessionLock);
                    CWSession* s = Find(id);
                    if (s) {
                        found = TRUE;
                        s->OnTcpRecvComplete(sock, pEvent, bpFreeEvent);
                    }
                }
                if (!found) {
                    TamblinLog("OnTcpRecvComplete,not found session,sessionid = %d,sock = %d,datalen = %d.\n", id,
                               static_cast<int>(sock), pEvent->nDataLen);
                    CloseSessionOtherSocket(sock, TRUE);
                }
                break;
            }
            // With no session bound to the socket, the packet itself decides: a request creates a
            // session, a repeated request is matched to an existing one, and other data goes to
            // the raw handler.
            const BYTE* p = pEvent->pData;
            const RV_INT32 len = p ? pEvent->nDataLen : 0;
            // A null payload counts as length 0, so the packet is not read. The value 0xFF stands
            // for having no type, which leads to the raw branch.
            const RV_UINT8 type = len > static_cast<RV_INT32>(tamblin::kHeaderSize) ? tamblin::PacketType(p) : 0xFF;
            if (type == tamblin::SESSION_PACKET_REQ) {
                if (!ProcessSessionReq(sock, pEvent)) CloseSessionOtherSocket(sock, TRUE);
            } else if (type == tamblin::SESSION_PACKET_REREQ && len >= static_cast<RV_INT32>(tamblin::kRereqSize)) {
                // The socket is new and carries no session id, so the session is looked up by the
                // destination id in the packet.
                const RV_UINT16 dst = tamblin::ReadU16(p + tamblin::kOffDstSession);
                BOOL found = FALSE;
                {
                    ReadGuard guard(m_SessionLock);
                    CWSession* s = Find(dst);
                    if (s) {
                        found = TRUE;
                        s->OnTcpRecvComplete(sock, pEvent, bpFreeEvent);
                    }
                }
                if (!found) RejectUnknownRereq(sock, pEvent);
            } else {
                RawOrClose(sock, pEvent, bpFreeEvent);
            }
            break;
        }
        case WNET_TCP_CLOSED:
            if (id != 0) {
                // The session learns of the close under the write lock. The lock ends with this
                // block, before the socket itself is closed.
                WriteGuard guard(m_SessionLock);
                CWSession* s = Find(id);
                if (s) s->OnTcpClosed(sock);
            }
            CloseSessionOtherSocket(sock, TRUE);
            break;
        case WNET_TCP_ACCEPTED:
            TamblinLog("Tcp Accept,sock = %d,LocalIP = %s,LocalPort = %d,RemoteIP = %s,RemotePort = %d.\n",
                       static_cast<int>(sock), WBASELIB::WIPText(pEvent->dwLocalIP).text, pEvent->wLocalPort,
                       WBASELIB::WIPText(pEvent->dwDestIP).text, pEvent->wDestPort);
            break;
        default: break;
    }
    return TRUE;
}

void CSessionManager::RejectUnknownRereq(RV_UINT32 sock, WNET_EVENT* pEvent) {
    // The caller has checked the length against kRereqSize, so both ids can be read. In the answer
    // the packet's source becomes the addressee, and the answer is written before the socket is
    // closed.
    const BYTE* p = pEvent->pData;
    const RV_UINT16 dst = tamblin::ReadU16(p + tamblin::kOffDstSession);
    const RV_UINT16 src = tamblin::ReadU16(p + tamblin::kOffRereqSrcSession);
    m_pConfig->m_pMsgWriter->WriteSessionAck(src, dst, tamblin::kAckRejected, 0, 0, sock, TRUE, pEvent->dwDestIP,
                                             pEvent->wDestPort);
    CloseSessionOtherSocket(sock, TRUE);
    TamblinLog(
        "OnTcpRecvComplete,invalid session rereq,src sessionid = %d,dst sessionid = %d,sock = %d,datalen = %d.\n", src,
        dst, static_cast<int>(sock), pEvent->nDataLen);
}

// FALSE means the request is malformed. A well-formed one that fails verification still gives TRUE
// with verified unset, so the caller has the peer's id for a refusal.
BOOL CSessionManager::ReadSessionReq(RV_UINT32 sock, WNET_EVENT* pEvent, SessionReq& out) {
    const RV_INT32 len = pEvent->pData ? pEvent->nDataLen : 0;
    if (len < static_cast<RV_INT32>(tamblin::kReqFixedSize)) {
        TamblinLog("Session req too small,sock = %d,datalen = %d.\n", static_cast<int>(sock), len);
        return FALSE;
    }
    const BYTE* p = pEvent->pData;
    const RV_UINT16 size = tamblin::ReadU16(p + tamblin::kOffSize);
    // One byte holds both: 0x21 would mean 2 security types and session type 1.
    out.count = tamblin::HighNibble(p[tamblin::kOffReqTypeCount]);
    out.sessionType = tamblin::LowNibble(p[tamblin::kOffReqTypeCount]);
    out.version = tamblin::PacketVersion(p);
    out.appId = tamblin::ReadU16(p + tamblin::kOffReqAppId);
    out.src = tamblin::ReadU16(p + tamblin::kOffReqSrcSession);
    // The declared size must equal both the received length and the fixed part plus one byte per
    // security type. With a count of 2 that is kReqFixedSize + 2, so the list given to m_verify
    // lies within the data.
    if (static_cast<RV_INT32>(size) != len || size != tamblin::kReqFixedSize + out.count) {
        TamblinLog("Invalid session req size,sock = %d,datalen = %d.\n", static_cast<int>(sock), len);
        return FALSE;
    }
    // Without a verify function no request counts as verified. The function also fills in the
    // chosen security type and the application's notify.
    out.verified = m_verify && m_verify(out.appId, out.count, pEvent->pData + tamblin::kOffReqSecurityTypes,
                                        out.security, out.appNotify);
    return TRUE;
}

void CSessionManager::AddSession(RV_UINT16 id, CWSession* pSession, tamblin::SessionEventQueue* pQueue) {
    {
        // The queue is registered first, so that a session found by its id already has a queue for
        // GetEvent.
        WAutoLock guard(&m_QueueLock);
        m_mapQueue[id] = pQueue;
    }
    size_t total = 0;
    {
        WriteGuard guard(m_SessionLock);
        m_mapSession[id] = pSession;
        total = m_mapSession.size();
    }
    TamblinLog("Current Session Count = %d.\n", static_cast<int>(total));
}

BOOL CSessionManager::AcceptableSessionReq(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL bTcp, SessionReq& req) {
    // A malformed request gets no answer. One that fails verification or asks for an unknown
    // session type is refused with an acknowledgement, and the result is FALSE in both cases.
    if (!ReadSessionReq(sock, pEvent, req)) return FALSE;
    if (!req.verified) {
        TamblinLog(
            "Failed to verify session request,sock = %d,src sessionid = %d,app id = %d, bAppSecurityType = %d.\n",
            static_cast<int>(sock), req.src, req.appId, req.security);
    } else if (req.sessionType > SESSIONTYPE_HALFRELIABLE) {
        TamblinLog("Invalid session req type,sock = %d,session type = %d.\n", static_cast<int>(sock), req.sessionType);
    } else {
        return TRUE;
    }
    RejectSessionReq(sock, pEvent, bTcp, req);
    return FALSE;
}

void CSessionManager::RejectSessionReq(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL bTcp, const SessionReq& req) {
    // Our own session id is given as 0, because no session exists for a refused request.
    m_pConfig->m_pMsgWriter->WriteSessionAck(req.src, 0, tamblin::kAckRejected, req.security, 0, sock, bTcp,
                                             pEvent->dwDestIP, pEvent->wDestPort);
}

// On TRUE the new session has taken the socket. On FALSE the socket remains with the caller, which
// closes it after any refusal has been written.
BOOL CSessionManager::ProcessSessionReq(RV_UINT32 sock, WNET_EVENT* pEvent) {
    SessionReq req;
    if (!AcceptableSessionReq(sock, pEvent, TRUE, req)) return FALSE;
    CWSession* session = AllocSession();
    tamblin::SessionEventQueue* queue = session ? AllocQueue(session) : nullptr;
    if (!session || !queue || !session->Init(m_pConfig, queue, m_targets.udp, m_targets.tcp, m_targets.timer) ||
        !session->Accept(req.src, req.version, req.sessionType, req.security, &req.appNotify, TRUE, sock,
                         pEvent->dwLocalIP, pEvent->wLocalPort, pEvent->dwDestIP, pEvent->wDestPort, req.appId)) {
        // Nothing has been registered at this point, so the queue and session can be freed without
        // taking them out of the maps.
        RejectSessionReq(sock, pEvent, TRUE, req);
        if (queue) FreeSessionQueue(queue);
        if (session) FreeSession(session);
        return FALSE;
    }
    const RV_UINT16 id = session->GetSessionID();
    AddSession(id, session, queue);
    // The answer goes first: whatever the application sends from its
    // accepted handler must follow it on the stream.
    m_pConfig->m_pMsgWriter->WriteSessionAck(req.src, id, tamblin::kAckAccepted, req.security, 0, sock, TRUE,
                                             pEvent->dwDestIP, pEvent->wDestPort);
    {
        ReadGuard guard(m_SessionLock);
        // The session is looked up again because another thread may have closed it since it was
        // registered; the older pointer is not used for the report.
        CWSession* s = Find(id);
        if (s) s->NotifyExternal(SESSION_EVENT_ACCEPTED);
    }
    return TRUE;
}

void CSessionManager::OnUdpSockClosed(RV_UINT32 sock, RV_UINT dwUserData) {
    // Values outside 1 to 65535 name no session, and the cast below would cut a larger one down to
    // some other session's id.
    if (dwUserData == 0 || dwUserData > 65535) return;
    WriteGuard guard(m_SessionLock);
    CWSession* s = Find(static_cast<RV_UINT16>(dwUserData));
    if (s) s->OnUdpSockClosed(sock);
}

void CSessionManager::OnClientUdpListenSockClosed(RV_UINT32 sock) {
    // A session without a shared socket has 0 there, so searching for 0 would match the wrong
    // ones.
    if (sock == 0) return;
    WriteGuard guard(m_SessionLock);
    // Several sessions can share one UDP socket, so the whole map is searched and the loop does
    // not end at the first match.
    for (auto& entry : m_mapSession) {
        if (entry.second->GetSharedUdpSock() == sock) entry.second->OnUdpSockClosed(sock);
    }
}
