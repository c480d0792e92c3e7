#pragma once
// The client's own identity, capabilities, limits and folders.
#include "MeetingCore/RoomRecords.h"
#include "MeetingCore/UserRecords.h"

namespace meetingcore {

enum ProductSeries {
    SERIES_OPERATION = 1,
    SERIES_ENTERPRISE = 2,
};

enum ClientType {
    VIDEOCONF_CLIENT = 1,
    IM_CLIENT = 2,
    G3_CLIENT = 3,
};

enum ClientMode {
    CLIENTMODE_FULL = 1,
    CLIENTMODE_MIX = 2,
    CLIENTMODE_MINI = 3,
};

enum ClientEdition {
    EDITION_RV = 1,
    EDITION_QN = 2,
};

struct ClientCapability {
    RV_INT32 download_bitrate = 0;
    ClientMode client_mode = static_cast<ClientMode>(0);
};

// Zero where the configuration document has not set a value.
struct ClientConfig {
    RV_STRING group_name;
    RV_STRING product_name;
    RV_STRING product_id;
    RV_STRING client_version;
    ProductSeries product_series = static_cast<ProductSeries>(0);
    ClientType client_type = static_cast<ClientType>(0);
    TerminalType terminal = static_cast<TerminalType>(0);
    ClientCapability capability;
    RV_INT32 entrance_srv_app_id = 0;
    RV_INT32 front_srv_app_id = 0;
    RV_INT32 room_app_id = 0;
    // The room's largest video size applies with width and height swapped
    // whenever the height is the smaller.
    RV_BOOL is_vertical_camera = 0;
    RV_BOOL is_use_virtual_channel = 0;
    RV_BOOL is_support_screen_device = 0;
    RV_BOOL is_show_user_tree = 0;
    RV_BOOL is_overlay_name_on_local = 0;
    RV_BOOL is_overlay_name_on_remote = 0;
    RV_UINT32 init_wnd_mode = 0;
    RV_UINT32 init_wnd_video_relay = 0;
    RV_UINT32 max_video_split_count = 0;
    ClientEdition client_edition = static_cast<ClientEdition>(0);
    RV_STRING device_identification;
    RV_STRING ad_config_link;
    RVStringList default_server_list;
    RoomConfig default_room_config;
};

// Fourteen strings describing the terminal, matched by feature conditions.
struct TerminalDeviceInfo {
    RV_STRING deviceName;
    RV_STRING deviceModel;
    RV_STRING osVersion;
    RV_STRING brand;
    RV_STRING cpuModel;
    RV_STRING gpuModel;
    RV_STRING manufacturer;
    RV_STRING memoryModel;
    RV_STRING os;
    RV_STRING soundCardModel;
    RV_STRING videoCardModel;
    RV_STRING camaraModel;
    RV_STRING microphone;
    RV_STRING speaker;
};

struct SystemParam {
    RV_INT32 language = 0;
    RV_BOOL is_notify_p2p_software = 0;
    RV_STRING ppgrade_silent_version;
    RV_BOOL is_auto_run = 0;
    RV_BOOL is_showDept = 0;
};

// A message of the system to the user.
struct SystemMsg {
    enum Type {
        CHAT = 1,
        WND = 2,
        WEB = 3,
        NAVIGATE = 4,
        LOGINLOGO = 5,
    };

    Type type = static_cast<Type>(0);
    RV_UINT32 id = 0;
    RV_STRING msg;
};

struct PathParam {
    RV_STRING meeting_record_path;
    RV_STRING local_record_path;
    RV_STRING video_shot_path;
    RV_STRING meeting_contacts_path;
    RV_STRING send_file_path;
    RV_STRING recv_file_path;
    RV_STRING wb_temp_path;
};

}  // namespace meetingcore
