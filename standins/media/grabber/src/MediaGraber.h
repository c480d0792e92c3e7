#pragma once
// Stand-in for the outside media grabber (CLSID_MediaGraber). No codec is
// at hand, so it plays files of this raw container (little-endian):
//   header  "CVMEDIA\1" (8 bytes), u32 width, u32 height (0 0: no video),
//           u32 frame rate, u32 sample rate (0: no audio), u16 channels,
//           u16 bits per sample (16)
//   chunks  "VID0", u32 length (width x height x 3 / 2), one I420 frame; or
//           "AUD0", u32 length, 16-bit PCM
// A file that breaks these rules does not open. Once open the grabber plays
// on a thread of its own, one frame (and the sound chunks that follow it)
// per 1/rate second, and stops at the end. It is the send source of the
// shared file: the media processor takes its pictures through the
// IVideoDevice face (frame sinks) and its sound through the IAudioDevice
// face (capture sinks); every other device operation is refused.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "avcore/IAudioDevice.h"
#include "avcore/IMediaGraber.h"
#include "avcore/IVideoDevice.h"
#include "standinentry/StandinComponent.h"

namespace grabberstandin {

constexpr char kMediaMagic[8] = {'C', 'V', 'M', 'E', 'D', 'I', 'A', 1};

class MediaGraber;

// The grabber's picture face; references go to the grabber.
class VideoFace final : public IVideoDevice {
public:
    explicit VideoFace(MediaGraber* owner) : m_owner(owner) {}
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    int GetCapDeviceCount() override { return 0; }
    int GetCapDeviceInfo(VideoCapDeviceInfo*, int) override { return 0; }
    void NotifyCapDeviceChange() override {}
    HRESULT SetVideoParam(Video_Param*) override { return E_NOTIMPL; }
    void ShowPropertyPage(HWND) override {}
    int GetVideoInputCount() override { return 0; }
    HRESULT GetVideoInputInfo(int, RV_WCHAR*, RV_UINT32, LONG*) override { return E_NOTIMPL; }
    void Enable(BOOL) override {}
    HRESULT AddFrameSink(IVideoFrameSink* pSink) override;
    void RemoveFrameSink(IVideoFrameSink* pSink) override;

private:
    MediaGraber* m_owner;
};

// The grabber's sound face; references go to the grabber.
class AudioFace final : public IAudioDevice {
public:
    explicit AudioFace(MediaGraber* owner) : m_owner(owner) {}
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    int GetCapDeviceCount() override { return 0; }
    HRESULT GetCapDeviceName(int, RV_WCHAR*, RV_UINT32) override { return E_NOTIMPL; }
    int GetPlayDeviceCount() override { return 0; }
    HRESULT GetPlayDeviceName(int, RV_WCHAR*, RV_UINT32) override { return E_NOTIMPL; }
    HRESULT StartCapture(int) override { return E_NOTIMPL; }
    HRESULT StopCapture() override { return E_NOTIMPL; }
    void PrepareCapture(int) override {}
    HRESULT StartPlay(int) override { return E_NOTIMPL; }
    HRESULT StopPlay() override { return E_NOTIMPL; }
    void PreparePlay(int) override {}
    RV_UINT32 CreatePlaySource(RV_INT32, RV_INT32) override { return 0; }
    void DestroyPlaySource(RV_UINT32) override {}
    HRESULT AddCapDataSink(IAudioDataSink* pSink, RV_UINT dwUserData) override;
    void RemoveCapDataSink(IAudioDataSink* pSink) override;
    HRESULT AddPlayDataSink(IAudioDataSink*, RV_UINT) override { return E_NOTIMPL; }
    void RemovePlayDataSink(IAudioDataSink*) override {}
    HRESULT GetCapWaveFormat(WAVEFORMATEX* pFormat) override;
    HRESULT GetPlayWaveFormat(WAVEFORMATEX*) override { return E_NOTIMPL; }
    HRESULT SetProperty(RV_UINT32, const void*, RV_UINT32) override { return E_NOTIMPL; }
    HRESULT GetSourceEnergy(RV_INT32, RV_INT32*, RV_INT32*, RV_INT32*) override { return E_NOTIMPL; }
    HRESULT GetPlayEnergy(RV_INT32*, RV_INT32*, RV_INT32*) override { return E_NOTIMPL; }
    HRESULT GetCapEnergy(RV_INT32*, RV_INT32*, RV_INT32*) override { return E_NOTIMPL; }
    HRESULT SetCapVolume(RV_INT32) override { return E_NOTIMPL; }
    HRESULT GetCapVolume(RV_INT32*, RV_INT32*, RV_INT32*) override { return E_NOTIMPL; }
    HRESULT SetPlayVolume(RV_INT32) override { return E_NOTIMPL; }
    HRESULT GetPlayVolume(RV_INT32*, RV_INT32*, RV_INT32*) override { return E_NOTIMPL; }
    HRESULT SetCapMute(BOOL) override { return E_NOTIMPL; }
    HRESULT GetCapMute(BOOL*) override { return E_NOTIMPL; }
    HRESULT SetPlayMute(BOOL) override { return E_NOTIMPL; }
    HRESULT GetPlayMute(BOOL*) override { return E_NOTIMPL; }
    HRESULT SetCapInput(RV_INT32) override { return E_NOTIMPL; }
    HRESULT SetPlaySoftMute(BOOL) override { return E_NOTIMPL; }
    HRESULT SetAudioEngine(RV_INT32) override { return E_NOTIMPL; }
    void Stop() override {}
    HRESULT PlayFileWithDelayDetect(const char*, RV_UINT32, IAudioDeviceCallback*) override { return E_NOTIMPL; }
    void StopPlayFile() override {}
    void RefreshDeviceList() override {}

private:
    MediaGraber* m_owner;
};

class MediaGraber final : public standinentry::Component<IMediaGraber, IAudioEncSource, IVideoEncSource> {
public:
    MediaGraber();

    // Closes a file still open; E_FAIL for a file that is not of the container.
    HRESULT Open(const RV_WCHAR* wszFilePath, WMEDIAINFO* pInfo) override;
    HRESULT Control(WMEDIAINFO* pInfo, WMEDIACONTROLTYPE nControlType) override;
    void Close() override;

    // IAudioEncSource / IVideoEncSource: the settings are kept.
    HRESULT Enable(BOOL bEnable) override;
    HRESULT SetProperty(RV_UINT32 nPropertyID, const void* pData, RV_UINT32 nSize) override;
    HRESULT SetParam(const Video_Param* pParam) override;
    HRESULT GetParam(Video_Param* pParam) override;

    // Grabbers alive in the process.
    static int LiveObjectCount();

private:
    friend class VideoFace;
    friend class AudioFace;
    struct Chunk {
        bool video;
        std::vector<BYTE> data;
    };
    ~MediaGraber() override;
    void* Face(REFIID riid) override;
    void Run();
    void StopThread();

    VideoFace m_video_face{this};
    AudioFace m_audio_face{this};
    std::mutex m_lock;  // everything below
    std::condition_variable m_wake;
    std::vector<Chunk> m_chunks;
    size_t m_next = 0;
    RV_UINT32 m_width = 0, m_height = 0, m_rate = 0, m_frames = 0, m_frames_played = 0;
    WAVEFORMATEX m_format = {};
    WMEDIASTATUS m_status = Media_Stop;
    LONG m_play_volume = 0, m_sink_volume = 0, m_balance = 0;
    bool m_stop = false;
    std::vector<IVideoFrameSink*> m_frame_sinks;
    std::vector<std::pair<IAudioDataSink*, RV_UINT>> m_audio_sinks;
    std::mutex m_deliver;  // held while sinks are called; Remove waits for it
    Video_Param m_video_param;
    RV_UINT32 m_audio_encoder = 0;
    std::thread m_thread;
};

}  // namespace grabberstandin
