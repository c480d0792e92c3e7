#pragma once
// A session's event queue and how an event reaches the user: the user's
// notify target is told when the queue turns from empty to non-empty (or
// after every event when told so), and drains the queue until it is empty.
#include "event/SimpleMsgQueue.h"
#include "tamblin/SessionDefine.h"
#include "wbaselib/wbasemsg.h"

namespace tamblin {

constexpr RV_UINT32 kSessionEventQueueSize = 1000;

typedef SimpleMsgQueue<SESSION_EVENT2> SessionEventQueue;

enum class EventPush {
    kRefused,     // stopped or full: the caller still owns the record (logged)
    kQueued,      // queued; the queue was not empty, nobody told
    kTold,        // queued and the notify target told
    kTellFailed,  // queued, but telling the target failed (logged); it stays queued
};

// Appends the record and tells `notify` (w = event type, l = session id)
// when the queue held nothing before, or always when bTellEvery.
EventPush PushSessionEvent(SessionEventQueue& queue, SESSION_EVENT2* pEvent, BOOL bTellEvery,
                           const WBASE_NOTIFY& notify);

// Tells a notify target about one event: mode 5 calls back, mode 6 sends a
// System V message; FALSE (logged) for any other mode or a failed delivery.
BOOL SessionNotify(const WBASE_NOTIFY& notify, RV_UINT16 nSessionID, RV_INT32 nEventType);

}  // namespace tamblin
