#pragma once
// The outside media grabber: plays a local audio/video file into the
// meeting; it is itself the send source of the shared file.
#include "avcore/VideoDefine.h"
#include "wbaselib/unknwn.h"

inline constexpr _GUID CLSID_MediaGraber = {
    0x0FAA6EDB, 0xB6B7, 0x4B03, {0xA8, 0xFA, 0xAC, 0x06, 0x0E, 0xF0, 0x63, 0x4C}};
inline constexpr _GUID IID_IMediaGraber = {
    0x39F1CDF7, 0x3A71, 0x4109, {0xA3, 0x8F, 0x9B, 0x59, 0x3E, 0x72, 0x92, 0x5C}};
inline constexpr _GUID IID_IAudioEncSource = {
    0x7A8A687A, 0x2889, 0x4077, {0x82, 0x7E, 0xA3, 0x62, 0x19, 0xB2, 0x4F, 0xD7}};
inline constexpr _GUID IID_IVideoEncSource = {
    0x4B69C879, 0x2C3B, 0x433D, {0x89, 0xCA, 0x31, 0x4F, 0x1E, 0x4A, 0x2F, 0x4B}};

// The media id of a shared file, audio and video alike.
constexpr BYTE SHARE_MEDIAID = 240;

// Property of the audio encoding source: the 4-byte audio encoder id.
constexpr RV_UINT32 AUDIO_ENC_PROPERTY_ENCODER = 0x1006;

enum WMEDIACONTROLTYPE {
    MEDIA_SET_STATUS = 0,
    MEDIA_GET_STATUS = 1,
    MEDIA_SET_WNDPOS = 2,
    MEDIA_SET_POS = 3,
    MEDIA_GET_POS = 4,
    MEDIA_SET_PLAYVOLUME = 5,
    MEDIA_GET_PLAYVOLUME = 6,
    MEDIA_SET_SINKVOLUME = 7,
    MEDIA_GET_SINKVOLUME = 8,
    MEDIA_SET_BALANCE = 9,
    MEDIA_GET_BALANCE = 10,
};

enum WMEDIASTATUS {
    Media_Play = 0,
    Media_Pause = 1,
    Media_Stop = 2,
};

// Decoded media of the open file, on the grabber's thread.
typedef LONG (*MEDIACALLBACK)(RV_UINT dwUserData, BYTE* pbData, RV_UINT32 dwDataLen);

// The grabber's description of the open file; the grabber fills it on Open.
struct WMEDIAINFO {
    HWND hMovieWnd = nullptr;
    RECT rcMovieWnd;
    HWND hNotifyWnd = nullptr;
    ULONG lNotifyMsg = 0;
    double dbTotalTime = 0;
    double dbVideoRate = 0;
    BOOL bHasVideo = 0;
    BOOL bHasAudio = 0;
    WAVEFORMATEX wfxAudio = {};
    BITMAPINFOHEADER bmiVideo = {};
    RV_UINT dwUserData = 0;
    MEDIACALLBACK AudioCallback = nullptr;
    MEDIACALLBACK VideoCallback = nullptr;
    WMEDIASTATUS MediaStaus = Media_Stop;
    double dbCurTime = 0;
    LONG lPlayVolume = 0;
    LONG lSinkVolume = 0;
    LONG lBalance = 0;
    BOOL bVideoResize = 0;
    BOOL bUseDShow = 0;
};

struct IMediaGraber : public IUnknown {
    // Fills bHasAudio and bHasVideo of *pInfo.
    virtual HRESULT Open(const RV_WCHAR* wszFilePath, WMEDIAINFO* pInfo) = 0;
    // 0 = done.
    virtual HRESULT Control(WMEDIAINFO* pInfo, WMEDIACONTROLTYPE nControlType) = 0;
    virtual void Close() = 0;

protected:
    ~IMediaGraber() = default;
};

struct IAudioEncSource : public IUnknown {
    virtual HRESULT Enable(BOOL bEnable) = 0;
    virtual HRESULT SetProperty(RV_UINT32 nPropertyID, const void* pData, RV_UINT32 nSize) = 0;

protected:
    ~IAudioEncSource() = default;
};

struct IVideoEncSource : public IUnknown {
    virtual HRESULT SetParam(const Video_Param* pParam) = 0;
    virtual HRESULT GetParam(Video_Param* pParam) = 0;
    virtual HRESULT Enable(BOOL bEnable) = 0;

protected:
    ~IVideoEncSource() = default;
};
