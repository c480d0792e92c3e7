#pragma once
// The outside multi-stream media processor: the media session of a meeting,
// which sends the local sources and receives remote users' channels.
#include "avcore/IAudioDevice.h"
#include "avcore/IVideoRenderManager.h"
#include "wbaselib/unknwn.h"
#include "wbaselib/wbasemsg.h"

struct ITamblin2;

inline constexpr _GUID CLSID_MultiAVMP = {0x83068E6B, 0x3FF7, 0x44CE, {0x83, 0x78, 0x14, 0x34, 0xA2, 0x22, 0x0F, 0xA8}};
inline constexpr _GUID IID_IMultiAVMP = {0x58CCA1AB, 0x20E2, 0x4533, {0xAE, 0x2F, 0xA7, 0x37, 0x12, 0x1E, 0xD8, 0xD8}};

// Media types of sources and receptions.
constexpr BYTE MEDIA_TYPE_AUDIO = 1;
constexpr BYTE MEDIA_TYPE_VIDEO = 2;

enum CHANNELTYPE {
    CHANNELTYPE_RELIABLE = 0,
    CHANNELTYPE_UNRELIABLE = 1,
    CHANNELTYPE_HALFRELIABLE = 2,
};

struct MULTIAV_QOSSTATE {
    RV_INT32 nUpMaxLostRate = 0;
    RV_INT32 nUpMinLostRate = 0;
    RV_INT32 nUpAvgLostRate = 0;
    RV_INT32 nDownMaxLostRate = 0;
    RV_INT32 nDownMinLostRate = 0;
    RV_INT32 nDownAvgLostRate = 0;
};

struct VideoMaxParam {
    RV_INT32 nMaxWidth = 0;
    RV_INT32 nMaxHeight = 0;
    RV_INT32 nMaxFrameRate = 0;
    RV_INT32 nMaxBitrate = 0;
};

// Called by the media processor on its own thread with received media of one
// user and channel; the data is valid only during the call.
class IMediaDataSink {
public:
    virtual RV_INT32 OnMediaData(BYTE bMediaType, BYTE bMediaID, BYTE* pbData, RV_UINT32 dwDataLen, RV_UINT32 dwUserID,
                                 RV_UINT dwUserData) = 0;

protected:
    ~IMediaDataSink() = default;
};

// A remote channel is addressed as (user, type, id); a source as (type, id).
struct IMultiAVMP : public IUnknown {
    virtual HRESULT Init(IAudioDevice* pAudioDevice, IVideoRenderManager* pRemoteRender, ITamblin2* pTamblin) = 0;
    // Non-negative = request sent; the outcome arrives later through pNotify
    // (w non-zero logged in, 0 failed; afterwards w 2 when the session closed).
    virtual HRESULT Login(const GUID* pServerGuid, RV_UINT32 nUserID, RV_INT32 nServerCode, RV_UINT16 nAppID,
                          const char* szServerAddr, const WBASE_NOTIFY* pNotify, RV_UINT32 nReserved) = 0;
    virtual void Logout() = 0;

    virtual HRESULT AddSource(BYTE bMediaType, BYTE bMediaID, IUnknown* pSource) = 0;
    virtual HRESULT AddSource2(BYTE bMediaType, BYTE bMediaID, IUnknown* pSource, CHANNELTYPE nChannelType) = 0;
    virtual HRESULT RemoveSource(BYTE bMediaType, BYTE bMediaID) = 0;
    virtual HRESULT RemoveAllSource() = 0;
    // Both window-size operations answer non-zero when done.
    virtual BOOL EnableWinSizeAdaptive(BYTE bMediaType, BYTE bMediaID, int nEnable) = 0;
    virtual BOOL EnableWinSizeAdaptiveSend(BYTE bMediaType, BYTE bMediaID, int nEnable) = 0;
    virtual HRESULT SetVideoSourceMaxParam(BYTE bMediaID, const VideoMaxParam* pParam) = 0;
    virtual HRESULT EnableSend(BYTE bMediaType, BYTE bMediaID, int nEnable) = 0;

    // nRenderID: the render of a video channel, the playback source of an audio channel.
    virtual HRESULT StartRecvMedia(RV_UINT32 nUserID, BYTE bMediaType, BYTE bMediaID, RV_UINT32 nRenderID) = 0;
    virtual HRESULT StartRecvMedia2(RV_UINT32 nUserID, BYTE bMediaType, BYTE bMediaID, RV_UINT32 nRenderID,
                                    CHANNELTYPE nChannelType) = 0;
    virtual HRESULT StopRecvMedia(RV_UINT32 nUserID, BYTE bMediaType, BYTE bMediaID) = 0;
    virtual HRESULT PauseRecvMedia(RV_UINT32 nUserID, BYTE bMediaType, BYTE bMediaID, int nPause) = 0;
    // A null sink removes it; no data reaches it after this returns.
    virtual HRESULT SetDataSink(RV_UINT32 nUserID, RV_UINT dwUserData, BYTE bMediaType, BYTE bMediaID,
                                IMediaDataSink* pSink) = 0;

    virtual HRESULT GetQosState(MULTIAV_QOSSTATE* pState) = 0;
    virtual HRESULT EnableReuseUdpPort(int nEnable) = 0;

protected:
    ~IMultiAVMP() = default;
};
