/*
 * Hands video frames to per-render callbacks on one thread of its own. DeliverFrame stores a frame
 * for one render and OnVideoFrame for every render; Store copies it and queues the render's id,
 * and Run takes ids in order and calls back. A newer frame replaces one not yet taken, so a slow
 * callback skips frames instead of building a backlog. m_lock guards the render table, the
 * settings and the pending frames, while each render's callback_lock guards its callback; the
 * callback runs without m_lock, so it may call the manager.
 */
#include "VideoRenderManager.h"

#include <cstring>

#include "mediastandin/MediaLog.h"

namespace renderstandin {

namespace {
std::atomic<int> g_live{0};
}

struct VideoRenderManager::Render {
    Render() { ++g_live; }
    ~Render() { --g_live; }
    Render(const Render&) = delete;
    Render& operator=(const Render&) = delete;

    // Under the manager's lock.
    WBASE_NOTIFY notify;
    HWND view = nullptr;
    RECT position;
    RECT resolution;
    BOOL shown = TRUE;
    RV_INT32 mode = RENDER_MODE_RATIO;
    std::vector<BYTE> pending;
    RV_UINT32 pending_width = 0, pending_height = 0;
    bool has_pending = false;

    // Under the callback lock.
    std::recursive_mutex callback_lock;
    // callback_lock is recursive so that a callback can replace itself or destroy its own render
    // without blocking on the lock its thread already holds.
    LPVOID object = nullptr;
    VideoRawDataCallBack callback = nullptr;

    // The render thread's own.
    std::vector<BYTE> drawing;
};

int VideoRenderManager::LiveObjectCount() { return g_live; }

VideoRenderManager::VideoRenderManager() : Component(g_live) { m_thread = std::thread(&VideoRenderManager::Run, this); }

VideoRenderManager::~VideoRenderManager() {
    {
        // Set under the lock so that Run cannot miss it between testing its condition and going to
        // sleep. Frames still queued are not delivered.
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    m_renders.clear();
}

void* VideoRenderManager::Face(REFIID riid) {
    if (riid == IID_IVideoRenderManager) return static_cast<IVideoRenderManager*>(this);
    if (riid == IID_IVideoRenderInput) return static_cast<IVideoRenderInput*>(this);
    if (riid == IID_IVideoFrameSink) return static_cast<IVideoFrameSink*>(this);
    return nullptr;
}

VideoRenderManager::RenderPtr VideoRenderManager::Find(RV_UINT32 id) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_renders.find(id);
    return it == m_renders.end() ? nullptr : it->second;
}

template <typename Change>
HRESULT VideoRenderManager::Modify(RV_UINT32 id, Change change) {
    // Holds m_lock while change runs, so a setting is written in one piece and the render cannot
    // be erased meanwhile. An unknown id gives E_HANDLE and change is not run.
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_renders.find(id);
    if (it == m_renders.end()) return E_HANDLE;
    change(*it->second);
    return S_OK;
}

HRESULT VideoRenderManager::CreateRender(HWND hView, const WBASE_NOTIFY* pNotify, RV_UINT32* pRenderID) {
    if (!pRenderID) return E_POINTER;
    auto render = std::make_shared<Render>();
    render->view = hView;
    if (pNotify) render->notify = *pNotify;
    std::lock_guard<std::mutex> guard(m_lock);
    // Skips 0 after the counter wraps and ids still in use, so an id is unique among the live
    // renders.
    do {
        ++m_next_id;
    } while (m_next_id == 0 || m_renders.count(m_next_id));
    m_renders[m_next_id] = render;
    *pRenderID = m_next_id;
    return S_OK;
}

HRESULT VideoRenderManager::DestroyRender(RV_UINT32 nRenderID) {
    RenderPtr render;
    {
        // m_lock is released before callback_lock is taken: a running callback that calls the
        // manager needs m_lock, and holding it while waiting for that callback would deadlock.
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_renders.find(nRenderID);
        if (it == m_renders.end()) return E_HANDLE;
        render = std::move(it->second);
        m_renders.erase(it);
    }
    // Waits for a callback in progress; none starts afterwards.
    std::lock_guard<std::recursive_mutex> guard(render->callback_lock);
    render->object = nullptr;
    render->callback = nullptr;
    return S_OK;
}

HRESULT VideoRenderManager::SetRawDataCallBack(RV_UINT32 nRenderID, LPVOID pObject, VideoRawDataCallBack pCallback) {
    RenderPtr render = Find(nRenderID);
    if (!render) return E_HANDLE;
    // When called from another thread, waits for a callback in progress, so the old object is out
    // of use on return.
    std::lock_guard<std::recursive_mutex> guard(render->callback_lock);
    render->object = pCallback ? pObject : nullptr;
    render->callback = pCallback;
    return S_OK;
}

HRESULT VideoRenderManager::SetRenderPos(RV_UINT32 nRenderID, const RECT* pRect) {
    if (!pRect) return E_POINTER;
    return Modify(nRenderID, [&](Render& r) { r.position = *pRect; });
}

HRESULT VideoRenderManager::ShowRender(RV_UINT32 nRenderID, BOOL bShow) {
    return Modify(nRenderID, [&](Render& r) { r.shown = bShow; });
}

HRESULT VideoRenderManager::UpdateRender(RV_UINT32 nRenderID) {
    // Changes nothing; the result only tells whether the id exists.
    return Modify(nRenderID, [](Render&) {});
}

HRESULT VideoRenderManager::SetDisplayMode(RV_UINT32 nRenderID, RV_INT32 nMode) {
    if (nMode < RENDER_MODE_TILED || nMode > RENDER_MODE_RATIO) return E_INVALIDARG;
    return Modify(nRenderID, [&](Render& r) { r.mode = nMode; });
}

HRESULT VideoRenderManager::AttachView(RV_UINT32 nRenderID, HWND hView) {
    return Modify(nRenderID, [&](Render& r) { r.view = hView; });
}

HRESULT VideoRenderManager::SetResolution(RV_UINT32 nRenderID, const RECT* pRect) {
    if (!pRect) return E_POINTER;
    return Modify(nRenderID, [&](Render& r) { r.resolution = *pRect; });
}

HRESULT VideoRenderManager::DeliverFrame(RV_UINT32 nRenderID, const BITMAPINFOHEADER* pHeader, const BYTE* pData,
                                         RV_UINT32 nLength) {
    if (!pHeader || !pData) return E_POINTER;
    if (pHeader->biWidth <= 0 || pHeader->biHeight <= 0 || pHeader->biWidth > 8192 || pHeader->biHeight > 8192) {
        mediastandin::MediaLog("VideoRenderManager: frame of %d x %d for render %u, dropped.\n", pHeader->biWidth,
                               pHeader->biHeight, nRenderID);
        return E_INVALIDARG;
    }
    RV_UINT32 width = static_cast<RV_UINT32>(pHeader->biWidth), height = static_cast<RV_UINT32>(pHeader->biHeight);
    // Three bytes for every two pixels: 640 x 480 needs 460800 bytes. The 8192 limit keeps the
    // product within 32 bits, at most 201326592 before halving. Longer data is accepted and the
    // excess ignored.
    RV_UINT32 size = width * height * 3 / 2;
    if (nLength < size) {
        mediastandin::MediaLog("VideoRenderManager: frame of %u bytes for %u x %u on render %u, dropped.\n", nLength,
                               width, height, nRenderID);
        return E_INVALIDARG;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_renders.find(nRenderID);
        if (it == m_renders.end()) return E_HANDLE;
        Store(nRenderID, *it->second, width, height, pData);
    }
    m_wake.notify_one();
    return S_OK;
}

void VideoRenderManager::OnVideoFrame(RV_UINT32 width, RV_UINT32 height, const BYTE* data, RV_UINT32 length) {
    if (!data || width == 0 || height == 0 || width > 8192 || height > 8192 || length < width * height * 3 / 2) {
        mediastandin::MediaLog("VideoRenderManager: camera frame of %u bytes for %u x %u, dropped.\n", length, width,
                               height);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& r : m_renders) Store(r.first, *r.second, width, height, data);
    }
    m_wake.notify_one();
}

void VideoRenderManager::Store(RV_UINT32 id, Render& r, RV_UINT32 width, RV_UINT32 height, const BYTE* data) {
    RV_UINT32 size = width * height * 3 / 2;
    r.pending.resize(size);
    std::memcpy(r.pending.data(), data, size);
    r.pending_width = width;
    r.pending_height = height;
    // Queued only if no frame was waiting; otherwise the new frame takes the old one's place and
    // its turn.
    if (!r.has_pending) m_ready.push_back(id);
    r.has_pending = true;
}

void VideoRenderManager::Run() {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_ready.empty(); });
        if (m_stop) return;
        RV_UINT32 id = m_ready.front();
        m_ready.pop_front();
        auto it = m_renders.find(id);
        // The render may have been destroyed after its id was queued.
        if (it == m_renders.end()) continue;
        RenderPtr render = it->second;
        // Moves the frame out without copying and leaves the old buffer for Store to refill.
        // drawing belongs to this thread, so the callback can read it without m_lock while the
        // next frame arrives in pending.
        render->drawing.swap(render->pending);
        render->has_pending = false;
        BITMAPINFOHEADER header{};
        header.biSize = sizeof(header);
        header.biWidth = static_cast<LONG>(render->pending_width);
        header.biHeight = static_cast<LONG>(render->pending_height);
        header.biPlanes = 1;
        header.biBitCount = 12;
        header.biCompression = 0x30323449;  // "I420"
        header.biSizeImage = static_cast<DWORD>(render->drawing.size());
        lock.unlock();
        {
            std::lock_guard<std::recursive_mutex> guard(render->callback_lock);
            if (render->callback) {
                render->callback(render->object, &header, render->drawing.data(),
                                 static_cast<RV_UINT32>(render->drawing.size()));
            }
        }
        // Lets go of the render before m_lock is taken again; if it was destroyed meanwhile, this
        // may be the last reference, and its buffers are then freed outside the lock.
        render.reset();
        lock.lock();
    }
}

}  // namespace renderstandin
