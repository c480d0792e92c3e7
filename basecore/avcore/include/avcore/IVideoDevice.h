#pragma once
// The outside video device component: one instance per camera, the camera
// chosen by CapParam.nCapDevIndex (its nDeviceID) of SetVideoParam; its render
// manager is reached through QueryInterface(IID_IVideoRenderManager): the
// camera makes one through the component factory (CLSID_VideoRenderManager)
// and feeds it as an IVideoFrameSink.
#include "avcore/VideoDefine.h"
#include "wbaselib/unknwn.h"

inline constexpr _GUID CLSID_VideoDevice = {
    0x01E61E19, 0xF77F, 0x40C3, {0x9C, 0x03, 0x0A, 0x4F, 0xBA, 0xAB, 0x6A, 0x6A}};
inline constexpr _GUID IID_IVideoDevice = {
    0x180E0C5C, 0x5987, 0x4EE0, {0x94, 0xCC, 0xB7, 0x92, 0x10, 0x44, 0xEF, 0xDC}};
// {10A40CD3-7BBB-42E3-A249-3709F5C6AB71}
inline constexpr _GUID IID_IVideoFrameSink = {
    0x10A40CD3, 0x7BBB, 0x42E3, {0xA2, 0x49, 0x37, 0x09, 0xF5, 0xC6, 0xAB, 0x71}};

// Takes a camera's captured pictures. Called on the camera's capture thread
// with one I420 picture of width x height (length = width * height * 3 / 2
// bytes), valid only during the call. A camera's render manager offers it
// through QueryInterface(IID_IVideoFrameSink); the camera adds it, so every
// render of that manager shows the camera.
class IVideoFrameSink {
public:
    virtual void OnVideoFrame(RV_UINT32 width, RV_UINT32 height, const BYTE* data, RV_UINT32 length) = 0;
    // Asked on the capture thread before each picture: a camera captures no
    // picture while none of its sinks wants one (nothing shown, nothing sent).
    virtual bool WantsFrames() { return true; }

protected:
    ~IVideoFrameSink() = default;
};

struct IVideoDevice : public IUnknown {
    virtual int GetCapDeviceCount() = 0;
    // Writes at most nCapacity records and returns how many it wrote.
    virtual int GetCapDeviceInfo(VideoCapDeviceInfo* pInfos, int nCapacity) = 0;
    // The component re-reads its cameras.
    virtual void NotifyCapDeviceChange() = 0;
    // 0 = the camera took the parameters.
    virtual HRESULT SetVideoParam(Video_Param* pParam) = 0;
    virtual void ShowPropertyPage(HWND hParent) = 0;
    virtual int GetVideoInputCount() = 0;
    // The name is NUL-terminated within nSize wide characters.
    virtual HRESULT GetVideoInputInfo(int nInputIndex, RV_WCHAR* szName, RV_UINT32 nSize, LONG* pInputType) = 0;
    virtual void Enable(BOOL bEnable) = 0;
    // Pictures go to every added sink (not owned, no reference) while the
    // camera captures and some sink wants them, at the size and rate of its
    // last accepted parameters;
    // once RemoveFrameSink has returned the sink is called no more.
    // E_POINTER for null; adding a sink twice keeps one entry.
    virtual HRESULT AddFrameSink(IVideoFrameSink* pSink) = 0;
    virtual void RemoveFrameSink(IVideoFrameSink* pSink) = 0;

protected:
    ~IVideoDevice() = default;
};
