#pragma once
// The holder of a meeting's media session (AVShareUtil) and the guarded calls
// into it (AVMPCall). The share component holds the session through a shared
// pointer; the recorder may hold a second one, so after the component has let
// the session go a holder may still be alive with no session in it: every
// AVMPCall then answers 1 (no session) and calls nothing.
//
// Meeting thread only.
#include <memory>

#include "avcore/IMultiAVMP.h"

namespace meetingcore {

class MeetingDataContainer;

class AVShareUtil {
public:
    AVShareUtil() = default;
    // Releases the session when one is held.
    virtual ~AVShareUtil();
    AVShareUtil(const AVShareUtil&) = delete;
    AVShareUtil& operator=(const AVShareUtil&) = delete;

    // Creates and initialises the session once: 0 when one is held already or
    // was made, 1 without a component factory, else the failing result (no
    // session is kept then).
    virtual HRESULT Init(IAudioDevice* audio, IVideoRenderManager* render, ITamblin2* transport);
    // Drops the session (one reference).
    virtual void Release();
    // Asks the media server of the room (ST_AVMP) to log the room's user in;
    // the outcome goes to notify. False without a session, without the
    // server's parameters or address, or when the session refused.
    virtual bool Login(MeetingDataContainer* data, WBASE_NOTIFY* notify);
    virtual void Logout();

    // No new reference.
    IMultiAVMP* GetMultiAVMP() { return m_multi_avmp; }

private:
    IMultiAVMP* m_multi_avmp = nullptr;  // one reference
};

typedef std::shared_ptr<AVShareUtil> AVShareUtilPtr;

// Each call answers 1 and calls nothing when the holder is empty or holds no
// session; otherwise what the session answered.
class AVMPCall {
public:
    static bool IsValid(AVShareUtilPtr util);
    static HRESULT AddSource(AVShareUtilPtr util, BYTE type, BYTE id, IUnknown* source);
    static HRESULT AddSource2(AVShareUtilPtr util, BYTE type, BYTE id, IUnknown* source, CHANNELTYPE channel);
    static HRESULT RemoveSource(AVShareUtilPtr util, BYTE type, BYTE id);
    static HRESULT RemoveAllSource(AVShareUtilPtr util);
    // 1 when both window-size operations answered non-zero (the second runs
    // only after the first did), else 0.
    static HRESULT EnableWinSizeAdaptive(AVShareUtilPtr util, BYTE type, BYTE id, int enable);
    static HRESULT SetVideoSourceMaxParam(AVShareUtilPtr util, BYTE id, const VideoMaxParam* param);
    static HRESULT EnableSend(AVShareUtilPtr util, BYTE type, BYTE id, int enable);
    static HRESULT StartRecvMedia(AVShareUtilPtr util, RV_UINT32 user, BYTE type, BYTE id, RV_UINT32 render);
    static HRESULT StartRecvMedia2(AVShareUtilPtr util, RV_UINT32 user, BYTE type, BYTE id, RV_UINT32 render,
                                   CHANNELTYPE channel);
    static HRESULT StopRecvMedia(AVShareUtilPtr util, RV_UINT32 user, BYTE type, BYTE id);
    static HRESULT PauseRecvMedia(AVShareUtilPtr util, RV_UINT32 user, BYTE type, BYTE id, int pause);
    static HRESULT SetDataSink(AVShareUtilPtr util, RV_UINT32 user, unsigned long user_data, BYTE type, BYTE id,
                               IMediaDataSink* sink);
    static HRESULT GetQosState(AVShareUtilPtr util, MULTIAV_QOSSTATE* state);
    static HRESULT EnableReuseUdpPort(AVShareUtilPtr util, int enable);

    // The result of every call made without a session.
    static constexpr HRESULT kNoSession = 1;
};

}  // namespace meetingcore
