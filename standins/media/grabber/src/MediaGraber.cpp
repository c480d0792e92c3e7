/*
 * Plays a container file, held whole in memory, to registered picture and sound sinks. Open parses
 * the file into chunks and sets the status to playing, which wakes the thread started by the
 * constructor; Run then takes one step of chunks at a time, hands it to the sinks and pauses.
 * Control changes the position and status that Run reads, and the two faces edit the sink lists.
 * m_lock guards this shared state; m_deliver is held during sink calls and is taken before m_lock
 * where both are needed.
 */
#include "MediaGraber.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "standinentry/StandinText.h"

namespace grabberstandin {

namespace {

std::atomic<int> g_live{0};
// Keeps the frame size within 32 bits: 4096 x 4096 x 3 is 50331648 before Open halves it.
constexpr RV_UINT32 kMaxSide = 4096;
constexpr RV_UINT32 kMaxAudioChunk = 1 << 20;

// Takes the bytes as they lie in the file, so it relies on a little-endian host and on T having
// exactly the width of the field. A short read gives false.
template <class T>
bool ReadValue(FILE* file, T* value) {
    return std::fread(value, sizeof(T), 1, file) == 1;
}

}  // namespace

int MediaGraber::LiveObjectCount() { return g_live.load(); }

// ---- faces ----

HRESULT VideoFace::QueryInterface(REFIID riid, void** object) { return m_owner->QueryInterface(riid, object); }
ULONG VideoFace::AddRef() { return m_owner->AddRef(); }
ULONG VideoFace::Release() { return m_owner->Release(); }

// The pointer is kept without a reference, so the sink must be removed before it is destroyed. A
// sink added twice gets each frame twice.
HRESULT VideoFace::AddFrameSink(IVideoFrameSink* pSink) {
    if (!pSink) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_owner->m_lock);
    m_owner->m_frame_sinks.push_back(pSink);
    return S_OK;
}

// Taking m_deliver first waits for a delivery in progress, so after the return the sink is no
// longer called and may be destroyed. A sink must not call this from its own OnVideoFrame, because
// the delivering thread already holds that mutex.
void VideoFace::RemoveFrameSink(IVideoFrameSink* pSink) {
    std::lock_guard<std::mutex> delivering(m_owner->m_deliver);
    std::lock_guard<std::mutex> guard(m_owner->m_lock);
    auto& sinks = m_owner->m_frame_sinks;
    sinks.erase(std::remove(sinks.begin(), sinks.end(), pSink), sinks.end());
}

HRESULT AudioFace::QueryInterface(REFIID riid, void** object) { return m_owner->QueryInterface(riid, object); }
ULONG AudioFace::AddRef() { return m_owner->AddRef(); }
ULONG AudioFace::Release() { return m_owner->Release(); }

HRESULT AudioFace::AddCapDataSink(IAudioDataSink* pSink, RV_UINT dwUserData) {
    if (!pSink) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_owner->m_lock);
    m_owner->m_audio_sinks.emplace_back(pSink, dwUserData);
    return S_OK;
}

void AudioFace::RemoveCapDataSink(IAudioDataSink* pSink) {
    std::lock_guard<std::mutex> delivering(m_owner->m_deliver);
    std::lock_guard<std::mutex> guard(m_owner->m_lock);
    auto& sinks = m_owner->m_audio_sinks;
    // Matches the pointer alone, so registrations of one sink under different user data all go.
    sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [&](const auto& s) { return s.first == pSink; }),
                sinks.end());
}

HRESULT AudioFace::GetCapWaveFormat(WAVEFORMATEX* pFormat) {
    if (!pFormat) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_owner->m_lock);
    if (m_owner->m_format.nSamplesPerSec == 0) return E_FAIL;
    *pFormat = m_owner->m_format;
    return S_OK;
}

// ---- grabber ----

MediaGraber::MediaGraber() : Component(g_live) {
    // Started in the body, when every member exists, since Run locks m_lock at once.
    m_thread = std::thread([this] { Run(); });
}

MediaGraber::~MediaGraber() { StopThread(); }

// The casts matter: under multiple inheritance each interface has its own address within the
// object, and the device interfaces live in the two face members.
void* MediaGraber::Face(REFIID riid) {
    if (riid == IID_IMediaGraber) return static_cast<IMediaGraber*>(this);
    if (riid == IID_IAudioEncSource) return static_cast<IAudioEncSource*>(this);
    if (riid == IID_IVideoEncSource) return static_cast<IVideoEncSource*>(this);
    if (riid == IID_IVideoDevice) return static_cast<IVideoDevice*>(&m_video_face);
    if (riid == IID_IAudioDevice) return static_cast<IAudioDevice*>(&m_audio_face);
    return nullptr;
}

// Parses into locals without m_lock and commits at the end, so Run never sees a half-loaded file.
// Close comes before the file is looked at, so a failed Open leaves nothing open.
HRESULT MediaGraber::Open(const RV_WCHAR* wszFilePath, WMEDIAINFO* pInfo) {
    if (!wszFilePath || !pInfo) return E_POINTER;
    Close();
    FILE* file = std::fopen(standinentry::WidePathToUtf8(wszFilePath).c_str(), "rb");
    if (!file) return E_FAIL;
    char magic[8];
    RV_UINT32 width = 0, height = 0, rate = 0, sample_rate = 0;
    RV_UINT16 channels = 0, bits = 0;
    bool ok = std::fread(magic, 1, 8, file) == 8 && std::memcmp(magic, kMediaMagic, 8) == 0 &&
              ReadValue(file, &width) && ReadValue(file, &height) && ReadValue(file, &rate) &&
              ReadValue(file, &sample_rate) && ReadValue(file, &channels) && ReadValue(file, &bits);
    // The rate must be at least 1 because positions and the pause in Run divide by it. The even
    // sides let the chroma planes be half as wide and half as high.
    ok = ok && width <= kMaxSide && height <= kMaxSide && width % 2 == 0 && height % 2 == 0 && rate > 0 && rate <= 120;
    ok = ok && (sample_rate == 0 || (bits == 16 && channels >= 1 && channels <= 8));
    // 640 x 480 gives 460800 bytes; a side of 0 gives 0, which makes the loop refuse picture
    // chunks.
    const RV_UINT32 frame_bytes = width * height * 3 / 2;
    std::vector<Chunk> chunks;
    RV_UINT32 frames = 0;
    while (ok) {
        char tag[4];
        const size_t got = std::fread(tag, 1, 4, file);
        // Nothing left at a chunk boundary is the proper end; one to three bytes are a cut-off tag
        // and fail below.
        if (got == 0) break;
        RV_UINT32 length = 0;
        if (got != 4 || !ReadValue(file, &length)) {
            ok = false;
            break;
        }
        const bool video = std::memcmp(tag, "VID0", 4) == 0;
        const bool audio = std::memcmp(tag, "AUD0", 4) == 0;
        // Checked before the buffer is made, so a wrong length cannot ask for a huge allocation.
        // An odd sound length would split a 16-bit sample.
        ok = (video && frame_bytes && length == frame_bytes) ||
             (audio && sample_rate && length <= kMaxAudioChunk && length % 2 == 0);
        if (!ok) break;
        Chunk chunk{video, std::vector<BYTE>(length)};
        ok = length == 0 || std::fread(chunk.data.data(), 1, length, file) == length;
        frames += video ? 1 : 0;
        chunks.push_back(std::move(chunk));
    }
    std::fclose(file);
    if (!ok) return E_FAIL;
    std::lock_guard<std::mutex> guard(m_lock);
    m_chunks = std::move(chunks);
    m_next = 0;
    m_frames_played = 0;
    m_width = width;
    m_height = height;
    m_rate = rate;
    m_frames = frames;
    m_format = WAVEFORMATEX();
    if (sample_rate) {
        m_format.wFormatTag = 1;
        m_format.nChannels = channels;
        m_format.nSamplesPerSec = sample_rate;
        m_format.wBitsPerSample = bits;
        m_format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
        m_format.nAvgBytesPerSec = sample_rate * m_format.nBlockAlign;
    }
    pInfo->bHasVideo = frame_bytes != 0 ? 1 : 0;
    pInfo->bHasAudio = sample_rate != 0 ? 1 : 0;
    pInfo->dbVideoRate = rate;
    pInfo->dbTotalTime = static_cast<double>(frames) / rate;
    pInfo->wfxAudio = m_format;
    pInfo->bmiVideo = BITMAPINFOHEADER();
    pInfo->bmiVideo.biSize = sizeof(BITMAPINFOHEADER);
    pInfo->bmiVideo.biWidth = static_cast<LONG>(width);
    pInfo->bmiVideo.biHeight = static_cast<LONG>(height);
    pInfo->MediaStaus = Media_Play;
    m_status = Media_Play;
    m_wake.notify_all();
    return S_OK;
}

HRESULT MediaGraber::Control(WMEDIAINFO* pInfo, WMEDIACONTROLTYPE nControlType) {
    if (!pInfo) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_chunks.empty() && m_frames == 0 && m_format.nSamplesPerSec == 0) return E_FAIL;  // nothing open
    switch (nControlType) {
        case MEDIA_SET_STATUS:
            m_status = pInfo->MediaStaus;
            if (m_status == Media_Stop) {
                m_next = 0;
                m_frames_played = 0;
            }
            m_wake.notify_all();
            return S_OK;
        case MEDIA_GET_STATUS: pInfo->MediaStaus = m_status; return S_OK;
        // The check above passes only with a file open, so m_rate is not zero here.
        case MEDIA_GET_POS: pInfo->dbCurTime = static_cast<double>(m_frames_played) / m_rate; return S_OK;
        case MEDIA_SET_POS: {
            // To the chunk of the frame at that time.
            const RV_UINT32 frame = static_cast<RV_UINT32>(std::max(0.0, pInfo->dbCurTime) * m_rate);
            RV_UINT32 seen = 0;
            size_t at = 0;
            // At 25 frames a second, 2.0 seconds gives frame 50, and the loop ends just behind the
            // 50th picture. A time beyond the end lands on the chunk count, where Run has nothing
            // to play.
            for (; at < m_chunks.size() && seen < frame; ++at) seen += m_chunks[at].video ? 1 : 0;
            m_next = at;
            m_frames_played = seen;
            return S_OK;
        }
        case MEDIA_SET_PLAYVOLUME: m_play_volume = pInfo->lPlayVolume; return S_OK;
        case MEDIA_GET_PLAYVOLUME: pInfo->lPlayVolume = m_play_volume; return S_OK;
        case MEDIA_SET_SINKVOLUME: m_sink_volume = pInfo->lSinkVolume; return S_OK;
        case MEDIA_GET_SINKVOLUME: pInfo->lSinkVolume = m_sink_volume; return S_OK;
        case MEDIA_SET_BALANCE: m_balance = pInfo->lBalance; return S_OK;
        case MEDIA_GET_BALANCE: pInfo->lBalance = m_balance; return S_OK;
        case MEDIA_SET_WNDPOS: return S_OK;  // no window here
    }
    return E_INVALIDARG;
}

// A step that Run has already taken still reaches the sinks, as it works on copies. The sink lists
// stay for the next file.
void MediaGraber::Close() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_chunks.clear();
    m_next = 0;
    m_frames = m_frames_played = 0;
    m_width = m_height = 0;
    m_format = WAVEFORMATEX();
    m_status = Media_Stop;
}

HRESULT MediaGraber::Enable(BOOL) { return S_OK; }

HRESULT MediaGraber::SetProperty(RV_UINT32 nPropertyID, const void* pData, RV_UINT32 nSize) {
    if (nPropertyID != AUDIO_ENC_PROPERTY_ENCODER || !pData || nSize != 4) return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(m_lock);
    std::memcpy(&m_audio_encoder, pData, 4);
    return S_OK;
}

HRESULT MediaGraber::SetParam(const Video_Param* pParam) {
    if (!pParam) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    m_video_param = *pParam;
    return S_OK;
}

HRESULT MediaGraber::GetParam(Video_Param* pParam) {
    if (!pParam) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    *pParam = m_video_param;
    return S_OK;
}

void MediaGraber::StopThread() {
    {
        // Set under m_lock, so the thread cannot test the condition, miss the flag and then sleep
        // through the wake.
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void MediaGraber::Run() {
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        // m_next stays at the end after a finished file, so setting Media_Play alone does not
        // replay it; a stop, which rewinds, or a new position must come first.
        m_wake.wait(guard, [this] { return m_stop || (m_status == Media_Play && m_next < m_chunks.size()); });
        if (m_stop) return;
        // One frame and the sound chunks up to the next frame.
        std::vector<Chunk> step;
        bool frame_taken = false;
        while (m_next < m_chunks.size()) {
            const Chunk& chunk = m_chunks[m_next];
            if (chunk.video && frame_taken) break;
            frame_taken = frame_taken || chunk.video;
            // Copied, not moved: the file can be played again, and Open or Close may replace
            // m_chunks while the sinks run without m_lock.
            step.push_back(chunk);
            ++m_next;
        }
        if (frame_taken) ++m_frames_played;
        if (m_next >= m_chunks.size()) m_status = Media_Stop;
        const RV_UINT32 width = m_width, height = m_height, rate = m_rate;
        guard.unlock();
        {
            // The sink lists are copied after this is taken, so a sink whose removal has finished
            // is not among them.
            std::lock_guard<std::mutex> delivering(m_deliver);
            std::vector<IVideoFrameSink*> frame_sinks;
            std::vector<std::pair<IAudioDataSink*, RV_UINT>> audio_sinks;
            {
                std::lock_guard<std::mutex> copy(m_lock);
                frame_sinks = m_frame_sinks;
                audio_sinks = m_audio_sinks;
            }
            for (Chunk& chunk : step) {
                const RV_UINT32 length = static_cast<RV_UINT32>(chunk.data.size());
                if (chunk.video) {
                    for (IVideoFrameSink* sink : frame_sinks)
                        sink->OnVideoFrame(width, height, chunk.data.data(), length);
                } else {
                    for (auto& sink : audio_sinks) sink.first->OnAudioData(chunk.data.data(), length, sink.second);
                }
            }
        }
        guard.lock();
        // Tests m_stop alone, so shutdown cuts the pause short but a new file or status does not.
        // At 30 frames a second it lasts 33 ms.
        m_wake.wait_for(guard, std::chrono::milliseconds(1000 / rate), [this] { return m_stop; });
    }
}

}  // namespace grabberstandin
