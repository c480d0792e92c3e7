/*
 * Delivers a notification by calling a callback on the caller's own thread or by putting a message
 * on a System V queue.
 */
#include <sys/ipc.h>
#include <sys/msg.h>

#include "wbaselib/wbasemsg.h"

BOOL WBaseNotify(const WBASE_NOTIFY& notify, WPARAM wParam, LPARAM lParam) {
    switch (notify.nNotifyMode) {
        case WBASE_NOTIFYMODE_CALLBACK:
            if (!notify.pCallback) return FALSE;
            return notify.pCallback(notify.nMsgID, wParam, lParam, 0, notify.dwUserData);
        case WBASE_NOTIFYMODE_MSGQUEUE: {
            // Message type 0 is refused here because msgsnd accepts only positive types.
            if (notify.nMsgQueueID < 0 || notify.nMsgID == 0) return FALSE;
            struct {
                long mtype;
                RV_UINT64 words[2];
            } m;
            m.mtype = static_cast<long>(notify.nMsgID);
            m.words[0] = static_cast<RV_UINT64>(wParam);
            m.words[1] = static_cast<RV_UINT64>(lParam);
            // The size covers the two words but not mtype, as msgsnd expects. With IPC_NOWAIT a
            // full queue gives FALSE instead of blocking the sender.
            return msgsnd(notify.nMsgQueueID, &m, sizeof(m.words), IPC_NOWAIT) == 0 ? TRUE : FALSE;
        }
        default: return FALSE;
    }
}
