#pragma once
// Stand-in for the outside video device: one object per camera. Once a
// SetVideoParam names one of its cameras (CapParam.nCapDevIndex = the
// camera's nDeviceID) it captures on its own thread: a moving I420 test
// pattern at the accepted size and frame rate, handed to every frame sink,
// but only while some sink wants pictures (as a real camera's driver costs
// nothing while no picture is taken). While none wants one it asks them four
// times a second instead of at every frame time, and at once when a sink is
// added or removed or the camera's settings change.
// Its render manager is made on the first QueryInterface for
// IID_IVideoRenderManager through the component factory and added as a frame
// sink when it offers IVideoFrameSink.
//
// Threads: the capture thread calls the sinks holding m_deliver (recursive);
// RemoveFrameSink takes it, so a removed sink is not called again. m_state
// guards the rest and is not held while a sink runs.
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "IComponentFactory.h"
#include "avcore/IVideoDevice.h"
#include "avcore/IVideoRenderManager.h"
#include "devicestandin/StandinComponent.h"

namespace videostandin {

class VideoDevice final : public devicestandin::StandinObject<IVideoDevice> {
public:
    explicit VideoDevice(IComponentFactory* factory);

    // IID_IVideoRenderManager hands out the camera's render manager.
    HRESULT QueryInterface(REFIID riid, void** ppv) override;

    int GetCapDeviceCount() override;
    int GetCapDeviceInfo(VideoCapDeviceInfo* pInfos, int nCapacity) override;
    void NotifyCapDeviceChange() override;
    HRESULT SetVideoParam(Video_Param* pParam) override;
    void ShowPropertyPage(HWND hParent) override;
    int GetVideoInputCount() override;
    HRESULT GetVideoInputInfo(int nInputIndex, RV_WCHAR* szName, RV_UINT32 nSize, LONG* pInputType) override;
    void Enable(BOOL bEnable) override;
    HRESULT AddFrameSink(IVideoFrameSink* pSink) override;
    void RemoveFrameSink(IVideoFrameSink* pSink) override;

private:
    ~VideoDevice() override;
    void* Face(REFIID riid) override;

    HRESULT RenderManager(void** ppv);
    void Capture();
    bool SinkWantsFrames();
    void Paint(std::vector<BYTE>* frame, RV_UINT32 width, RV_UINT32 height, RV_UINT32 tick, RV_INT32 camera);

    IComponentFactory* m_factory;  // one reference while not null
    std::mutex m_state;
    std::condition_variable m_wake;
    std::recursive_mutex m_deliver;
    std::thread m_thread;
    bool m_exit = false;
    bool m_enabled = true;
    RV_UINT32 m_changes = 0;  // sinks, Enable or parameters changed
    std::vector<VideoCapDeviceInfo> m_cameras;
    RV_INT32 m_camera = -1;  // nDeviceID being captured, -1 before parameters
    RV_UINT32 m_width = 0;
    RV_UINT32 m_height = 0;
    RV_UINT32 m_fps = 0;
    std::vector<IVideoFrameSink*> m_sinks;
    IVideoRenderManager* m_render = nullptr;   // one reference while not null
    IVideoFrameSink* m_render_sink = nullptr;  // the render manager's face, no own reference
};

}  // namespace videostandin
