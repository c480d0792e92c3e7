/*
 * Queues an event record for a session and decides whether the user is notified. The push comes
 * first, so a notified reader can already find the record.
 */
#include "event/SessionEventQueue.h"

#include "log/TamblinLog.h"

namespace tamblin {

EventPush PushSessionEvent(SessionEventQueue& queue, SESSION_EVENT2* pEvent, BOOL bTellEvery,
                           const WBASE_NOTIFY& notify) {
    if (!pEvent) return EventPush::kRefused;
    // Once queued the record may be taken and freed by the user at any moment.
    const RV_UINT16 sessionId = pEvent->nSessionID;
    const RV_INT32 eventType = pEvent->nEventType;
    RV_UINT32 count = 0;
    // On refusal the record is not freed here.
    if (!queue.PushMsg(pEvent, &count)) {
        TamblinLog("Failed to push event to queue,sessionid = %d,event = %d,queue msg count = %d.\n", sessionId,
                   eventType, static_cast<int>(count));
        return EventPush::kRefused;
    }
    // Without bTellEvery only a push that reports a count of 1 notifies; counts of 2 or 3 return
    // kQueued, so a reader must drain the queue on one notice.
    if (count != 1 && !bTellEvery) return EventPush::kQueued;
    // When telling fails the record still stays queued.
    return SessionNotify(notify, sessionId, eventType) ? EventPush::kTold : EventPush::kTellFailed;
}

BOOL SessionNotify(const WBASE_NOTIFY& notify, RV_UINT16 nSessionID, RV_INT32 nEventType) {
    if (WBaseNotify(notify, static_cast<WPARAM>(nEventType), static_cast<LPARAM>(nSessionID))) return TRUE;
    TamblinLog("Failed to notify session event,sessionid = %d,event = %d,\n", nSessionID, nEventType);
    return FALSE;
}

}  // namespace tamblin
