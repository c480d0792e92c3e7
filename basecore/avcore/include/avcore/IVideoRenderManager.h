#pragma once
// The outside video render manager: renders that draw a camera or a received
// channel into a view, addressed by a non-zero render id.
#include "avcore/VideoDefine.h"
#include "wbaselib/unknwn.h"
#include "wbaselib/wbasemsg.h"

inline constexpr _GUID CLSID_VideoRenderManager = {
    0xB902DE6A, 0xDB2F, 0x4E25, {0x9D, 0xFD, 0x86, 0x7B, 0x15, 0x9D, 0xCF, 0x30}};
inline constexpr _GUID IID_IVideoRenderManager = {
    0x0BD30380, 0x54BF, 0x4C48, {0x84, 0x9B, 0xDD, 0x41, 0x0C, 0x63, 0xC9, 0xF1}};

// Display modes of a render (the values of VideoViewInfo::DisPlayMode).
constexpr RV_INT32 RENDER_MODE_TILED = 1;
constexpr RV_INT32 RENDER_MODE_RATIOTILED = 2;
constexpr RV_INT32 RENDER_MODE_RATIO = 3;

// Events of a render arrive through the notify target given at creation,
// on the manager's thread, as (event, render id).
struct IVideoRenderManager : public IUnknown {
    // Writes a non-zero id into *pRenderID on success.
    virtual HRESULT CreateRender(HWND hView, const WBASE_NOTIFY* pNotify, RV_UINT32* pRenderID) = 0;
    virtual HRESULT DestroyRender(RV_UINT32 nRenderID) = 0;
    virtual HRESULT SetRenderPos(RV_UINT32 nRenderID, const RECT* pRect) = 0;
    virtual HRESULT ShowRender(RV_UINT32 nRenderID, BOOL bShow) = 0;
    virtual HRESULT UpdateRender(RV_UINT32 nRenderID) = 0;
    virtual HRESULT SetDisplayMode(RV_UINT32 nRenderID, RV_INT32 nMode) = 0;
    // Both null detaches the callback; no call arrives after this returns.
    virtual HRESULT SetRawDataCallBack(RV_UINT32 nRenderID, LPVOID pObject, VideoRawDataCallBack pCallback) = 0;
    // A null view detaches the render from any view.
    virtual HRESULT AttachView(RV_UINT32 nRenderID, HWND hView) = 0;
    // The size at which the view is shown, as {0, 0, width, height}.
    virtual HRESULT SetResolution(RV_UINT32 nRenderID, const RECT* pRect) = 0;

protected:
    ~IVideoRenderManager() = default;
};

inline constexpr _GUID IID_IVideoRenderInput = {
    0x11578018, 0xE365, 0x412C, {0x9B, 0xE8, 0xCE, 0xE3, 0xD5, 0x71, 0x79, 0x78}};

// How a producer (the media processor with a received channel, a camera with
// its pictures) hands frames to a render manager, reached through
// QueryInterface(IID_IVideoRenderInput) on the manager. The frame is copied
// before the call returns; a render that is drawing an older frame shows only
// the newest one it was given.
struct IVideoRenderInput : public IUnknown {
    // An I420 picture of pHeader->biWidth x biHeight; nLength must be at least
    // width * height * 3 / 2. E_INVALIDARG for a short or empty frame, E_HANDLE
    // for an unknown render id.
    virtual HRESULT DeliverFrame(RV_UINT32 nRenderID, const BITMAPINFOHEADER* pHeader, const BYTE* pData,
                                 RV_UINT32 nLength) = 0;

protected:
    ~IVideoRenderInput() = default;
};
