#pragma once
// Stand-in for the outside multi-stream media processor: logs in to the
// media relay at the address the meeting server gave, sends what its sources
// produce (camera pictures through the camera's frame sink, sound blocks
// through the audio device's capture sink) and hands received
// channels to the remote render manager, the audio device's playback sources
// and the data sinks. A video channel without a sender shows a picture with
// the user id on it. Every stream is unreliable-style: newest frame wins.
//
// The room's limits of a video source (SetVideoSourceMaxParam, kept per
// media id across source changes) apply to what it sends: a picture larger
// than the width or height limit is scaled down (nearest pixel, aspect kept,
// even sides) to fit, and pictures coming faster than the frame-rate limit
// are dropped. A limit of 0 is no limit; the bit rate is held but has
// nothing to act on, since no encoder runs here.
//
// Threads and locks: operations come from the caller's thread; the relay
// link runs its own thread (notifications 1004, received media, test
// pictures); sources call in on their own threads. m_lock guards sources,
// receptions, demand and the link pointer; it is never held while calling
// out, except into RelayLink's queue. m_sink_lock (recursive) is held around
// every data-sink call and by SetDataSink, so no data reaches a removed sink.
// A source is detached outside m_lock (its component waits for callbacks in
// progress, and those take m_lock).
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "RelayLink.h"
#include "avcore/IMultiAVMP.h"
#include "mediastandin/MediaStandinStats.h"
#include "mediastandin/VideoRenderTakeInput.h"
#include "standinentry/StandinComponent.h"

namespace avmpstandin {

class MultiAVMP final : public standinentry::Component<IMultiAVMP, IMediaStandinStats>, private RelayLink::Owner {
public:
    // Created with one reference.
    MultiAVMP();

    HRESULT Init(IAudioDevice* pAudioDevice, IVideoRenderManager* pRemoteRender, ITamblin2* pTamblin) override;
    // szServerAddr is "host:port" on 127.0.0.1 (E_INVALIDARG otherwise).
    HRESULT Login(const GUID* pServerGuid, RV_UINT32 nUserID, RV_INT32 nServerCode, RV_UINT16 nAppID,
                  const char* szServerAddr, const WBASE_NOTIFY* pNotify, RV_UINT32 nReserved) override;
    // No notification follows once it returns.
    void Logout() override;

    HRESULT AddSource(BYTE bMediaType, BYTE bMediaID, IUnknown* pSource) override;
    HRESULT AddSource2(BYTE bMediaType, BYTE bMediaID, IUnknown* pSource, CHANNELTYPE nChannelType) override;
    HRESULT RemoveSource(BYTE bMediaType, BYTE bMediaID) override;
    HRESULT RemoveAllSource() override;
    BOOL EnableWinSizeAdaptive(BYTE bMediaType, BYTE bMediaID, int nEnable) override;
    BOOL EnableWinSizeAdaptiveSend(BYTE bMediaType, BYTE bMediaID, int nEnable) override;
    HRESULT SetVideoSourceMaxParam(BYTE bMediaID, const VideoMaxParam* pParam) override;
    HRESULT EnableSend(BYTE bMediaType, BYTE bMediaID, int nEnable) override;

    HRESULT StartRecvMedia(RV_UINT32 nUserID, BYTE bMediaType, BYTE bMediaID, RV_UINT32 nRenderID) override;
    HRESULT StartRecvMedia2(RV_UINT32 nUserID, BYTE bMediaType, BYTE bMediaID, RV_UINT32 nRenderID,
                            CHANNELTYPE nChannelType) override;
    HRESULT StopRecvMedia(RV_UINT32 nUserID, BYTE bMediaType, BYTE bMediaID) override;
    HRESULT PauseRecvMedia(RV_UINT32 nUserID, BYTE bMediaType, BYTE bMediaID, int nPause) override;
    HRESULT SetDataSink(RV_UINT32 nUserID, RV_UINT dwUserData, BYTE bMediaType, BYTE bMediaID,
                        IMediaDataSink* pSink) override;

    HRESULT GetQosState(MULTIAV_QOSSTATE* pState) override;
    HRESULT EnableReuseUdpPort(int nEnable) override;

    void GetStats(MediaStandinStats* pStats) override;
    HRESULT GetVideoSourceMaxParam(BYTE bMediaID, VideoMaxParam* pParam) override;

    // Processors, their sources and links alive in the process.
    static int LiveObjectCount();

private:
    struct Source;
    struct Reception {
        RV_UINT32 render = 0;  // render id (video) or playback source id (audio)
        bool paused = false;
        bool has_sender = false;
    };
    struct DataSink {
        IMediaDataSink* sink = nullptr;
        RV_UINT user_data = 0;
    };
    typedef std::pair<BYTE, BYTE> SourceKey;  // (media type, media id)

    // Logs out and drops every source and component reference.
    ~MultiAVMP() override;
    void* Face(REFIID riid) override;

    void OnLinkUp() override;
    void OnLinkPacket(const mediastandin::PacketHeader& header, mediastandin::PacketBytes* packet) override;
    bool OnLinkTick() override;
    void OnLinkDown(bool was_up) override;

    void OnMedia(const mediastandin::PacketHeader& header, mediastandin::PacketBytes* packet);
    void Notify(WPARAM w);
    // Called on a source's thread with what it produced.
    // Under m_lock: someone receives the source and sending is on.
    bool Wanted(const SourceKey& key) const;
    void SendMedia(Source* source, const BYTE* data, RV_UINT32 length, RV_UINT32 width, RV_UINT32 height);
    std::unique_ptr<Source> Attach(BYTE type, BYTE id, IUnknown* component);
    static void Detach(std::unique_ptr<Source> source);
    void Subscribe(const mediastandin::StreamKey& key, bool on);
    // Under m_lock: a video channel may wait for its sender, so the link ticks again.
    void WantTicks(const mediastandin::StreamKey& key);
    void ReleaseComponents();

    std::mutex m_lock;
    std::map<SourceKey, std::unique_ptr<Source>> m_sources;
    std::map<mediastandin::StreamKey, Reception> m_receptions;
    std::map<SourceKey, bool> m_send_enabled;      // EnableSend, kept across source changes
    std::map<BYTE, VideoMaxParam> m_video_limits;  // by video media id, kept across source changes
    std::vector<SourceKey> m_demanded;
    std::unique_ptr<RelayLink> m_link;
    bool m_up = false;
    RV_UINT32 m_user = 0;
    WBASE_NOTIFY m_notify;

    std::recursive_mutex m_sink_lock;
    std::map<mediastandin::StreamKey, DataSink> m_sinks;

    // Set by Init while no link runs; read by the link thread.
    IAudioDevice* m_audio = nullptr;
    IAudioPlaySourceInput* m_play_input = nullptr;
    IVideoRenderManager* m_remote_render = nullptr;
    IVideoRenderInput* m_render_input = nullptr;
    IVideoRenderTakeInput* m_render_take = nullptr;  // null when the manager only copies

    // The link thread's own.
    std::map<mediastandin::StreamKey, std::vector<BYTE>> m_patterns;

    std::atomic<RV_UINT64> m_queued{0}, m_unwanted{0}, m_received{0}, m_patterns_shown{0};
    std::atomic<RV_UINT64> m_over_rate{0}, m_scaled{0};
};

}  // namespace avmpstandin
