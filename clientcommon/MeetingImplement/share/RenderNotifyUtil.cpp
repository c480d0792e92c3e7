/*
 * Keeps a locked table from render id to callback target and passes an event on only when its id
 * is registered; setting an id again overwrites its entry, so the latest target wins.
 */
#include "share/RenderNotifyUtil.h"

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

void RenderNotifyUtil::SetRenderNotify(RV_UINT32 render_id, const WBASE_NOTIFY* target) {
    if (render_id == 0) return;
    WBASELIB::WAutoLock lock(&m_mutex);
    if (target) {
        m_render_notify_map[render_id] = *target;
    } else {
        m_render_notify_map.erase(render_id);
    }
}

void RenderNotifyUtil::Process(RV_UINT32 render_id, RV_UINT32 event) {
    CVC_LOG_A("RenderNotifyUtil::Process [render id:%d, ev:%d].\n", render_id, event);
    if (render_id == 0) return;
    WBASE_NOTIFY target;
    {
        WBASELIB::WAutoLock lock(&m_mutex);
        auto it = m_render_notify_map.find(render_id);
        if (it == m_render_notify_map.end()) return;
        // The target is copied so that the lock can end before the callback runs: the callback may
        // then call SetRenderNotify without waiting on m_mutex, and erasing the entry meanwhile
        // leaves this copy intact.
        target = it->second;
    }
    Notify(target, render_id, event);
}

bool RenderNotifyUtil::HasTarget(RV_UINT32 render_id) {
    WBASELIB::WAutoLock lock(&m_mutex);
    return m_render_notify_map.count(render_id) != 0;
}

void RenderNotifyUtil::Notify(const WBASE_NOTIFY& target, RV_UINT32 render_id, RV_UINT32 event) {
    if (target.nNotifyMode != WBASE_NOTIFYMODE_CALLBACK || !target.pCallback) return;
    target.pCallback(target.nMsgID, render_id, event, 0, target.dwUserData);
}

}  // namespace meetingcore
