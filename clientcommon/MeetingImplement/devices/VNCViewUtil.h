#pragma once
// Owns the outside VNC view component of one meeting and talks to it.
// Meeting thread only.
#include "MeetingCore/MeetingTypes.h"
#include "avcore/IVncViewMP.h"

struct IMultiAVMP;

namespace meetingcore {

class MeetingDataContainer;

class VNCViewUtil {
public:
    explicit VNCViewUtil(MeetingDataContainer* container) : m_meeting_data(container) {}
    // Releases the view component when held.
    ~VNCViewUtil();
    VNCViewUtil(const VNCViewUtil&) = delete;
    VNCViewUtil& operator=(const VNCViewUtil&) = delete;

    // The held component (created on first use), no new reference; null
    // without a factory or after a failed creation.
    IUnknown* GetVncView();
    // Stops a previous view, makes and initialises a new component and starts
    // viewing user on the room's VNC server. Always 0 (no render id); whether
    // a component was made and initialised tells IsViewReady.
    RV_UINT32 StartVncView(IMultiAVMP* media, RV_UINT32 user, const VNCViewConfig& config, WBASE_NOTIFY* notify,
                           IVNCDataSink* sink);
    // The component's answer; 0 without component.
    HRESULT SetVncView(RV_UINT32 render, const VNCViewConfig& config);
    void StopVncView(IMultiAVMP* media, RV_UINT32 render, RV_UINT32 user);
    bool IsSupportRvp() { return false; }
    // The last StartVncView made and initialised its component.
    bool IsViewReady() const { return m_vnc_view_mp && m_view_ready; }

private:
    MeetingDataContainer* m_meeting_data;
    IVncViewMP* m_vnc_view_mp = nullptr;  // one reference while not null
    bool m_view_ready = false;
};

}  // namespace meetingcore
