/*
 * Groups settings into plain records that hold values and have no methods. Numbers and flags start
 * at zero, and strings and lists start empty, so whoever fills a record must set what it needs.
 * The local audio and video records are nested inside the remote ones, so a member added to
 * AudioParam or VideoParam also appears there.
 */
#pragma once
// Audio, video, sharing and recording settings of the client.
#include "MeetingCore/MeetingTypes.h"

namespace meetingcore {

// Devices are held both by index and by name. Index 0 is also the start value, so it alone does
// not show that a device was chosen.
struct AudioParam {
    RV_BOOL is_auto_adjust = 0;
    RV_BOOL is_cap_volume_auto_adjust = 0;
    RV_INT32 cap_dev_index = 0;
    RV_INT32 play_dev_index = 0;
    RV_INT32 cap_input = 0;
    RV_INT32 cap_volume = 0;
    RV_INT32 play_volume = 0;
    RV_INT32 encoder_id = 0;
    RV_INT32 aec = 0;
    RV_INT32 ans = 0;
    RV_INT32 fec = 0;
    RV_INT32 agc = 0;
    RV_INT32 vad = 0;
    RV_INT32 audio_engine = 0;
    RV_STRING cap_dev_name;
    RV_STRING play_dev_name;
};

// Quality profile of a camera.
enum VideoModal : RV_INT32 {
    // Zero is a real profile, so a new VideoParam already has a valid video_modal.
    MODAL_EQUILIBRIUM = 0,
    MODAL_FLUENCY = 1,
    MODAL_CLEAR = 2,
    MODAL_CUSTOM = 3,
};

// A new record has a size of 0 by 0 and a frame rate of 0; set these before using it.
struct VideoParam {
    RV_INT32 encoder_id = 0;
    RV_INT32 encoder_mode = 0;
    RV_INT32 framerate = 0;
    RV_INT32 vbr_quality = 0;
    RV_INT32 bitrate = 0;
    RV_INT32 key_frame_interval = 0;
    RV_INT32 cap_dev_index = 0;
    RV_INT32 width = 0;
    RV_INT32 heigth = 0;
    RV_INT32 video_input = 0;
    RV_INT32 video_standand = 0;
    RV_BOOL started_capture = 0;
    RV_BOOL is_denoise = 0;
    RV_BOOL is_v_slip = 0;
    RV_BOOL is_show_sys_time = 0;
    RV_BOOL is_show_user = 0;
    RV_BOOL is_defCamera = 0;
    RV_BOOL wnd_auto_adjust = 0;
    VideoModal video_modal = MODAL_EQUILIBRIUM;
    RV_INT32 video_csp = 0;
};

// Video settings that another user sets for this client.
struct RemoteConfigVideoParam {
    RV_BOOL is_qos = 0;
    VideoParam video;
};

// This client's audio settings as another user sees and edits them.
struct RemoteAudioParam {
    AudioParam param;
    RVStringList play_device_list;
    RVStringList cap_device_list;
};

// One camera's settings, with its name beside them because VideoParam holds just an index.
struct RemoteVideoParamItem {
    VideoParam param;
    RV_STRING cap_device_name;
    RVStringList input_list;
};

// This client's cameras as another user sees them.
struct RemoteVideoParam {
    // These limits stand once for the record, not per entry of param_list.
    RV_INT32 max_video_width = 0;
    RV_INT32 max_video_height = 0;
    RV_INT32 max_quality = 0;
    RV_INT32 max_bit_rate = 0;
    RV_INT32 max_frame_rate = 0;
    // Starts at 0 even while the list is empty, so check the list's size first. A std::list has no
    // subscript: index 2 is two steps from begin().
    RV_INT32 current_index = 0;  // index into param_list
    RV_BOOL is_enable_qos = 0;
    std::list<RemoteVideoParamItem> param_list;
};

struct PTZCameraParam {
    RV_INT32 dev_index = 0;
    RV_INT32 camera_type = 0;
    RV_INT32 control_port = 0;
    RV_INT32 baud_rate = 0;
    RV_INT32 addr_code = 0;
};

struct RemotePTZCameraParam {
    RV_INT32 media_id = 0;
    RV_STRING name;
    PTZCameraParam param;
};
// Adding or removing entries in a std::list leaves pointers to the other entries valid.
typedef std::list<RemotePTZCameraParam> RemotePTZCameraParamList;

struct MediaShareParam {
    RV_INT32 audio_encoder = 0;
    RV_INT32 audio_fec = 0;
    RV_INT32 video_encoder = 0;
    RV_INT32 video_frame_rate = 0;
    RV_INT32 video_bit_rate = 0;
    RV_BOOL is_share_audio = 0;
    RV_BOOL is_share_video = 0;
    RV_BOOL is_use_raw_vide_size = 0;
    RV_BOOL is_auto_adjust = 0;
    RV_BOOL is_have_audio_on_last = 0;
    RV_BOOL is_have_video_on_last = 0;
};

struct AppShareParam {
    RV_INT32 share_mode = 0;
    RV_BOOL share_audio = 0;
};

// One text drawn on the video.
struct OSDSetting {
    enum OSDPosition {
        // Numbering from 1 leaves 0 free to mean that no position is set.
        OSDPOS_LT = 1,
        OSDPOS_RT = 2,
        OSDPOS_LB = 3,
        OSDPOS_RB = 4,
    };
    enum OSDFontSize {
        // The values are not consecutive, so they cannot serve as array indexes.
        OSDFONT_SMALL = 12,
        OSDFONT_MIDDLE = 14,
        OSDFONT_BIG = 18,
    };
    // Zero until a holder sets it: no corner and no size of their own.
    OSDPosition position = static_cast<OSDPosition>(0);
    OSDFontSize size = static_cast<OSDFontSize>(0);
    RV_UINT32 color = 0;
};

// Each text has its own position, size and colour; nothing here stops two from taking the same
// corner.
struct VideoOSDParam {
    OSDSetting user_name;
    OSDSetting video_info;
    OSDSetting data_time;
};

struct RecordParam {
    enum RecordType {
        RECORDTYPE_PRIVATEASF = 1,
        RECORDTYPE_MP4 = 2,
        RECORDTYPE_WMV = 3,
        RECORDTYPE_WMA = 4,
    };
    enum RecordQuality {
        RECORDQUALITY_LOW = 1,
        RECORDQUALITY_MEDIAM = 2,
        RECORDQUALITY_HIGH = 3,
    };
    enum RecordRect {
        RECORDRECT_FULL = 1,
        RECORDRECT_SELF = 2,
        RECORDRECT_SPECIAL = 3,
    };
    // The state of a recording as the recorder reports it.
    enum RecordState {
        // Unlike the enums above, this one names its zero value. No member of RecordParam has this
        // type, so the state must be kept elsewhere.
        RECORDSTATE_NONE = 0,
        RECORDSTATE_PAUSE = 1,
        RECORDSTATE_RECORDING = 2,
    };

    // Zero matches no RecordType, so a switch over a new record reaches no named case. The cast is
    // needed because C++ does not convert an integer to an enum implicitly.
    RecordType record_type = static_cast<RecordType>(0);
    RecordQuality record_quality = static_cast<RecordQuality>(0);
    RV_INT32 record_profile = 0;
    RecordRect record_rect = static_cast<RecordRect>(0);
    // The area is a corner plus a size, not two corners: left 100 with width 640 ends at 740.
    RV_INT32 record_left = 0;
    RV_INT32 record_top = 0;
    RV_INT32 record_width = 0;
    RV_INT32 record_height = 0;
    RV_BOOL is_clip_upon_wnd = 0;
    RV_BOOL is_record_audio = 0;
    RV_BOOL is_record_video = 0;
    RV_BOOL is_record_chat = 0;
    RV_BOOL is_record_wb = 0;
    RV_BOOL is_record_we = 0;
    RV_BOOL is_record_vnc = 0;
    RV_UINT32 max_file_size = 0;
    RV_STRING record_path;
};

// The devices that the user chose.
struct UserDefaultAVDevice {
    RV_STRING audio_capture;
    RV_STRING audio_play;
    RV_STRING video_capture;  // identifier of the camera, UTF-8
};

struct LocalAudioConfigParam {
    // Zero is also the start value, so an unfilled record reads like one that counted no devices.
    RV_INT32 last_audio_cap_count = 0;
    RV_INT32 last_audio_play_count = 0;
    RV_STRING sound_audio_path;
};

struct LocalVideoConfigParam {
    RV_BOOL is_open_screen_device = 0;
    RV_BOOL is_stop_video_brd_when_appshare = 0;
    RV_BOOL is_stop_video_brd_when_media_share = 0;
};

// The room's audio/video mixing setting.
struct AudioMixParam {
    RV_INT32 encoder_id = 0;
    RV_INT32 fec_type = 0;
};

// Copy from VideoParam member by member: the types are unrelated, and some names differ, such as
// keyframe_interval and key_frame_interval.
struct VideoMixParam {
    RV_INT32 width = 0;
    RV_INT32 height = 0;
    RV_INT32 framerate = 0;
    RV_INT32 bitrate = 0;
    RV_INT32 encoder_id = 0;
    RV_INT32 encoder_mode = 0;
    RV_INT32 vbr_quality = 0;
    RV_INT32 keyframe_interval = 0;
};

}  // namespace meetingcore
