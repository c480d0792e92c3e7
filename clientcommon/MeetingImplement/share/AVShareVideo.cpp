// The video half of the share component: cameras as send sources and the
// local user's video channels, local and remote views with their render
// events, remote view states and groups in the background, the default
// camera, camera parameters and camera changes.
#include <memory>
#include <utility>

#include "CommonUtil/MessageDispatcher.h"
#include "IComponentFactory.h"
#include "MeetingCore/ILocalAVDevice.h"
#include "MeetingCore/IMeetingConfig.h"
#include "MeetingCore/IUserManager.h"
#include "devices/AppAVDevice.h"
#include "frameworksdk/CVCLogUtil.h"
#include "runtime/AppComponent.h"
#include "runtime/AppConfig.h"
#include "runtime/CVApplication.h"
#include "runtime/MeetingConfig.h"
#include "runtime/MeetingDataContainer.h"
#include "share/AVShareComponent.h"
#include "wbaselib/ComRef.h"
#include "wbaselib/WCharset.h"

namespace meetingcore {

namespace {

// One more reference on an object, held by the handle.
template <class T>
WBASELIB::ComRef<T> Share(T* object) {
    // The reference is taken by hand before the handle is built; null passes through and gives an
    // empty handle.
    if (object) object->AddRef();
    return WBASELIB::ComRef<T>(object);
}

// The component's copy of a camera list of a change, on its way from the
// thread that reports the change to the meeting thread. The hub releases a
// pulled camera as soon as it has told its observers, so the copy keeps its
// own reference on every camera until the meeting thread has handled it.
class HeldCameras {
public:
    // Walks its own copy of the list. A camera without a device or render adds an empty handle, so
    // the three vectors keep the same length.
    explicit HeldCameras(const VDContainerVector& cameras) : m_cameras(cameras) {
        for (const LocalVideoInfo::Container& c : m_cameras) {
            m_devices.push_back(Share(c.device));
            m_renders.push_back(Share(c.render));
        }
    }
    HeldCameras(const HeldCameras&) = delete;
    HeldCameras& operator=(const HeldCameras&) = delete;
    const VDContainerVector& Cameras() const { return m_cameras; }

private:
    // The containers hold plain pointers; the two vectors of handles below are what keep those
    // pointers valid for as long as this object lives.
    VDContainerVector m_cameras;
    std::vector<WBASELIB::ComRef<IVideoDevice>> m_devices;
    std::vector<WBASELIB::ComRef<IVideoRenderManager>> m_renders;
};

// SetVideoSource refuses this id. Cast to a byte it would become 255 and look like an ordinary
// media id.
constexpr RV_INT32 kNoCameraId = -1;
constexpr int kUtf8Capacity = 256;

// Null text and a failed or empty conversion all give an empty string. The buffer has room for
// 1024 bytes and a terminator, and the result is then cut to 256; the cut counts bytes, not
// characters.
RV_STRING Utf8Of(const RV_WCHAR* text) {
    char out[kUtf8Capacity * 4 + 1] = {};
    if (!text || WBASELIB::ConvertUnicodeToUtf8(text, out, sizeof(out) - 1) <= 0) return RV_STRING();
    out[sizeof(out) - 1] = 0;
    RV_STRING s(out);
    if (s.size() > static_cast<size_t>(kUtf8Capacity)) s.resize(kUtf8Capacity);
    return s;
}

}  // namespace

// The pointer leads into the component's camera list, so it must not be kept across a
// CopyVideoInfo, which rewrites that list.
LocalVideoInfo::Container* AVShareComponent::FindCamera(RV_INT32 id) {
    for (auto& c : m_local_video_device.video_device_vector) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

// Each camera has its own table and its own message number, the base plus the channel: channel 3
// listens on base + 3. With create false this is a plain lookup that may give null; with create
// true the first call builds the table.
RenderNotifyUtilPtr AVShareComponent::LocalRenderTable(RV_UINT32 channel, bool create) {
    // Camera ids past the table are refused, never used as an index.
    if (channel >= m_local_render_notify_util.size()) return nullptr;
    // A reference to the slot, so the assignment below stores the new table in the component.
    RenderNotifyUtilPtr& table = m_local_render_notify_util[channel];
    if (!table && create && m_dispatcher) {
        table = std::make_shared<RenderNotifyUtil>();
        const RV_UINT32 message = MEETING_MSG_LOCAL_RENDER_NOTIFY + channel;
        // The notify made here is the one passed to CreateRender, and the handler is what brings
        // its messages back to this component. Both are set up once, since the table stays in its
        // slot afterwards.
        m_dispatcher->CreateNotify(message, GetHandlerIdentifier(), &table->render_notify);
        m_dispatcher->AddMsgHandler(message, this);
    }
    return table;
}

// Remote views share a single render manager, so one table and one message serve them all, with
// the render id telling the views apart.
RenderNotifyUtilPtr AVShareComponent::RemoteRenderTable(bool create) {
    if (!m_remote_render_notify_util && create && m_dispatcher) {
        m_remote_render_notify_util = std::make_shared<RenderNotifyUtil>();
        m_dispatcher->CreateNotify(MEETING_MSG_REMOTE_RENDER_NOTIFY, GetHandlerIdentifier(),
                                   &m_remote_render_notify_util->render_notify);
        m_dispatcher->AddMsgHandler(MEETING_MSG_REMOTE_RENDER_NOTIFY, this);
    }
    return m_remote_render_notify_util;
}

// The receiving end of the notifies made by the two table methods: w carries the event, l the
// render id. The message number selects the table, which passes the event to the observer
// registered for that render.
void AVShareComponent::OnRenderMessage(RV_UINT32 message, WPARAM w, LPARAM l) {
    const RV_UINT32 render_id = static_cast<RV_UINT32>(l);
    const RV_UINT32 event = static_cast<RV_UINT32>(w);
    if (message == MEETING_MSG_REMOTE_RENDER_NOTIFY) {
        if (m_remote_render_notify_util) m_remote_render_notify_util->Process(render_id, event);
        return;
    }
    // The numbers are unsigned, so a message below the base would wrap to a huge offset in the
    // subtraction.
    if (message < MEETING_MSG_LOCAL_RENDER_NOTIFY) return;
    const RV_UINT32 channel = (message - MEETING_MSG_LOCAL_RENDER_NOTIFY) % 256;
    // Looks up without creating: an event for a channel that never had a view finds no table and
    // is dropped.
    if (RenderNotifyUtilPtr table = LocalRenderTable(channel, false)) table->Process(render_id, event);
}

// Creates a render on the camera's own render manager and fills param so the other view methods
// can work with it. param->channel is the camera id. The result of CreateRender is not examined; a
// render id other than 0 is the sign of success.
RV_BOOL AVShareComponent::CreateLocalVideoView(VideoViewInfo* param, WBASE_NOTIFY* notify, LPVOID lpObj,
                                               VideoRawDataCallBack callback) {
    CVC_LOG_A("%s()\n", "CreateLocalVideoView");
    if (!param || m_local_video_device.video_device_vector.empty()) {
        CVC_LOG_A("AVShareComponent::CreateLocalVideoView Fail.\n");
        return 0;
    }
    LocalVideoInfo::Container* camera = FindCamera(param->channel);
    RenderNotifyUtilPtr table = LocalRenderTable(param->channel, true);
    if (!camera || !camera->render || !table) {
        CVC_LOG_A("AVShareComponent::CreateLocalVideoView Fail 2.\n");
        return 0;
    }
    RV_UINT32 render_id = 0;
    camera->render->CreateRender(param->view, &table->render_notify, &render_id);
    // Written on failure too: the caller then holds id 0, which the other view methods refuse.
    param->render_id = render_id;
    if (render_id != 0) {
        if (lpObj && callback) camera->render->SetRawDataCallBack(render_id, lpObj, callback);
        table->SetRenderNotify(render_id, notify);
        // DestroyVideoView and SetRenderNotify later compare this pointer with the remote manager
        // to choose the right table.
        param->render = camera->render;
        param->device = camera->device;
        param->local = true;
        // Must follow the assignments of render_id and render, because SetVideoViewPos refuses a
        // view that lacks either.
        SetVideoViewPos(param, &param->area);
        camera->render->SetDisplayMode(render_id, param->mode);
    }
    CVC_LOG_A("AVShareComponent::CreateLocalVideoView [%d,%d] render id:%d, view:%d.\n", param->user, param->channel,
              param->render_id, static_cast<int>(reinterpret_cast<RV_UINT>(param->view)));
    return render_id != 0 ? 1 : 0;
}

RV_BOOL AVShareComponent::adjustLocalVideoRes(RV_UINT32 /*user*/, BYTE channel, RV_UINT32 renderId, RV_UINT32 width,
                                              RV_UINT32 height) {
    LocalVideoInfo::Container* camera = FindCamera(channel);
    if (!camera || !camera->render) {
        CVC_LOG_A("AVShareComponent::adjustLocalVideoRes Fail 1.\n");
        return 0;
    }
    // The size is passed as a rectangle from the origin, so 640 by 480 becomes {0, 0, 640, 480}.
    RECT rect{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    camera->render->SetResolution(renderId, &rect);
    return 1;
}

// The remote counterpart of CreateLocalVideoView: the shared remote manager makes the render, no
// camera device is involved, and the view is entered in the state map that SetBackground works on.
RV_BOOL AVShareComponent::CreateRemoteVideoView(VideoViewInfo* param, WBASE_NOTIFY* notify, LPVOID lpObj,
                                                VideoRawDataCallBack callback) {
    CVC_LOG_A("%s()\n", "CreateRemoteVideoView");
    // Without a view or a remote manager no table is created. The manager is missing, for one,
    // when the client's settings have video switched off.
    RenderNotifyUtilPtr table = param && m_remote_video_render_manager ? RemoteRenderTable(true) : nullptr;
    if (!table) {
        CVC_LOG_A("AVShareComponent::CreateRemoteVideoView Fail.\n");
        return 0;
    }
    RV_UINT32 render_id = 0;
    m_remote_video_render_manager->CreateRender(param->view, &table->render_notify, &render_id);
    param->render_id = render_id;
    if (render_id != 0) {
        if (lpObj && callback) m_remote_video_render_manager->SetRawDataCallBack(render_id, lpObj, callback);
        table->SetRenderNotify(render_id, notify);
        param->render = m_remote_video_render_manager;
        param->device = nullptr;
        param->local = false;
        SetVideoViewPos(param, &param->area);
        m_remote_video_render_manager->SetDisplayMode(render_id, param->mode);
        // Comes last because it copies param->render, and SetBackground passes over entries
        // without one.
        AddViewState(*param);
    }
    CVC_LOG_A("AVShareComponent::CreateRemoteVideoView [%d,%d] render id:%d, view:%d.\n", param->user, param->channel,
              param->render_id, static_cast<int>(reinterpret_cast<RV_UINT>(param->view)));
    return render_id != 0 ? 1 : 0;
}

RV_BOOL AVShareComponent::adjustRemoteVideoRes(RV_UINT32 /*user*/, BYTE /*channel*/, RV_UINT32 renderId,
                                               RV_UINT32 width, RV_UINT32 height) {
    if (!m_remote_video_render_manager) {
        CVC_LOG_A("AVShareComponent::adjustRemoteVideoRes Fail.\n");
        return 0;
    }
    RECT rect{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    m_remote_video_render_manager->SetResolution(renderId, &rect);
    return 1;
}

// Replaces the observer of an existing view without touching the render itself. A view that has no
// table is left alone.
void AVShareComponent::SetRenderNotify(VideoViewInfo* param, WBASE_NOTIFY* notify) {
    CVC_LOG_A("%s()\n", "SetRenderNotify");
    if (!param || param->render_id == 0 || !param->render) {
        CVC_LOG_A("AVShareComponent::SetRenderNotify Fail.\n");
        return;
    }
    // The render manager decides which table is used, not the param->local flag. Nothing is
    // created here, so a missing table gives null.
    RenderNotifyUtilPtr table = param->render == m_remote_video_render_manager
                                    ? m_remote_render_notify_util
                                    : LocalRenderTable(param->channel, false);
    if (table) table->SetRenderNotify(param->render_id, notify);
}

// Takes a view apart in order: the observer is unhooked, the background state dropped, the
// raw-data callback cleared, and the render destroyed last. Destroying it earlier would leave
// callbacks registered for a render that is gone.
void AVShareComponent::DestroyVideoView(VideoViewInfo* param, bool is_remote) {
    CVC_LOG_A("%s()\n", "DestroyVideoView");
    if (!param || param->render_id == 0 || !param->render) {
        CVC_LOG_A("AVShareComponent::DestroyVideoView Fail.\n");
        return;
    }
    RenderNotifyUtilPtr table = param->render == m_remote_video_render_manager
                                    ? m_remote_render_notify_util
                                    : LocalRenderTable(param->channel, false);
    if (table) table->SetRenderNotify(param->render_id, nullptr);
    // Leaves the map before the render is destroyed, so a SetBackground that follows does not
    // address a dead render id.
    if (is_remote) RemoveViewState(*param);
    param->render->SetRawDataCallBack(param->render_id, nullptr, nullptr);
    param->render->DestroyRender(param->render_id);
    CVC_LOG_A("AVShareComponent::DestroyVideoView [render:%d],%d.\n", param->render_id, is_remote);
    // Clearing these makes a second DestroyVideoView, or any other call with this view, stop at
    // its guard.
    param->render_id = 0;
    param->render = nullptr;
    param->device = nullptr;
}

void AVShareComponent::SetVideoViewPos(VideoViewInfo* param, const RECT* rc) {
    CVC_LOG_A("%s()\n", "SetVideoViewPos");
    if (!param || !rc || param->render_id == 0 || !param->render) {
        CVC_LOG_A("AVShareComponent::SetVideoViewPos Fail.\n");
        return;
    }
    // A rectangle without width or height is ignored and the view keeps its last position: {10,
    // 10, 10, 50} has left equal to right and moves nothing.
    if (rc->left == rc->right || rc->top == rc->bottom) {
        CVC_LOG_A("AVShareComponent::SetVideoViewPos Zero Pos.\n");
        return;
    }
    param->render->SetRenderPos(param->render_id, rc);
    CVC_LOG_A("AVShareComponent::SetVideoViewPos :[render:%d],[%d,%d,%d,%d].\n", param->render_id,
              static_cast<int>(rc->left), static_cast<int>(rc->top), static_cast<int>(rc->right),
              static_cast<int>(rc->bottom));
}

// Applies param->show. Besides showing or hiding the render it connects or disconnects the window,
// so a hidden view has no window attached.
void AVShareComponent::ShowVideoView(VideoViewInfo* param) {
    CVC_LOG_A("%s()\n", "ShowVideoView");
    if (!param || param->render_id == 0 || !param->render) {
        CVC_LOG_A("AVShareComponent::ShowVideoView Fail.\n");
        return;
    }
    param->render->ShowRender(param->render_id, param->show ? TRUE : FALSE);
    CVC_LOG_A("AVShareComponent::ShowVideoView [%d,%d],render:%d, view:%d, render id:%d,show:%d.\n", param->user,
              param->channel, static_cast<int>(reinterpret_cast<RV_UINT>(param->render)),
              static_cast<int>(reinterpret_cast<RV_UINT>(param->view)), param->render_id, param->show);
    // Flag 0 changes no state bit, since x | 0 is x. The call is made for its other effect: it
    // copies the view's current group into the state entry.
    UpdateViewState(*param, 0, true);
    if (!param->show) {
        param->render->AttachView(param->render_id, nullptr);
    } else {
        param->render->AttachView(param->render_id, param->view);
        // The display mode is set again after the window has been attached.
        param->render->SetDisplayMode(param->render_id, param->mode);
    }
}

void AVShareComponent::SetVideoDisplayMode(VideoViewInfo* param) {
    CVC_LOG_A("%s()\n", "SetVideoDisplayMode");
    if (!param || param->render_id == 0 || !param->render) {
        CVC_LOG_A("AVShareComponent::SetVideoDisplayMode Fail.\n");
        return;
    }
    CVC_LOG_A("AVShareComponent::SetVideoDisplayMode [%d,%d],render:%d, view:%d, render id:%d,show:%d.mode:%d\n",
              param->user, param->channel, static_cast<int>(reinterpret_cast<RV_UINT>(param->render)),
              static_cast<int>(reinterpret_cast<RV_UINT>(param->view)), param->render_id, param->show, param->mode);
    param->render->SetDisplayMode(param->render_id, param->mode);
}

void AVShareComponent::UpdateDraw(VideoViewInfo* param) {
    CVC_LOG_A("%s()\n", "UpdateDraw");
    if (!param || param->render_id == 0 || !param->render) {
        CVC_LOG_A("AVShareComponent::UpdateDraw Fail.\n");
        return;
    }
    param->render->UpdateRender(param->render_id);
}

// Starts tracking a remote view by its render id; an entry already under that id is overwritten.
void AVShareComponent::AddViewState(const VideoViewInfo& info) {
    if (info.render_id == 0) return;
    WBASELIB::WAutoLock lock(&m_remote_video_state_mutex);
    VideoBackGroundData& entry = m_remote_video_state[info.render_id];
    entry.channel = info.channel;
    entry.user = info.user;
    entry.render = info.render;
    // A new view counts as shown but not yet receiving; RecvVideo adds VS_RECV. The group arrives
    // with the first UpdateViewState.
    entry.state = VS_RENDER;
}

// Sets or clears one state bit and refreshes the group at the same time. With VS_RENDER set,
// turning VS_RECV on leaves both bits set, and turning it off leaves VS_RENDER alone. A render id
// that is not tracked is ignored.
void AVShareComponent::UpdateViewState(const VideoViewInfo& info, RV_UINT32 flag, bool on) {
    if (info.render_id == 0) return;
    WBASELIB::WAutoLock lock(&m_remote_video_state_mutex);
    auto it = m_remote_video_state.find(info.render_id);
    if (it == m_remote_video_state.end()) return;
    it->second.view_group = info.group;
    if (on) {
        it->second.state |= flag;
    } else {
        it->second.state &= ~flag;
    }
}

void AVShareComponent::RemoveViewState(const VideoViewInfo& info) {
    if (info.render_id == 0) return;
    WBASELIB::WAutoLock lock(&m_remote_video_state_mutex);
    m_remote_video_state.erase(info.render_id);
}

// A group that was never set counts as being in the foreground. RecvVideo and PauseVideo call this
// while they hold the same mutex, so that mutex has to allow a second lock by its own thread.
bool AVShareComponent::IsGroupInBackground(RV_UINT group) {
    WBASELIB::WAutoLock lock(&m_remote_video_state_mutex);
    auto it = m_remote_video_background_state.find(group);
    return it != m_remote_video_background_state.end() && it->second;
}

// Starts or stops receiving a remote user's video and brings everything that depends on it into
// line: the view's state bit, the recording side, the background pause and the render id kept with
// the user's channel.
void AVShareComponent::RecvVideo(VideoViewInfo* param, BYTE state) {
    CVC_LOG_A("%s()\n", "RecvVideo");
    if (!param) return;
    CVC_LOG_A("AVShareComponent::RecvVideo [%d,%d] render id:%d, view:%d;state:%d.\n", param->user, param->channel,
              param->render_id, static_cast<int>(reinterpret_cast<RV_UINT>(param->view)), state);
    // 2 is the one value that starts receiving; every other state stops it.
    const bool receive = state == 2;
    UpdateViewState(*param, VS_RECV, receive);
    HRESULT hr = receive ? AVMPCall::StartRecvMedia2(m_avutil, param->user, MEDIA_TYPE_VIDEO, param->channel,
                                                     param->render_id, CHANNELTYPE_UNRELIABLE)
                         : AVMPCall::StopRecvMedia(m_avutil, param->user, MEDIA_TYPE_VIDEO, param->channel);
    // kNoSession is 1 and passes SUCCEEDED, so this also runs when there is no session.
    if (SUCCEEDED(hr)) OnRecordReceiveMedia(param->user, MEDIA_TYPE_VIDEO, param->channel, receive);
    WBASELIB::WAutoLock lock(&m_remote_video_state_mutex);
    // A stream started while its group is in the background is paused at once. Its VS_RECV bit is
    // already set, so SetBackground will resume it when the group returns.
    if (IsGroupInBackground(param->group)) {
        AVMPCall::PauseRecvMedia(m_avutil, param->user, MEDIA_TYPE_VIDEO, param->channel, 1);
    }
    IUserManager* users = Users();
    const RoomUserInfo* known = users ? users->GetUser(param->user) : nullptr;
    if (!known) return;
    // The lookup gives a read-only user, so the change is made on a copy and handed back through
    // ModifyUser.
    RoomUserInfo user = *known;
    auto channel = user.video_channels.find(param->channel);
    if (channel == user.video_channels.end()) return;
    // Records which render shows this channel; 0 means that none does.
    channel->second.render_id = receive ? param->render_id : 0;
    users->ModifyUser(param->user, user);
}

// Acts on remote views; for a local one it ends after the log line. A pause clears the view's
// VS_RENDER bit and a resume sets it again.
void AVShareComponent::PauseVideo(VideoViewInfo* param, bool is_remote, bool pause) {
    CVC_LOG_A("%s()\n", "PauseVideo");
    if (!AVMPCall::IsValid(m_avutil) || !param) {
        CVC_LOG_A("AVShareComponent::PauseVideo %d,%d.\n", is_remote, pause);
        return;
    }
    CVC_LOG_A("AVShareComponent::PauseVideo [%d,%d] render id:%d, view:%d,%d;pause:%d.\n", param->user, param->channel,
              param->render_id, static_cast<int>(reinterpret_cast<RV_UINT>(param->view)), is_remote, pause);
    if (!is_remote) return;
    // Held over both steps, so the group cannot change between the background test and the pause
    // call.
    WBASELIB::WAutoLock lock(&m_remote_video_state_mutex);
    UpdateViewState(*param, VS_RENDER, !pause);
    // The background wins over the caller's wish: a resume (pause false) in a background group
    // still sends 1, while in the foreground it sends 0.
    const int paused = IsGroupInBackground(param->group) ? 1 : (pause ? 1 : 0);
    AVMPCall::PauseRecvMedia(m_avutil, param->user, MEDIA_TYPE_VIDEO, param->channel, paused);
}

// Moves a whole group of remote views to or from the background: streams are paused and renders
// hidden, or both undone. The state bits are read but not changed, so the return to the foreground
// finds what was active before.
void AVShareComponent::SetBackground(RV_UINT group, bool background) {
    CVC_LOG_A("AVShareComponent::SetAllVideoBackground %d,%d.\n", static_cast<int>(group), background);
    WBASELIB::WAutoLock lock(&m_remote_video_state_mutex);
    auto it = m_remote_video_background_state.find(group);
    // An unknown group is already in the foreground, so asking for that is no change, and neither
    // is repeating the stored value. Both end here without touching a stream.
    if ((it == m_remote_video_background_state.end() && !background) ||
        (it != m_remote_video_background_state.end() && it->second == background)) {
        return;
    }
    m_remote_video_background_state[group] = background;
    // The lock stays held during the walk, as another thread adding or erasing a view would
    // invalidate the iteration.
    for (const auto& [render_id, entry] : m_remote_video_state) {
        if (entry.view_group != group || entry.user == 0 || !entry.render || entry.state == 0) continue;
        // The two bits are handled separately: a view that does not receive has no stream to
        // pause, and a view whose VS_RENDER bit is clear stays hidden when the group comes back.
        if (entry.state & VS_RECV) {
            CVC_LOG_A(
                background ? "Pause Recv Media [%d,%d] render id:%d.\n" : "Restore Recv Media [%d,%d] render id:%d.\n",
                entry.user, entry.channel, render_id);
            AVMPCall::PauseRecvMedia(m_avutil, entry.user, MEDIA_TYPE_VIDEO, entry.channel, background ? 1 : 0);
        }
        if ((entry.state & VS_RENDER) && m_remote_video_render_manager) {
            CVC_LOG_A(background ? "Hide Media [%d,%d] render id:%d.\n" : "Show Media [%d,%d] render id:%d.\n",
                      entry.user, entry.channel, render_id);
            m_remote_video_render_manager->ShowRender(render_id, background ? FALSE : TRUE);
        }
    }
}

// Passes the request to the local device object; the component's own reaction is in the On...
// methods, which the device-change hook calls.
void AVShareComponent::SetEnableVideo(bool bEnable) {
    CVC_LOG_A("%s()\n", "SetEnableVideo");
    if (LocalAV()) LocalAV()->SetEnableVideo(bEnable);
}

bool AVShareComponent::SetDefaultVideoDevice(int nID) {
    CVC_LOG_A("%s()\n", "SetDefaultVideoDevice");
    if (!LocalAV() || nID < 0) return false;
    return LocalAV()->SetDefaultVideoDevice(nID);
}

bool AVShareComponent::SetVideoDeviceParam(const VideoParam& param) {
    return LocalAV() ? LocalAV()->ApplyVideoParam(param) : false;
}

bool AVShareComponent::SetVideoDeviceParam(BYTE id, const VideoParam& param) {
    CVC_LOG_A("%s()\n", "SetVideoDeviceParam");
    return LocalAV() ? LocalAV()->ApplyVideoParam(id, param) : false;
}

// index is the camera's position in the list, not its id. With ids 0, 2 and 5, looking for 5 gives
// index 2. Looking for 7 returns false with index 3, the length of the list, and leaves both
// strings as they were.
bool AVShareComponent::GetVideoDeviceInfoByID(BYTE id, RV_INT32& index, RV_STRING& identifier, RV_STRING& name) {
    index = 0;
    for (const auto& c : m_local_video_device.video_device_vector) {
        if (c.id == id) {
            identifier = Utf8Of(c.video_capture_device_info.wszDeviceIdentifier);
            name = Utf8Of(c.video_capture_device_info.wszDeviceName);
            return true;
        }
        ++index;
    }
    return false;
}

void AVShareComponent::GetLocalVideoDevice(std::vector<int>& videoIDVector) {
    videoIDVector.clear();
    for (const auto& c : m_local_video_device.video_device_vector) videoIDVector.push_back(c.id);
}

// The reverse of the index from GetVideoDeviceInfoByID: with ids 0, 2 and 5, index 1 gives id 2.
// An index outside the list gives -1.
int AVShareComponent::GetDeviceIDByIndex(int index) {
    CVC_LOG_A("%s()\n", "GetDeviceIDByIndex");
    const auto& list = m_local_video_device.video_device_vector;
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return -1;
    return list[index].id;
}

// Describes the local cameras: the room's limits come first, then one item for each camera with
// its parameters, name and inputs. Without cameras or settings param stays untouched.
void AVShareComponent::BuildRemoteVideoParam(RemoteVideoParam* param) {
    CVC_LOG_A("%s()\n", "BuildRemoteVideoParam");
    const auto& list = m_local_video_device.video_device_vector;
    IMeetingConfig* config = Config();
    if (!param || list.empty() || !config || !m_meeting_data->meeting_config) return;
    const RoomConfig room = m_meeting_data->meeting_config->GetRoomConfig();
    param->max_video_width = static_cast<RV_INT32>(room.video_width);
    param->max_video_height = static_cast<RV_INT32>(room.video_height);
    // Passed on in the room's own unit; SetRoomVideoSourceMaxParam multiplies the same value by
    // 1000 for the session.
    param->max_bit_rate = static_cast<RV_INT32>(room.video_bitrate);
    param->max_frame_rate = static_cast<RV_INT32>(room.video_framerate);
    param->max_quality = 100;
    param->is_enable_qos = 1;
    RV_INT32 position = 0;
    for (const auto& c : list) {
        RemoteVideoParamItem item;
        // A camera without stored parameters is described with defaults.
        const VideoParam* stored = config->ReadVideoParam(static_cast<RV_BYTE>(c.id));
        if (stored) item.param = *stored;
        // The stored index is replaced by the camera's present position, and the default flag is
        // worked out anew, because both can be outdated in stored parameters.
        item.param.cap_dev_index = position++;
        item.param.is_defCamera = static_cast<RV_UINT32>(c.id) == m_default_video_id ? 1 : 0;
        item.cap_device_name = Utf8Of(c.video_capture_device_info.wszDeviceName);
        if (c.device) {
            const int inputs = c.device->GetVideoInputCount();
            for (int i = 0; i < inputs; ++i) {
                RV_WCHAR input[VIDEO_DEVICE_TEXT_CAPACITY] = {};
                LONG type = 0;
                c.device->GetVideoInputInfo(i, input, VIDEO_DEVICE_TEXT_CAPACITY, &type);
                // Forces an end within the buffer, whatever the device wrote, before the text is
                // converted.
                input[VIDEO_DEVICE_TEXT_CAPACITY - 1] = 0;
                item.input_list.push_back(Utf8Of(input));
            }
        }
        param->param_list.push_back(item);
    }
}

void AVShareComponent::OnSetEnableVideo(bool /*enable*/) {}

// Makes a camera the default: the choice is stored, then kept in the component, then announced. A
// negative id, the present default and an unknown camera end without effect.
void AVShareComponent::OnSetDefaultVideoDevice(int id) {
    if (id < 0 || static_cast<RV_UINT32>(id) == m_default_video_id) return;
    LocalVideoInfo::Container* camera = FindCamera(id);
    IMeetingConfig* config = Config();
    if (!camera || !config) return;
    const RV_STRING identifier = Utf8Of(camera->video_capture_device_info.wszDeviceIdentifier);
    // The choice is stored by device identifier rather than by id, so a camera without one cannot
    // be remembered and is not made the default.
    if (identifier.empty()) return;
    const UserDefaultAVDevice* stored = config->ReadUserDefaultAVDevice();
    UserDefaultAVDevice device = stored ? *stored : UserDefaultAVDevice();
    device.video_capture = identifier;
    config->WriteUserDefaultAVDevice(device);
    // Set before the observer is told, so an observer that asks the component during the call
    // finds the new default.
    m_default_video_id = static_cast<RV_UINT32>(id);
    if (m_default_video_device_notify) m_default_video_device_notify->OnDefaultVideoDeviceChange(m_default_video_id);
}

void AVShareComponent::OnApplyVideoParam(int id, const VideoParam& param) {
    CVC_LOG_A("%s()\n", "OnApplyVideoParam");
    IMeetingConfig* config = Config();
    if (!FindCamera(id) || !config) {
        CVC_LOG_A("UseVideoParam  nIndex = %d Failed.\n", id);
        return;
    }
    config->WriteVideoParam(static_cast<RV_BYTE>(param.cap_dev_index & 0xFF), param);
    // Outside a room the parameters are stored and nothing more happens; with a room id and a
    // session holder they also reach the running source.
    if (!m_meeting_data->meeting_config || m_meeting_data->meeting_config->GetRoomInfo().id == 0 || !m_avutil) return;
    CVC_LOG_A("EnableAutoAdjust:Device: %d,WndAuto:%d.\n", id, param.wnd_auto_adjust);
    CVC_LOG_A("EnableAdaptiveBandwidth:Device: %d,Modal:%d.\n", id, static_cast<int>(param.video_modal));
    AVMPCall::EnableWinSizeAdaptive(m_avutil, MEDIA_TYPE_VIDEO, static_cast<BYTE>(id), param.wnd_auto_adjust);
    SetRoomVideoSourceMaxParam(static_cast<RV_BYTE>(id));
}

// Applies SetVideoSource to a whole list, provided the client's default room settings allow video.
// Otherwise neither adding nor removing takes place.
void AVShareComponent::SetAllVideoSource(const VDContainerVector& list, bool add) {
    const ClientConfig* client = GetClientConfig();
    if (!client || !client->default_room_config.enable_video || list.empty()) return;
    for (const auto& c : list) SetVideoSource(c, add);
}

void AVShareComponent::SetVideoSource(const LocalVideoInfo::Container& container, bool add) {
    CVC_LOG_A("%s()\n", "SetVideoSource");
    // The session is tested up front because AddSource2 answers a missing one with 1, which the
    // FAILED test below would take for success.
    if (!container.device || container.id == kNoCameraId || !AVMPCall::IsValid(m_avutil)) return;
    const BYTE id = static_cast<BYTE>(container.id);
    // Removing comes first even when adding, so a camera that is registered already is replaced
    // rather than added twice. With add false this is the whole job.
    AVMPCall::RemoveSource(m_avutil, MEDIA_TYPE_VIDEO, id);
    if (!add) return;
    if (FAILED(AVMPCall::AddSource2(m_avutil, MEDIA_TYPE_VIDEO, id, container.device, CHANNELTYPE_UNRELIABLE))) {
        CVC_LOG_A("add video device failed.\n");
        return;
    }
    SetRoomVideoSourceMaxParam(id);
}

// Caps a video source at the room's size, frame rate and bit rate. It serves cameras as well as
// the shared media file, which differ just in the id.
void AVShareComponent::SetRoomVideoSourceMaxParam(RV_BYTE id) {
    if (!m_meeting_data || !m_meeting_data->meeting_config) return;
    const RoomConfig room = m_meeting_data->meeting_config->GetRoomConfig();
    VideoMaxParam max;
    max.nMaxWidth = static_cast<RV_INT32>(room.video_width);
    max.nMaxHeight = static_cast<RV_INT32>(room.video_height);
    max.nMaxFrameRate = static_cast<RV_INT32>(room.video_framerate);
    // The room's value is scaled by 1000: 800 becomes 800000.
    max.nMaxBitrate = static_cast<RV_INT32>(room.video_bitrate * 1000);
    AVMPCall::SetVideoSourceMaxParam(m_avutil, id, &max);
}

HRESULT AVShareComponent::CreateRemoteRenderComponent() {
    CVC_LOG_A("%s()\n", "CreateRemoteRenderComponent");
    const ClientConfig* client = GetClientConfig();
    // Returns success without a manager when video is off, so a result of 0 does not promise that
    // remote views can be made; CreateRemoteVideoView tests the pointer itself.
    if (!client || !client->default_room_config.enable_video || !m_factory) return 0;
    IVideoRenderManager* render = nullptr;
    HRESULT hr = m_factory->CreateComponent(CLSID_VideoRenderManager, IID_IVideoRenderManager, nullptr,
                                            reinterpret_cast<void**>(&render));
    if (FAILED(hr)) {
        CVC_LOG_A("Create Remote VideoRenderManager Failed.\n");
        if (render) render->Release();
        return hr;
    }
    m_remote_video_render_manager = render;
    return hr;
}

// Brings up the local cameras: it copies the camera list from the hub, registers the cameras as
// sources and enters them as video channels of the local user. With video switched off it succeeds
// without doing anything; with video on and no camera it returns E_FAIL.
HRESULT AVShareComponent::CreateVideoComponent() {
    CVC_LOG_A("%s()\n", "CreateVideoComponent");
    const ClientConfig* client = GetClientConfig();
    if (!client || !client->default_room_config.enable_video) return 0;
    AppAVDevice* hub = CVApplication::GetInstance()->GetAppComponent()->GetAppAVDevice();
    if (hub) hub->GetAppVideo()->CopyVideoInfo(&m_local_video_device);
    // A snapshot, so the loop below does not depend on the component's list staying unchanged
    // while it calls out.
    const VDContainerVector cameras = m_local_video_device.video_device_vector;
    if (cameras.empty()) return E_FAIL;
    SetAllVideoSource(cameras, true);
    IMeetingConfig* config = Config();
    IUserManager* users = Users();
    const RoomConfig room =
        m_meeting_data->meeting_config ? m_meeting_data->meeting_config->GetRoomConfig() : RoomConfig();
    // The sources are registered by now; this leaves out just the user's channels and still
    // reports success.
    if (!cameras.front().device || !room.enable_video || !config || !users) return 0;
    const RoomUserInfo* local = users->GetLocalUser();
    RoomUserInfo user = local ? *local : RoomUserInfo();
    for (const auto& c : cameras) {
        // A room limited to one video publishes the default camera alone. With ids 0 and 1 and
        // default 1, camera 0 is skipped.
        if (!room.enable_multi_video && static_cast<RV_UINT32>(c.id) != m_default_video_id) continue;
        VideoChannel channel;
        channel.id = static_cast<RV_BYTE>(c.id);
        channel.operation = DO_ADD;
        // A camera without stored parameters starts from the defaults.
        const VideoParam* stored = config->ReadVideoParam(channel.id);
        VideoParam param = stored ? *stored : VideoParam();
        param.is_defCamera = static_cast<RV_UINT32>(c.id) == m_default_video_id ? 1 : 0;
        // Written back so that the stored copy carries the present default flag, and so that a
        // camera without stored parameters gets an entry.
        config->WriteVideoParam(channel.id, param);
        // The channel counts as having video when the device accepted its parameters.
        channel.is_have_video = SetVideoDeviceParam(channel.id, param) ? 1 : 0;
        // With virtual channels in use the channel keeps its default name and identifier.
        if (!client->is_use_virtual_channel) {
            channel.name = Utf8Of(c.video_capture_device_info.wszDeviceName);
            channel.identifier = Utf8Of(c.video_capture_device_info.wszDeviceIdentifier);
        }
        // In a single-video room a user who already has one channel gets no second one; the loop
        // ends before the insert.
        if (!room.enable_multi_video && user.video_channels.size() == 1) break;
        // insert does not overwrite: a channel already present under this id keeps its old
        // contents.
        user.video_channels.insert({channel.id, channel});
        user.default_video_dev = static_cast<RV_INT32>(m_default_video_id);
        // The user is written after every added camera, both as the local user and in the user
        // list, so the two agree.
        users->SetLocalUser(&user);
        users->ModifyUser(users->GetLocalUserID(), user);
    }
    CVC_LOG_A("Finished initialize video device.\n");
    return 0;
}

void AVShareComponent::OnVideoDeviceChange(const VDContainerVector& add, const VDContainerVector& remove) {
    CVC_LOG_A("%s()\n", "OnVideoDeviceChange");
    CVC_LOG_A("AVShareComponent::OnVideoDeviceChange:add:%d,remove:%d.\n", static_cast<int>(add.size()),
              static_cast<int>(remove.size()));
    // Ownership of both copies goes along with the message; OnVideoDeviceChangeMessage takes it
    // over.
    PostDeviceChange(2, std::make_unique<HeldCameras>(add), std::make_unique<HeldCameras>(remove));
}

// The second half of OnVideoDeviceChange, running on the meeting thread: it refreshes the camera
// list, updates the sources, restores stored parameters and finally tells the observer.
void AVShareComponent::OnVideoDeviceChangeMessage(LPARAM l, RV_UINT userdata) {
    // The copies' references go when these do, after the observers were told.
    std::unique_ptr<HeldCameras> held_added(reinterpret_cast<HeldCameras*>(l));
    // Both pointers are wrapped before either is tested, so if one is null the other is still
    // freed.
    std::unique_ptr<HeldCameras> held_removed(reinterpret_cast<HeldCameras*>(userdata));
    if (!held_added || !held_removed) return;
    const VDContainerVector& added = held_added->Cameras();
    const VDContainerVector& removed = held_removed->Cameras();
    AppAVDevice* hub = CVApplication::GetInstance()->GetAppComponent()->GetAppAVDevice();
    if (hub) hub->GetAppVideo()->CopyVideoInfo(&m_local_video_device);
    // Removal goes first. If a new camera takes over the id of a pulled one, the opposite order
    // would remove the source just added. The lists of the change are used here, as a pulled
    // camera may no longer be in the refreshed list.
    SetAllVideoSource(removed, false);
    SetAllVideoSource(added, true);
    IMeetingConfig* config = Config();
    for (const auto& c : m_local_video_device.video_device_vector) {
        // Applies to cameras marked add_available_dev that have stored parameters; the others keep
        // their present settings.
        const VideoParam* stored =
            config && c.add_available_dev ? config->ReadVideoParam(static_cast<RV_BYTE>(c.id)) : nullptr;
        if (stored) SetVideoDeviceParam(static_cast<BYTE>(c.id), *stored);
    }
    // Told last, when the list and the sources already reflect the change. The cameras in both
    // lists are still referenced by the held copies during this call.
    if (m_meetingVideo_device_notify) m_meetingVideo_device_notify->OnVideoDeviceChange(added, removed);
}

}  // namespace meetingcore
