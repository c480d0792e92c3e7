/*
 * Sends local camera and microphone data to a relay and passes received streams to data sinks, the
 * renderer and the audio device. Init supplies the output components, Login starts a RelayLink,
 * and the link reports back through the OnLink methods. Outgoing media runs from a Source through
 * SendMedia to the link, and is dropped unless the relay has demanded that stream. Sources and
 * receptions may be set up before login and survive it, since OnLinkUp announces and subscribes
 * them again. m_lock guards this state and is released before devices, renderers or sinks are
 * called; data sinks have a lock of their own.
 */
#include "MultiAVMP.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "avcore/IVideoDevice.h"
#include "mediastandin/MediaLog.h"
#include "mediastandin/MediaNet.h"
#include "mediastandin/TestPattern.h"

namespace avmpstandin {

using namespace mediastandin;

namespace {
// Counts processors and their sources together; links keep their own count.
std::atomic<int> g_live{0};
}

// One send source: a camera read through a frame sink, or the microphone read
// through a capture sink of the audio device.
struct MultiAVMP::Source final : public IAudioDataSink, public IVideoFrameSink {
    Source(MultiAVMP* o, BYTE t, BYTE i) : owner(o), type(t), id(i) { ++g_live; }
    ~Source() { --g_live; }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    RV_INT32 OnAudioData(BYTE* pbData, RV_UINT32 dwDataLen, RV_UINT) override {
        // A bad block is logged and dropped, with the same return value as a good one, so capture
        // goes on.
        if (!pbData || dwDataLen == 0 || dwDataLen > kMaxAudioBlock) {
            MediaLog("MultiAVMP: sound block of %u bytes from the microphone, dropped.\n", dwDataLen);
            return 0;
        }
        owner->SendMedia(this, pbData, dwDataLen, 0, 0);
        return 0;
    }

    void OnVideoFrame(RV_UINT32 width, RV_UINT32 height, const BYTE* data, RV_UINT32 length) override {
        RV_UINT32 size = I420Size(width, height);
        // A buffer longer than the picture needs is accepted, but just the first size bytes are
        // sent. A size of 0 means the dimensions make no picture.
        if (!data || size == 0 || length < size) {
            MediaLog("MultiAVMP: camera %u frame of %u bytes for %u x %u, dropped.\n", id, length, width, height);
            return;
        }
        owner->SendMedia(this, data, size, width, height);
    }

    // Takes m_lock itself, so it must not be called with that lock held. Lets a device ask
    // beforehand whether SendMedia would drop the data.
    bool WantsFrames() override {
        std::lock_guard<std::mutex> guard(owner->m_lock);
        return owner->Wanted(SourceKey(type, id));
    }
    bool WantsData() override { return WantsFrames(); }

    MultiAVMP* owner;
    BYTE type;
    BYTE id;
    IVideoDevice* camera = nullptr;      // one reference
    IAudioDevice* microphone = nullptr;  // one reference

    // The source thread's own: when the next picture may go under a frame-rate
    // limit, and the picture scaled down to a size limit.
    std::chrono::steady_clock::time_point next_due{};
    // Kept between pictures so that scaling does not allocate a buffer each time.
    std::vector<BYTE> scaled;
};

namespace {

// Under a frame-rate limit a picture goes when it is at most a quarter of
// the interval early (camera timing jitters), and the next one is due one
// interval later, or one interval after this one when the source fell behind
// by more than an interval: never more than one picture per interval over time.
bool DueUnderRate(std::chrono::steady_clock::time_point now, RV_INT32 fps,
                  std::chrono::steady_clock::time_point* next_due) {
    if (fps <= 0) return true;
    const auto interval =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::seconds(1)) / fps;
    // At 25 frames a second the interval is 40 ms. With the next picture due at 100 ms, one at 89
    // ms is refused and one at 92 ms goes, moving the due time to 140 ms, not 132, so early
    // arrivals do not raise the rate. One at 150 ms is more than an interval late and moves it to
    // 190 ms.
    if (now < *next_due - interval / 4) return false;
    *next_due = now - *next_due > interval ? now + interval : *next_due + interval;
    return true;
}

// The even size that fits width x height into the limits (0: none), aspect
// kept; false when the picture fits as it is.
bool FitSize(RV_UINT32 width, RV_UINT32 height, const VideoMaxParam& max, RV_UINT32* out_width, RV_UINT32* out_height) {
    // A limit of 0 or less becomes 0, no limit. The 64-bit type keeps the products below from
    // overflowing.
    const RV_UINT64 mw = max.nMaxWidth > 0 ? static_cast<RV_UINT64>(max.nMaxWidth) : 0;
    const RV_UINT64 mh = max.nMaxHeight > 0 ? static_cast<RV_UINT64>(max.nMaxHeight) : 0;
    const bool wide = mw && width > mw, tall = mh && height > mh;
    // A picture under 2 x 2 has no chroma to pick from.
    if ((!wide && !tall) || width < 2 || height < 2) return false;
    // 1280 x 720 under 640 x 480 compares 1280 x 480 with 720 x 640; the first is larger, so the
    // width decides and the result is 640 x 360. 640 x 480 under 640 x 360 is too tall only, and
    // becomes 480 x 360. Both sides are then rounded down to even, so a height of 281 becomes 280,
    // but never below 2.
    RV_UINT64 w, h;
    // Scaled by the tighter of the two limits.
    if (wide && (!mh || static_cast<RV_UINT64>(width) * mh >= static_cast<RV_UINT64>(height) * mw)) {
        w = mw;
        h = static_cast<RV_UINT64>(height) * mw / width;
    } else {
        // Reached only with a height limit set: either the picture is too tall, or both limits
        // exist and the height is the tighter one.
        h = mh;
        w = static_cast<RV_UINT64>(width) * mh / height;
    }
    *out_width = std::max<RV_UINT32>(2, static_cast<RV_UINT32>(w) & ~1u);
    *out_height = std::max<RV_UINT32>(2, static_cast<RV_UINT32>(h) & ~1u);
    return true;
}

// Picks for each target pixel the source pixel at the same proportion, rounded down, so the index
// stays inside the source: from 4 columns to 2 it takes columns 0 and 2. The column choice is
// worked out once and reused for each row, which saves a division per pixel.
void ScalePlane(const BYTE* src, RV_UINT32 sw, RV_UINT32 sh, BYTE* dst, RV_UINT32 dw, RV_UINT32 dh,
                std::vector<RV_UINT32>* columns) {
    columns->resize(dw);
    for (RV_UINT32 x = 0; x < dw; ++x) (*columns)[x] = static_cast<RV_UINT32>(static_cast<RV_UINT64>(x) * sw / dw);
    for (RV_UINT32 y = 0; y < dh; ++y) {
        const BYTE* row = src + static_cast<size_t>(static_cast<RV_UINT64>(y) * sh / dh) * sw;
        BYTE* out = dst + static_cast<size_t>(y) * dw;
        for (RV_UINT32 x = 0; x < dw; ++x) out[x] = row[(*columns)[x]];
    }
}

// Nearest-pixel scaling of an I420 picture (planes as I420Size counts them).
void ScaleI420(const BYTE* src, RV_UINT32 sw, RV_UINT32 sh, std::vector<BYTE>* dst, RV_UINT32 dw, RV_UINT32 dh) {
    dst->resize(I420Size(dw, dh));
    std::vector<RV_UINT32> columns;
    // The two chroma planes follow the luma plane, each a quarter of its size. For a 640 x 360
    // target they start at 230400 and 288000.
    const size_t s_luma = static_cast<size_t>(sw) * sh, d_luma = static_cast<size_t>(dw) * dh;
    ScalePlane(src, sw, sh, dst->data(), dw, dh, &columns);
    for (int plane = 0; plane < 2; ++plane) {
        ScalePlane(src + s_luma + plane * (s_luma / 4), sw / 2, sh / 2, dst->data() + d_luma + plane * (d_luma / 4),
                   dw / 2, dh / 2, &columns);
    }
}

}  // namespace

int MultiAVMP::LiveObjectCount() { return g_live + RelayLink::LiveObjectCount(); }

MultiAVMP::MultiAVMP() : Component(g_live) {}

// The link and the sources go first, because their callbacks use the sinks and components that are
// released after them.
MultiAVMP::~MultiAVMP() {
    Logout();
    RemoveAllSource();
    {
        std::lock_guard<std::recursive_mutex> guard(m_sink_lock);
        m_sinks.clear();
    }
    ReleaseComponents();
}

void* MultiAVMP::Face(REFIID riid) {
    if (riid == IID_IMultiAVMP) return static_cast<IMultiAVMP*>(this);
    if (riid == IID_IMediaStandinStats) return static_cast<IMediaStandinStats*>(this);
    return nullptr;
}

// Clears the pointers so that a second call does nothing; Init relies on this to replace earlier
// components.
void MultiAVMP::ReleaseComponents() {
    if (m_play_input) m_play_input->Release();
    if (m_audio) m_audio->Release();
    if (m_render_input) m_render_input->Release();
    if (m_render_take) m_render_take->Release();
    if (m_remote_render) m_remote_render->Release();
    m_play_input = nullptr;
    m_audio = nullptr;
    m_render_input = nullptr;
    m_render_take = nullptr;
    m_remote_render = nullptr;
}

HRESULT MultiAVMP::Init(IAudioDevice* pAudioDevice, IVideoRenderManager* pRemoteRender, ITamblin2*) {
    std::lock_guard<std::mutex> guard(m_lock);
    // OnMedia and OnLinkTick read the component pointers without m_lock, so these must not change
    // while a link exists. A session that closed by itself still holds its link, so Logout is
    // needed before Init even then.
    if (m_link) {
        MediaLog("MultiAVMP: Init while logged in, refused.\n");
        return E_FAIL;
    }
    ReleaseComponents();
    m_audio = pAudioDevice;
    m_remote_render = pRemoteRender;
    if (m_audio) {
        // One reference of our own, given back in ReleaseComponents like those that QueryInterface
        // returns.
        m_audio->AddRef();
        m_audio->QueryInterface(IID_IAudioPlaySourceInput, reinterpret_cast<void**>(&m_play_input));
    }
    if (m_remote_render) {
        m_remote_render->AddRef();
        m_remote_render->QueryInterface(IID_IVideoRenderInput, reinterpret_cast<void**>(&m_render_input));
        m_remote_render->QueryInterface(IID_IVideoRenderTakeInput, reinterpret_cast<void**>(&m_render_take));
    }
    // A missing input interface does not fail Init: data sinks still get the stream, it is just
    // not played or shown. The take interface is optional, and OnMedia falls back to a copying
    // delivery.
    if (m_audio && !m_play_input) MediaLog("MultiAVMP: the audio device takes no received sound.\n");
    if (m_remote_render && !m_render_input) MediaLog("MultiAVMP: the render manager takes no received frames.\n");
    return S_OK;
}

// S_OK means only that the attempt has begun; the outcome comes later through Notify, 1 for logged
// in and 0 for failed. Bad arguments are refused before Logout, so they leave a running session
// alone.
HRESULT MultiAVMP::Login(const GUID* pServerGuid, RV_UINT32 nUserID, RV_INT32 nServerCode, RV_UINT16 nAppID,
                         const char* szServerAddr, const WBASE_NOTIFY* pNotify, RV_UINT32) {
    sockaddr_in address{};
    if (!pServerGuid || nUserID == 0 || !ParseHostPort(szServerAddr, &address)) {
        MediaLog("MultiAVMP: login to \"%s\" as user %u refused: no server, user or host:port.\n",
                 szServerAddr ? szServerAddr : "", nUserID);
        return E_INVALIDARG;
    }
    Logout();
    // Zeroed so that bytes of the body not written below go out as zero.
    BYTE body[kLoginBodySize] = {};
    std::memcpy(body + kOffLoginRoom, pServerGuid, kLoginRoomSize);
    Put32(body + kOffLoginCode, static_cast<RV_UINT32>(nServerCode));
    Put16(body + kOffLoginAppId, nAppID);
    PacketHeader h;
    h.kind = PACKET_LOGIN;
    h.user_id = nUserID;
    auto link =
        std::make_unique<RelayLink>(static_cast<RelayLink::Owner*>(this), address, MakePacket(h, body, kLoginBodySize));
    std::lock_guard<std::mutex> guard(m_lock);
    m_user = nUserID;
    m_notify = pNotify ? *pNotify : WBASE_NOTIFY();
    m_link = std::move(link);
    // Started under the lock: OnLinkDown takes it, so it sees m_link set.
    if (!m_link->Start()) {
        m_link.reset();
        MediaLog("MultiAVMP: cannot open a socket to %s.\n", szServerAddr);
        return E_FAIL;
    }
    MediaLog("MultiAVMP: user %u logging in to %s.\n", nUserID, szServerAddr);
    return S_OK;
}

// Sources, receptions and limits are kept for the next Login.
void MultiAVMP::Logout() {
    std::unique_ptr<RelayLink> link;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        link = std::move(m_link);
        m_up = false;
        m_demanded.clear();
    }
    // Stopped after m_lock is let go, because the link's callbacks take that lock. With m_link
    // already empty, a late OnLinkUp returns without marking the session as up.
    if (link) link->Stop();
}

// Copies the target and calls it without m_lock, so the receiver may call back into this object.
// The codes are 0 for a failed login, 1 for logged in and 2 for a session that closed.
void MultiAVMP::Notify(WPARAM w) {
    WBASE_NOTIFY target;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        target = m_notify;
    }
    if (target.nNotifyMode != WBASE_NOTIFYMODE_NONE) WBaseNotify(target, w, 0);
}

void MultiAVMP::OnLinkUp() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_link) return;  // logging out: the link is being stopped
        m_up = true;
        // Announces sources added before the login or kept from an earlier session, as AddSource2
        // sends nothing while the link is down.
        for (auto& s : m_sources) {
            m_link->PushControl(MakeBarePacket(PACKET_ANNOUNCE, 0, s.first.first, s.first.second, kFlagOn));
        }
        for (auto& r : m_receptions) {
            // What an earlier session knew about senders no longer counts; a source state or the
            // first media packet sets it again.
            r.second.has_sender = false;
            if (!r.second.paused) Subscribe(r.first, true);
        }
    }
    MediaLog("MultiAVMP: user %u logged in.\n", m_user);
    Notify(1);
}

// Leaves m_link in place, so Logout or the next Login still has to stop it.
void MultiAVMP::OnLinkDown(bool was_up) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_up = false;
        m_demanded.clear();
    }
    MediaLog(was_up ? "MultiAVMP: the media session closed.\n" : "MultiAVMP: login failed.\n");
    Notify(was_up ? 2 : 0);
}

void MultiAVMP::OnLinkPacket(const PacketHeader& h, PacketBytes* packet) {
    switch (h.kind) {
        case PACKET_DEMAND: {
            std::lock_guard<std::mutex> guard(m_lock);
            SourceKey key(h.media_type, h.media_id);
            auto it = std::find(m_demanded.begin(), m_demanded.end(), key);
            // Keeps each key at most once, so repeated demands need just one withdrawal.
            if (h.flag != kFlagOff && it == m_demanded.end()) m_demanded.push_back(key);
            if (h.flag == kFlagOff && it != m_demanded.end()) m_demanded.erase(it);
            break;
        }
        case PACKET_SOURCE_STATE: {
            std::lock_guard<std::mutex> guard(m_lock);
            auto it = m_receptions.find(StreamKey(h.user_id, h.media_type, h.media_id));
            // A stream that is not being received, for instance one just stopped, is ignored.
            if (it == m_receptions.end()) break;
            it->second.has_sender = h.flag != kFlagOff;
            // With the sender gone, ticks are needed so that the placeholder picture is drawn
            // again.
            if (!it->second.has_sender) WantTicks(it->first);
            break;
        }
        case PACKET_MEDIA: OnMedia(h, packet); break;
        default: MediaLog("MultiAVMP: unexpected relay packet kind %u, dropped.\n", h.kind); break;
    }
}

void MultiAVMP::OnMedia(const PacketHeader& h, PacketBytes* packet) {
    const BYTE* body = packet->data() + kHeaderSize;
    RV_UINT32 width = 0, height = 0;
    // Comes before the body is used, and supplies the picture size that the bitmap header needs.
    if (!CheckMediaBody(h, body, &width, &height)) {
        MediaLog("MultiAVMP: malformed media (type %u, id %u, %u bytes) from the relay, dropped.\n", h.media_type,
                 h.media_id, h.body_length);
        return;
    }
    StreamKey key(h.user_id, h.media_type, h.media_id);
    // A copy, so that sinks and renderers run without m_lock.
    Reception reception;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_receptions.find(key);
        if (it == m_receptions.end() || it->second.paused) return;
        // Media proves that there is a sender, even if no source state has arrived, and ends the
        // placeholder picture.
        it->second.has_sender = true;
        reception = it->second;
    }
    ++m_received;
    const BYTE* payload = body + kOffMediaPayload;
    RV_UINT32 length = h.body_length - kMediaHeaderSize;
    {
        // Held during the sink call, so SetDataSink on another thread waits until the sink has
        // returned. The lock is recursive, so a sink may replace or remove itself from inside its
        // callback.
        std::lock_guard<std::recursive_mutex> guard(m_sink_lock);
        auto sink = m_sinks.find(key);
        if (sink != m_sinks.end()) {
            sink->second.sink->OnMediaData(h.media_type, h.media_id, const_cast<BYTE*>(payload), length, h.user_id,
                                           sink->second.user_data);
        }
    }
    // A render number of 0 means the stream goes to the data sink alone.
    if (h.media_type == kMediaTypeVideo && m_render_input && reception.render) {
        BITMAPINFOHEADER bih{};
        bih.biSize = sizeof(bih);
        bih.biWidth = static_cast<LONG>(width);
        bih.biHeight = static_cast<LONG>(height);
        bih.biPlanes = 1;
        // I420 averages 12 bits a pixel: 8 of luma and 4 of chroma.
        bih.biBitCount = 12;
        bih.biSizeImage = length;
        // The render takes the packet's buffer when it can: no copy of the
        // picture on its way to the screen. Data sinks have had it above.
        if (!m_render_take ||
            FAILED(m_render_take->TakeFrame(reception.render, &bih, packet, kHeaderSize + kOffMediaPayload))) {
            // payload points into the packet, so this relies on a failed TakeFrame having left the
            // buffer untouched.
            m_render_input->DeliverFrame(reception.render, &bih, payload, length);
        }
    } else if (h.media_type == kMediaTypeAudio && m_play_input && reception.render) {
        m_play_input->WritePlaySource(reception.render, payload, length);
    }
}

// True while a channel waits for its sender: its picture is shown again next tick.
bool MultiAVMP::OnLinkTick() {
    if (!m_render_input) return false;
    // Collected under m_lock and drawn without it, so a slow renderer does not hold up senders.
    std::vector<std::pair<StreamKey, RV_UINT32>> silent;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& r : m_receptions) {
            if (std::get<1>(r.first) == kMediaTypeVideo && !r.second.has_sender && !r.second.paused &&
                r.second.render) {
                silent.emplace_back(r.first, r.second.render);
            }
        }
    }
    // Pictures of channels that found their sender or ended are not kept.
    for (auto it = m_patterns.begin(); it != m_patterns.end();) {
        // Dropping a picture here also bounds m_patterns to the channels now waiting.
        bool still = std::any_of(silent.begin(), silent.end(), [&](const auto& s) { return s.first == it->first; });
        it = still ? std::next(it) : m_patterns.erase(it);
    }
    for (auto& s : silent) {
        std::vector<BYTE>& picture = m_patterns[s.first];
        // Drawn once for each channel from its user and media number, then shown again at later
        // ticks.
        if (picture.empty()) picture = LabelPattern(std::get<0>(s.first), std::get<2>(s.first));
        BITMAPINFOHEADER bih{};
        bih.biSize = sizeof(bih);
        bih.biWidth = kPatternWidth;
        bih.biHeight = kPatternHeight;
        bih.biPlanes = 1;
        bih.biBitCount = 12;
        bih.biSizeImage = static_cast<DWORD>(picture.size());
        if (SUCCEEDED(
                m_render_input->DeliverFrame(s.second, &bih, picture.data(), static_cast<RV_UINT32>(picture.size())))) {
            ++m_patterns_shown;
        }
    }
    // Once this is false, new ticks have to be asked for through WantTicks.
    return !silent.empty();
}

// Runs on the source's thread. The tests go from cheap to costly: demand, then frame rate, and
// only then scaling and copying. m_lock is held at the start and at the end but not during the
// work between.
void MultiAVMP::SendMedia(Source* source, const BYTE* data, RV_UINT32 length, RV_UINT32 width, RV_UINT32 height) {
    SourceKey key(source->type, source->id);
    RV_UINT32 user;
    VideoMaxParam limits;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!Wanted(key)) {
            ++m_unwanted;
            return;
        }
        user = m_user;
        if (source->type == kMediaTypeVideo) {
            auto held = m_video_limits.find(source->id);
            // Without an entry the default limits stay, the same ones GetVideoSourceMaxParam
            // reports for a source that has none.
            if (held != m_video_limits.end()) limits = held->second;
        }
    }
    if (source->type == kMediaTypeVideo) {
        // Asked before scaling, so that a picture over the rate costs no scaling. A skipped
        // picture leaves next_due as it was.
        if (!DueUnderRate(std::chrono::steady_clock::now(), limits.nMaxFrameRate, &source->next_due)) {
            ++m_over_rate;
            return;
        }
        RV_UINT32 fit_width = 0, fit_height = 0;
        if (FitSize(width, height, limits, &fit_width, &fit_height)) {
            ScaleI420(data, width, height, &source->scaled, fit_width, fit_height);
            // From here data points into the source's own buffer, which lasts until the packet has
            // copied it.
            data = source->scaled.data();
            length = static_cast<RV_UINT32>(source->scaled.size());
            width = fit_width;
            height = fit_height;
            ++m_scaled;
        }
    }
    // Copied outside the lock: the link thread needs it for what it receives.
    PacketPtr packet = MakeMediaPacket(user, source->type, source->id, width, height, data, length);
    std::lock_guard<std::mutex> guard(m_lock);
    // Checked again, because a logout may have come while the picture was being scaled and copied.
    if (!m_link || !m_up) return;
    m_link->PushMedia(StreamKey(user, source->type, source->id), source->type, std::move(packet));
    ++m_queued;
}

// The caller holds m_lock. A stream goes out when the session is up, the relay has demanded it and
// sending is not switched off; a key missing from m_send_enabled counts as enabled.
bool MultiAVMP::Wanted(const SourceKey& key) const {
    auto enabled = m_send_enabled.find(key);
    return m_up && m_link && (enabled == m_send_enabled.end() || enabled->second) &&
           std::find(m_demanded.begin(), m_demanded.end(), key) != m_demanded.end();
}

// Called without m_lock, since the device may deliver to the new sink at once and SendMedia takes
// that lock. Such early data is harmless to the order of steps, as SendMedia needs the source
// itself and not its place in m_sources.
std::unique_ptr<MultiAVMP::Source> MultiAVMP::Attach(BYTE type, BYTE id, IUnknown* component) {
    auto source = std::make_unique<Source>(this, type, id);
    if (type == kMediaTypeVideo) {
        IVideoDevice* camera = nullptr;
        if (FAILED(component->QueryInterface(IID_IVideoDevice, reinterpret_cast<void**>(&camera))) || !camera) {
            return nullptr;
        }
        if (FAILED(camera->AddFrameSink(source.get()))) {
            // Without a registered sink the reference is returned and the source is freed with the
            // unique_ptr, so nothing is left behind.
            camera->Release();
            return nullptr;
        }
        source->camera = camera;
    } else {
        IAudioDevice* microphone = nullptr;
        if (FAILED(component->QueryInterface(IID_IAudioDevice, reinterpret_cast<void**>(&microphone))) || !microphone) {
            return nullptr;
        }
        source->microphone = microphone;
        if (FAILED(microphone->AddCapDataSink(source.get(), 0))) {
            microphone->Release();
            source->microphone = nullptr;
            return nullptr;
        }
    }
    return source;
}

// The sink is removed before the source is destroyed at the end of this method. Callers must not
// hold m_lock: removal can wait for a delivery in progress, as the media grabber's does, and that
// delivery may itself be waiting for m_lock in SendMedia.
void MultiAVMP::Detach(std::unique_ptr<Source> source) {
    if (!source) return;
    if (source->camera) {
        source->camera->RemoveFrameSink(source.get());
        source->camera->Release();
    }
    if (source->microphone) {
        source->microphone->RemoveCapDataSink(source.get());
        source->microphone->Release();
    }
}

HRESULT MultiAVMP::AddSource(BYTE bMediaType, BYTE bMediaID, IUnknown* pSource) {
    return AddSource2(bMediaType, bMediaID, pSource, CHANNELTYPE_UNRELIABLE);
}

HRESULT MultiAVMP::AddSource2(BYTE bMediaType, BYTE bMediaID, IUnknown* pSource, CHANNELTYPE) {
    if (!pSource || (bMediaType != kMediaTypeAudio && bMediaType != kMediaTypeVideo)) return E_INVALIDARG;
    // The old source goes first, so when the new component turns out to be unsuitable the key is
    // left without a source.
    RemoveSource(bMediaType, bMediaID);
    std::unique_ptr<Source> source = Attach(bMediaType, bMediaID, pSource);
    if (!source) {
        MediaLog("MultiAVMP: source (%u, %u) offers no %s, refused.\n", bMediaType, bMediaID,
                 bMediaType == kMediaTypeVideo ? "camera" : "audio device");
        return E_NOINTERFACE;
    }
    std::unique_ptr<Source> displaced;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::unique_ptr<Source>& slot = m_sources[SourceKey(bMediaType, bMediaID)];
        displaced = std::move(slot);  // a racing AddSource of the same key
        slot = std::move(source);
        // m_up is set only while m_link exists, and Logout clears both under m_lock, so the
        // pointer needs no test of its own.
        if (m_up) m_link->PushControl(MakeBarePacket(PACKET_ANNOUNCE, 0, bMediaType, bMediaID, kFlagOn));
    }
    Detach(std::move(displaced));
    return S_OK;
}

// S_FALSE tells that there was no such source. Limits and the send switch are kept by key and
// apply to the next source added under it.
HRESULT MultiAVMP::RemoveSource(BYTE bMediaType, BYTE bMediaID) {
    std::unique_ptr<Source> source;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_sources.find(SourceKey(bMediaType, bMediaID));
        if (it == m_sources.end()) return S_FALSE;
        source = std::move(it->second);
        m_sources.erase(it);
        if (m_up) m_link->PushControl(MakeBarePacket(PACKET_ANNOUNCE, 0, bMediaType, bMediaID, kFlagOff));
    }
    Detach(std::move(source));
    return S_OK;
}

HRESULT MultiAVMP::RemoveAllSource() {
    std::map<SourceKey, std::unique_ptr<Source>> sources;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Empties the map in one step, so the devices can be detached without m_lock.
        sources.swap(m_sources);
        if (m_up) {
            for (auto& s : sources) {
                m_link->PushControl(MakeBarePacket(PACKET_ANNOUNCE, 0, s.first.first, s.first.second, kFlagOff));
            }
        }
    }
    for (auto& s : sources) Detach(std::move(s.second));
    return S_OK;
}

// Pictures are sent at the size the camera gives: nothing to adapt.
BOOL MultiAVMP::EnableWinSizeAdaptive(BYTE, BYTE, int) { return TRUE; }
BOOL MultiAVMP::EnableWinSizeAdaptiveSend(BYTE, BYTE, int) { return TRUE; }

// The limits may be set before the source exists, and SendMedia reads them afresh for each
// picture. A 0 means no limit; a negative value refuses the whole set and leaves the earlier one
// in force.
HRESULT MultiAVMP::SetVideoSourceMaxParam(BYTE bMediaID, const VideoMaxParam* pParam) {
    if (!pParam) return E_POINTER;
    if (pParam->nMaxWidth < 0 || pParam->nMaxHeight < 0 || pParam->nMaxFrameRate < 0 || pParam->nMaxBitrate < 0) {
        MediaLog("MultiAVMP: video source %u limits %d x %d at %d frames a second, %d bit/s refused.\n", bMediaID,
                 pParam->nMaxWidth, pParam->nMaxHeight, pParam->nMaxFrameRate, pParam->nMaxBitrate);
        return E_INVALIDARG;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_video_limits[bMediaID] = *pParam;
    MediaLog("MultiAVMP: video source %u limited to %d x %d at %d frames a second.\n", bMediaID, pParam->nMaxWidth,
             pParam->nMaxHeight, pParam->nMaxFrameRate);
    return S_OK;
}

// The relay is not told; the data stops at the check in Wanted, and the source stays announced and
// attached.
HRESULT MultiAVMP::EnableSend(BYTE bMediaType, BYTE bMediaID, int nEnable) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_send_enabled[SourceKey(bMediaType, bMediaID)] = nEnable != 0;
    return S_OK;
}

// The caller holds m_lock. Sound has no placeholder, so only video asks for ticks.
void MultiAVMP::WantTicks(const StreamKey& key) {
    if (m_link && std::get<1>(key) == kMediaTypeVideo) m_link->WantTicks();
}

// The caller holds m_lock. While the session is down nothing is sent, and OnLinkUp later
// subscribes each reception that is not paused.
void MultiAVMP::Subscribe(const StreamKey& key, bool on) {
    if (m_up) {
        m_link->PushControl(MakeBarePacket(PACKET_SUBSCRIBE, std::get<0>(key), std::get<1>(key), std::get<2>(key),
                                           on ? kFlagOn : kFlagOff));
    }
}

HRESULT MultiAVMP::StartRecvMedia(RV_UINT32 nUserID, BYTE bMediaType, BYTE bMediaID, RV_UINT32 nRenderID) {
    return StartRecvMedia2(nUserID, bMediaType, bMediaID, nRenderID, CHANNELTYPE_UNRELIABLE);
}

HRESULT MultiAVMP::StartRecvMedia2(RV_UINT32 nUserID, BYTE bMediaType, BYTE bMediaID, RV_UINT32 nRenderID,
                                   CHANNELTYPE) {
    if (nUserID == 0 || (bMediaType != kMediaTypeAudio && bMediaType != kMediaTypeVideo)) return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(m_lock);
    StreamKey key(nUserID, bMediaType, bMediaID);
    auto it = m_receptions.find(key);
    if (it != m_receptions.end()) {
        // A repeated start only moves the stream to another render: it is not subscribed twice,
        // and a paused stream stays paused.
        it->second.render = nRenderID;
        WantTicks(key);
        return S_OK;
    }
    m_receptions[key].render = nRenderID;
    Subscribe(key, true);
    WantTicks(key);
    return S_OK;
}

HRESULT MultiAVMP::StopRecvMedia(RV_UINT32 nUserID, BYTE bMediaType, BYTE bMediaID) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_receptions.find(StreamKey(nUserID, bMediaType, bMediaID));
    if (it == m_receptions.end()) return S_FALSE;
    // A paused stream has already been unsubscribed. The call comes before the erase because it
    // reads the key inside the map entry.
    if (!it->second.paused) Subscribe(it->first, false);
    m_receptions.erase(it);
    return S_OK;
}

HRESULT MultiAVMP::PauseRecvMedia(RV_UINT32 nUserID, BYTE bMediaType, BYTE bMediaID, int nPause) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_receptions.find(StreamKey(nUserID, bMediaType, bMediaID));
    if (it == m_receptions.end()) return S_FALSE;
    bool pause = nPause != 0;
    // Only a change is sent, so pausing twice gives one unsubscribe.
    if (it->second.paused != pause) Subscribe(it->first, !pause);
    it->second.paused = pause;
    if (!pause) WantTicks(it->first);
    return S_OK;
}

// One sink for each stream, where a null pointer removes it. The sink gets data only while the
// same stream is also being received and not paused, since OnMedia returns earlier otherwise. No
// reference is taken, so the sink must outlive its registration.
HRESULT MultiAVMP::SetDataSink(RV_UINT32 nUserID, RV_UINT dwUserData, BYTE bMediaType, BYTE bMediaID,
                               IMediaDataSink* pSink) {
    std::lock_guard<std::recursive_mutex> guard(m_sink_lock);
    StreamKey key(nUserID, bMediaType, bMediaID);
    if (pSink) {
        m_sinks[key] = DataSink{pSink, dwUserData};
    } else {
        m_sinks.erase(key);
    }
    return S_OK;
}

HRESULT MultiAVMP::GetQosState(MULTIAV_QOSSTATE* pState) {
    if (!pState) return E_POINTER;
    *pState = MULTIAV_QOSSTATE();
    return S_OK;
}

HRESULT MultiAVMP::EnableReuseUdpPort(int) { return S_OK; }

// The counters are read one after another while media may be flowing, so they need not match to
// the packet. Those taken from the link are 0 without one and start afresh with each login.
void MultiAVMP::GetStats(MediaStandinStats* pStats) {
    if (!pStats) return;
    MediaStandinStats s;
    s.media_queued = m_queued;
    s.media_unwanted = m_unwanted;
    s.media_received = m_received;
    s.patterns_shown = m_patterns_shown;
    s.video_over_rate = m_over_rate;
    s.video_scaled = m_scaled;
    std::lock_guard<std::mutex> guard(m_lock);
    s.media_dropped = m_link ? m_link->DroppedCount() : 0;
    s.link_passes = m_link ? m_link->PassCount() : 0;
    s.link_ticks = m_link ? m_link->TickCount() : 0;
    s.link_sleeping = m_link && m_link->Sleeping() ? 1 : 0;
    s.streams_demanded = static_cast<RV_UINT32>(m_demanded.size());
    s.logged_in = m_up ? 1 : 0;
    *pStats = s;
}

// S_FALSE marks a source with no limits set, and the default values are still written.
HRESULT MultiAVMP::GetVideoSourceMaxParam(BYTE bMediaID, VideoMaxParam* pParam) {
    if (!pParam) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    auto held = m_video_limits.find(bMediaID);
    *pParam = held == m_video_limits.end() ? VideoMaxParam() : held->second;
    return held == m_video_limits.end() ? S_FALSE : S_OK;
}

}  // namespace avmpstandin
