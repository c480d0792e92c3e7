/*
 * Paints a synthetic shared screen on a thread of its own and pushes each frame to one data sink,
 * while status events go to the notify target. Init must succeed before StartView, which ends the
 * previous thread, stores the new parameters, starts View and reports the viewing event. m_state
 * guards the settings and is released before the sink or the notify target is called. m_deliver is
 * taken before m_state and stays held during a sink call. A process-wide set of raw pointers lets
 * RaiseOnAll reach the live viewers.
 */
#include "VncViewer.h"

#include <algorithm>
#include <chrono>
#include <set>

namespace vncstandin {

namespace {

constexpr int kFramesPerSecond = 10;

std::mutex g_viewers_lock;
std::set<VncViewer*> g_viewers;

// A notify target may only be called with a known mode and a callback.
bool Usable(const WBASE_NOTIFY& notify) {
    // Callback mode needs a function pointer; message queue mode passes without further checks,
    // and other modes are refused.
    return notify.nNotifyMode == WBASE_NOTIFYMODE_CALLBACK ? notify.pCallback != nullptr
                                                           : notify.nNotifyMode == WBASE_NOTIFYMODE_MSGQUEUE;
}

}  // namespace

VncViewer::VncViewer() {
    m_config.rcView = RECT{};
    std::lock_guard<std::mutex> guard(g_viewers_lock);
    g_viewers.insert(this);
}

VncViewer::~VncViewer() {
    {
        std::lock_guard<std::mutex> guard(g_viewers_lock);
        // Leaves the set before anything is torn down, so RaiseOnAll cannot pick up a viewer that
        // is being destroyed.
        g_viewers.erase(this);
    }
    Stop();
}

void* VncViewer::Face(REFIID riid) { return riid == IID_IVncViewMP ? static_cast<IVncViewMP*>(this) : nullptr; }

HRESULT VncViewer::Init(ITamblin2*, const WBASE_NOTIFY* pNotify) {
    if (!pNotify || !Usable(*pNotify)) return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(m_state);
    m_notify = *pNotify;
    m_inited = true;
    return S_OK;
}

HRESULT VncViewer::StartView(const GUID* pServerGuid, RV_UINT32, RV_UINT32 nRemoteUserID, RV_INT32, RV_UINT16,
                             const char* szServerAddr, const VNCViewConfig* pConfig) {
    if (!pServerGuid || !szServerAddr || *szServerAddr == 0 || !pConfig || nRemoteUserID == 0) return E_INVALIDARG;
    // Bad arguments have returned by now, so such a call leaves a running view as it was.
    Stop();
    {
        std::lock_guard<std::mutex> guard(m_state);
        if (!m_inited) return E_FAIL;
        m_config = *pConfig;
        m_remote_user = nRemoteUserID;
        m_exit = false;
        m_thread = std::thread(&VncViewer::View, this);
    }
    // Runs after m_state is released, because Notify locks that non-recursive mutex itself.
    Notify(kEventViewing);
    return S_OK;
}

HRESULT VncViewer::SetViewConfig(const VNCViewConfig* pConfig) {
    if (!pConfig) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_state);
    m_config = *pConfig;
    return S_OK;
}

HRESULT VncViewer::GetViewConfig(VNCViewConfig* pConfig) {
    if (!pConfig) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_state);
    *pConfig = m_config;
    return S_OK;
}

void VncViewer::Stop() {
    std::thread thread;
    {
        std::lock_guard<std::mutex> guard(m_state);
        m_exit = true;
        // Moving the handle out under the lock lets just one of several concurrent Stop calls join
        // it. The join happens unlocked, since View needs m_state to see m_exit.
        thread = std::move(m_thread);
    }
    m_wake.notify_all();
    if (!thread.joinable()) return;
    // A sink may call Stop from inside OnVideoData; a thread cannot join itself, so it is
    // detached.
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
    } else {
        thread.join();
    }
}

void VncViewer::SetDataSink(IVNCDataSink* pSink) {
    std::lock_guard<std::recursive_mutex> hold(m_deliver);
    std::lock_guard<std::mutex> guard(m_state);
    m_sink = pSink;
}

void VncViewer::Notify(RV_UINT32 event) {
    WBASE_NOTIFY notify;
    RV_UINT32 user;
    {
        std::lock_guard<std::mutex> guard(m_state);
        if (!m_inited) return;
        notify = m_notify;
        user = m_remote_user;
    }
    if (notify.nNotifyMode == WBASE_NOTIFYMODE_CALLBACK) {
        // The event travels twice here, as w and as the reserved word; the WBaseNotify call passes
        // just w and l.
        notify.pCallback(notify.nMsgID, event, user, event, notify.dwUserData);
    } else {
        WBaseNotify(notify, event, user);
    }
}

void VncViewer::Raise(RV_UINT32 event) { Notify(event); }

void VncViewer::View() {
    std::vector<BYTE> frame(kScreenWidth * kScreenHeight * 3 / 2);
    RV_UINT32 tick = 0;
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        RV_UINT32 user;
        {
            std::unique_lock<std::mutex> guard(m_state);
            // The deadline advances from the previous deadline, not from the current time, so
            // painting time does not add up as drift.
            next += std::chrono::milliseconds(1000 / kFramesPerSecond);
            if (m_wake.wait_until(guard, next, [this] { return m_exit; })) return;
            user = m_remote_user;
        }
        BYTE* y = frame.data();
        // The band moves 8 columns a frame and restarts after 80 frames. At tick 79 it starts at
        // column 632, so just 8 of its 32 columns show.
        RV_UINT32 band = (tick * 8) % kScreenWidth;
        for (RV_UINT32 row = 0; row < kScreenHeight; ++row) {
            for (RV_UINT32 col = 0; col < kScreenWidth; ++col) {
                y[row * kScreenWidth + col] = (col >= band && col < band + 32) ? 235 : static_cast<BYTE>(16 + row / 2);
            }
        }
        std::fill(frame.begin() + kScreenWidth * kScreenHeight, frame.end(), static_cast<BYTE>(user & 0xFF));
        ++tick;
        std::lock_guard<std::recursive_mutex> hold(m_deliver);
        IVNCDataSink* sink;
        {
            std::lock_guard<std::mutex> guard(m_state);
            // Stop may have been called during painting, so the flag is checked again before
            // delivery.
            if (m_exit) return;
            sink = m_sink;
        }
        if (sink) sink->OnVideoData(kScreenWidth, kScreenHeight, static_cast<RV_UINT32>(frame.size()), frame.data());
    }
}

// Test entry: every live view reports event through its notify target.
// Returns the number of views told.
int RaiseOnAll(RV_UINT32 event) {
    std::lock_guard<std::mutex> guard(g_viewers_lock);
    // The set stays locked during the calls, which holds a viewer's destructor at its erase until
    // the walk ends.
    for (VncViewer* viewer : g_viewers) viewer->Raise(event);
    return static_cast<int>(g_viewers.size());
}

}  // namespace vncstandin
