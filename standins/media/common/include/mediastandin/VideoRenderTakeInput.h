#pragma once
// How the media processor stand-in hands a received picture to the render
// manager stand-in without copying it: the render takes the packet buffer
// the picture arrived in. Reached through
// QueryInterface(IID_IVideoRenderTakeInput) on the render manager.
#include "avcore/VideoDefine.h"
#include "mediastandin/PacketBytes.h"
#include "wbaselib/unknwn.h"

// {6C0E3B57-2F1D-4A8B-9E0C-53D1A7F4B2E9}
inline constexpr _GUID IID_IVideoRenderTakeInput = {
    0x6C0E3B57, 0x2F1D, 0x4A8B, {0x9E, 0x0C, 0x53, 0xD1, 0xA7, 0xF4, 0xB2, 0xE9}};

struct IVideoRenderTakeInput : public IUnknown {
    // An I420 picture of pHeader->biWidth x biHeight whose bytes start at
    // nOffset in *pBuffer. On S_OK the render owns those bytes and *pBuffer
    // holds what the render gave back (an older buffer, or none); on failure
    // *pBuffer is untouched. Results as IVideoRenderInput::DeliverFrame.
    virtual HRESULT TakeFrame(RV_UINT32 nRenderID, const BITMAPINFOHEADER* pHeader, mediastandin::PacketBytes* pBuffer,
                              RV_UINT32 nOffset) = 0;

protected:
    ~IVideoRenderTakeInput() = default;
};
