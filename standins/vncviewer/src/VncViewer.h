#pragma once
// Stand-in for the outside VNC view component. StartView checks its
// arguments and starts a thread that paints a synthetic shared screen
// (640 x 360 I420, 10 frames a second, a moving band and the watched user's
// id in the chroma) and hands each frame to the data sink; it reports event
// 1 (viewing) through the notify target given to Init. Stop ends the thread.
//
// Threads: the view thread calls the sink holding m_deliver (recursive), which
// SetDataSink and Stop take as well, so a detached sink is not called again.
// The notify target is called from the view thread and from
// VncViewerStandinRaise, never under m_state.
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "avcore/IVncViewMP.h"
#include "devicestandin/StandinComponent.h"

namespace vncstandin {

constexpr RV_UINT32 kScreenWidth = 640;
constexpr RV_UINT32 kScreenHeight = 360;
// Events through the notify target: w = event, l = watched user,
// reserved word = the event as well (6 asks the client to start again).
constexpr RV_UINT32 kEventViewing = 1;

class VncViewer final : public devicestandin::StandinObject<IVncViewMP> {
public:
    VncViewer();

    HRESULT Init(ITamblin2* pTamblin, const WBASE_NOTIFY* pNotify) override;
    HRESULT StartView(const GUID* pServerGuid, RV_UINT32 nLocalUserID, RV_UINT32 nRemoteUserID, RV_INT32 nServerCode,
                      RV_UINT16 nAppID, const char* szServerAddr, const VNCViewConfig* pConfig) override;
    HRESULT SetViewConfig(const VNCViewConfig* pConfig) override;
    HRESULT GetViewConfig(VNCViewConfig* pConfig) override;
    void Stop() override;
    void SetDataSink(IVNCDataSink* pSink) override;

    // Reports event to the notify target, as the view would (test entry).
    void Raise(RV_UINT32 event);

private:
    ~VncViewer() override;
    void* Face(REFIID riid) override;

    void View();
    void Notify(RV_UINT32 event);

    std::mutex m_state;
    std::condition_variable m_wake;
    std::recursive_mutex m_deliver;
    std::thread m_thread;
    bool m_inited = false;
    bool m_exit = false;
    WBASE_NOTIFY m_notify;
    VNCViewConfig m_config;
    RV_UINT32 m_remote_user = 0;
    IVNCDataSink* m_sink = nullptr;
};

}  // namespace vncstandin
