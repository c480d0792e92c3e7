#pragma once
// Stand-in for the outside video render manager: renders addressed by a
// non-zero id, each taking frames through IVideoRenderInput (one render) or
// IVideoFrameSink (every render: a camera feeds its own manager so) and
// handing the newest one to its raw-data callback on the manager's render
// thread. There
// is no screen here: position, view, display mode and resolution are kept
// but draw nothing.
//
// Threads and locks: any thread calls the operations. m_lock guards the
// render table, the ready list and every render's pending frame; a render's
// callback lock (recursive) is held by the render thread around each
// callback, and taken by SetRawDataCallBack and DestroyRender to clear the
// callback, so neither returns while a callback runs (except on the render
// thread itself, inside the callback). m_lock is never held while a callback
// runs, nor taken under a callback lock.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "avcore/IVideoDevice.h"
#include "avcore/IVideoRenderManager.h"
#include "standinentry/StandinComponent.h"

namespace renderstandin {

class VideoRenderManager final
    : public standinentry::Component<IVideoRenderManager, IVideoRenderInput, IVideoFrameSink> {
public:
    // Starts the render thread; created with one reference.
    VideoRenderManager();

    HRESULT CreateRender(HWND hView, const WBASE_NOTIFY* pNotify, RV_UINT32* pRenderID) override;
    HRESULT DestroyRender(RV_UINT32 nRenderID) override;
    HRESULT SetRenderPos(RV_UINT32 nRenderID, const RECT* pRect) override;
    HRESULT ShowRender(RV_UINT32 nRenderID, BOOL bShow) override;
    HRESULT UpdateRender(RV_UINT32 nRenderID) override;
    HRESULT SetDisplayMode(RV_UINT32 nRenderID, RV_INT32 nMode) override;
    HRESULT SetRawDataCallBack(RV_UINT32 nRenderID, LPVOID pObject, VideoRawDataCallBack pCallback) override;
    HRESULT AttachView(RV_UINT32 nRenderID, HWND hView) override;
    HRESULT SetResolution(RV_UINT32 nRenderID, const RECT* pRect) override;

    HRESULT DeliverFrame(RV_UINT32 nRenderID, const BITMAPINFOHEADER* pHeader, const BYTE* pData,
                         RV_UINT32 nLength) override;
    void OnVideoFrame(RV_UINT32 width, RV_UINT32 height, const BYTE* data, RV_UINT32 length) override;

    // Managers and renders alive in the process.
    static int LiveObjectCount();

private:
    struct Render;
    typedef std::shared_ptr<Render> RenderPtr;

    // Stops and joins the render thread, then drops every render.
    ~VideoRenderManager() override;
    void* Face(REFIID riid) override;
    void Run();
    RenderPtr Find(RV_UINT32 id);
    template <typename Change>
    HRESULT Modify(RV_UINT32 id, Change change);
    // Under m_lock: the render's pending frame becomes this one.
    void Store(RV_UINT32 id, Render& render, RV_UINT32 width, RV_UINT32 height, const BYTE* data);

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::map<RV_UINT32, RenderPtr> m_renders;
    std::deque<RV_UINT32> m_ready;  // renders with a pending frame, oldest first
    RV_UINT32 m_next_id = 0;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace renderstandin
