/*
 * Owns the parts of one meeting and builds them in stages: the constructor makes the two server
 * links, Create the managers, configuration store and role engine, and Init the share components
 * and video polling, which need what Create made. Apart from the configuration store, parts are
 * made, viewed and destroyed through the factory table of MeetingParts(). The two update methods
 * carry the results of joining into the configuration store, the application's configuration, the
 * user manager and the role engine. The remaining methods keep the meeting's file list, with the
 * guid as its key.
 */
#include "runtime/MeetingDataContainer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "MeetingCore/IUserManager.h"
#include "frameworksdk/CVCLogUtil.h"
#include "runtime/CVApplication.h"
#include "runtime/MeetingConfig.h"

namespace meetingcore {

namespace {

// Text into a fixed array, cut to fit with its terminator.
template <size_t N>
void CopyText(char (&to)[N], const std::string& from) {
    // Leaves one byte for the terminator: with an array of 8, a text of 10 bytes is cut to 7 and
    // the 0 goes to index 7. An empty text leaves just the terminator.
    size_t n = std::min(from.size(), N - 1);
    std::memcpy(to, from.data(), n);
    to[n] = 0;
}

}  // namespace

// The links exist before Create, which then attaches them to the dispatcher. The flag tells the
// factory which of the two to make.
MeetingDataContainer::MeetingDataContainer() {
    const auto& link = MeetingParts().server_link;
    front_server = link.Create(true);
    meeting_server = link.Create(false);
}

MeetingDataContainer::~MeetingDataContainer() {
    // The share components and the polling point at the store and the
    // managers, and unregister from them when they go: they go first.
    UnInit();
    // What Create made goes next and the links from the constructor go last, so the links are
    // still there while the managers and the role engine are destroyed.
    const MeetingPartFactories& parts = MeetingParts();
    parts.user_manager.Destroy(&user_manager);
    delete meeting_config;
    meeting_config = nullptr;
    parts.call_user_manager.Destroy(&call_user_manager);
    parts.role_engine.Destroy(&role_permission_engine);
    parts.server_link.Destroy(&meeting_server);
    parts.server_link.Destroy(&front_server);
    meeting_file_list.clear();
}

// The conversion from the held part to its public interface is left to the factory table's ViewOf.
// GetMeetingConfig needs no such step, because MeetingConfig itself is known here.
IAppShareComponent* MeetingDataContainer::GetAppShareComponent() { return MeetingParts().app_share.ViewOf(app_share); }
IAVShareComponent* MeetingDataContainer::GetAVShareComponent() { return MeetingParts().av_share.ViewOf(av_share); }
IFileShareComponent* MeetingDataContainer::GetFileShareComponent() {
    return MeetingParts().file_share.ViewOf(file_share);
}
IUserManager* MeetingDataContainer::GetUserManager() { return MeetingParts().user_manager.ViewOf(user_manager); }
ICallUserManager* MeetingDataContainer::GetCallUserManager() {
    return MeetingParts().call_user_manager.ViewOf(call_user_manager);
}
IMeetingConfig* MeetingDataContainer::GetMeetingConfig() { return meeting_config; }
IRolePermissionEngine* MeetingDataContainer::GetRolePermissionEngine() {
    return MeetingParts().role_engine.ViewOf(role_permission_engine);
}

// Gives 0 when there is no meeting link or the factory table has no session_id hook.
RV_UINT32 MeetingDataContainer::GetMainSessionID() {
    const auto& link = MeetingParts().server_link;
    return meeting_server && link.session_id ? link.session_id(meeting_server) : 0;
}

// Each part is destroyed before its successor is made, so a repeated call does not leak the
// earlier set. The application object must be up, as both the configuration store and the last
// lines use it.
bool MeetingDataContainer::Create(commonutil::MessageDispatcher* dispatcher, MeetingDataContainer* main_data) {
    const MeetingPartFactories& parts = MeetingParts();
    main_meeting_data = main_data;
    if (parts.server_link.init) {
        // A group room, which passes main_data, does not attach its own front link to the
        // dispatcher; its meeting link is attached in either case.
        if (!main_data && front_server) parts.server_link.init(front_server, dispatcher);
        if (meeting_server) parts.server_link.init(meeting_server, dispatcher);
    }
    parts.user_manager.Destroy(&user_manager);
    user_manager = parts.user_manager.Create();
    parts.call_user_manager.Destroy(&call_user_manager);
    call_user_manager = parts.call_user_manager.Create();
    delete meeting_config;
    meeting_config = new MeetingConfig();
    parts.role_engine.Destroy(&role_permission_engine);
    // The engine is given the whole container, so it is made after the user managers and the
    // configuration store that it can reach through it.
    role_permission_engine = parts.role_engine.Create(this);
    // The component factory and the transport are borrowed from the application's components; the
    // destructor does not release them.
    AppComponent* components = CVApplication::GetInstance()->GetAppComponent();
    app_factory = components->GetComponentFactory();
    tamblin = components->GetTamblin();
    return true;
}

// Returns true at once when is_inited is set. Otherwise it needs the results of Create, and if one
// is missing it logs the four pointers and fails before any component is made.
bool MeetingDataContainer::Init(commonutil::MessageDispatcher* dispatcher) {
    if (is_inited) return true;
    if (!user_manager || !meeting_config || !app_factory || !tamblin) {
        CVC_LOG_A("MeetingDataContainer::Init missing user manager %p, configuration %p, factory %p or transport %p.\n",
                  static_cast<void*>(user_manager), static_cast<void*>(meeting_config), static_cast<void*>(app_factory),
                  static_cast<void*>(tamblin));
        return false;
    }
    const MeetingPartFactories& parts = MeetingParts();
    parts.app_share.Destroy(&app_share);
    app_share = parts.app_share.Create(app_factory, tamblin, this, dispatcher);
    parts.av_share.Destroy(&av_share);
    av_share = parts.av_share.Create(dispatcher, this);
    parts.file_share.Destroy(&file_share);
    file_share = parts.file_share.Create(app_factory, this, dispatcher);
    parts.video_polling.Destroy(&local_video_polling);
    local_video_polling = parts.video_polling.Create(this, dispatcher);
    // An optional hook, called last, when the share components and the polling have been made.
    if (meeting_server && parts.server_link.init_test_user_enter)
        parts.server_link.init_test_user_enter(meeting_server);
    is_inited = true;
    return true;
}

// Takes down what Init made and leaves the managers, configuration and links in place. The
// destructor calls it too, possibly after an explicit call, so Destroy must accept a part that is
// already gone.
void MeetingDataContainer::UnInit() {
    const MeetingPartFactories& parts = MeetingParts();
    parts.app_share.Destroy(&app_share);
    parts.av_share.Destroy(&av_share);
    parts.file_share.Destroy(&file_share);
    parts.video_polling.Destroy(&local_video_polling);
}

// Each argument may be null and its part is then skipped, but the application's configuration is
// reset and rewritten in any case. Without a configuration store nothing happens.
void MeetingDataContainer::UpdateMeetingRoomInfo(RoomSrvInfo* server_info, RoomInfo* room_info, RoomConfig* room_config,
                                                 RoomDefaultAVConfig* default_av) {
    if (!meeting_config) return;
    if (room_info) {
        // Starts from a copy of the stored record, so that fields not listed here survive the
        // write. One of them is user_id, which UpdateMeetingUserInfo reads later.
        RoomInfo room = *meeting_config->ReadRoomInfo();
        room.name = room_info->name;
        room.company_id = room_info->company_id;
        room.room_mode = room_info->room_mode;
        room.is_locked = room_info->is_locked;
        room.is_enable_chat_check = room_info->is_enable_chat_check;
        room.is_enable_send_file = room_info->is_enable_send_file;
        room.is_reserve_presenter_video = room_info->is_reserve_presenter_video;
        room.is_enable_voice_motivation = room_info->is_enable_voice_motivation;
        room.start_time = room_info->start_time;
        meeting_config->WriteRoomInfo(room);
    }
    AppConfig* app_config = CVApplication::GetInstance()->GetAppConfig();
    // The reset comes before the read, so the copy taken below already reflects it and the write
    // further down is not undone by it.
    app_config->ResetConfig();
    ClientConfig client;
    if (const ClientConfig* live = app_config->ReadClientConfig()) client = *live;
    if (room_config) {
        // Turns a landscape size upright for a vertical camera: 1920 by 1080 becomes 1080 by 1920.
        // A size that is already upright is left alone, so passing the same record twice does not
        // turn it back. The swap changes the caller's record, and therefore both copies made from
        // it below.
        if (client.is_vertical_camera && room_config->video_width > room_config->video_height) {
            std::swap(room_config->video_width, room_config->video_height);
        }
        client.default_room_config = *room_config;
    }
    app_config->WriteClientConfig(client);
    if (room_config) meeting_config->WriteRoomConfig(*room_config);
    if (default_av) meeting_config->WriteRoomDefaultAVConfig(*default_av);
    if (server_info) {
        // Server types that are not in the new list keep their earlier entries, since nothing is
        // removed first.
        for (const auto& server : server_info->servers) meeting_config->WriteServerParam(server.first, server.second);
        meeting_config->WriteRoomSrvInfo(*server_info);
    }
}

// Fills local_user from the server's record and the stored login, clears its in-meeting state,
// then hands it to the user manager and the role engine. Departments and permissions may be null;
// a missing user record or configuration store gives false with nothing changed.
bool MeetingDataContainer::UpdateMeetingUserInfo(RoomUserInfo* local_user, RoomUserInfo* user_info,
                                                 DeptNodeList* departments, UserPermissionList* permissions) {
    if (!local_user || !user_info || !meeting_config) return false;
    // The join sequence may pass one record as both: read it before writing.
    RoomUserInfo from = *user_info;
    // The id comes from the stored room info, not from user_info, so it must have been written
    // there before this call.
    local_user->id = meeting_config->ReadRoomInfo()->user_id;
    local_user->level = from.level;
    local_user->seat_list = from.seat_list;
    local_user->node_id = from.node_id;
    local_user->dept_id = from.dept_id;
    local_user->ip_address = from.ip_address;
    local_user->state.phone_invite = from.state.phone_invite;
    local_user->state.super_manager = from.state.super_manager;
    local_user->state.manager = from.state.manager;
    local_user->contact.nickname = from.contact.nickname;
    local_user->contact.sex = from.contact.sex;
    local_user->contact.telphone = from.contact.telphone;
    local_user->contact.mobile = from.contact.mobile;
    local_user->contact.email = from.contact.email;
    local_user->buy_server_flag = from.buy_server_flag;

    // A fresh join starts with no presenter role, mute, talk, sharing or audio channel, whatever
    // local_user held before.
    local_user->is_offline = 0;
    local_user->state.presenter = 0;
    local_user->state.out_mute = 0;
    local_user->state.group_meeting = 0;
    const ClientConfig* client = CVApplication::GetInstance()->GetAppConfig()->ReadClientConfig();
    if (client) local_user->terminal = client->terminal;
    const LoginParam* login = meeting_config->ReadLoginParam();
    // Any nonzero account type becomes 1, so 3 gives 1; 0 or a missing login gives 0.
    local_user->type = login && login->account_type != 0 ? 1 : 0;
    local_user->username = login ? login->account_name : RV_STRING();
    local_user->audio_channel.id = 0;
    local_user->audio_channel.state = 0;
    local_user->audio_channel.is_have_audio = 0;
    local_user->audio_channel.source_id = 0;
    local_user->audio_channel.operation = DO_ADD;
    local_user->private_talk.state = 0;
    local_user->private_talk.operate_user = 0;
    local_user->private_talk.talk_with_user = 0;
    local_user->app_share.state = 0;
    local_user->app_share.audio_channel = 0;
    local_user->media_share.state = 0;
    local_user->media_share.audio_channel = 0;
    local_user->media_share.video_channel = 0;
    local_user->default_video_dev = 0;

    // Done after the record is complete, because the manager receives it here both as the local
    // user and as a member of the user list.
    if (IUserManager* users = GetUserManager()) {
        users->SetNodeList(nullptr);
        if (departments) users->SetDeptList(departments);
        users->SetLocalUser(local_user);
        users->AddUser(*local_user);
    }
    const auto& engine = MeetingParts().role_engine;
    if (role_permission_engine && engine.update_permission) {
        UserPermissionMap award;
        // The list is moved out, so the caller must not rely on its contents afterwards. Without
        // permissions the engine still gets the call, with an empty map.
        if (permissions) award[local_user->id] = std::move(*permissions);
        engine.update_permission(role_permission_engine, award);
    }
    return true;
}

// An item whose guid is already listed is not added and the listed one stays unchanged. The
// whiteboard parent is still taken from it, so the last whiteboard root passed in wins.
void MeetingDataContainer::AddFile(const FileListItem& item) {
    bool listed = std::any_of(meeting_file_list.begin(), meeting_file_list.end(),
                              [&](const FileListItem& it) { return it.guid == item.guid; });
    if (!listed) meeting_file_list.push_back(item);
    if (item.file_owner == filemanager::FILE_OWNER_WBROOT) whiteboard_file_parent = item.guid;
}

// Stops at the first match, which is enough as AddFile lists a guid once. An unknown guid changes
// nothing.
void MeetingDataContainer::ModifyFile(const GUID& file, const std::string& display_name) {
    for (FileListItem& item : meeting_file_list) {
        if (item.guid != file) continue;
        CopyText(item.display_name, display_name);
        return;
    }
}

// Moves the item under another parent by changing its parent guid; the new parent is not looked up
// in the list.
void MeetingDataContainer::ModifyFile(const GUID& file, const GUID& new_parent) {
    for (FileListItem& item : meeting_file_list) {
        if (item.guid != file) continue;
        item.parent_guid = new_parent;
        return;
    }
}

// Removes just the entry itself; items that name it as their parent stay listed. An unknown guid
// has no effect.
void MeetingDataContainer::RemoveFile(const GUID& file) {
    meeting_file_list.remove_if([&](const FileListItem& item) { return item.guid == file; });
}

}  // namespace meetingcore
