/*
 * Keeps two copies of the client configuration under one lock: a baseline made of built-in
 * defaults overlaid with an XML document, and a live copy that callers read and write. Loading
 * fills the baseline key by key from a table, collects servers and custom parameters, extends the
 * user data path, then copies the baseline over the live copy. Device and media settings sit
 * beside them as separate records that loading does not touch. The user data path has to be set
 * before loading, because loading appends to it. Default records are function-local statics, built
 * on first use and shared by all callers.
 */
#include "runtime/AppConfig.h"

#include <tinyxml.h>

#include <cstdlib>

#include "frameworksdk/CVCLogUtil.h"
#include "runtime/RecordAccess.h"
#include "xmlprotocolparser/TiXmlValue.h"

namespace meetingcore {

using namespace record_access;

namespace {

// The channels are keyed by BYTE, so this count has to stay at or below 256 or the cast in the
// constructor would wrap and overwrite earlier entries.
constexpr int kVideoChannelCount = 64;
// Texts are read through a buffer of this size: a value keeps its first 255 bytes.
constexpr RV_UINT32 kTextBufferSize = 256;

// strtol in base 10: leading white space and a sign, stops at the first other
// character, no digits gives 0. Stored as 32 bits.
RV_INT32 DecimalValue(const char* text) { return static_cast<RV_INT32>(std::strtol(text, nullptr, 10)); }

// Switches keep the low eight bits.
RV_BYTE SwitchValue(const char* text) { return static_cast<RV_BYTE>(DecimalValue(text) & 0xFF); }

// One row ties an element name under the root to the code that stores its text. To support another
// document key, add a row; ReadDocumentKeys needs no change.
struct DocumentKey {
    const char* name;
    // The text points into a buffer that the next key overwrites, so the function has to copy or
    // convert it before returning. The lambdas in the table capture nothing, which is what lets
    // them convert to this plain function pointer. Rows using SwitchValue keep one byte: "1" gives
    // 1, "256" gives 0 and "-1" gives 255.
    void (*apply)(ClientConfig& c, const char* text);
};

// In the order in which the document is read.
const DocumentKey kDocumentKeys[] = {
    {"GroupName", [](ClientConfig& c, const char* t) { c.group_name = t; }},
    {"ProductName", [](ClientConfig& c, const char* t) { c.product_name = t; }},
    {"Version", [](ClientConfig& c, const char* t) { c.client_version = t; }},
    {"ProductSeries",
     [](ClientConfig& c, const char* t) { c.product_series = static_cast<ProductSeries>(DecimalValue(t)); }},
    {"ProductID", [](ClientConfig& c, const char* t) { c.product_id = t; }},
    {"ClientType", [](ClientConfig& c, const char* t) { c.client_type = static_cast<ClientType>(DecimalValue(t)); }},
    {"TerminalType", [](ClientConfig& c, const char* t) { c.terminal = static_cast<TerminalType>(DecimalValue(t)); }},
    {"ClientMode",
     [](ClientConfig& c, const char* t) { c.capability.client_mode = static_cast<ClientMode>(DecimalValue(t)); }},
    {"DownloadBitrate", [](ClientConfig& c, const char* t) { c.capability.download_bitrate = DecimalValue(t); }},
    {"EntranceSrvAppID", [](ClientConfig& c, const char* t) { c.entrance_srv_app_id = DecimalValue(t); }},
    {"FrontSrvAppID", [](ClientConfig& c, const char* t) { c.front_srv_app_id = DecimalValue(t); }},
    {"RoomAppID", [](ClientConfig& c, const char* t) { c.room_app_id = DecimalValue(t); }},
    {"SupportScreenDevice", [](ClientConfig& c, const char* t) { c.is_support_screen_device = DecimalValue(t); }},
    {"CameraVerticalMode", [](ClientConfig& c, const char* t) { c.is_vertical_camera = DecimalValue(t); }},
    {"OverlayNameOnLocalVideo", [](ClientConfig& c, const char* t) { c.is_overlay_name_on_local = DecimalValue(t); }},
    {"OverlayNameOnRemoteVideo", [](ClientConfig& c, const char* t) { c.is_overlay_name_on_remote = DecimalValue(t); }},
    {"ShowUserListTree", [](ClientConfig& c, const char* t) { c.is_show_user_tree = DecimalValue(t); }},
    {"InitWndMode", [](ClientConfig& c, const char* t) { c.init_wnd_mode = static_cast<RV_UINT32>(DecimalValue(t)); }},
    {"InitWndVideoRelayID",
     [](ClientConfig& c, const char* t) { c.init_wnd_video_relay = static_cast<RV_UINT32>(DecimalValue(t)); }},
    {"MaxVideoSplitCount",
     [](ClientConfig& c, const char* t) { c.max_video_split_count = static_cast<RV_UINT32>(DecimalValue(t)); }},
    {"MaxVideoWidth",
     [](ClientConfig& c, const char* t) {
         // The limits are stored as written, with no range applied here. The signed result is cast
         // to unsigned, so "1920" gives 1920 while "-1" becomes 4294967295.
         c.default_room_config.video_width = static_cast<RV_UINT32>(DecimalValue(t));
     }},
    {"MaxVideoHeight",
     [](ClientConfig& c, const char* t) {
         c.default_room_config.video_height = static_cast<RV_UINT32>(DecimalValue(t));
     }},
    {"MaxFrameRate",
     [](ClientConfig& c, const char* t) {
         c.default_room_config.video_framerate = static_cast<RV_UINT32>(DecimalValue(t));
     }},
    {"MaxVideoBitrate",
     [](ClientConfig& c, const char* t) {
         c.default_room_config.video_bitrate = static_cast<RV_UINT32>(DecimalValue(t));
     }},
    {"MaxMediaBitrate",
     [](ClientConfig& c, const char* t) {
         c.default_room_config.media_bitrate = static_cast<RV_UINT32>(DecimalValue(t));
     }},
    {"SupportDualMode",
     [](ClientConfig& c, const char* t) { c.default_room_config.enable_multi_display = SwitchValue(t); }},
    {"SupportMultiVideoChannel",
     [](ClientConfig& c, const char* t) { c.default_room_config.enable_multi_video = SwitchValue(t); }},
    {"EnableAudio", [](ClientConfig& c, const char* t) { c.default_room_config.enable_audio = SwitchValue(t); }},
    {"EnableVideo", [](ClientConfig& c, const char* t) { c.default_room_config.enable_video = SwitchValue(t); }},
    {"EnableWB", [](ClientConfig& c, const char* t) { c.default_room_config.enable_wb = SwitchValue(t); }},
    {"EnableWEB", [](ClientConfig& c, const char* t) { c.default_room_config.enable_web = SwitchValue(t); }},
    {"EnableVNC", [](ClientConfig& c, const char* t) { c.default_room_config.enable_app_share = SwitchValue(t); }},
    {"EnableMedia", [](ClientConfig& c, const char* t) { c.default_room_config.enable_media_share = SwitchValue(t); }},
    {"EnableChat", [](ClientConfig& c, const char* t) { c.default_room_config.enable_chat = SwitchValue(t); }},
    {"EnableFile", [](ClientConfig& c, const char* t) { c.default_room_config.enable_file = SwitchValue(t); }},
    {"EnableVote", [](ClientConfig& c, const char* t) { c.default_room_config.enable_vote = SwitchValue(t); }},
    {"ClientEdition",
     [](ClientConfig& c, const char* t) { c.client_edition = static_cast<ClientEdition>(DecimalValue(t)); }},
    {"AdConfig", [](ClientConfig& c, const char* t) { c.ad_config_link = t; }},
};

}  // namespace

// Both client configurations start out equal, so the baseline can be read before any document is
// loaded. The video map is seeded here with one entry per channel, whereas the camera control map
// starts empty. No lock is taken because no other thread can hold the object yet.
AppConfig::AppConfig() {
    SetDefaultClientConfig(&m_ClientConfig);
    m_local_const_client_config = m_ClientConfig;
    m_app_custom_param.clear();
    for (int channel = 0; channel < kVideoChannelCount; ++channel) {
        // The dereference copies the shared default record before the next round changes its
        // index, so entry 5 keeps cap_dev_index 5. The virtual call resolves to this class's own
        // version, since construction has not reached any derived class.
        m_VideoParam[static_cast<BYTE>(channel)] = *ReadDefaultVideoParam(channel);
    }
}

AppConfig::~AppConfig() = default;

// Takes no lock, being static; a caller passing a record that other threads can see has to guard
// it. Everything set here is what remains when the document leaves the matching element out.
void AppConfig::SetDefaultClientConfig(ClientConfig* c) {
    if (!c) return;
    *c = ClientConfig();
    c->group_name = "Ostrel";
    c->product_name = "VURirovar";
    c->client_version = "0.0.0.0";
    c->product_series = static_cast<ProductSeries>(1);
    c->product_id = "CVM003";
    c->client_type = static_cast<ClientType>(1);
    c->terminal = static_cast<TerminalType>(3);
    c->capability.client_mode = static_cast<ClientMode>(1);
    c->capability.download_bitrate = 128000;
    c->entrance_srv_app_id = 8;
    c->front_srv_app_id = 20;
    c->room_app_id = 11;
    c->is_vertical_camera = 0;
    // No document key sets this field, so loading leaves it at 0; only WriteClientConfig can
    // change it, and then only in the live copy.
    c->is_use_virtual_channel = 0;
    c->is_support_screen_device = 0;
    c->is_show_user_tree = 0;
    c->is_overlay_name_on_local = 1;
    c->is_overlay_name_on_remote = 0;
    c->init_wnd_mode = 1;
    c->init_wnd_video_relay = 0;
    c->max_video_split_count = 64;
    c->client_edition = EDITION_RV;
    // Also without a document key: it stays empty in the baseline, and ResetConfig therefore
    // empties it in the live copy.
    c->device_identification.clear();
    c->ad_config_link.clear();
    c->default_server_list.clear();

    RoomConfig& room = c->default_room_config;
    // Gives any room field not listed below its initial value, so the result does not depend on
    // what the record held before.
    room = RoomConfig{};
    room.enable_wb = 1;
    room.enable_web = 0;
    room.enable_app_share = 1;
    room.enable_media_share = 1;
    room.enable_chat = 1;
    room.enable_file = 1;
    room.enable_vote = 1;
    room.enable_audio = 1;
    room.enable_video = 1;
    room.enable_multi_video = 1;
    room.enable_multi_display = 1;
    // This switch, the window mode and the broadcast and receive counts below have no row in the
    // key table, so a document cannot change them. The sizes and rates further down can be
    // replaced: without MaxVideoWidth the width stays 1280, with "1920" it becomes 1920.
    room.enable_av_mix = 0;
    room.room_wnd_mode = 0;
    room.audio_broadcast_count = 300;
    room.video_broadcast_count = 300;
    room.video_recv_count_chair = 300;
    room.video_recv_count_attender = 300;
    room.video_width = 1280;
    room.video_height = 720;
    room.video_bitrate = 512;
    room.video_framerate = 30;
    room.media_bitrate = 256;
}

// Replaces the whole path, including a directory name that LoadConfig appended earlier. Calling it
// after loading therefore drops that name.
void AppConfig::SetUserDataPath(const TCHAR* path) {
    if (!path) return;
    WBASELIB::WAutoLock guard(&m_mutex);
    m_user_data_path = path;
}

const TCHAR* AppConfig::GetUserDataPath() {
    WBASELIB::WAutoLock guard(&m_mutex);
    // The lock ends with this return, but the pointer refers to the stored string. It is good only
    // until SetUserDataPath or LoadConfig changes the path, so keep a copy if it is needed longer.
    return m_user_data_path.c_str();
}

// All checks that can fail come before the first write to the baseline, which is how a rejected
// document leaves the settings alone. The lock is held from start to end, so no reader using it
// sees a half-applied document.
bool AppConfig::LoadConfig(const RV_STRING& client_config) {
    WBASELIB::WAutoLock guard(&m_mutex);
    // The raw text is stored before it is checked, so it is replaced even when the load then
    // fails.
    m_client_config_info = client_config;
    if (client_config.empty()) {
        CVC_LOG_A("AppConfig::LoadConfig empty configuration.\n");
        return false;
    }

    TiXmlDocument doc;
    doc.Parse(client_config.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (doc.Error()) {
        CVC_LOG_A("AppConfig::LoadConfig parse error %d at row %d: %s.\n", doc.ErrorId(), doc.ErrorRow(),
                  doc.ErrorDesc());
        return false;
    }
    // Only a top-level element named exactly "root" is accepted; TinyXML compares names with case.
    TiXmlElement* root = doc.FirstChildElement("root");
    if (!root) {
        CVC_LOG_A("AppConfig::LoadConfig no root element.\n");
        return false;
    }

    // The keys are laid over what the baseline already holds, not over fresh defaults. A key
    // missing from this document keeps its earlier value.
    ReadDocumentKeys(root, &m_local_const_client_config);
    ReadServerList(root, &m_local_const_client_config);
    ReadCustomParams(root);

    auto dir = m_app_custom_param.find("UserDataDirName");
    // The name is joined as it stands, with no separator added. With the path "D:\data\" and the
    // name "Client\" the result is "D:\data\Client\"; both separators have to come from the
    // inputs.
    if (dir != m_app_custom_param.end()) m_user_data_path += dir->second;

    // This takes m_mutex again on the same thread, so the lock has to be re-entrant. It comes last
    // so that the live copy receives the keys and the server list together.
    ResetConfig();
    return true;
}

// Each key is looked up by name, so the order of elements in the document does not matter. The
// caller has to hold m_mutex, as LoadConfig does.
void AppConfig::ReadDocumentKeys(TiXmlElement* root, ClientConfig* config) {
    char buffer[kTextBufferSize];
    for (const DocumentKey& key : kDocumentKeys) {
        // A missing element or one without text leaves the field as it is.
        if (!WBASELIB::TiXmlGetValue(root, key.name)) continue;
        // The buffer size bounds the read, and the one buffer serves all keys in turn. When the
        // text cannot be fetched, the key is skipped and the others are still read.
        if (!WBASELIB::TiXmlGetElementValue(root, key.name, buffer, sizeof(buffer))) continue;
        key.apply(*config, buffer);
    }
}

void AppConfig::ReadServerList(TiXmlElement* root, ClientConfig* config) {
    // Cleared before the list element is looked up, so unlike the plain keys, a document without
    // DefaultServerList leaves no servers rather than the earlier ones.
    config->default_server_list.clear();
    TiXmlElement* list = root->FirstChildElement("DefaultServerList");
    if (!list) return;
    for (TiXmlElement* server = list->FirstChildElement("Server"); server;
         server = server->NextSiblingElement("Server")) {
        TiXmlNode* value = server->FirstChild();
        // An element with no content, such as an empty Server, has no child node and is skipped.
        // The others are kept in document order, duplicates included.
        if (value && value->Value()) config->default_server_list.push_back(value->Value());
    }
}

// Adds to the map without clearing it, so names from an earlier load stay and win over the same
// names in a later document. The caller has to hold m_mutex.
void AppConfig::ReadCustomParams(TiXmlElement* root) {
    TiXmlElement* params = root->FirstChildElement("AppCustomParam");
    if (!params) return;
    for (TiXmlElement* param = params->FirstChildElement("Param"); param; param = param->NextSiblingElement("Param")) {
        const char* name = param->Attribute("Name");
        const char* value = param->Attribute("Value");
        // Both attributes are required and the name must not be empty, but an empty Value is
        // accepted and stored as an empty text.
        if (!name || !value || name[0] == '\0') continue;
        m_app_custom_param.emplace(name, value);  // an existing name keeps its first value
    }
}

// Discards everything WriteClientConfig put into the live copy since the last load. The device,
// audio, video and camera records are separate and keep their values.
void AppConfig::ResetConfig() {
    WBASELIB::WAutoLock guard(&m_mutex);
    m_ClientConfig = m_local_const_client_config;
}

// Unlike ReadClientConfig, this is unaffected by WriteClientConfig, so it still shows the loaded
// limits after the live copy has been changed.
const ClientConfig* AppConfig::ReadLocalClientConfig() { return Pointer(&m_mutex, &m_local_const_client_config); }

const ClientConfig* AppConfig::ReadClientConfig() { return Pointer(&m_mutex, &m_ClientConfig); }

// The caller gets its own copy through pp and hands it back with ReleaseClientConfig. The other
// record types in this class pair their copy and release forms the same way.
bool AppConfig::ReadClientConfig(ClientConfig** pp) { return CopyOut(&m_mutex, m_ClientConfig, pp); }

// Changes the live copy only. The baseline keeps the loaded values, so the next ResetConfig or
// successful LoadConfig undoes this write.
void AppConfig::WriteClientConfig(const ClientConfig& p) { Write(&m_mutex, &m_ClientConfig, p); }

void AppConfig::ReleaseClientConfig(ClientConfig* p, bool multi) { Release(p, multi); }

const TCHAR* AppConfig::ReadAppCustomParam(const TCHAR* key) {
    static const TCHAR kEmpty[] = "";
    if (!key) return kEmpty;
    WBASELIB::WAutoLock guard(&m_mutex);
    auto it = m_app_custom_param.find(key);
    // The returned pointer stays usable after the lock is released: once the object is
    // constructed, entries are neither erased nor overwritten, and adding to a std::map does not
    // move existing ones. The static empty text covers the unknown name.
    return it == m_app_custom_param.end() ? kEmpty : it->second.c_str();
}

const TerminalDeviceInfo* AppConfig::ReadTerminalDeviceInfo() { return Pointer(&m_mutex, &m_TerminalDeviceInfo); }

bool AppConfig::ReadTerminalDeviceInfo(TerminalDeviceInfo** pp) { return CopyOut(&m_mutex, m_TerminalDeviceInfo, pp); }

void AppConfig::WriteTerminalDeviceInfo(const TerminalDeviceInfo& p) { Write(&m_mutex, &m_TerminalDeviceInfo, p); }

void AppConfig::ReleaseTerminalDeviceInfo(TerminalDeviceInfo* p, bool multi) { Release(p, multi); }

const UserDefaultAVDevice* AppConfig::ReadUserDefaultAVDevice() { return Pointer(&m_mutex, &m_UserDefaultAVDevice); }

bool AppConfig::ReadUserDefaultAVDevice(UserDefaultAVDevice** pp) {
    return CopyOut(&m_mutex, m_UserDefaultAVDevice, pp);
}

void AppConfig::WriteUserDefaultAVDevice(const UserDefaultAVDevice& p) { Write(&m_mutex, &m_UserDefaultAVDevice, p); }

void AppConfig::ReleaseUserDefaultAVDevice(UserDefaultAVDevice* p, bool multi) { Release(p, multi); }

// Built once, on the first call, by the initialiser of a local static, which C++ runs only once
// even with several threads. The record is constant afterwards, so no lock is needed. The other
// constant defaults below follow the same pattern.
const AudioParam* AppConfig::ReadDefaultAudioParam() {
    static const AudioParam param = [] {
        AudioParam a{};
        a.is_auto_adjust = 1;
        a.is_cap_volume_auto_adjust = 0;
        a.cap_dev_index = 0;
        a.play_dev_index = 0;
        a.cap_input = 0;
        a.cap_volume = 100;
        a.play_volume = 100;
        a.encoder_id = 6;
        a.aec = 1;
        a.ans = 1;
        a.fec = 1;
        a.agc = 1;
        a.vad = 1;
        a.audio_engine = 1;
        return a;
    }();
    return &param;
}

// Until WriteAudioParam is first called, this record is merely value-initialised and does not hold
// the values of ReadDefaultAudioParam. A caller wanting those has to read them and write them
// here.
const AudioParam* AppConfig::ReadAudioParam() { return Pointer(&m_mutex, &m_AudioParam); }

bool AppConfig::ReadAudioParam(AudioParam** pp) { return CopyOut(&m_mutex, m_AudioParam, pp); }

void AppConfig::WriteAudioParam(const AudioParam& p) { Write(&m_mutex, &m_AudioParam, p); }

void AppConfig::ReleaseAudioParam(AudioParam* p, bool multi) { Release(p, multi); }

// The static is not const because the index changes with each call. Two calls return the same
// address: after asking for 0 and then 5, both pointers show cap_dev_index 5. Copy the record
// before calling again, as the constructor does.
const VideoParam* AppConfig::ReadDefaultVideoParam(int nIndex) {
    static VideoParam param = [] {
        VideoParam v{};
        v.encoder_id = 3;
        v.encoder_mode = 2;
        v.framerate = 15;
        v.vbr_quality = 70;
        v.bitrate = 280000;
        v.key_frame_interval = 30;
        v.width = 640;
        v.heigth = 480;
        v.video_input = 0;
        v.video_standand = 1;
        v.started_capture = 0;
        v.is_denoise = 1;
        v.is_v_slip = 0;
        v.is_show_sys_time = 0;
        v.is_show_user = 1;
        v.is_defCamera = 0;
        v.wnd_auto_adjust = 1;
        v.video_modal = MODAL_EQUILIBRIUM;
        v.video_csp = 1;
        return v;
    }();
    param.cap_dev_index = nIndex;
    return &param;
}

// Channels 0 to 63 have an entry from construction on, unless it was removed; a higher key has one
// only after WriteVideoParam.
const VideoParam* AppConfig::ReadVideoParam(BYTE k) { return Find(&m_mutex, m_VideoParam, k); }

bool AppConfig::ReadVideoParam(BYTE k, VideoParam** pp) { return CopyEntry(&m_mutex, m_VideoParam, k, pp); }

void AppConfig::WriteVideoParam(BYTE k, const VideoParam& p) { WriteEntry(&m_mutex, m_VideoParam, k, p); }

// A removed entry does not return to its default by itself. Seeding happens only in the
// constructor, and neither LoadConfig nor ResetConfig touches this map.
void AppConfig::RemoveVideoParam(BYTE k) { RemoveEntry(&m_mutex, m_VideoParam, k); }

// Drops the seeded entries too, so each channel in use afterwards has to be written again.
void AppConfig::RemoveAllVideoParam() { RemoveAll(&m_mutex, m_VideoParam); }

void AppConfig::ReleaseVideoParam(VideoParam* p, bool multi) { Release(p, multi); }

// A template for callers only: nothing here copies it into the camera map, which is filled solely
// through WritePTZCameraParam.
const PTZCameraParam* AppConfig::ReadDefaultCameraParam() {
    static const PTZCameraParam param = [] {
        PTZCameraParam c{};
        c.dev_index = 0;
        c.camera_type = 0;
        c.control_port = 0;
        c.baud_rate = 9600;
        c.addr_code = 1;
        return c;
    }();
    return &param;
}

// No key is present at start, so a read before the first write for that key finds no entry, unlike
// the seeded video channels.
const PTZCameraParam* AppConfig::ReadPTZCameraParam(BYTE k) { return Find(&m_mutex, m_PTZCameraParam, k); }

bool AppConfig::ReadPTZCameraParam(BYTE k, PTZCameraParam** pp) { return CopyEntry(&m_mutex, m_PTZCameraParam, k, pp); }

void AppConfig::WritePTZCameraParam(BYTE k, const PTZCameraParam& p) { WriteEntry(&m_mutex, m_PTZCameraParam, k, p); }

void AppConfig::RemovePTZCameraParam(BYTE k) { RemoveEntry(&m_mutex, m_PTZCameraParam, k); }

void AppConfig::RemoveAllPTZCameraParam() { RemoveAll(&m_mutex, m_PTZCameraParam); }

void AppConfig::ReleasePTZCameraParam(PTZCameraParam* p, bool multi) { Release(p, multi); }

const MediaShareParam* AppConfig::ReadDefaultMediaShareParam() {
    static const MediaShareParam param = [] {
        MediaShareParam m{};
        m.audio_encoder = 7;
        m.audio_fec = 1;
        m.video_encoder = 3;
        m.video_frame_rate = 15;
        m.video_bit_rate = 128000;
        m.is_share_audio = 1;
        m.is_share_video = 1;
        m.is_use_raw_vide_size = 1;
        m.is_auto_adjust = 1;
        m.is_have_audio_on_last = 0;
        m.is_have_video_on_last = 0;
        return m;
    }();
    return &param;
}

const AppShareParam* AppConfig::ReadDefaultAppShareParam() {
    static const AppShareParam param = [] {
        AppShareParam a{};
        a.share_mode = 0;
        a.share_audio = 1;
        return a;
    }();
    return &param;
}

// Not applied to the stored overlay setting, which WriteVideoOSDParam has to fill. The date and
// time text sits at a different position from the other two, which share one.
const VideoOSDParam* AppConfig::ReadDefaultVideoOSDParam() {
    static const VideoOSDParam param = [] {
        VideoOSDParam o{};
        o.user_name.position = OSDSetting::OSDPOS_LT;
        o.user_name.size = OSDSetting::OSDFONT_MIDDLE;
        o.user_name.color = 0xFF9731;
        o.video_info.position = OSDSetting::OSDPOS_LT;
        o.video_info.size = OSDSetting::OSDFONT_MIDDLE;
        o.video_info.color = 0xFF9731;
        o.data_time.position = OSDSetting::OSDPOS_LB;
        o.data_time.size = OSDSetting::OSDFONT_MIDDLE;
        o.data_time.color = 0xFF9731;
        return o;
    }();
    return &param;
}

// The lambda captures this only to read the user data path. Because the static is shared by all
// instances and built once, the first call should come after SetUserDataPath and LoadConfig; a
// later path change does not reach the record.
const RecordParam* AppConfig::ReadDefaultRecordParam() {
    static const RecordParam param = [this] {
        RecordParam r{};
        r.record_type = RecordParam::RECORDTYPE_MP4;
        r.record_quality = RecordParam::RECORDQUALITY_MEDIAM;
        r.record_profile = 2;
        r.record_rect = RecordParam::RECORDRECT_FULL;
        r.record_left = 0;
        r.record_top = 0;
        r.record_width = 0;
        r.record_height = 0;
        r.is_clip_upon_wnd = 0;
        r.is_record_audio = 1;
        r.is_record_video = 1;
        r.is_record_chat = 1;
        r.is_record_wb = 1;
        r.is_record_we = 1;
        r.is_record_vnc = 1;
        r.max_file_size = 500;
        // No separator is inserted, so the path has to end with one: "D:\data\" gives
        // "D:\data\Video Record", while "D:\data" gives "D:\dataVideo Record".
        r.record_path = std::string(GetUserDataPath()) + "Video Record";
        return r;
    }();
    return &param;
}

// Held in memory only as far as this class goes: it starts value-initialised, and LoadConfig does
// not fill it, so it has content only after WriteLastStartupMeetingInfo.
const LastStartupMeetingInfo* AppConfig::ReadLastStartupMeetingInfo() {
    return Pointer(&m_mutex, &m_LastStartupMeetingInfo);
}

bool AppConfig::ReadLastStartupMeetingInfo(LastStartupMeetingInfo** pp) {
    return CopyOut(&m_mutex, m_LastStartupMeetingInfo, pp);
}

void AppConfig::WriteLastStartupMeetingInfo(const LastStartupMeetingInfo& p) {
    Write(&m_mutex, &m_LastStartupMeetingInfo, p);
}

void AppConfig::ReleaseLastStartupMeetingInfo(LastStartupMeetingInfo* p, bool multi) { Release(p, multi); }

// Returns the stored setting, not the defaults of ReadDefaultVideoOSDParam; before the first write
// it is value-initialised.
const VideoOSDParam* AppConfig::ReadVideoOSDParam() { return Pointer(&m_mutex, &m_VideoOSDParam); }

bool AppConfig::ReadVideoOSDParam(VideoOSDParam** pp) { return CopyOut(&m_mutex, m_VideoOSDParam, pp); }

void AppConfig::WriteVideoOSDParam(const VideoOSDParam& p) { Write(&m_mutex, &m_VideoOSDParam, p); }

void AppConfig::ReleaseVideoOSDParam(VideoOSDParam* p, bool multi) { Release(p, multi); }

}  // namespace meetingcore
