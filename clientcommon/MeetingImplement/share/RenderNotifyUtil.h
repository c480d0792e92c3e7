#pragma once
// The render-notification table of one local camera channel, or of all
// remote views: the render manager reports a render's events to
// `render_notify` (a dispatcher route to the share component); the component
// hands each event, on the meeting thread, to the target that the view
// registered for that render id. An event for a render id without a target
// (a destroyed view) is dropped.
//
// Threads: SetRenderNotify and Process run on the meeting thread; m_mutex
// guards the map, and targets are called after it is released.
#include <map>
#include <memory>

#include "wbaselib/WLock.h"
#include "wbaselib/wbasemsg.h"

namespace meetingcore {

class RenderNotifyUtil {
public:
    // Render id 0 does nothing; a null target removes the entry, else the
    // target is copied in.
    void SetRenderNotify(RV_UINT32 render_id, const WBASE_NOTIFY* target);
    // Calls the render's target with (its message id, render id, event).
    void Process(RV_UINT32 render_id, RV_UINT32 event);
    bool HasTarget(RV_UINT32 render_id);

    // Only a callback-mode target with a callback is called.
    static void Notify(const WBASE_NOTIFY& target, RV_UINT32 render_id, RV_UINT32 event);

    WBASE_NOTIFY render_notify;

private:
    WBASELIB::WLock m_mutex;
    std::map<RV_UINT32, WBASE_NOTIFY> m_render_notify_map;
};

typedef std::shared_ptr<RenderNotifyUtil> RenderNotifyUtilPtr;

}  // namespace meetingcore
