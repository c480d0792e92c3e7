#pragma once
// The outside video device component: one instance per camera; its render
// manager is reached through QueryInterface(IID_IVideoRenderManager).
#include "avcore/VideoDefine.h"
#include "wbaselib/unknwn.h"

inline constexpr _GUID CLSID_VideoDevice = {0x01E61E19, 0xF77F, 0x40C3, {0x9C, 0x03, 0x0A, 0x4F, 0xBA, 0xAB, 0x6A, 0x6A}};
inline constexpr _GUID IID_IVideoDevice = {0x180E0C5C, 0x5987, 0x4EE0, {0x94, 0xCC, 0xB7, 0x92, 0x10, 0x44, 0xEF, 0xDC}};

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

protected:
    ~IVideoDevice() = default;
};
