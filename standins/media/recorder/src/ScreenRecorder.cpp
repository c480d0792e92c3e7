/*
 * Holds two reference-counted objects: a recorder that writes sound blocks to a file, and an audio
 * group that queues 16-bit samples per source and mixes them on demand. Neither is deleted when
 * its last reference goes: Release frees its resources and hands it to KeptObjects, and later
 * calls see a zero count, are counted as late and do nothing. A recording needs Start before
 * WriteAudio, and a group needs Init before ReadMix. Each object's own m_lock guards its file or
 * queues.
 */
#include "ScreenRecorder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "standinentry/StandinText.h"

namespace recorderstandin {

namespace {

// Falls at the last Release, not at the delete, so kept dead objects do not count as live.
std::atomic<int> g_live{0};
std::atomic<int> g_late{0};

// Bound a source's backlog to a few seconds of CD sound.
constexpr size_t kMaxQueuedSamples = 48000 * 2 * 4;

}  // namespace

// The dead objects of this library; its static end (at unload) frees them.
class KeptObjects {
public:
    static KeptObjects& Instance() {
        // Built at the first Keep, that is, when the first object dies.
        static KeptObjects kept;
        return kept;
    }
    void Keep(ScreenRecorder* recorder) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_recorders.push_back(recorder);
    }
    void Keep(AudioGroup* group) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_groups.push_back(group);
    }
    ~KeptObjects() {
        for (ScreenRecorder* recorder : m_recorders) delete recorder;
        for (AudioGroup* group : m_groups) delete group;
    }

private:
    std::mutex m_lock;
    std::vector<ScreenRecorder*> m_recorders;
    std::vector<AudioGroup*> m_groups;
};

int LiveObjectCount() { return g_live.load(); }
int LateCallCount() { return g_late.load(); }

// ---- ScreenRecorder ----

ScreenRecorder::ScreenRecorder() { ++g_live; }

// Has a side effect: each call on a dead object adds one to the late count, so a method should ask
// only once.
bool ScreenRecorder::Dead() {
    if (m_refs.load() != 0) return false;
    ++g_late;
    return true;
}

HRESULT ScreenRecorder::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (Dead() || (riid != IID_IUnknown && riid != IID_IScreenRecorder)) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IScreenRecorder*>(this);
    AddRef();
    return S_OK;
}

ULONG ScreenRecorder::AddRef() {
    if (Dead()) return 0;
    return ++m_refs;
}

ULONG ScreenRecorder::Release() {
    if (Dead()) return 0;
    // The result of the atomic decrement is kept, so only the one caller that reaches zero does
    // the cleanup.
    const ULONG left = --m_refs;
    if (left == 0) {
        // Kept, dead, so that later calls are seen.
        {
            // Waits for a write in progress. A write still waiting for the lock then finds no file
            // and fails.
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_file) std::fclose(m_file);
            m_file = nullptr;
        }
        --g_live;
        KeptObjects::Instance().Keep(this);
    }
    return left;
}

HRESULT ScreenRecorder::Start(const ScreenRecordParam2* pParam, const RV_WCHAR* wszFileName) {
    if (Dead()) return E_FAIL;
    // The size must match exactly, which is checked before the structure is copied and written to
    // the file.
    if (!pParam || !wszFileName || !*wszFileName || pParam->nSize != static_cast<int>(sizeof(ScreenRecordParam2))) {
        return E_INVALIDARG;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    // One recording at a time: Stop has to close the current file first.
    if (m_file) return E_FAIL;
    m_file = std::fopen(standinentry::WidePathToUtf8(wszFileName).c_str(), "wbx");  // refuses an existing file
    if (!m_file) return E_FAIL;
    // Set only once the file is open, so a failed Start leaves the previous recording's length
    // readable.
    m_param = *pParam;
    m_paused = false;
    m_audio_bytes = 0;
    // The file begins with the magic and the raw parameter structure; each sound block follows as
    // tag, byte length and data.
    std::fwrite(kFileMagic, 1, sizeof(kFileMagic), m_file);
    std::fwrite(&m_param, 1, sizeof(m_param), m_file);
    return S_OK;
}

HRESULT ScreenRecorder::Pause(BOOL bPause) {
    if (Dead()) return E_FAIL;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_file) return E_FAIL;
    m_paused = bPause != 0;
    return S_OK;
}

HRESULT ScreenRecorder::Stop() {
    if (Dead()) return E_FAIL;
    std::lock_guard<std::mutex> guard(m_lock);
    // Stopping with no recording also succeeds. Parameters and byte count stay, so
    // GetRecordSeconds still answers afterwards.
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    return S_OK;
}

HRESULT ScreenRecorder::WriteAudio(const BYTE* pbData, RV_UINT32 dwDataLen) {
    if (Dead()) return E_FAIL;
    // Null data is accepted with length 0, which writes a block with no data.
    if (!pbData && dwDataLen) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_file || !m_param.bHasAudio) return E_FAIL;
    // Sound that arrives during a pause is dropped, not held back, and does not add to the
    // recorded time.
    if (m_paused) return S_FALSE;
    std::fwrite(kAudioTag, 1, sizeof(kAudioTag), m_file);
    std::fwrite(&dwDataLen, 1, sizeof(dwDataLen), m_file);
    if (dwDataLen) std::fwrite(pbData, 1, dwDataLen, m_file);
    // Hands the block to the system now instead of leaving it in the stdio buffer until Stop.
    std::fflush(m_file);
    m_audio_bytes += dwDataLen;
    return S_OK;
}

RV_UINT32 ScreenRecorder::GetRecordSeconds() {
    if (Dead()) return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    // Time comes from the bytes written, not a clock. At 44100 Hz, 2 channels and 16 bits a second
    // is 44100 * 2 * 2 = 176400 bytes, so 1000000 bytes give 5 s, rounded down. Negative
    // parameters count as 0, and a zero rate gives 0 instead of a division by zero.
    const RV_UINT64 per_second = static_cast<RV_UINT64>(std::max(m_param.nAudioSampleRate, 0)) *
                                 std::max(m_param.nAudioChannels, 0) * (std::max(m_param.nBitsPerSample, 0) / 8);
    return per_second ? static_cast<RV_UINT32>(m_audio_bytes / per_second) : 0;
}

// ---- AudioGroup ----

AudioGroup::AudioGroup() { ++g_live; }

bool AudioGroup::Dead() {
    if (m_refs.load() != 0) return false;
    ++g_late;
    return true;
}

HRESULT AudioGroup::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (Dead() || (riid != IID_IUnknown && riid != IID_IAudioGroup)) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IAudioGroup*>(this);
    AddRef();
    return S_OK;
}

ULONG AudioGroup::AddRef() {
    if (Dead()) return 0;
    return ++m_refs;
}

ULONG AudioGroup::Release() {
    if (Dead()) return 0;
    const ULONG left = --m_refs;
    if (left == 0) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // The object itself stays until unload, so its queued sound is freed here.
            m_sources.clear();
        }
        --g_live;
        KeptObjects::Instance().Keep(this);
    }
    return left;
}

HRESULT AudioGroup::Init(const WAVEFORMATEX* pFormat) {
    if (Dead()) return E_FAIL;
    // Queues and mix hold 16-bit samples, so other widths are refused. The format is checked but
    // not stored: nothing is resampled.
    if (!pFormat || pFormat->wBitsPerSample != 16 || pFormat->nChannels == 0) return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(m_lock);
    m_inited = true;
    return S_OK;
}

// Returns 0 on failure. The format is required for one kind but not kept. Sources may be added
// before Init.
RV_UINT32 AudioGroup::AddSource(RV_INT32 nKind, const WAVEFORMATEX* pFormat) {
    if (Dead()) return 0;
    if (nKind != AUDIO_GROUP_SOURCE_DEFAULT && nKind != AUDIO_GROUP_SOURCE_FORMAT) return 0;
    if (nKind == AUDIO_GROUP_SOURCE_FORMAT && !pFormat) return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    const RV_UINT32 id = m_next_id++;
    // The lookup alone creates the empty queue.
    m_sources[id];
    return id;
}

void AudioGroup::RemoveSource(RV_UINT32 nSourceID) {
    if (Dead()) return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_sources.erase(nSourceID);
}

// Appends to the source's queue; beyond 48000 * 2 * 4 = 384000 samples the oldest are dropped, so
// a source that is not read keeps its newest sound.
HRESULT AudioGroup::WriteSource(RV_UINT32 nSourceID, const BYTE* pbData, RV_UINT32 dwDataLen) {
    if (Dead()) return E_FAIL;
    if (!pbData && dwDataLen) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_sources.find(nSourceID);
    if (it == m_sources.end()) return E_INVALIDARG;
    std::deque<RV_INT16>& queue = it->second;
    // An odd last byte is ignored: 5 bytes give the samples at 0 and 2.
    for (RV_UINT32 i = 0; i + 1 < dwDataLen; i += 2) {
        RV_INT16 sample;
        // Copied bytewise because the caller's buffer need not be aligned for 16-bit access.
        std::memcpy(&sample, pbData + i, 2);
        queue.push_back(sample);
    }
    while (queue.size() > kMaxQueuedSamples) queue.pop_front();
    return S_OK;
}

HRESULT AudioGroup::ReadMix(BYTE* pbBuffer, RV_UINT32 dwDataLen) {
    if (Dead()) return E_FAIL;
    if (!pbBuffer) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_inited) return E_FAIL;
    const RV_UINT32 samples = dwDataLen / 2;
    // Sums are 32 bits wide so that loud sources can add up past the 16-bit range before the
    // clamp.
    std::vector<RV_INT32> mix(samples, 0);
    for (auto& source : m_sources) {
        std::deque<RV_INT16>& queue = source.second;
        // A source with too little queued adds silence for the rest: with 480 samples wanted and
        // 300 queued, the last 180 get nothing from it.
        const size_t n = std::min<size_t>(samples, queue.size());
        for (size_t i = 0; i < n; ++i) mix[i] += queue[i];
        // Mixed samples are used up, so the next call goes on where this one ended.
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
    }
    for (RV_UINT32 i = 0; i < samples; ++i) {
        // Clamped rather than wrapped: 30000 + 30000 becomes 32767, where a plain cast would turn
        // negative.
        const RV_INT16 s = static_cast<RV_INT16>(std::clamp(mix[i], -32768, 32767));
        std::memcpy(pbBuffer + 2 * i, &s, 2);
    }
    // An odd length leaves one byte no sample covers; it is zeroed so the whole buffer is defined.
    if (dwDataLen % 2) pbBuffer[dwDataLen - 1] = 0;
    return S_OK;
}

}  // namespace recorderstandin
