#include "VideoDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cwchar>

#include "Cameras.h"

namespace videostandin {

namespace {

constexpr RV_UINT32 kMaxSide = 4096;
constexpr RV_UINT32 kMaxFps = 60;
// How often the camera asks its sinks again while none wants a picture.
constexpr std::chrono::milliseconds kNobodyWantsPoll(250);

void SetText(RV_WCHAR* out, const wchar_t* text) {
    std::wcsncpy(out, text, VIDEO_DEVICE_TEXT_CAPACITY - 1);
    out[VIDEO_DEVICE_TEXT_CAPACITY - 1] = 0;
}

VideoCapDeviceInfo Camera(RV_INT32 id, const wchar_t* identifier, const wchar_t* name) {
    VideoCapDeviceInfo info;
    info.nDeviceID = id;
    SetText(info.wszDeviceIdentifier, identifier);
    SetText(info.wszDeviceName, name);
    SetText(info.wszDeviceDescription, L"Moving test pattern");
    return info;
}

}  // namespace

// A value, not a pointer kept forever: the library is unloaded once its last
// object is gone, and the list is freed with it.
CameraList& Cameras() {
    static CameraList list{
        {}, {Camera(0, L"standin-camera-0", L"Test Camera 0"), Camera(1, L"standin-camera-1", L"Test Camera 1")}};
    return list;
}

VideoDevice::VideoDevice(IComponentFactory* factory) : m_factory(factory) {
    if (m_factory) m_factory->AddRef();
    NotifyCapDeviceChange();
}

VideoDevice::~VideoDevice() {
    {
        std::lock_guard<std::mutex> guard(m_state);
        m_exit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id()) {
            m_thread.detach();
        } else {
            m_thread.join();
        }
    }
    if (m_render) m_render->Release();
    if (m_factory) m_factory->Release();
}

HRESULT VideoDevice::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv || riid != IID_IVideoRenderManager) return StandinObject::QueryInterface(riid, ppv);
    *ppv = nullptr;
    return RenderManager(ppv);
}

void* VideoDevice::Face(REFIID riid) { return riid == IID_IVideoDevice ? static_cast<IVideoDevice*>(this) : nullptr; }

HRESULT VideoDevice::RenderManager(void** ppv) {
    std::lock_guard<std::recursive_mutex> hold(m_deliver);
    if (!m_render) {
        if (!m_factory) return E_NOINTERFACE;
        IVideoRenderManager* render = nullptr;
        HRESULT hr = m_factory->CreateComponent(CLSID_VideoRenderManager, IID_IVideoRenderManager, nullptr,
                                                reinterpret_cast<void**>(&render));
        if (FAILED(hr) || !render) return FAILED(hr) ? hr : E_NOINTERFACE;
        IVideoFrameSink* sink = nullptr;
        if (SUCCEEDED(render->QueryInterface(IID_IVideoFrameSink, reinterpret_cast<void**>(&sink))) && sink) {
            // The face lives as long as the manager, which this object holds.
            render->Release();
            m_render_sink = sink;
            AddFrameSink(sink);
        }
        m_render = render;
    }
    return devicestandin::Answer(m_render, ppv);
}

int VideoDevice::GetCapDeviceCount() {
    std::lock_guard<std::mutex> guard(m_state);
    return static_cast<int>(m_cameras.size());
}

int VideoDevice::GetCapDeviceInfo(VideoCapDeviceInfo* pInfos, int nCapacity) {
    if (!pInfos || nCapacity <= 0) return 0;
    std::lock_guard<std::mutex> guard(m_state);
    int n = std::min<int>(nCapacity, static_cast<int>(m_cameras.size()));
    std::copy(m_cameras.begin(), m_cameras.begin() + n, pInfos);
    return n;
}

void VideoDevice::NotifyCapDeviceChange() {
    CameraList& list = Cameras();
    std::lock_guard<std::mutex> guard(m_state);
    std::lock_guard<std::mutex> listGuard(list.lock);
    m_cameras = list.cameras;
}

HRESULT VideoDevice::SetVideoParam(Video_Param* pParam) {
    if (!pParam) return E_POINTER;
    const Video_Capture_Param& cap = pParam->CapParam;
    if (cap.nWidth <= 0 || cap.nHeight <= 0 || static_cast<RV_UINT32>(cap.nWidth) > kMaxSide ||
        static_cast<RV_UINT32>(cap.nHeight) > kMaxSide || cap.nFrameRate <= 0 ||
        static_cast<RV_UINT32>(cap.nFrameRate) > kMaxFps) {
        return E_INVALIDARG;
    }
    {
        std::lock_guard<std::mutex> guard(m_state);
        auto known = std::find_if(m_cameras.begin(), m_cameras.end(),
                                  [&](const VideoCapDeviceInfo& c) { return c.nDeviceID == cap.nCapDevIndex; });
        if (known == m_cameras.end()) return E_INVALIDARG;
        m_camera = cap.nCapDevIndex;
        // I420 wants even sides.
        m_width = static_cast<RV_UINT32>(cap.nWidth) & ~1u;
        m_height = static_cast<RV_UINT32>(cap.nHeight) & ~1u;
        if (m_width == 0 || m_height == 0) return E_INVALIDARG;
        m_fps = static_cast<RV_UINT32>(cap.nFrameRate);
        ++m_changes;
        if (!m_thread.joinable()) m_thread = std::thread(&VideoDevice::Capture, this);
    }
    m_wake.notify_all();
    return S_OK;
}

void VideoDevice::ShowPropertyPage(HWND) {}

int VideoDevice::GetVideoInputCount() { return 1; }

HRESULT VideoDevice::GetVideoInputInfo(int nInputIndex, RV_WCHAR* szName, RV_UINT32 nSize, LONG* pInputType) {
    if (nInputIndex != 0) return E_INVALIDARG;
    if (szName && nSize > 0) {
        std::wcsncpy(szName, L"Pattern", nSize - 1);
        szName[nSize - 1] = 0;
    }
    if (pInputType) *pInputType = 0;
    return S_OK;
}

void VideoDevice::Enable(BOOL bEnable) {
    {
        std::lock_guard<std::mutex> guard(m_state);
        m_enabled = bEnable != FALSE;
        ++m_changes;
    }
    m_wake.notify_all();
}

HRESULT VideoDevice::AddFrameSink(IVideoFrameSink* pSink) {
    if (!pSink) return E_POINTER;
    {
        std::lock_guard<std::recursive_mutex> hold(m_deliver);
        std::lock_guard<std::mutex> guard(m_state);
        if (std::find(m_sinks.begin(), m_sinks.end(), pSink) == m_sinks.end()) m_sinks.push_back(pSink);
        ++m_changes;
    }
    m_wake.notify_all();
    return S_OK;
}

void VideoDevice::RemoveFrameSink(IVideoFrameSink* pSink) {
    {
        std::lock_guard<std::recursive_mutex> hold(m_deliver);
        std::lock_guard<std::mutex> guard(m_state);
        m_sinks.erase(std::remove(m_sinks.begin(), m_sinks.end(), pSink), m_sinks.end());
        ++m_changes;
    }
    m_wake.notify_all();
}

// Colour bars with a bright square that moves one step per frame; the
// chroma carries the frame counter (U) and the camera (V). One bar row is
// painted with a memset per bar and copied into every row; rows crossing
// the square get it painted over.
void VideoDevice::Paint(std::vector<BYTE>* frame, RV_UINT32 width, RV_UINT32 height, RV_UINT32 tick, RV_INT32 camera) {
    static const BYTE kBarY[] = {235, 210, 170, 145, 106, 81, 41, 16};
    frame->resize(width * height * 3 / 2);
    BYTE* y = frame->data();
    BYTE* u = y + width * height;
    BYTE* v = u + width * height / 4;
    RV_UINT32 box = std::max<RV_UINT32>(8, height / 6);
    RV_UINT32 bx = (tick * 4) % std::max<RV_UINT32>(1, width - std::min(width, box) + 1);
    RV_UINT32 by = (tick * 2) % std::max<RV_UINT32>(1, height - std::min(height, box) + 1);
    // Column col is in bar col * 8 / width: bar i starts at the first column
    // with col * 8 >= i * width.
    for (RV_UINT32 bar = 0; bar < 8; ++bar) {
        RV_UINT32 from = (bar * width + 7) / 8, to = ((bar + 1) * width + 7) / 8;
        std::memset(y + from, kBarY[bar], to - from);
    }
    const RV_UINT32 boxWidth = std::min(box, width - bx);
    for (RV_UINT32 row = 1; row < height; ++row) {
        BYTE* line = y + static_cast<size_t>(row) * width;
        std::memcpy(line, y, width);
        if (row >= by && row < by + box) std::memset(line + bx, 255, boxWidth);
    }
    // Row 0 is the pattern of every later row, so its part of the square goes on last.
    if (by == 0) std::memset(y + bx, 255, boxWidth);
    std::memset(u, static_cast<BYTE>(128 + (tick & 0x3F)), width * height / 4);
    std::memset(v, static_cast<BYTE>(128 - static_cast<BYTE>(camera * 16)), width * height / 4);
}

bool VideoDevice::SinkWantsFrames() {
    std::lock_guard<std::recursive_mutex> hold(m_deliver);
    std::vector<IVideoFrameSink*> sinks;
    {
        std::lock_guard<std::mutex> guard(m_state);
        sinks = m_sinks;
    }
    return std::any_of(sinks.begin(), sinks.end(), [](IVideoFrameSink* sink) { return sink->WantsFrames(); });
}

void VideoDevice::Capture() {
    std::vector<BYTE> frame;
    RV_UINT32 tick = 0;
    bool nobody = false;  // no sink wanted the last picture
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        RV_UINT32 width, height;
        RV_INT32 camera;
        {
            std::unique_lock<std::mutex> guard(m_state);
            m_wake.wait(guard, [this] { return m_exit || m_enabled; });
            if (m_exit) return;
            if (nobody) {
                // A sink's wish may change without a word to the camera: ask
                // again a few times a second, at once when sinks or settings change.
                const RV_UINT32 changes = m_changes;
                m_wake.wait_for(guard, kNobodyWantsPoll, [&] { return m_exit || m_changes != changes; });
                next = std::chrono::steady_clock::now();
            } else {
                auto now = std::chrono::steady_clock::now();
                // A slow sink makes the pattern skip frames, not burst.
                if (next + std::chrono::seconds(1) < now) next = now;
                next += std::chrono::microseconds(1000000 / m_fps);
                m_wake.wait_until(guard, next, [this] { return m_exit; });
            }
            if (m_exit) return;
            if (!m_enabled) {
                next = std::chrono::steady_clock::now();
                continue;
            }
            width = m_width;
            height = m_height;
            camera = m_camera;
        }
        nobody = !SinkWantsFrames();
        if (nobody) continue;  // nobody shows or sends the camera: no picture is taken
        Paint(&frame, width, height, tick++, camera);
        std::lock_guard<std::recursive_mutex> hold(m_deliver);
        std::vector<IVideoFrameSink*> sinks;
        {
            std::lock_guard<std::mutex> guard(m_state);
            sinks = m_sinks;
        }
        for (IVideoFrameSink* sink : sinks) {
            sink->OnVideoFrame(width, height, frame.data(), static_cast<RV_UINT32>(frame.size()));
        }
    }
}

}  // namespace videostandin
