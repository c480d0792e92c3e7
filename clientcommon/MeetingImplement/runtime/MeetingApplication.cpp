/*
 * Assembles one meeting out of a work pump, a message dispatcher, a data container and the parts
 * made by the MeetingParts factories, and takes it apart again. Create builds them in order of
 * dependence and Destroy stops the dispatcher before anything it serves goes away.
 * InitMeetingComponent and UnInit pass through to the container. The remaining methods hand out
 * views of the startup and room parts, create the meeting manager on first request, and turn audio
 * and video device events into one change record for the sharing part.
 */
#include "runtime/MeetingApplication.h"

#include "CommonUtil/IPumpFactory.h"
#include "CommonUtil/MessageDispatcher.h"
#include "IComponentFactory.h"
#include "MeetingCore/IMeetingManager.h"
#include "frameworksdk/CVCLogUtil.h"
#include "runtime/CVApplication.h"
#include "wbaselib/ComRef.h"

namespace meetingcore {

namespace {

// Looked up on each use and not kept. It may be null, which both Create and ReturnPump check for.
threadpump::IMsgPumpFactory* PumpFactory() {
    return CVApplication::GetInstance()->GetAppComponent()->AppMsgPumpFactory();
}

// The room's feature of a type 1-20; null for any other type.
IAction* FeatureOf(const MeetingRoomFeatures& f, MeetingActionType type) {
    switch (type) {
        case MAT_ROLE_PERMISSION: return f.role_permission;
        case MAT_MEETING_CONTROL: return f.meeting_control;
        case MAT_USER_CONTROL: return f.user_control;
        case MAT_LOCK_ROOM: return f.lock_room;
        case MAT_ROOMCHAR: return f.room_char;
        case MAT_WATERMARK: return f.water_mark;
        case MAT_ROLLCALL: return f.roll_call;
        case MAT_MESSAGE: return f.message;
        case MAT_FILE: return f.file;
        case MAT_MEDIA_SHARE: return f.media_share;
        case MAT_APP_SHARE: return f.app_share;
        case MAT_VOTE_SHARE: return f.vote_share;
        case MAT_AUDIO_SHARE: return f.audio_share;
        case MAT_VIDEO_SHARE: return f.video_share;
        case MAT_PTZ_CAMERA_CONTROL: return f.ptz_camera_control;
        case MAT_VIRTUAL_VIDEO_DEVICE: return f.virtual_video_device;
        case MAT_AVMIX_CONFIG: return f.av_mix_config;
        case MAT_TERMINAL_INVITE: return f.terminal_invite;
        case MAT_GROUP_MEETING: return f.group_meeting;
        case MAT_MEETING_RECORDER: return f.meeting_recorder;
        default: return nullptr;
    }
}

}  // namespace

// The container is made here and not in Create. Destroy deletes it for good, so an object that was
// destroyed cannot be created again: Create then fails at its container check.
MeetingApplication::MeetingApplication() : m_current_meeting(new MeetingDataContainer()) {}

MeetingApplication::~MeetingApplication() {
    CVC_LOG_A("%s()\n", "~MeetingApplication");
    Destroy();
}

void MeetingApplication::ReturnPump(commonutil::IMsgPump** pump) {
    threadpump::IMsgPumpFactory* factory = PumpFactory();
    // The pointer is cleared even when there is no factory to take the pump, so the same pump is
    // not handed back twice.
    if (*pump && factory) factory->DestroyMsgPump(pump);
    *pump = nullptr;
}

bool MeetingApplication::Create(commonutil::IMsgPump* parent_pump, MeetingApplication* main_meeting) {
    if (m_is_created) return true;
    if (!parent_pump && !main_meeting) return false;
    // A group room may come without a pump of its own for the parent side; it then uses the one
    // its main room was created with.
    if (!parent_pump) parent_pump = main_meeting->m_parent_pump;
    threadpump::IMsgPumpFactory* factory = PumpFactory();
    commonutil::IMsgPump* pump = m_work_pump;
    // The new pump stays in a local variable until nothing can fail any more. Each failure below
    // returns it itself, and Destroy, which looks at m_work_pump, finds nothing left to return.
    if (!pump && (!factory || !factory->CreateMsgPump(commonutil::PA_REPEATER, &pump) || !pump)) return false;
    m_work_pump = nullptr;
    if (!m_msg_dispatcher) m_msg_dispatcher = new commonutil::MessageDispatcher();
    if (!m_msg_dispatcher->SetMsgPump(pump, parent_pump)) {
        // The dispatcher holds the pump already: it lets go before the factory frees it.
        m_msg_dispatcher->StopDispatch();
        ReturnPump(&pump);
        return false;
    }
    MeetingDataContainer* main_data = main_meeting ? main_meeting->m_current_meeting : nullptr;
    if (!m_current_meeting || !m_current_meeting->Create(m_msg_dispatcher, main_data)) {
        // Undone in the same order as above: dispatcher stopped, then pump returned. The
        // dispatcher object itself is kept, for another Create or for Destroy to delete.
        m_msg_dispatcher->StopDispatch();
        ReturnPump(&pump);
        return false;
    }
    // No step from here on makes Create fail, so the members are filled in only now and a failed
    // attempt leaves them unset.
    m_main_meeting_room = main_meeting;
    m_parent_pump = parent_pump;
    m_work_pump = pump;

    const MeetingPartFactories& parts = MeetingParts();
    for (ServerMsgProcessor* link : {m_current_meeting->front_server, m_current_meeting->meeting_server}) {
        // A link without a handler view is simply not registered.
        if (commonutil::IMsgHandler* handler = parts.server_link.ViewOf(link))
            m_msg_dispatcher->RegistMsgHandler(handler);
    }
    m_startup = parts.startup.Create(m_current_meeting, m_msg_dispatcher, main_meeting != nullptr);
    m_meetingroom = parts.meeting_room.Create(m_current_meeting);
    m_is_created = true;
    return true;
}

void MeetingApplication::Destroy() {
    CVC_LOG_A("%s()\n", "Destroy");
    // Dispatching stops before the pump goes back, since the dispatcher still holds that pump. The
    // destructor runs this whole method again after an explicit Destroy, so the pointers are
    // tested or cleared on the way.
    if (m_msg_dispatcher) m_msg_dispatcher->StopDispatch();
    if (m_work_pump) ReturnPump(&m_work_pump);
    if (m_meeting_manager) {
        // Every room that asked for one shuts it down: a group room's would
        // otherwise never be released.
        m_meeting_manager->Stop();
        m_meeting_manager->UnInit();
        m_meeting_manager->Release();
        m_meeting_manager = nullptr;
    }
    const MeetingPartFactories& parts = MeetingParts();
    // Both parts were created on the container, so they go before it. The dispatcher was given to
    // the container and to the startup part, and is therefore deleted after them.
    parts.meeting_room.Destroy(&m_meetingroom);
    parts.startup.Destroy(&m_startup);
    delete m_current_meeting;
    m_current_meeting = nullptr;
    m_main_meeting_room = nullptr;
    delete m_msg_dispatcher;
    m_msg_dispatcher = nullptr;
    m_is_created = false;
}

IAppComponent* MeetingApplication::GetAppComponent() { return CVApplication::GetInstance()->GetComponent(); }

IAppConfig* MeetingApplication::GetAppConfig() { return CVApplication::GetInstance()->GetConfig(); }

bool MeetingApplication::InitMeetingComponent() {
    // Needs the dispatcher that Create makes. After Destroy the container is gone and the answer
    // is false.
    return m_current_meeting ? m_current_meeting->Init(m_msg_dispatcher) : false;
}

void MeetingApplication::UnInit() {
    if (m_current_meeting) m_current_meeting->UnInit();
}

IUnknown* MeetingApplication::GetMeetingManager() {
    IComponentFactory* factory = m_current_meeting ? m_current_meeting->app_factory : nullptr;
    // Created on the first request and reused from then on; a failed attempt leaves the member
    // null, so the next call tries again. The returned pointer carries no reference of its own:
    // the one held here is released in Destroy, and a caller that keeps the pointer longer must
    // add one.
    if (!m_meeting_manager && factory) {
        // A creation that reports failure but hands back an object has it released here.
        WBASELIB::ComRef<IMeetingManager> manager;
        HRESULT hr = factory->CreateComponent(CLSID_MeetingManager, IID_MeetingManager, nullptr, manager.PutVoid());
        if (FAILED(hr) || !manager) {
            CVC_LOG_A("MeetingApplication::GetMeetingManager CreateComponent failed,hr = %08x.\n",
                      static_cast<unsigned>(hr));
        } else {
            m_meeting_manager = manager.Detach();
        }
    }
    return m_meeting_manager;
}

IStartupMeetingAction* MeetingApplication::GetStartupAction() { return MeetingParts().startup.ViewOf(m_startup); }

IAction* MeetingApplication::GetMeetingRoomAction(MeetingActionType type) {
    const auto& room = MeetingParts().meeting_room;
    if (!m_meetingroom) return nullptr;
    if (type == MAT_MEETING_STATE) return room.ViewOf(m_meetingroom);
    // The meeting state is the room part itself and was answered above. Other types are features,
    // so the range is checked before the room is asked to fill in its whole feature set, from
    // which one entry is picked.
    if (type < MAT_MEETING_STATE || type > MAT_MEETING_RECORDER || !room.features) return nullptr;
    MeetingRoomFeatures features;
    room.features(m_meetingroom, &features);
    return FeatureOf(features, type);
}

void MeetingApplication::ForwardDeviceChange(AVShareDeviceChange::Kind kind, bool enable, RV_UINT32 value, RV_INT32 id,
                                             const AudioParam* audio, const VideoParam* video) {
    const auto& hook = MeetingParts().av_share;
    if (!m_current_meeting || !m_current_meeting->av_share || !hook.device_change) return;
    // The kind tells which of the other fields carry meaning; the rest hold fillers. audio and
    // video are addresses of the caller's parameters, guaranteed only for the length of this call.
    // Without a sharing part or a hook the event is dropped silently.
    AVShareDeviceChange change{kind};
    change.enable = enable;
    change.value = value;
    change.id = id;
    change.audio = audio;
    change.video = video;
    hook.device_change(m_current_meeting->av_share, change);
}

using Change = AVShareDeviceChange;

void MeetingApplication::OnSetEnableCapDevice(bool enable) {
    ForwardDeviceChange(Change::SET_ENABLE_CAP_DEVICE, enable);
}
void MeetingApplication::OnSetCapVolume(RV_UINT32 volume) {
    // A volume of 80 travels as kind SET_CAP_VOLUME with value 80; the false before it only fills
    // the enable field.
    ForwardDeviceChange(Change::SET_CAP_VOLUME, false, volume);
}
void MeetingApplication::OnApplyCapDevice(RV_UINT32 index) {
    ForwardDeviceChange(Change::APPLY_CAP_DEVICE, false, index);
}
void MeetingApplication::OnSetEnablePlayDevice(bool enable) {
    ForwardDeviceChange(Change::SET_ENABLE_PLAY_DEVICE, enable);
}
void MeetingApplication::OnSetPlayVolume(RV_UINT32 volume) {
    ForwardDeviceChange(Change::SET_PLAY_VOLUME, false, volume);
}
void MeetingApplication::OnApplyPlayDevice(RV_UINT32 index) {
    ForwardDeviceChange(Change::APPLY_PLAY_DEVICE, false, index);
}
void MeetingApplication::OnApplyAudioParam(const AudioParam& param) {
    ForwardDeviceChange(Change::APPLY_AUDIO_PARAM, false, 0, 0, &param);
}
void MeetingApplication::OnSetEnableVideo(bool enable) { ForwardDeviceChange(Change::SET_ENABLE_VIDEO, enable); }
void MeetingApplication::OnSetDefaultVideoDevice(RV_INT32 id) {
    // Video devices are named by the signed id field, not by value: device 2 goes out with value 0
    // and id 2.
    ForwardDeviceChange(Change::SET_DEFAULT_VIDEO_DEVICE, false, 0, id);
}
void MeetingApplication::OnApplyVideoParam(RV_INT32 id, const VideoParam& param) {
    ForwardDeviceChange(Change::APPLY_VIDEO_PARAM, false, 0, id, nullptr, &param);
}

}  // namespace meetingcore
