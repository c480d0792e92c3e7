#pragma once
// Stand-ins for the outside screen recorder (CLSID_ScreenRecorder) and the
// audio mixer that feeds it (CLSID_AudioGroup).
//
// There is no screen here: the recorder writes what it is given to the named
// file in this raw container (little-endian):
//   header  "CVREC\0\0\1" (8 bytes), then the ScreenRecordParam2 as given (72 bytes)
//   blocks  one per WriteAudio while not paused: 'A' 'U' 'D' '0', u32 length, the bytes
// A file that exists already is refused, never overwritten. GetRecordSeconds counts the sound written, in the
// start record's format.
//
// The mixer keeps one queue of 16-bit samples per source; ReadMix sums the
// heads of every queue (saturating) and fills silence where they run short.
// Sources of kind 2 whose format differs from the mixer's are taken as is.
//
// Objects released to zero are kept, marked dead, while the library is
// loaded: every call on a dead object is counted as a late call
// (LateCallCount, exported as ScreenRecorderStandinLateCalls) and refused, so a
// test sees a caller that kept using a component after releasing it. They are
// freed when the library is unloaded, when no call can reach them any more.
#include <atomic>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "avcore/IScreenRecorder.h"
#include "standinentry/StandinComponent.h"

namespace recorderstandin {

constexpr char kFileMagic[8] = {'C', 'V', 'R', 'E', 'C', 0, 0, 1};
constexpr char kAudioTag[4] = {'A', 'U', 'D', '0'};

// Live objects of both classes; late calls on released ones.
int LiveObjectCount();
int LateCallCount();

class KeptObjects;

class ScreenRecorder final : public IScreenRecorder, public standinentry::Unaggregated<ScreenRecorder> {
public:
    ScreenRecorder();
    ScreenRecorder(const ScreenRecorder&) = delete;
    ScreenRecorder& operator=(const ScreenRecorder&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Pause(BOOL bPause) override;
    HRESULT Stop() override;
    HRESULT WriteAudio(const BYTE* pbData, RV_UINT32 dwDataLen) override;
    RV_UINT32 GetRecordSeconds() override;
    // E_FAIL while recording, for a bad record or a file that cannot be made.
    HRESULT Start(const ScreenRecordParam2* pParam, const RV_WCHAR* wszFileName) override;

private:
    friend class KeptObjects;
    ~ScreenRecorder() = default;
    bool Dead();

    std::atomic<ULONG> m_refs{1};
    std::mutex m_lock;
    FILE* m_file = nullptr;
    ScreenRecordParam2 m_param;
    bool m_paused = false;
    RV_UINT64 m_audio_bytes = 0;
};

class AudioGroup final : public IAudioGroup, public standinentry::Unaggregated<AudioGroup> {
public:
    AudioGroup();
    AudioGroup(const AudioGroup&) = delete;
    AudioGroup& operator=(const AudioGroup&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Init(const WAVEFORMATEX* pFormat) override;
    RV_UINT32 AddSource(RV_INT32 nKind, const WAVEFORMATEX* pFormat) override;
    void RemoveSource(RV_UINT32 nSourceID) override;
    HRESULT WriteSource(RV_UINT32 nSourceID, const BYTE* pbData, RV_UINT32 dwDataLen) override;
    HRESULT ReadMix(BYTE* pbBuffer, RV_UINT32 dwDataLen) override;

private:
    friend class KeptObjects;
    ~AudioGroup() = default;
    bool Dead();

    std::atomic<ULONG> m_refs{1};
    std::mutex m_lock;
    bool m_inited = false;
    RV_UINT32 m_next_id = 1;
    std::map<RV_UINT32, std::deque<RV_INT16>> m_sources;
};

}  // namespace recorderstandin
