#pragma once
// The outside screen recorder and the audio mixer that feeds its sound.
#include "wbaselib/unknwn.h"

inline constexpr _GUID CLSID_ScreenRecorder = {
    0xB36CD744, 0x16B9, 0x4B30, {0x8E, 0xCA, 0x69, 0x4A, 0x19, 0x01, 0xAE, 0x5E}};
inline constexpr _GUID IID_IScreenRecorder = {
    0xF35A0DB8, 0xFD9F, 0x4567, {0xBC, 0xBC, 0xF0, 0xB5, 0xB1, 0x2F, 0xC4, 0x19}};
inline constexpr _GUID CLSID_AudioGroup = {
    0xCE0DBAEC, 0xBC93, 0x4AB1, {0x8B, 0x69, 0xCA, 0xDB, 0x37, 0x89, 0x01, 0x41}};
inline constexpr _GUID IID_IAudioGroup = {0x30DD9009, 0xAB8D, 0x47B2, {0xBA, 0xD0, 0x56, 0xAB, 0x82, 0x9F, 0xBA, 0xE4}};

// The recorder's start record; read by the outside recorder, 72 bytes.
struct ScreenRecordParam2 {
    int nSize = 0;
    BOOL bHasVideo = 0;
    int nProfile = 0;
    BOOL bClipUponWnd = 0;
    HWND hCapWnd = nullptr;
    int nCapLeft = 0;
    int nCapTop = 0;
    int nCapWidth = 0;
    int nCapHeight = 0;
    int nVideoFrameRate = 0;
    int nVideoBitrate = 0;
    BOOL bHasAudio = 0;
    int nAudioSampleRate = 0;
    int nAudioChannels = 0;
    int nBitsPerSample = 0;
    int nAudioBitrate = 0;
    BOOL bMP4 = 0;
};
static_assert(sizeof(ScreenRecordParam2) == 72, "ScreenRecordParam2 is 72 bytes");

struct IScreenRecorder : public IUnknown {
    // 1 pauses, 0 resumes.
    virtual HRESULT Pause(BOOL bPause) = 0;
    virtual HRESULT Stop() = 0;
    // Mixed sound in the format given with the start record.
    virtual HRESULT WriteAudio(const BYTE* pbData, RV_UINT32 dwDataLen) = 0;
    virtual RV_UINT32 GetRecordSeconds() = 0;
    virtual HRESULT Start(const ScreenRecordParam2* pParam, const RV_WCHAR* wszFileName) = 0;

protected:
    ~IScreenRecorder() = default;
};

// Source kinds of the mixer.
constexpr RV_INT32 AUDIO_GROUP_SOURCE_DEFAULT = 1;  // no format of its own
constexpr RV_INT32 AUDIO_GROUP_SOURCE_FORMAT = 2;   // with the format given

struct IAudioGroup : public IUnknown {
    virtual HRESULT Init(const WAVEFORMATEX* pFormat) = 0;
    // The new source's id; 0 on failure.
    virtual RV_UINT32 AddSource(RV_INT32 nKind, const WAVEFORMATEX* pFormat) = 0;
    virtual void RemoveSource(RV_UINT32 nSourceID) = 0;
    virtual HRESULT WriteSource(RV_UINT32 nSourceID, const BYTE* pbData, RV_UINT32 dwDataLen) = 0;
    // Fills dwDataLen bytes of the mix.
    virtual HRESULT ReadMix(BYTE* pbBuffer, RV_UINT32 dwDataLen) = 0;

protected:
    ~IAudioGroup() = default;
};
