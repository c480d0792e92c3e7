/*
 * Simulates a sound card with no hardware: one engine thread works in 10 ms blocks, mixing the
 * queued play sources and making a microphone signal out of a tone and a delayed echo of that mix.
 * Callers change state under m_state and wake the engine; each Tick makes the blocks under that
 * lock, then releases it and hands them to the sinks. m_deliver is held for the whole Tick and for
 * changes of sinks or detection, and is always taken before m_state. Delay detection plays a WAV
 * file through the same mix, records played and heard levels per block, and reports the lag at
 * which they match best.
 */
#include "AudioDevice.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>

#include "DeviceLists.h"

namespace audiostandin {

namespace {

constexpr double kToneHz = 440.0;
constexpr double kToneAmplitude = 8000.0;
constexpr double kEchoGain = 0.5;
constexpr RV_INT32 kMaxVolume = 100;
constexpr RV_INT32 kMaxEnergy = 100;
// The longest delay the detection looks for, in blocks, and how long it
// listens after the file has ended.
constexpr size_t kMaxLagBlocks = 25;
// The tail outlasts the longest lag searched, so sound from the file's last block can still be
// heard at lag 25 before the result is worked out.
constexpr size_t kTailBlocks = kMaxLagBlocks + 5;
constexpr RV_UINT32 kMaxPath = 4096;
// How often the engine asks the capture sinks again while none wants a block.
constexpr std::chrono::milliseconds kNobodyWantsPoll(250);

// Root mean square of the samples, summed in double so that squares of 16-bit values cannot
// overflow; an empty block counts as silence.
double Level(const int16_t* samples, size_t n) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return n ? std::sqrt(sum / n) : 0.0;
}

// Maps a level to 0..100, reaching the top at a quarter of full scale: 4096 gives 50, while 8192
// and above give 100.
RV_INT32 EnergyOf(double level) {
    return std::min<RV_INT32>(kMaxEnergy, static_cast<RV_INT32>(level * kMaxEnergy / 32768.0 * 4));
}

// Saturates instead of wrapping, so 40000 becomes 32767; fractions are cut toward zero.
int16_t Clip(double v) { return static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, v))); }

// The top byte is widened to unsigned before its shift, because as a promoted int a value of 128
// or more would be shifted into the sign bit.
RV_UINT32 Le32(const char* p) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<RV_UINT32>(b[3]) << 24);
}

RV_UINT32 Le16(const char* p) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
    return b[0] | (b[1] << 8);
}

// The first channel of a 16-bit PCM WAV file at 16 kHz (other rates taken
// sample by nearest sample); false for anything else.
bool ReadWav(const std::string& path, std::vector<int16_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The 12 bytes are the RIFF tag, a size that is not checked, and the WAVE tag; chunks start
    // right after them.
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
        return false;
    }
    RV_UINT32 channels = 0, rate = 0, bits = 0;
    size_t pos = 12;
    while (pos + 8 <= file.size()) {
        RV_UINT32 size = Le32(file.data() + pos + 4);
        const char* body = file.data() + pos + 8;
        size_t left = file.size() - pos - 8;
        if (std::memcmp(file.data() + pos, "fmt ", 4) == 0 && size >= 16 && left >= 16) {
            // Only format tag 1, plain PCM, is read.
            if (Le16(body) != 1) return false;
            channels = Le16(body + 2);
            rate = Le32(body + 4);
            bits = Le16(body + 14);
        } else if (std::memcmp(file.data() + pos, "data", 4) == 0) {
            // Also refuses a data chunk that comes before the format chunk, since all three values
            // are then still zero.
            if (bits != 16 || channels == 0 || rate == 0) return false;
            // A data chunk that claims more bytes than the file holds is read up to the end of the
            // file; the division below then drops an incomplete last frame.
            size_t bytes = std::min<size_t>(size, left);
            size_t frames = bytes / (2 * channels);
            // The length scales with the rate: at 48 kHz, 4800 frames become 1600 samples, and
            // sample i is taken from frame 3i.
            size_t count = static_cast<size_t>(static_cast<double>(frames) * kSampleRate / rate);
            out->resize(count);
            for (size_t i = 0; i < count; ++i) {
                size_t frame = static_cast<size_t>(static_cast<double>(i) * rate / kSampleRate);
                (*out)[i] = static_cast<int16_t>(Le16(body + frame * 2 * channels));
            }
            return !out->empty();
        }
        // Keeps pos within the file; without it a false size would carry the walk past the end.
        if (size > left) return false;
        // Chunks are padded to an even length, so one of 5 bytes moves pos on by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    return false;
}

// The lag (in blocks) at which the heard levels follow the played ones best;
// -1 when either has no variation to follow.
int BestLag(const std::vector<double>& played, const std::vector<double>& heard) {
    auto mean = [](const std::vector<double>& v, size_t n) {
        double s = 0;
        for (size_t i = 0; i < n; ++i) s += v[i];
        return n ? s / n : 0.0;
    };
    size_t n = played.size();
    // A block in which nothing was captured leaves heard shorter than played, and the two can then
    // no longer be lined up.
    if (n == 0 || heard.size() < n) return -1;
    double pm = mean(played, n);
    double best = 0;
    int bestLag = -1;
    // Scores each lag by the covariance of the overlapping levels. With played 0, 10, 0, 0 and
    // heard 0, 0, 5, 0, lag 0 scores -12.5 and lag 1 about 33, so 1 is returned.
    for (size_t lag = 0; lag <= kMaxLagBlocks && lag < n; ++lag) {
        size_t m = n - lag;
        double hm = 0;
        for (size_t i = 0; i < m; ++i) hm += heard[i + lag];
        hm /= m;
        double score = 0;
        for (size_t i = 0; i < m; ++i) score += (played[i] - pm) * (heard[i + lag] - hm);
        // Starting from zero, flat levels never win and the result stays -1; on a tie the shorter
        // lag is kept.
        if (score > best) {
            best = score;
            bestLag = static_cast<int>(lag);
        }
    }
    return bestLag;
}

}  // namespace

// One list for all devices, built on first use; its own lock guards it, and devices work on copies
// taken by RefreshDeviceList.
DeviceLists& Devices() {
    static DeviceLists lists;
    return lists;
}

// Counts how often an engine has gone into its open-ended sleep; the timed polls for a capture
// sink are not counted.
std::atomic<int>& EngineIdleWaits() {
    static std::atomic<int> count{0};
    return count;
}

AudioDevice::AudioDevice() { RefreshDeviceList(); }

AudioDevice::~AudioDevice() {
    {
        // Set under the lock so that the engine cannot check the flag, miss the notification and
        // then sleep for good.
        std::lock_guard<std::mutex> guard(m_state);
        m_exit = true;
    }
    m_wake.notify_all();
    if (m_engine.joinable()) {
        if (m_engine.get_id() == std::this_thread::get_id()) {
            m_engine.detach();
        } else {
            // Waits for a running Tick to end, so the members it uses are still there.
            m_engine.join();
        }
    }
    delete m_detection;
}

// Each cast selects the base part that belongs to the interface; passing plain this as void* could
// give the caller the wrong one. Unknown ids give null.
void* AudioDevice::Face(REFIID riid) {
    if (riid == IID_IAudioDevice) return static_cast<IAudioDevice*>(this);
    if (riid == IID_IAudioPlaySourceInput) return static_cast<IAudioPlaySourceInput*>(this);
    return nullptr;
}

// The capacity includes the terminator: a name of 7 characters needs 8. A buffer that is too small
// is refused and left untouched, not filled with a cut name. Callers hold m_state, as the list may
// be replaced by a refresh.
HRESULT AudioDevice::CopyName(const std::vector<std::wstring>& names, int index, RV_WCHAR* out, RV_UINT32 capacity) {
    if (!out || capacity == 0) return E_POINTER;
    if (index < 0 || static_cast<size_t>(index) >= names.size()) return E_INVALIDARG;
    const std::wstring& name = names[index];
    if (name.size() + 1 > capacity) return E_INVALIDARG;
    std::copy(name.begin(), name.end(), out);
    out[name.size()] = 0;
    return S_OK;
}

int AudioDevice::GetCapDeviceCount() {
    std::lock_guard<std::mutex> guard(m_state);
    return static_cast<int>(m_capture_names.size());
}

HRESULT AudioDevice::GetCapDeviceName(int nIndex, RV_WCHAR* szName, RV_UINT32 nCapacity) {
    std::lock_guard<std::mutex> guard(m_state);
    return CopyName(m_capture_names, nIndex, szName, nCapacity);
}

int AudioDevice::GetPlayDeviceCount() {
    std::lock_guard<std::mutex> guard(m_state);
    return static_cast<int>(m_play_names.size());
}

HRESULT AudioDevice::GetPlayDeviceName(int nIndex, RV_WCHAR* szName, RV_UINT32 nCapacity) {
    std::lock_guard<std::mutex> guard(m_state);
    return CopyName(m_play_names, nIndex, szName, nCapacity);
}

// Call with m_state held, so that two callers cannot both start a thread. The thread then serves
// the device until destruction; stopping capture and play only lets it sleep.
void AudioDevice::EnsureEngine() {
    if (!m_engine.joinable()) m_engine = std::thread(&AudioDevice::Engine, this);
}

// The index is only checked against the list; the sound made is the same for every device.
HRESULT AudioDevice::StartCapture(int nDevIndex) {
    std::lock_guard<std::mutex> guard(m_state);
    if (nDevIndex < 0 || static_cast<size_t>(nDevIndex) >= m_capture_names.size()) return E_INVALIDARG;
    m_capturing = true;
    EnsureEngine();
    WakeEngine();
    return S_OK;
}

HRESULT AudioDevice::StopCapture() {
    std::lock_guard<std::mutex> guard(m_state);
    m_capturing = false;
    m_capture_unwanted = false;
    // Drops the echo still on its way, so the next capture does not begin with sound from before
    // the stop.
    m_echo.clear();
    WakeEngine();
    return S_OK;
}

void AudioDevice::PrepareCapture(int) {}

HRESULT AudioDevice::StartPlay(int nDevIndex) {
    std::lock_guard<std::mutex> guard(m_state);
    if (nDevIndex < 0 || static_cast<size_t>(nDevIndex) >= m_play_names.size()) return E_INVALIDARG;
    m_playing = true;
    EnsureEngine();
    WakeEngine();
    return S_OK;
}

HRESULT AudioDevice::StopPlay() {
    std::lock_guard<std::mutex> guard(m_state);
    // No wake is needed: stopping play can only take work away, and a running engine looks at the
    // flag again before its next block.
    m_playing = false;
    return S_OK;
}

void AudioDevice::PreparePlay(int) {}

RV_UINT32 AudioDevice::CreatePlaySource(RV_INT32, RV_INT32) {
    std::lock_guard<std::mutex> guard(m_state);
    RV_UINT32 id = m_next_source++;
    // Creates the empty queue. The source has no level yet, which PlayHasWork counts as work, so
    // one block is made to give it one; until then GetSourceEnergy answers E_HANDLE.
    m_sources[id];
    WakeEngine();
    return id;
}

void AudioDevice::DestroyPlaySource(RV_UINT32 nSourceID) {
    std::lock_guard<std::mutex> guard(m_state);
    m_sources.erase(nSourceID);
    m_source_levels.erase(nSourceID);
}

HRESULT AudioDevice::WritePlaySource(RV_UINT32 nSourceID, const BYTE* pData, RV_UINT32 nLength) {
    if (!pData && nLength) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_state);
    auto it = m_sources.find(nSourceID);
    if (it == m_sources.end()) return E_HANDLE;
    // At most a second waits; older sound is dropped for a slow listener.
    for (RV_UINT32 i = 0; i + 1 < nLength; i += 2) {
        it->second.push_back(static_cast<int16_t>(pData[i] | (pData[i + 1] << 8)));
    }
    while (it->second.size() > kSampleRate) it->second.pop_front();
    WakeEngine();
    return S_OK;
}

// Adding a sink again only changes its user value, so it never gets a block twice. The pointer is
// kept without a reference, so the sink must stay alive until it is removed.
static HRESULT AddSink(std::recursive_mutex& deliver, std::mutex& state,
                       std::vector<std::pair<IAudioDataSink*, RV_UINT>>& sinks, IAudioDataSink* sink, RV_UINT user) {
    if (!sink) return E_POINTER;
    std::lock_guard<std::recursive_mutex> hold(deliver);
    std::lock_guard<std::mutex> guard(state);
    for (auto& entry : sinks) {
        if (entry.first == sink) {
            entry.second = user;
            return S_OK;
        }
    }
    sinks.emplace_back(sink, user);
    return S_OK;
}

static void RemoveSink(std::recursive_mutex& deliver, std::mutex& state,
                       std::vector<std::pair<IAudioDataSink*, RV_UINT>>& sinks, IAudioDataSink* sink) {
    // Waits for a Tick on the engine thread to finish, so once this returns to another thread the
    // sink is no longer being called. The lock is recursive because a sink may call this from its
    // own callback.
    std::lock_guard<std::recursive_mutex> hold(deliver);
    std::lock_guard<std::mutex> guard(state);
    sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [sink](const auto& e) { return e.first == sink; }),
                sinks.end());
}

HRESULT AudioDevice::AddCapDataSink(IAudioDataSink* pSink, RV_UINT dwUserData) {
    HRESULT hr = AddSink(m_deliver, m_state, m_cap_sinks, pSink, dwUserData);
    // AddSink has released m_state by now; it is taken again because WakeEngine needs it and the
    // mutex is not recursive.
    std::lock_guard<std::mutex> guard(m_state);
    WakeEngine();
    return hr;
}

void AudioDevice::RemoveCapDataSink(IAudioDataSink* pSink) {
    RemoveSink(m_deliver, m_state, m_cap_sinks, pSink);
    std::lock_guard<std::mutex> guard(m_state);
    WakeEngine();
}

HRESULT AudioDevice::AddPlayDataSink(IAudioDataSink* pSink, RV_UINT dwUserData) {
    HRESULT hr = AddSink(m_deliver, m_state, m_play_sinks, pSink, dwUserData);
    std::lock_guard<std::mutex> guard(m_state);
    WakeEngine();
    return hr;
}

void AudioDevice::RemovePlayDataSink(IAudioDataSink* pSink) { RemoveSink(m_deliver, m_state, m_play_sinks, pSink); }

HRESULT AudioDevice::GetCapWaveFormat(WAVEFORMATEX* pFormat) {
    if (!pFormat) return E_FAIL;
    *pFormat = WAVEFORMATEX{};
    pFormat->wFormatTag = 1;
    pFormat->nChannels = 1;
    pFormat->nSamplesPerSec = kSampleRate;
    pFormat->wBitsPerSample = 16;
    // One channel of 16 bits is 2 bytes per frame, hence also the rate times 2 in bytes per
    // second.
    pFormat->nBlockAlign = 2;
    pFormat->nAvgBytesPerSec = kSampleRate * 2;
    return S_OK;
}

HRESULT AudioDevice::GetPlayWaveFormat(WAVEFORMATEX* pFormat) { return GetCapWaveFormat(pFormat); }

HRESULT AudioDevice::SetProperty(RV_UINT32 nPropertyID, const void* pValue, RV_UINT32 nLength) {
    if (!pValue || nLength != sizeof(RV_INT32)) return E_INVALIDARG;
    RV_INT32 value;
    // Copied rather than read through a cast, since the caller's pointer need not be aligned for
    // an integer.
    std::memcpy(&value, pValue, sizeof(value));
    std::lock_guard<std::mutex> guard(m_state);
    m_properties[nPropertyID] = value;
    return S_OK;
}

// Callers may pass null for values they don't want; the minimum is zero for every range.
void AudioDevice::Fill(RV_INT32 value, RV_INT32 max, RV_INT32* v, RV_INT32* pmax, RV_INT32* pmin) {
    if (v) *v = value;
    if (pmax) *pmax = max;
    if (pmin) *pmin = 0;
}

HRESULT AudioDevice::GetSourceEnergy(RV_INT32 nSource, RV_INT32* pEnergy, RV_INT32* pMax, RV_INT32* pMin) {
    std::lock_guard<std::mutex> guard(m_state);
    auto it = m_source_levels.find(static_cast<RV_UINT32>(nSource));
    // An unknown source still gets its outputs filled, with level 0, beside the error code.
    Fill(it == m_source_levels.end() ? 0 : it->second, kMaxEnergy, pEnergy, pMax, pMin);
    return it == m_source_levels.end() ? E_HANDLE : S_OK;
}

HRESULT AudioDevice::GetPlayEnergy(RV_INT32* pEnergy, RV_INT32* pMax, RV_INT32* pMin) {
    std::lock_guard<std::mutex> guard(m_state);
    Fill(m_play_level, kMaxEnergy, pEnergy, pMax, pMin);
    return S_OK;
}

HRESULT AudioDevice::GetCapEnergy(RV_INT32* pEnergy, RV_INT32* pMax, RV_INT32* pMin) {
    std::lock_guard<std::mutex> guard(m_state);
    if (m_capturing && m_capture_unwanted) {
        // No block is made meanwhile: the level is that of a block made now.
        double residual = 0;
        // Refreshes m_cap_level and moves the tone on by a block. At full volume the tone alone
        // reads about 69: 8000 / √2 is 5657, times 400 / 32768.
        Capture(false, &residual);
    }
    Fill(m_cap_level, kMaxEnergy, pEnergy, pMax, pMin);
    return S_OK;
}

HRESULT AudioDevice::SetCapVolume(RV_INT32 nVolume) {
    std::lock_guard<std::mutex> guard(m_state);
    // Values out of range are clamped, not refused: 150 becomes 100 and -5 becomes 0.
    m_cap_volume = std::max(0, std::min(kMaxVolume, nVolume));
    return S_OK;
}

HRESULT AudioDevice::GetCapVolume(RV_INT32* pVolume, RV_INT32* pMax, RV_INT32* pMin) {
    std::lock_guard<std::mutex> guard(m_state);
    Fill(m_cap_volume, kMaxVolume, pVolume, pMax, pMin);
    return S_OK;
}

HRESULT AudioDevice::SetPlayVolume(RV_INT32 nVolume) {
    std::lock_guard<std::mutex> guard(m_state);
    m_play_volume = std::max(0, std::min(kMaxVolume, nVolume));
    return S_OK;
}

HRESULT AudioDevice::GetPlayVolume(RV_INT32* pVolume, RV_INT32* pMax, RV_INT32* pMin) {
    std::lock_guard<std::mutex> guard(m_state);
    Fill(m_play_volume, kMaxVolume, pVolume, pMax, pMin);
    return S_OK;
}

HRESULT AudioDevice::SetCapMute(BOOL bMute) {
    std::lock_guard<std::mutex> guard(m_state);
    m_cap_mute = bMute ? TRUE : FALSE;
    return S_OK;
}

HRESULT AudioDevice::GetCapMute(BOOL* pMute) {
    if (!pMute) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_state);
    *pMute = m_cap_mute;
    return S_OK;
}

HRESULT AudioDevice::SetPlayMute(BOOL bMute) {
    std::lock_guard<std::mutex> guard(m_state);
    m_play_mute = bMute ? TRUE : FALSE;
    return S_OK;
}

HRESULT AudioDevice::GetPlayMute(BOOL* pMute) {
    if (!pMute) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_state);
    *pMute = m_play_mute;
    return S_OK;
}

HRESULT AudioDevice::SetCapInput(RV_INT32) { return S_OK; }

HRESULT AudioDevice::SetPlaySoftMute(BOOL bMute) {
    std::lock_guard<std::mutex> guard(m_state);
    m_play_soft_mute = bMute ? TRUE : FALSE;
    return S_OK;
}

HRESULT AudioDevice::SetAudioEngine(RV_INT32) { return S_OK; }

void AudioDevice::Stop() {
    // Comes before the lock below: it takes m_deliver and then m_state itself, so calling it with
    // m_state held would deadlock.
    StopPlayFile();
    std::lock_guard<std::mutex> guard(m_state);
    m_capturing = false;
    m_capture_unwanted = false;
    m_playing = false;
    m_echo.clear();
    WakeEngine();
}

// The result arrives later through the callback, from the engine thread. Success needs capture to
// be running, as levels are heard only then. A new call replaces a detection still under way,
// whose callback then gets no result.
HRESULT AudioDevice::PlayFileWithDelayDetect(const char* szFilePath, RV_UINT32 nPathLength,
                                             IAudioDeviceCallback* pCallback) {
    if (!szFilePath || !pCallback || nPathLength == 0 || nPathLength > kMaxPath) return E_INVALIDARG;
    auto detection = new Detection();
    detection->callback = pCallback;
    // The path need not be terminated, as strnlen stops at the given length. The file is read
    // before any lock is taken, so a slow disk does not hold up the engine.
    if (!ReadWav(std::string(szFilePath, strnlen(szFilePath, nPathLength)), &detection->samples)) {
        delete detection;
        return E_FAIL;
    }
    std::lock_guard<std::recursive_mutex> hold(m_deliver);
    std::lock_guard<std::mutex> guard(m_state);
    delete m_detection;
    m_detection = detection;
    EnsureEngine();
    WakeEngine();
    return S_OK;
}

void AudioDevice::StopPlayFile() {
    // Keeps out a Tick that may be reporting this detection: after return to another thread, its
    // callback is not called any more.
    std::lock_guard<std::recursive_mutex> hold(m_deliver);
    std::lock_guard<std::mutex> guard(m_state);
    delete m_detection;
    m_detection = nullptr;
}

void AudioDevice::RefreshDeviceList() {
    DeviceLists& lists = Devices();
    // The device's lock comes first, then the list's. The copies keep indexes steady until the
    // next refresh, even if the shared lists change.
    std::lock_guard<std::mutex> guard(m_state);
    std::lock_guard<std::mutex> listGuard(lists.lock);
    m_capture_names = lists.capture;
    m_play_names = lists.play;
}

// Call with m_state held. The counter rises even when the engine is busy, while the notification
// goes out only in its two idle waits; the wait between blocks ends early for m_exit alone.
void AudioDevice::WakeEngine() {
    ++m_changes;
    if (m_engine_idle) m_wake.notify_all();
}

// Call with m_state held. Says whether a play block would change or deliver anything; the engine
// may sleep when this is false and nothing is captured.
bool AudioDevice::PlayHasWork() const {
    if (m_detection) return true;
    if (!m_playing) return false;
    // A listener hears the loudspeaker's silence too; a level still to fall
    // to zero (or a new source's first level) takes one more block.
    if (!m_play_sinks.empty() || m_play_level != 0) return true;
    for (const auto& source : m_sources) {
        if (!source.second.empty()) return true;
        auto level = m_source_levels.find(source.first);
        if (level == m_source_levels.end() || level->second != 0) return true;
    }
    return false;
}

void AudioDevice::Engine() {
    auto next = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(m_state);
    for (;;) {
        if (!m_exit && !m_capturing && !PlayHasWork()) {
            m_engine_idle = true;
            ++EngineIdleWaits();
            m_wake.wait(lock, [this] { return m_exit || m_capturing || PlayHasWork(); });
            m_engine_idle = false;
            // Blocks start again one block from now, not in a burst for the time asleep.
            next = std::chrono::steady_clock::now();
        }
        if (m_exit) return;
        if (m_capture_unwanted && !PlayHasWork()) {
            // A capture sink's wish may change without a word to the device:
            // ask again a few times a second, at once when anything changes.
            const RV_UINT32 changes = m_changes;
            m_engine_idle = true;
            m_wake.wait_for(lock, kNobodyWantsPoll, [&] { return m_exit || m_changes != changes; });
            m_engine_idle = false;
            if (m_exit) return;
            next = std::chrono::steady_clock::now();
        } else {
            // Counts from the planned time, not from now, so the length of a Tick does not add up:
            // one of 4 ms leaves 6 ms to wait, and after a long one the late blocks follow without
            // a pause.
            next += std::chrono::milliseconds(10);
            if (m_wake.wait_until(lock, next, [this] { return m_exit; })) return;
        }
        // Tick takes m_deliver first and m_state after it; entering with m_state held would break
        // that order and lock the mutex twice.
        lock.unlock();
        Tick();
        lock.lock();
    }
}

// Call with m_state held. Takes one block from each source and from the detection file, and
// updates the levels. Sources are drained during a detection even if play is stopped.
AudioDevice::Block AudioDevice::MixPlayback(Detection* detection, bool* fileEnded) {
    // Summed in double and clipped only after the gain: 30000 + 10000 at volume 50 gives 20000,
    // where clipping the sum first would give 16383.
    std::vector<double> mix(kBlockSamples, 0.0);
    for (auto& source : m_sources) {
        std::deque<int16_t>& q = source.second;
        // A source with too little queued adds what it has, and the rest of its block is silence.
        size_t n = std::min<size_t>(kBlockSamples, q.size());
        Block part(q.begin(), q.begin() + n);
        q.erase(q.begin(), q.begin() + n);
        m_source_levels[source.first] = EnergyOf(Level(part.data(), part.size()));
        for (size_t i = 0; i < n; ++i) mix[i] += part[i];
    }
    double fileLevel = 0;
    if (detection) {
        size_t n = std::min<size_t>(kBlockSamples, detection->samples.size() - detection->next);
        const int16_t* from = detection->samples.data() + detection->next;
        fileLevel = Level(from, n);
        for (size_t i = 0; i < n; ++i) mix[i] += from[i];
        detection->next += n;
        // The block that takes the last samples already counts as 1, so a file of 10 blocks ends
        // after 39, and played holds a level for each of them.
        if (detection->next >= detection->samples.size()) ++detection->tail;
        detection->played.push_back(fileLevel);
        *fileEnded = detection->tail >= kTailBlocks;
    }
    double gain = (m_play_mute || m_play_soft_mute) ? 0.0 : m_play_volume / static_cast<double>(kMaxVolume);
    Block out(kBlockSamples);
    for (size_t i = 0; i < kBlockSamples; ++i) out[i] = Clip(mix[i] * gain);
    m_play_level = EnergyOf(Level(out.data(), out.size()));
    return out;
}

// Call with m_state held. Makes one microphone block and sets m_cap_level; residualLevel is
// written only while detecting.
AudioDevice::Block AudioDevice::Capture(bool detecting, double* residualLevel) {
    Block tone(kBlockSamples);
    const double step = 2 * M_PI * kToneHz / kSampleRate;
    for (size_t i = 0; i < kBlockSamples; ++i) {
        tone[i] = Clip(kToneAmplitude * std::sin(m_tone_phase));
        // The phase carries over to the next block, so the tone runs on without a jump; fmod keeps
        // it small.
        m_tone_phase = std::fmod(m_tone_phase + step, 2 * M_PI);
    }
    Block echo(kBlockSamples, 0);
    // Tick adds the played block before calling this, so from an empty queue a block comes out
    // exactly kEchoBlocks ticks later. That is the lag a detection finds.
    if (m_echo.size() > kEchoBlocks) {
        echo = m_echo.front();
        m_echo.pop_front();
    }
    // The microphone's own tone is known, so what is left is the room's echo.
    if (detecting) *residualLevel = Level(echo.data(), echo.size()) * kEchoGain;
    double gain = m_cap_mute ? 0.0 : m_cap_volume / static_cast<double>(kMaxVolume);
    Block out(kBlockSamples);
    for (size_t i = 0; i < kBlockSamples; ++i) out[i] = Clip((tone[i] + kEchoGain * echo[i]) * gain);
    m_cap_level = EnergyOf(Level(out.data(), out.size()));
    return out;
}

// Runs without m_state, so a sink may call back into the device. All sinks get the same buffer,
// one after another.
void AudioDevice::Deliver(const SinkList& sinks, Block& block) {
    for (const auto& sink : sinks) {
        sink.first->OnAudioData(reinterpret_cast<BYTE*>(block.data()), kBlockBytes, sink.second);
    }
}

bool AudioDevice::CaptureWanted() {
    SinkList sinks;
    {
        std::lock_guard<std::mutex> guard(m_state);
        if (!m_capturing) return false;
        // A detection needs the heard levels even if no sink wants the sound.
        if (m_detection) return true;
        sinks = m_cap_sinks;
    }
    // Asked on a copy and outside m_state, since WantsData is foreign code; the m_deliver held by
    // Tick keeps other threads from removing a sink meanwhile. With no sinks the answer is false.
    return std::any_of(sinks.begin(), sinks.end(), [](const auto& sink) { return sink.first->WantsData(); });
}

void AudioDevice::Tick() {
    std::lock_guard<std::recursive_mutex> hold(m_deliver);
    const bool capture = CaptureWanted();
    SinkList capSinks, playSinks;
    Block played, captured;
    bool fileEnded = false;
    {
        std::lock_guard<std::mutex> guard(m_state);
        // Nobody takes the microphone's blocks: none is made, and the room's
        // echo starts afresh once one is.
        m_capture_unwanted = m_capturing && !capture;
        if (m_capture_unwanted) m_echo.clear();
        if (m_playing || m_detection) {
            played = MixPlayback(m_detection, &fileEnded);
            // Must come before Capture, which counts this block when it decides whether an echo is
            // due.
            if (m_capturing && capture) m_echo.push_back(played);
            if (m_playing) playSinks = m_play_sinks;
        }
        // m_capturing is tested again because capture may have been stopped since CaptureWanted
        // let go of the lock.
        if (m_capturing && capture) {
            double residual = 0;
            captured = Capture(m_detection != nullptr, &residual);
            if (m_detection) m_detection->heard.push_back(residual);
            capSinks = m_cap_sinks;
        }
    }
    if (!played.empty()) Deliver(playSinks, played);
    if (!captured.empty()) Deliver(capSinks, captured);
    // Comes last, so the sinks have the final blocks before the result is reported.
    if (fileEnded) FinishDetection();
}

void AudioDevice::FinishDetection() {
    Detection* detection;
    {
        std::lock_guard<std::mutex> guard(m_state);
        detection = m_detection;
        // Detached before the callbacks run, so one that starts or stops a detection does not
        // delete the object in use here.
        m_detection = nullptr;
    }
    if (!detection) return;
    int lag = BestLag(detection->played, detection->heard);
    if (lag < 0) {
        detection->callback->HandleDelayDetectCallBack(DELAY_DETECT_FAIL, 0);
    } else {
        // Blocks are 10 ms long, so a lag of 12 is reported as 120. The end of the file is
        // reported after either result.
        detection->callback->HandleDelayDetectCallBack(DELAY_DETECT_SUCC, lag * 10);
    }
    detection->callback->HandleDelayDetectCallBack(DELAY_DETECT_FILE_END, 0);
    delete detection;
}

}  // namespace audiostandin
