#pragma once
// The outside screen-share components: the view of another participant's
// shared screen and the configuration records of view and host.
#include "wbaselib/guiddef.h"
#include "wbaselib/unknwn.h"
#include "wbaselib/wbasemsg.h"

struct ITamblin2;

inline constexpr _GUID CLSID_VncViewMP = {0xAA99E59F, 0x8D74, 0x4DE4, {0x92, 0x2A, 0xD3, 0x55, 0xCD, 0xA7, 0xCD, 0xC8}};
inline constexpr _GUID IID_IVncViewMP = {0xC18509C1, 0x100A, 0x4300, {0xAC, 0x7F, 0xF5, 0xBD, 0xA5, 0xE5, 0xE2, 0x58}};

struct VNCViewConfig {
    HWND hWndParent = nullptr;
    RECT rcView;
    BOOL bSendKeyboardEvent = 0;
    BOOL bSendPointerEvent = 0;
    BOOL bSendClipboard = 0;
    BOOL bServerCutText = 0;
    HWND hWndViewer = nullptr;
    BOOL bEnableMouseAutoScroll = 0;
    int nZoomPercent = 0;
};

struct VNCHostConfig {
    BOOL bShareSound = 0;
    int nQualityBias = 0;
    BOOL bUseMirrorDriver = 0;
    int nShareMode = 0;
};

// Called by the view component on its own thread with each decoded I420
// frame of the shared screen; data holds datalen bytes, valid only during
// the call.
class IVNCDataSink {
public:
    virtual HRESULT OnVideoData(RV_UINT32 width, RV_UINT32 height, RV_UINT32 datalen, BYTE* data) = 0;

protected:
    ~IVNCDataSink() = default;
};

struct IVncViewMP : public IUnknown {
    // The component's events arrive through pNotify on its own thread.
    virtual HRESULT Init(ITamblin2* pTamblin, const WBASE_NOTIFY* pNotify) = 0;
    virtual HRESULT StartView(const GUID* pServerGuid, RV_UINT32 nLocalUserID, RV_UINT32 nRemoteUserID,
                              RV_INT32 nServerCode, RV_UINT16 nAppID, const char* szServerAddr,
                              const VNCViewConfig* pConfig) = 0;
    virtual HRESULT SetViewConfig(const VNCViewConfig* pConfig) = 0;
    virtual HRESULT GetViewConfig(VNCViewConfig* pConfig) = 0;
    virtual void Stop() = 0;
    // Null detaches the sink; no frame reaches it after this returns.
    virtual void SetDataSink(IVNCDataSink* pSink) = 0;

protected:
    ~IVncViewMP() = default;
};
