#pragma once
// Creator hooks for the parts of the application and of each meeting that
// the layers above runtime build (devices, protocol, share, room). Runtime
// never includes those layers: it holds their objects by the forward-declared
// class, creates and deletes them through these hooks and reaches them
// through the hooks' `view` (a MeetingCore interface) or the named operation.
//
// The hooks are filled once, on the GUI thread, before CVApplication::Init
// (InstallMeetingParts() of "assembly/MeetingAssembly.h" does it for the
// program and the tests), and read afterwards without a lock. A hook left
// empty leaves its slot empty: the operation that needs it returns its
// failure value and the rest goes on.
//
// A layer installs a part with InstallPart, which supplies `destroy` (delete)
// and `view` (the implicit conversion) from the complete class:
//   InstallPart(&MeetingParts().user_manager, [] { return new MeetingUserManager(); });
// and sets any further operation of the hook with a lambda of its own.
#include <functional>
#include <list>
#include <map>
#include <string>
#include <utility>

#include "MeetingCore/AVParamRecords.h"
#include "MeetingCore/ClientRecords.h"
#include "MeetingCore/RoleRecords.h"
#include "wbaselib/wintypes.h"

struct IComponentFactory;
struct ITamblin2;

namespace commonutil {
class MessageDispatcher;
class IMsgHandler;
}  // namespace commonutil

namespace meetingcore {

class IAction;
class IAppComponent;
class IAppShareComponent;
class IAudioTest;
class IAVShareComponent;
class ICallUserManager;
class IEntranceServerAction;
class IFileShareComponent;
class ILocalAVDevice;
class IRolePermissionEngine;
class IStartupMeetingAction;
class IUserManager;

// The parts, each built by its own layer.
class AppAVDevice;               // devices: the local device hub
class AudioTestImpl;             // devices: the audio test
class AppShareComponent;         // devices: screen share
class ServerMsgProcessor;        // protocol: one server link
class EntranceServer;            // protocol: the entrance-server action
class AVShareComponent;          // share: audio and video
class FileShareComponent;        // share: file server and whiteboard
class MeetingLocalVideoPolling;  // share: local video polling
class MeetingUserManager;        // room: the meeting's users
class CCallUserManager;          // room: called telephone and terminal users
class RolePermissionEngine;      // room: roles and rights
class StartupMeeting;            // room: the join sequence (SwitchMeeting for a group room)
class MeetingRoom;               // room: the room and its feature actions
class MeetingDataContainer;

// The permission list of one user as the meeting server sends it, and the
// map of such lists by user id that the role-permission engine takes.
typedef std::list<std::pair<std::string, PermissionState>> UserPermissionList;
typedef std::map<RV_UINT32, UserPermissionList> UserPermissionMap;

// create: a new object, null when none can be made (the caller then goes on
// without it). destroy: frees what create made. view: the object's
// interface face (no reference, same lifetime).
template <class T, class View, class... Args>
struct PartHook {
    std::function<T*(Args...)> create;
    std::function<void(T*)> destroy;
    std::function<View*(T*)> view;

    bool Installed() const { return create && destroy; }
    T* Create(Args... args) const { return Installed() ? create(args...) : nullptr; }
    // Frees *object when present and clears it.
    void Destroy(T** object) const {
        if (*object && destroy) destroy(*object);
        *object = nullptr;
    }
    View* ViewOf(T* object) const { return object && view ? view(object) : nullptr; }
};

// Fills create, destroy (delete) and view (implicit conversion of T* to
// View*). Only where T is complete: the layer that builds T.
template <class T, class View, class... Args, class Creator>
void InstallPart(PartHook<T, View, Args...>* hook, Creator creator) {
    hook->create = std::move(creator);
    hook->destroy = [](T* object) { delete object; };
    hook->view = [](T* object) -> View* { return object; };
}

// One device change that a meeting hands to its audio/video share component
// (the operation of that name with that argument).
struct AVShareDeviceChange {
    enum Kind {
        SET_ENABLE_CAP_DEVICE,     // enable
        SET_CAP_VOLUME,            // value
        APPLY_CAP_DEVICE,          // value: device index
        SET_ENABLE_PLAY_DEVICE,    // enable
        SET_PLAY_VOLUME,           // value
        APPLY_PLAY_DEVICE,         // value: device index
        APPLY_AUDIO_PARAM,         // audio
        SET_ENABLE_VIDEO,          // enable
        SET_DEFAULT_VIDEO_DEVICE,  // id
        APPLY_VIDEO_PARAM,         // id, video
    };
    Kind kind;
    bool enable = false;
    RV_UINT32 value = 0;
    RV_INT32 id = 0;
    const AudioParam* audio = nullptr;
    const VideoParam* video = nullptr;
};

// The room's feature actions as IAction pointers, one per MeetingActionType
// 1-20 (0 is the room itself); null while the room has not made them.
struct MeetingRoomFeatures {
    IAction* role_permission = nullptr;       // 1  m_meeting_role_permission
    IAction* meeting_control = nullptr;       // 2  m_meeting_control
    IAction* user_control = nullptr;          // 3  m_user_control
    IAction* lock_room = nullptr;             // 4  m_lock_meeting
    IAction* room_char = nullptr;             // 5  m_room_char
    IAction* water_mark = nullptr;            // 6  m_water_mark
    IAction* roll_call = nullptr;             // 7  m_roll_call
    IAction* message = nullptr;               // 8  m_meeting_msg
    IAction* file = nullptr;                  // 9  m_meeting_file
    IAction* media_share = nullptr;           // 10 m_media_share
    IAction* app_share = nullptr;             // 11 m_app_share
    IAction* vote_share = nullptr;            // 12 m_vote_share
    IAction* audio_share = nullptr;           // 13 m_audio_share
    IAction* video_share = nullptr;           // 14 m_video_share
    IAction* ptz_camera_control = nullptr;    // 15 m_yt_camera_control
    IAction* virtual_video_device = nullptr;  // 16 m_virtual_video_dev
    IAction* av_mix_config = nullptr;         // 17 m_av_mix_config
    IAction* terminal_invite = nullptr;       // 18 m_terminal_invite
    IAction* group_meeting = nullptr;         // 19 m_group_meeting
    IAction* meeting_recorder = nullptr;      // 20 m_meeting_recorder
};

struct MeetingPartFactories {
    // ---- devices (application-wide, AppComponent) ----

    // The local device hub. pre_init: AppAVDevice::PreInit (0 on success);
    // init: AppAVDevice::Init on the application dispatcher; release:
    // AppAVDevice::Release before destroy; check_change:
    // AppAVDevice::CheckAVDeviceChange(audio, video).
    struct DeviceHubHook : PartHook<AppAVDevice, ILocalAVDevice> {
        std::function<RV_INT32(AppAVDevice*)> pre_init;
        std::function<void(AppAVDevice*, commonutil::MessageDispatcher*)> init;
        std::function<void(AppAVDevice*)> release;
        std::function<bool(AppAVDevice*, bool, bool)> check_change;
    } device_hub;

    // The audio test. init: AudioTestImpl::Init(application dispatcher).
    struct AudioTestHook : PartHook<AudioTestImpl, IAudioTest> {
        std::function<void(AudioTestImpl*, commonutil::MessageDispatcher*)> init;
    } audio_test;

    // Fills the camera, microphone and speaker names of a terminal
    // description from the local devices (AVDeviceUtil::GetTerminalAVDeviceInfo).
    std::function<void(IAppComponent*, TerminalDeviceInfo*)> terminal_device_info;

    // ---- protocol ----

    // One server link with its event process: create(true) the front-server
    // link over a FrontServerEventProcess, create(false) the meeting-server
    // link over a MeetingServerEventProcess. init: ServerMsgProcessor::Init
    // on the meeting dispatcher; session_id: GetSessionID (0 without one);
    // init_test_user_enter: InitTestUserEnter, once from the container's Init.
    struct ServerLinkHook : PartHook<ServerMsgProcessor, commonutil::IMsgHandler, bool> {
        std::function<bool(ServerMsgProcessor*, commonutil::MessageDispatcher*)> init;
        std::function<RV_UINT16(ServerMsgProcessor*)> session_id;
        std::function<void(ServerMsgProcessor*)> init_test_user_enter;
    } server_link;

    // The entrance-server action on the application dispatcher.
    PartHook<EntranceServer, IEntranceServerAction, commonutil::MessageDispatcher*> entrance_server;

    // ---- share (per meeting, made by MeetingDataContainer::Init) ----
    // Each create makes the object and runs its Init with the arguments; a
    // non-zero Init result deletes it and gives null.

    // AppShareComponent::Init(factory, transport, container, dispatcher).
    PartHook<AppShareComponent, IAppShareComponent, IComponentFactory*, ITamblin2*, MeetingDataContainer*,
             commonutil::MessageDispatcher*>
        app_share;

    // AVShareComponent::Init(dispatcher, container). device_change: the
    // component's operation named by the change.
    struct AVShareHook
        : PartHook<AVShareComponent, IAVShareComponent, commonutil::MessageDispatcher*, MeetingDataContainer*> {
        std::function<void(AVShareComponent*, const AVShareDeviceChange&)> device_change;
    } av_share;

    // FileShareComponent::Init(factory, container, dispatcher).
    PartHook<FileShareComponent, IFileShareComponent, IComponentFactory*, MeetingDataContainer*,
             commonutil::MessageDispatcher*>
        file_share;

    // MeetingLocalVideoPolling::Init(container, dispatcher); no view.
    PartHook<MeetingLocalVideoPolling, void, MeetingDataContainer*, commonutil::MessageDispatcher*> video_polling;

    // ---- room (per meeting) ----

    PartHook<MeetingUserManager, IUserManager> user_manager;
    PartHook<CCallUserManager, ICallUserManager> call_user_manager;

    // create: a new engine with RolePermissionEngine::Init(container) run
    // (its result is not tested). update_permission: OnUpdateUserPermission.
    struct RoleEngineHook : PartHook<RolePermissionEngine, IRolePermissionEngine, MeetingDataContainer*> {
        std::function<void(RolePermissionEngine*, const UserPermissionMap&)> update_permission;
    } role_engine;

    // create(container, dispatcher, group room): a SwitchMeeting for a group
    // room, else a StartupMeeting.
    PartHook<StartupMeeting, IStartupMeetingAction, MeetingDataContainer*, commonutil::MessageDispatcher*, bool>
        startup;

    // create(container): the room. view: the room itself as IAction
    // (MAT_MEETING_STATE); features: its feature objects.
    struct MeetingRoomHook : PartHook<MeetingRoom, IAction, MeetingDataContainer*> {
        std::function<void(MeetingRoom*, MeetingRoomFeatures*)> features;
    } meeting_room;
};

// The process's hooks; filled before CVApplication::Init.
MeetingPartFactories& MeetingParts();
// Empties every hook (tests).
void ResetMeetingParts();

}  // namespace meetingcore
