#pragma once
// Stand-in for the outside audio device. One engine thread ticks every
// 10 ms while capture or playback runs: playback mixes the play sources and
// a file under delay detection into one block for the playback sinks and
// the loudspeaker; capture makes a 440 Hz tone block, adds what the
// loudspeaker played four blocks earlier at half level (the room's echo) and
// hands it to the capture sinks. Format: 16 kHz, mono, 16-bit PCM.
//
// The engine sleeps while it has nothing to do: no capture, no file, and
// playback with no sound, no level to bring down and no listener; a start,
// a written or new source, a new sink or a file wakes it. While capture runs
// but no capture sink wants a block (and nothing plays) it makes none and
// asks the sinks again four times a second, at once on any such change.
//
// Device names come from the library's device lists (DeviceLists.h), which
// a test may change at run time; an object sees a change after
// RefreshDeviceList.
//
// Threads: the engine thread calls sinks and the delay-detection callback
// holding m_deliver (recursive, so a sink may remove itself); Remove*Sink and
// StopPlayFile take it too, so nothing is called once they return. m_state
// guards everything else and is never held while a sink runs.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "avcore/IAudioDevice.h"
#include "devicestandin/StandinComponent.h"

namespace audiostandin {

constexpr RV_UINT32 kSampleRate = 16000;
constexpr RV_UINT32 kBlockSamples = kSampleRate / 100;
constexpr RV_UINT32 kBlockBytes = kBlockSamples * 2;
// The loudspeaker reaches the microphone this many blocks later.
constexpr size_t kEchoBlocks = 4;

// How often an engine of this library went to sleep for lack of work (a test
// seam, read through AudioDeviceStandinIdleWaits).
std::atomic<int>& EngineIdleWaits();

class AudioDevice final : public devicestandin::StandinObject<IAudioDevice, IAudioPlaySourceInput> {
public:
    AudioDevice();

    int GetCapDeviceCount() override;
    HRESULT GetCapDeviceName(int nIndex, RV_WCHAR* szName, RV_UINT32 nCapacity) override;
    int GetPlayDeviceCount() override;
    HRESULT GetPlayDeviceName(int nIndex, RV_WCHAR* szName, RV_UINT32 nCapacity) override;
    HRESULT StartCapture(int nDevIndex) override;
    HRESULT StopCapture() override;
    void PrepareCapture(int nDevIndex) override;
    HRESULT StartPlay(int nDevIndex) override;
    HRESULT StopPlay() override;
    void PreparePlay(int nDevIndex) override;
    RV_UINT32 CreatePlaySource(RV_INT32 nType, RV_INT32 nParam) override;
    void DestroyPlaySource(RV_UINT32 nSourceID) override;
    HRESULT AddCapDataSink(IAudioDataSink* pSink, RV_UINT dwUserData) override;
    void RemoveCapDataSink(IAudioDataSink* pSink) override;
    HRESULT AddPlayDataSink(IAudioDataSink* pSink, RV_UINT dwUserData) override;
    void RemovePlayDataSink(IAudioDataSink* pSink) override;
    HRESULT GetCapWaveFormat(WAVEFORMATEX* pFormat) override;
    HRESULT GetPlayWaveFormat(WAVEFORMATEX* pFormat) override;
    HRESULT SetProperty(RV_UINT32 nPropertyID, const void* pValue, RV_UINT32 nLength) override;
    HRESULT GetSourceEnergy(RV_INT32 nSource, RV_INT32* pEnergy, RV_INT32* pMax, RV_INT32* pMin) override;
    HRESULT GetPlayEnergy(RV_INT32* pEnergy, RV_INT32* pMax, RV_INT32* pMin) override;
    HRESULT GetCapEnergy(RV_INT32* pEnergy, RV_INT32* pMax, RV_INT32* pMin) override;
    HRESULT SetCapVolume(RV_INT32 nVolume) override;
    HRESULT GetCapVolume(RV_INT32* pVolume, RV_INT32* pMax, RV_INT32* pMin) override;
    HRESULT SetPlayVolume(RV_INT32 nVolume) override;
    HRESULT GetPlayVolume(RV_INT32* pVolume, RV_INT32* pMax, RV_INT32* pMin) override;
    HRESULT SetCapMute(BOOL bMute) override;
    HRESULT GetCapMute(BOOL* pMute) override;
    HRESULT SetPlayMute(BOOL bMute) override;
    HRESULT GetPlayMute(BOOL* pMute) override;
    HRESULT SetCapInput(RV_INT32 nInput) override;
    HRESULT SetPlaySoftMute(BOOL bMute) override;
    HRESULT SetAudioEngine(RV_INT32 nEngine) override;
    void Stop() override;
    HRESULT PlayFileWithDelayDetect(const char* szFilePath, RV_UINT32 nPathLength,
                                    IAudioDeviceCallback* pCallback) override;
    void StopPlayFile() override;
    void RefreshDeviceList() override;

    HRESULT WritePlaySource(RV_UINT32 nSourceID, const BYTE* pData, RV_UINT32 nLength) override;

private:
    typedef std::vector<std::pair<IAudioDataSink*, RV_UINT>> SinkList;
    typedef std::vector<int16_t> Block;

    // A file played for delay detection, with the level of every block
    // played and of every block heard (the tone taken out) since its start.
    struct Detection {
        IAudioDeviceCallback* callback = nullptr;
        std::vector<int16_t> samples;
        size_t next = 0;
        size_t tail = 0;  // blocks played after the file ended
        std::vector<double> played;
        std::vector<double> heard;
    };

    ~AudioDevice() override;
    void* Face(REFIID riid) override;

    void EnsureEngine();
    // Under m_state: something changed; wakes a sleeping engine to look again.
    void WakeEngine();
    // Under m_state: a tick would play, detect or bring a level down.
    bool PlayHasWork() const;
    // Holding m_deliver, not m_state: capture runs and a capture sink (or a
    // delay detection) wants its blocks.
    bool CaptureWanted();
    void Engine();
    void Tick();
    Block MixPlayback(Detection* detection, bool* fileEnded);
    Block Capture(bool detecting, double* residualLevel);
    void Deliver(const SinkList& sinks, Block& block);
    void FinishDetection();
    static HRESULT CopyName(const std::vector<std::wstring>& names, int index, RV_WCHAR* out, RV_UINT32 capacity);
    static void Fill(RV_INT32 value, RV_INT32 max, RV_INT32* v, RV_INT32* pmax, RV_INT32* pmin);

    std::mutex m_state;
    std::recursive_mutex m_deliver;
    std::condition_variable m_wake;
    std::thread m_engine;
    bool m_exit = false;
    bool m_engine_idle = false;       // the engine sleeps until there is work or a change
    bool m_capture_unwanted = false;  // capture runs, but no sink wanted the last block
    RV_UINT32 m_changes = 0;          // starts, sinks, sources and files changed
    bool m_capturing = false;
    bool m_playing = false;
    std::vector<std::wstring> m_capture_names;
    std::vector<std::wstring> m_play_names;
    RV_INT32 m_cap_volume = 80;
    RV_INT32 m_play_volume = 80;
    BOOL m_cap_mute = FALSE;
    BOOL m_play_mute = FALSE;
    BOOL m_play_soft_mute = FALSE;
    std::map<RV_UINT32, RV_INT32> m_properties;
    SinkList m_cap_sinks;
    SinkList m_play_sinks;
    RV_UINT32 m_next_source = 1;
    std::map<RV_UINT32, std::deque<int16_t>> m_sources;
    std::map<RV_UINT32, RV_INT32> m_source_levels;
    std::deque<Block> m_echo;
    double m_tone_phase = 0.0;
    RV_INT32 m_cap_level = 0;
    RV_INT32 m_play_level = 0;
    Detection* m_detection = nullptr;
};

}  // namespace audiostandin
