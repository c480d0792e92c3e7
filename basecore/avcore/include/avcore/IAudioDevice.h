#pragma once
// The outside audio device component: microphone and loudspeaker, playback
// sources for received audio, data sinks and delay detection.
#include "avcore/AudioDefine.h"
#include "wbaselib/unknwn.h"

inline constexpr _GUID CLSID_AudioDevice = {
    0xF0645FDB, 0xA8E3, 0x45BD, {0x8C, 0x1A, 0x54, 0x23, 0x7A, 0x1F, 0x6E, 0xBF}};
inline constexpr _GUID IID_IAudioDevice = {
    0xDC26810D, 0xD3CC, 0x48BF, {0x94, 0xBB, 0xE5, 0x6B, 0x7F, 0xAE, 0x58, 0xBA}};

// Device names are wide texts; a name buffer of 256 characters always fits.
constexpr RV_UINT32 AUDIO_DEVICE_NAME_CAPACITY = 256;

// Processing properties given with SetProperty, each a 4-byte integer.
constexpr RV_UINT32 AUDIO_PROPERTY_AEC = 4097;
constexpr RV_UINT32 AUDIO_PROPERTY_ANS = 4098;
constexpr RV_UINT32 AUDIO_PROPERTY_VAD = 4099;
constexpr RV_UINT32 AUDIO_PROPERTY_AGC = 4100;
constexpr RV_UINT32 AUDIO_PROPERTY_ENCODER = 4102;
constexpr RV_UINT32 AUDIO_PROPERTY_CAP_VOLUME_AUTO_ADJUST = 4103;

// Energies and volumes are filled through the three out-pointers (current,
// maximum, minimum). Sinks and callbacks are called on the component's own
// threads; once a Remove call has returned the component calls that sink no more.
struct IAudioDevice : public IUnknown {
    virtual int GetCapDeviceCount() = 0;
    // 0 when the name of device nIndex was written (NUL-terminated within nCapacity).
    virtual HRESULT GetCapDeviceName(int nIndex, RV_WCHAR* szName, RV_UINT32 nCapacity) = 0;
    virtual int GetPlayDeviceCount() = 0;
    virtual HRESULT GetPlayDeviceName(int nIndex, RV_WCHAR* szName, RV_UINT32 nCapacity) = 0;

    virtual HRESULT StartCapture(int nDevIndex) = 0;
    virtual HRESULT StopCapture() = 0;
    virtual void PrepareCapture(int nDevIndex) = 0;
    virtual HRESULT StartPlay(int nDevIndex) = 0;
    virtual HRESULT StopPlay() = 0;
    virtual void PreparePlay(int nDevIndex) = 0;

    // A playback source that received audio is delivered into; the id is
    // non-zero, 0 on failure.
    virtual RV_UINT32 CreatePlaySource(RV_INT32 nType, RV_INT32 nParam) = 0;
    virtual void DestroyPlaySource(RV_UINT32 nSourceID) = 0;

    // Captured (or played) audio goes to the sink with dwUserData; 0 = added.
    virtual HRESULT AddCapDataSink(IAudioDataSink* pSink, RV_UINT dwUserData) = 0;
    virtual void RemoveCapDataSink(IAudioDataSink* pSink) = 0;
    virtual HRESULT AddPlayDataSink(IAudioDataSink* pSink, RV_UINT dwUserData) = 0;
    virtual void RemovePlayDataSink(IAudioDataSink* pSink) = 0;
    virtual HRESULT GetCapWaveFormat(WAVEFORMATEX* pFormat) = 0;
    virtual HRESULT GetPlayWaveFormat(WAVEFORMATEX* pFormat) = 0;

    // One of the AUDIO_PROPERTY_ values; pValue points at nLength bytes.
    virtual HRESULT SetProperty(RV_UINT32 nPropertyID, const void* pValue, RV_UINT32 nLength) = 0;

    virtual HRESULT GetSourceEnergy(RV_INT32 nSource, RV_INT32* pEnergy, RV_INT32* pMax, RV_INT32* pMin) = 0;
    virtual HRESULT GetPlayEnergy(RV_INT32* pEnergy, RV_INT32* pMax, RV_INT32* pMin) = 0;
    virtual HRESULT GetCapEnergy(RV_INT32* pEnergy, RV_INT32* pMax, RV_INT32* pMin) = 0;
    virtual HRESULT SetCapVolume(RV_INT32 nVolume) = 0;
    virtual HRESULT GetCapVolume(RV_INT32* pVolume, RV_INT32* pMax, RV_INT32* pMin) = 0;
    virtual HRESULT SetPlayVolume(RV_INT32 nVolume) = 0;
    virtual HRESULT GetPlayVolume(RV_INT32* pVolume, RV_INT32* pMax, RV_INT32* pMin) = 0;
    virtual HRESULT SetCapMute(BOOL bMute) = 0;
    // *pMute non-zero = muted.
    virtual HRESULT GetCapMute(BOOL* pMute) = 0;
    virtual HRESULT SetPlayMute(BOOL bMute) = 0;
    virtual HRESULT GetPlayMute(BOOL* pMute) = 0;
    virtual HRESULT SetCapInput(RV_INT32 nInput) = 0;
    virtual HRESULT SetPlaySoftMute(BOOL bMute) = 0;
    virtual HRESULT SetAudioEngine(RV_INT32 nEngine) = 0;

    // Stops capture, playback and file playback; called before the last release.
    virtual void Stop() = 0;

    // Plays the file (nPathLength bytes of UTF-8) while capturing and reports
    // the outcome later through pCallback; 0 = playing.
    virtual HRESULT PlayFileWithDelayDetect(const char* szFilePath, RV_UINT32 nPathLength,
                                            IAudioDeviceCallback* pCallback) = 0;
    virtual void StopPlayFile() = 0;

    // Re-reads the device lists, so that the name queries see plugged and
    // pulled devices.
    virtual void RefreshDeviceList() = 0;

protected:
    ~IAudioDevice() = default;
};

inline constexpr _GUID IID_IAudioPlaySourceInput = {
    0xEFA9B32E, 0xF954, 0x4D78, {0xA8, 0x3C, 0xD8, 0x6A, 0x6B, 0xA5, 0x6D, 0x1D}};

// How the media processor delivers a received audio block into a playback
// source made with CreatePlaySource, reached through
// QueryInterface(IID_IAudioPlaySourceInput) on the audio device. The block is
// copied before the call returns; E_HANDLE for an unknown source id.
struct IAudioPlaySourceInput : public IUnknown {
    virtual HRESULT WritePlaySource(RV_UINT32 nSourceID, const BYTE* pData, RV_UINT32 nLength) = 0;

protected:
    ~IAudioPlaySourceInput() = default;
};
