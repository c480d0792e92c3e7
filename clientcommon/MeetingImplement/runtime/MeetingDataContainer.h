#pragma once
// One meeting's shared data and components: the two server links, the
// configuration store, the user and call-user managers, the role-permission
// engine, the share components, the local video polling and the file list.
// The room engine, the share components and the server protocols use the
// fields directly.
//
// Lives on the GUI thread (the meeting dispatcher's); no lock of its own:
// the managers and the configuration store lock themselves. The parts of the
// layers above runtime are made and freed through the creator hooks
// (runtime/MeetingPartFactories.h); a part whose hook is empty stays null.
#include <list>
#include <string>

#include "MeetingCore/IMeetingDataContainer.h"
#include "MeetingCore/LoginRecords.h"
#include "MeetingCore/RoomRecords.h"
#include "MeetingCore/UserRecords.h"
#include "avcore/IFileManager.h"
#include "runtime/MeetingPartFactories.h"

namespace commonutil {
class MessageDispatcher;
}

namespace meetingcore {

class MeetingConfig;

typedef filemanager::FileListItem FileListItem;

class MeetingDataContainer : public IMeetingDataContainer {
public:
    // Makes the front-server and the meeting-server link (not yet initialised).
    MeetingDataContainer();
    // The share components first (they point at the store and the managers),
    // then the managers, the store, the engine and the links.
    ~MeetingDataContainer() override;
    MeetingDataContainer(const MeetingDataContainer&) = delete;
    MeetingDataContainer& operator=(const MeetingDataContainer&) = delete;

    IAppShareComponent* GetAppShareComponent() override;
    IAVShareComponent* GetAVShareComponent() override;
    IFileShareComponent* GetFileShareComponent() override;
    IUserManager* GetUserManager() override;
    ICallUserManager* GetCallUserManager() override;
    IMeetingConfig* GetMeetingConfig() override;
    IRolePermissionEngine* GetRolePermissionEngine() override;
    RV_UINT32 GetMainSessionID() override;

    // Initialises the links on the dispatcher (the front link only for a main
    // room, main_data null) and makes the managers, the store and the engine
    // anew. True.
    bool Create(commonutil::MessageDispatcher* dispatcher, MeetingDataContainer* main_data);
    // Makes the share components and the polling once; false without a user
    // manager, store, factory or transport. A part that fails is left null.
    bool Init(commonutil::MessageDispatcher* dispatcher);
    // Deletes the share components and the polling.
    void UnInit();

    // Room entry: the server's room records into the store and the live
    // client configuration. A vertical camera swaps a landscape room_config
    // in place. Null records are skipped.
    void UpdateMeetingRoomInfo(RoomSrvInfo* server_info, RoomInfo* room_info, RoomConfig* room_config,
                               RoomDefaultAVConfig* default_av);
    // Room entry: local_user is filled from user_info and handed to the user
    // manager; the permission list is moved to the engine. False (nothing
    // changed) for a null local_user or user_info.
    bool UpdateMeetingUserInfo(RoomUserInfo* local_user, RoomUserInfo* user_info, DeptNodeList* departments,
                               UserPermissionList* permissions);

    // The file list, as the file-share component reports the file server.
    void AddFile(const FileListItem& item);
    // A display name is cut to 255 bytes.
    void ModifyFile(const GUID& file, const std::string& display_name);
    void ModifyFile(const GUID& file, const GUID& new_parent);
    void RemoveFile(const GUID& file);

    bool is_inited = false;
    MeetingDataContainer* main_meeting_data = nullptr;
    MeetingConfig* meeting_config = nullptr;
    MeetingUserManager* user_manager = nullptr;
    CCallUserManager* call_user_manager = nullptr;
    RolePermissionEngine* role_permission_engine = nullptr;
    AppShareComponent* app_share = nullptr;
    AVShareComponent* av_share = nullptr;
    FileShareComponent* file_share = nullptr;
    IComponentFactory* app_factory = nullptr;
    ITamblin2* tamblin = nullptr;
    MeetingLocalVideoPolling* local_video_polling = nullptr;
    ServerMsgProcessor* front_server = nullptr;
    ServerMsgProcessor* meeting_server = nullptr;
    GUID whiteboard_file_parent = GUID_NULL;
    std::list<FileListItem> meeting_file_list;
};

}  // namespace meetingcore
