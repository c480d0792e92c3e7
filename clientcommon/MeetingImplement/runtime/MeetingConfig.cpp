/*
 * Keeps one meeting's settings in memory, as one record per setting and as maps for settings kept
 * per server type or per channel. The plain accessors are one-line calls of the record_access
 * helpers, each given the store's lock and the member to work on. Audio, video, default device and
 * overlay writes go on to the application store with this store's lock still held, while their
 * OnlyWrite and OnlyRemove counterparts change just the meeting's copy. Defaults come from the
 * application store at construction; later AdjustClientConfig merges the server's room
 * configuration with the client's own, and InitStartMeetingData fetches the default devices.
 */
#include "runtime/MeetingConfig.h"

#include <algorithm>

#include "MeetingCore/IAppConfig.h"
#include "runtime/AppConfig.h"
#include "runtime/CVApplication.h"
#include "runtime/RecordAccess.h"

namespace meetingcore {

using namespace record_access;

namespace {
// Upper bound of the loop in ResetVideoParam, so the channels that get defaults are 0 to 63.
// Entries under higher keys can still be written one by one.
constexpr int kVideoChannelCount = 64;
}  // namespace

// The cast yields null both for a null store and for a store of another class. WriteVideoOSDParam
// and ClientOwnRoomConfig test m_app_store for that reason. Apart from the two resets nothing here
// takes the lock, because no other thread can know the object yet.
MeetingConfig::MeetingConfig(IAppConfig* app_config)
    : m_app_config(app_config), m_app_store(dynamic_cast<AppConfig*>(app_config)) {
    // Without a store there is nowhere to take defaults from: the records keep their initial
    // values and the video map stays empty. The lines below dereference what the store returns, so
    // they rely on it having a record for each default.
    if (!m_app_config) return;
    // Starting values until WriteRoomConfig or AdjustClientConfig replaces them. Switches and
    // limits not set here stay 0 from the member's initialiser.
    m_RoomConfig.enable_video = 1;
    m_RoomConfig.enable_audio = 1;
    m_RoomConfig.video_framerate = 30;
    m_RoomConfig.video_bitrate = 3000;
    m_RoomConfig.video_width = 1920;
    m_RoomConfig.video_height = 1080;
    // Both resets are virtual; during construction the calls reach this class's own versions, not
    // an override in a derived class.
    ResetAudioParam();
    ResetVideoParam();
    // Copied by value, so later writes to the meeting's sharing and recording settings leave the
    // application's defaults alone.
    m_MediaShareParam = *m_app_config->ReadDefaultMediaShareParam();
    m_AppShareParam = *m_app_config->ReadDefaultAppShareParam();
    m_RecordParam = *m_app_config->ReadDefaultRecordParam();
}

// The application object must exist by now, since its instance is dereferenced. The store it
// returns is handled as in the other constructor, null included.
MeetingConfig::MeetingConfig() : MeetingConfig(CVApplication::GetInstance()->GetConfig()) {}

MeetingConfig::~MeetingConfig() = default;

// The same forms repeat for the records below. The pointer form gives the address of the member
// itself, so a later write changes what its holder sees. The copy form hands out a separate
// record, which the caller gives back through the matching Release. Write replaces the whole
// record: to change one field, read the record, alter the copy and write it back.
const SystemParam* MeetingConfig::ReadSystemParam() { return Pointer(&m_mutex, &m_SystemParam); }
bool MeetingConfig::ReadSystemParam(SystemParam** pp) { return CopyOut(&m_mutex, m_SystemParam, pp); }
void MeetingConfig::WriteSystemParam(const SystemParam& p) { Write(&m_mutex, &m_SystemParam, p); }
void MeetingConfig::ReleaseSystemParam(SystemParam* p, bool multi) { Release(p, multi); }

const LoginParam* MeetingConfig::ReadLoginParam() { return Pointer(&m_mutex, &m_LoginParam); }
bool MeetingConfig::ReadLoginParam(LoginParam** pp) { return CopyOut(&m_mutex, m_LoginParam, pp); }
void MeetingConfig::WriteLoginParam(const LoginParam& p) { Write(&m_mutex, &m_LoginParam, p); }
void MeetingConfig::ReleaseLoginParam(LoginParam* p, bool multi) { Release(p, multi); }

const LoginCmdRun* MeetingConfig::ReadLoginCmdRun() { return Pointer(&m_mutex, &m_LoginCmdRun); }
bool MeetingConfig::ReadLoginCmdRun(LoginCmdRun** pp) { return CopyOut(&m_mutex, m_LoginCmdRun, pp); }
void MeetingConfig::WriteLoginCmdRun(const LoginCmdRun& p) { Write(&m_mutex, &m_LoginCmdRun, p); }
void MeetingConfig::ReleaseLoginCmdRun(LoginCmdRun* p, bool multi) { Release(p, multi); }

const RoomSrvInfo* MeetingConfig::ReadRoomSrvInfo() { return Pointer(&m_mutex, &m_RoomSrvInfo); }
bool MeetingConfig::ReadRoomSrvInfo(RoomSrvInfo** pp) { return CopyOut(&m_mutex, m_RoomSrvInfo, pp); }
void MeetingConfig::WriteRoomSrvInfo(const RoomSrvInfo& p) { Write(&m_mutex, &m_RoomSrvInfo, p); }

const GroupRoomInfo* MeetingConfig::ReadGroupRoomInfo() { return Pointer(&m_mutex, &m_GroupRoomInfo); }
bool MeetingConfig::ReadGroupRoomInfo(GroupRoomInfo** pp) { return CopyOut(&m_mutex, m_GroupRoomInfo, pp); }
void MeetingConfig::WriteGroupRoomInfo(const GroupRoomInfo& p) { Write(&m_mutex, &m_GroupRoomInfo, p); }
void MeetingConfig::ReleaseGroupRoomInfo(GroupRoomInfo* p, bool multi) { Release(p, multi); }

const RoomInfo* MeetingConfig::ReadRoomInfo() { return Pointer(&m_mutex, &m_RoomInfo); }
bool MeetingConfig::ReadRoomInfo(RoomInfo** pp) { return CopyOut(&m_mutex, m_RoomInfo, pp); }
void MeetingConfig::WriteRoomInfo(const RoomInfo& p) { Write(&m_mutex, &m_RoomInfo, p); }
void MeetingConfig::ReleaseRoomInfo(RoomInfo* p, bool multi) { Release(p, multi); }

const RoomConfig* MeetingConfig::ReadRoomConfig() { return Pointer(&m_mutex, &m_RoomConfig); }
bool MeetingConfig::ReadRoomConfig(RoomConfig** pp) { return CopyOut(&m_mutex, m_RoomConfig, pp); }
void MeetingConfig::WriteRoomConfig(const RoomConfig& p) { Write(&m_mutex, &m_RoomConfig, p); }
void MeetingConfig::ReleaseRoomConfig(RoomConfig* p, bool multi) { Release(p, multi); }

const RoomDefaultAVConfig* MeetingConfig::ReadRoomDefaultAVConfig() {
    return Pointer(&m_mutex, &m_RoomDefaultAVConfig);
}
bool MeetingConfig::ReadRoomDefaultAVConfig(RoomDefaultAVConfig** pp) {
    return CopyOut(&m_mutex, m_RoomDefaultAVConfig, pp);
}
void MeetingConfig::WriteRoomDefaultAVConfig(const RoomDefaultAVConfig& p) {
    Write(&m_mutex, &m_RoomDefaultAVConfig, p);
}
void MeetingConfig::ReleaseRoomDefaultAVConfig(RoomDefaultAVConfig* p, bool multi) { Release(p, multi); }

const MeetingLayoutInfo* MeetingConfig::ReadMeetingLayoutInfo() { return Pointer(&m_mutex, &m_MeetingLayoutInfo); }
bool MeetingConfig::ReadMeetingLayoutInfo(MeetingLayoutInfo** pp) { return CopyOut(&m_mutex, m_MeetingLayoutInfo, pp); }
void MeetingConfig::WriteMeetingLayoutInfo(const MeetingLayoutInfo& p) { Write(&m_mutex, &m_MeetingLayoutInfo, p); }
void MeetingConfig::ReleaseMeetingLayoutInfo(MeetingLayoutInfo* p, bool multi) { Release(p, multi); }

// Sharing and recording settings start from the application store's defaults, but a write stays in
// the meeting and does not reach that store.
const MediaShareParam* MeetingConfig::ReadMediaShareParam() { return Pointer(&m_mutex, &m_MediaShareParam); }
bool MeetingConfig::ReadMediaShareParam(MediaShareParam** pp) { return CopyOut(&m_mutex, m_MediaShareParam, pp); }
void MeetingConfig::WriteMediaShareParam(const MediaShareParam& p) { Write(&m_mutex, &m_MediaShareParam, p); }
void MeetingConfig::ReleaseMediaShareParam(MediaShareParam* p, bool multi) { Release(p, multi); }

const AppShareParam* MeetingConfig::ReadAppShareParam() { return Pointer(&m_mutex, &m_AppShareParam); }
bool MeetingConfig::ReadAppShareParam(AppShareParam** pp) { return CopyOut(&m_mutex, m_AppShareParam, pp); }
void MeetingConfig::WriteAppShareParam(const AppShareParam& p) { Write(&m_mutex, &m_AppShareParam, p); }
void MeetingConfig::ReleaseAppShareParam(AppShareParam* p, bool multi) { Release(p, multi); }

const RecordParam* MeetingConfig::ReadRecordParam() { return Pointer(&m_mutex, &m_RecordParam); }
bool MeetingConfig::ReadRecordParam(RecordParam** pp) { return CopyOut(&m_mutex, m_RecordParam, pp); }
void MeetingConfig::WriteRecordParam(const RecordParam& p) { Write(&m_mutex, &m_RecordParam, p); }
void MeetingConfig::ReleaseRecordParam(RecordParam* p, bool multi) { Release(p, multi); }

const PathParam* MeetingConfig::ReadPathParam() { return Pointer(&m_mutex, &m_PathParam); }
bool MeetingConfig::ReadPathParam(PathParam** pp) { return CopyOut(&m_mutex, m_PathParam, pp); }
void MeetingConfig::WritePathParam(const PathParam& p) { Write(&m_mutex, &m_PathParam, p); }
void MeetingConfig::ReleasePathParam(PathParam* p, bool multi) { Release(p, multi); }

// The local audio and video settings start from their members' initial values, and writes to them
// are not passed on.
const LocalAudioConfigParam* MeetingConfig::ReadLocalAudioConfigParam() {
    return Pointer(&m_mutex, &m_LocalAudioConfigParam);
}
bool MeetingConfig::ReadLocalAudioConfigParam(LocalAudioConfigParam** pp) {
    return CopyOut(&m_mutex, m_LocalAudioConfigParam, pp);
}
void MeetingConfig::WriteLocalAudioConfigParam(const LocalAudioConfigParam& p) {
    Write(&m_mutex, &m_LocalAudioConfigParam, p);
}

const LocalVideoConfigParam* MeetingConfig::ReadLocalVideoConfigParam() {
    return Pointer(&m_mutex, &m_LocalVideoConfigParam);
}
bool MeetingConfig::ReadLocalVideoConfigParam(LocalVideoConfigParam** pp) {
    return CopyOut(&m_mutex, m_LocalVideoConfigParam, pp);
}
void MeetingConfig::WriteLocalVideoConfigParam(const LocalVideoConfigParam& p) {
    Write(&m_mutex, &m_LocalVideoConfigParam, p);
}

// Keyed by server type, so a second write for the same type replaces the first. The pointer form
// refers to the entry inside the map: it stays valid while other types are added, but not once its
// own entry is removed.
const ServerParam* MeetingConfig::ReadServerParam(ServerType k) { return Find(&m_mutex, m_ServerParam, k); }
bool MeetingConfig::ReadServerParam(ServerType k, ServerParam** pp) {
    return CopyEntry(&m_mutex, m_ServerParam, k, pp);
}
void MeetingConfig::WriteServerParam(ServerType k, const ServerParam& p) { WriteEntry(&m_mutex, m_ServerParam, k, p); }
void MeetingConfig::RemoveServerParam(ServerType k) { RemoveEntry(&m_mutex, m_ServerParam, k); }
void MeetingConfig::RemoveAllServerParam() { RemoveAll(&m_mutex, m_ServerParam); }

const LocalDoMainInfo* MeetingConfig::ReadLocalDoMainInfo() { return Pointer(&m_mutex, &m_LocalDoMainInfo); }
bool MeetingConfig::ReadLocalDoMainInfo(LocalDoMainInfo** pp) { return CopyOut(&m_mutex, m_LocalDoMainInfo, pp); }
void MeetingConfig::WriteLocalDoMainInfo(const LocalDoMainInfo& p) { Write(&m_mutex, &m_LocalDoMainInfo, p); }

// The index operator creates the screen's entry when it is missing and otherwise overwrites it;
// the other screens and the rest of the layout record are untouched. This avoids a read and write
// back of the whole layout, between which another thread's change could be lost.
void MeetingConfig::UpdateMeetingLayout(BYTE id, const RoomWndState& state) {
    WBASELIB::WAutoLock guard(&m_mutex);
    m_MeetingLayoutInfo.wnd_state[id] = state;
}

void MeetingConfig::RemoveMeetingLayout() {
    WBASELIB::WAutoLock guard(&m_mutex);
    m_MeetingLayoutInfo.wnd_state.clear();
}

// Audio: the write passes through to the application store.
const AudioParam* MeetingConfig::ReadAudioParam() { return Pointer(&m_mutex, &m_AudioParam); }
bool MeetingConfig::ReadAudioParam(AudioParam** pp) { return CopyOut(&m_mutex, m_AudioParam, pp); }
void MeetingConfig::ReleaseAudioParam(AudioParam* p, bool multi) { Release(p, multi); }

// Both stores are written under one hold of this store's lock. If the lock were released in
// between, two writers could interleave and leave the meeting with one setting and the application
// with the other.
void MeetingConfig::WriteAudioParam(const AudioParam& p) {
    WBASELIB::WAutoLock guard(&m_mutex);
    m_AudioParam = p;
    if (m_app_config) m_app_config->WriteAudioParam(p);
}

// For a setting that applies to this meeting alone; the application store keeps its own value.
void MeetingConfig::OnlyWriteAudioParam(const AudioParam& p) { Write(&m_mutex, &m_AudioParam, p); }

// Replaces the meeting's record with the default but does not pass it on, so the application
// store's current audio setting is unaffected. Without a store the record stays as it was.
void MeetingConfig::ResetAudioParam() {
    WBASELIB::WAutoLock guard(&m_mutex);
    if (!m_app_config) return;
    m_AudioParam = *m_app_config->ReadDefaultAudioParam();
}

// Video per channel: writes and removes pass through.
const VideoParam* MeetingConfig::ReadVideoParam(RV_BYTE k) { return Find(&m_mutex, m_VideoParam, k); }
bool MeetingConfig::ReadVideoParam(RV_BYTE k, VideoParam** pp) { return CopyEntry(&m_mutex, m_VideoParam, k, pp); }
void MeetingConfig::ReleaseVideoParam(VideoParam* p, bool multi) { Release(p, multi); }

// Creates or replaces the entry for the channel, then passes the same value on under the same
// lock, as WriteAudioParam does.
void MeetingConfig::WriteVideoParam(RV_BYTE k, const VideoParam& p) {
    WBASELIB::WAutoLock guard(&m_mutex);
    m_VideoParam[k] = p;
    if (m_app_config) m_app_config->WriteVideoParam(k, p);
}

// The erase count, 0 or 1, decides whether the removal is passed on. A channel that the meeting
// has no entry for is left alone in the application store too, even if that store has one.
void MeetingConfig::RemoveVideoParam(RV_BYTE k) {
    WBASELIB::WAutoLock guard(&m_mutex);
    if (m_VideoParam.erase(k) != 0 && m_app_config) m_app_config->RemoveVideoParam(k);
}

// Unlike the removal of one channel, this is passed on even when the meeting's map was already
// empty.
void MeetingConfig::RemoveAllVideoParam() {
    WBASELIB::WAutoLock guard(&m_mutex);
    m_VideoParam.clear();
    if (m_app_config) m_app_config->RemoveAllVideoParam();
}

void MeetingConfig::OnlyWriteVideoParam(RV_BYTE k, const VideoParam& p) { WriteEntry(&m_mutex, m_VideoParam, k, p); }
void MeetingConfig::OnlyRemoveVideoParam(RV_BYTE k) { RemoveEntry(&m_mutex, m_VideoParam, k); }
void MeetingConfig::OnlyRemoveAllVideoParam() { RemoveAll(&m_mutex, m_VideoParam); }

// Overwrites the entries of the covered channels and creates those that are missing, without
// passing them on. The lock is held over the whole loop, so a copy reader sees the channels either
// before or after the reset, not half way.
void MeetingConfig::ResetVideoParam() {
    WBASELIB::WAutoLock guard(&m_mutex);
    if (!m_app_config) return;
    // The counter is an int and is narrowed to the key type just for the map; the store is asked
    // with the int.
    for (int channel = 0; channel < kVideoChannelCount; ++channel) {
        m_VideoParam[static_cast<RV_BYTE>(channel)] = *m_app_config->ReadDefaultVideoParam(channel);
    }
}

// Default devices: the write passes through.
const UserDefaultAVDevice* MeetingConfig::ReadUserDefaultAVDevice() {
    return Pointer(&m_mutex, &m_UserDefaultAVDevice);
}
bool MeetingConfig::ReadUserDefaultAVDevice(UserDefaultAVDevice** pp) {
    return CopyOut(&m_mutex, m_UserDefaultAVDevice, pp);
}
void MeetingConfig::ReleaseUserDefaultAVDevice(UserDefaultAVDevice* p, bool multi) { Release(p, multi); }

// One lock for both stores, as in WriteAudioParam. InitStartMeetingData is the way back, from the
// application's devices to the meeting's.
void MeetingConfig::WriteUserDefaultAVDevice(const UserDefaultAVDevice& p) {
    WBASELIB::WAutoLock guard(&m_mutex);
    m_UserDefaultAVDevice = p;
    if (m_app_config) m_app_config->WriteUserDefaultAVDevice(p);
}

void MeetingConfig::OnlyWriteUserDefaultAVDevice(const UserDefaultAVDevice& p) {
    Write(&m_mutex, &m_UserDefaultAVDevice, p);
}

// Video overlay: the write passes through to the overlay setting of AppConfig.
const VideoOSDParam* MeetingConfig::ReadVideoOSDParam() { return Pointer(&m_mutex, &m_VideoOSDParam); }
bool MeetingConfig::ReadVideoOSDParam(VideoOSDParam** pp) { return CopyOut(&m_mutex, m_VideoOSDParam, pp); }
void MeetingConfig::ReleaseVideoOSDParam(VideoOSDParam* p, bool multi) { Release(p, multi); }

// Uses m_app_store because the write goes to the concrete AppConfig. With a store of another class
// the overlay setting is kept in the meeting alone.
void MeetingConfig::WriteVideoOSDParam(const VideoOSDParam& p) {
    WBASELIB::WAutoLock guard(&m_mutex);
    m_VideoOSDParam = p;
    if (m_app_store) m_app_store->WriteVideoOSDParam(p);
}

void MeetingConfig::OnlyWriteVideoOSDParam(const VideoOSDParam& p) { Write(&m_mutex, &m_VideoOSDParam, p); }

// Camera control stays in the meeting.
const PTZCameraParam* MeetingConfig::ReadPTZCameraParam(RV_BYTE k) { return Find(&m_mutex, m_PTZCameraParam, k); }
// Entries are kept per key, like the video channels, but start empty: there are no defaults for
// them, and no write or removal reaches the application store.
bool MeetingConfig::ReadPTZCameraParam(RV_BYTE k, PTZCameraParam** pp) {
    return CopyEntry(&m_mutex, m_PTZCameraParam, k, pp);
}
void MeetingConfig::WritePTZCameraParam(RV_BYTE k, const PTZCameraParam& p) {
    WriteEntry(&m_mutex, m_PTZCameraParam, k, p);
}
void MeetingConfig::RemovePTZCameraParam(RV_BYTE k) { RemoveEntry(&m_mutex, m_PTZCameraParam, k); }
void MeetingConfig::RemoveAllPTZCameraParam() { RemoveAll(&m_mutex, m_PTZCameraParam); }
void MeetingConfig::ReleasePTZCameraParam(PTZCameraParam* p, bool multi) { Release(p, multi); }

// Returned by value; the copy is made before the guard releases the lock, so the caller needs no
// lock and no Release.
RoomInfo MeetingConfig::GetRoomInfo() {
    WBASELIB::WAutoLock guard(&m_mutex);
    return m_RoomInfo;
}

RoomConfig MeetingConfig::GetRoomConfig() {
    WBASELIB::WAutoLock guard(&m_mutex);
    return m_RoomConfig;
}

// With an AppConfig the local client configuration is read, not the live one, since
// MeetingDataContainer::UpdateMeetingRoomInfo writes the server's room configuration into the live
// one. If neither can be read the result is an empty RoomConfig, which makes AdjustClientConfig
// turn its switches off and set its limits to 0.
RoomConfig MeetingConfig::ClientOwnRoomConfig() {
    if (m_app_store) return m_app_store->ReadLocalClientConfig()->default_room_config;
    ClientConfig* live = nullptr;
    if (!m_app_config || !m_app_config->ReadClientConfig(&live)) return RoomConfig{};
    // The wanted part is copied out first, because the record may not be used after it is
    // released.
    RoomConfig own = live->default_room_config;
    m_app_config->ReleaseClientConfig(live, false);
    return own;
}

// Reads config without changing it and puts the result in m_RoomConfig. Fields not assigned below
// keep what the meeting held. The lock is held from the read of the client's own values to the
// last assignment, so a copy reader does not see a half merged configuration.
void MeetingConfig::AdjustClientConfig(RoomConfig* config) {
    if (!config) return;
    WBASELIB::WAutoLock guard(&m_mutex);
    const RoomConfig own = ClientOwnRoomConfig();
    // Any nonzero value counts as on and the result is exactly 0 or 1: server 1 with client 0
    // gives 0, server 2 with client 1 gives 1.
    auto both = [](RV_BYTE server, RV_BYTE client) -> RV_BYTE { return server && client ? 1 : 0; };
    RoomConfig& room = m_RoomConfig;
    room.enable_wb = both(config->enable_wb, own.enable_wb);
    room.enable_web = both(config->enable_web, own.enable_web);
    room.enable_app_share = both(config->enable_app_share, own.enable_app_share);
    room.enable_media_share = both(config->enable_media_share, own.enable_media_share);
    room.enable_chat = both(config->enable_chat, own.enable_chat);
    room.enable_file = both(config->enable_file, own.enable_file);
    room.enable_vote = both(config->enable_vote, own.enable_vote);
    room.enable_audio = both(config->enable_audio, own.enable_audio);
    room.enable_video = both(config->enable_video, own.enable_video);
    room.enable_multi_video = both(config->enable_multi_video, own.enable_multi_video);
    room.enable_multi_display = both(config->enable_multi_display, own.enable_multi_display);
    room.enable_av_mix = both(config->enable_av_mix, own.enable_av_mix);

    // The smaller of the server's and the client's own limit, whatever the
    // meeting held before.
    auto limit = [](RV_UINT32 server, RV_UINT32 client) { return std::min(server, client); };
    // For example, a server width of 1920 with a client width of 1280 gives 1280. A 0 on either
    // side gives 0; it is not read as unlimited.
    room.audio_broadcast_count = limit(config->audio_broadcast_count, own.audio_broadcast_count);
    room.video_broadcast_count = limit(config->video_broadcast_count, own.video_broadcast_count);
    room.video_recv_count_chair = limit(config->video_recv_count_chair, own.video_recv_count_chair);
    room.video_recv_count_attender = limit(config->video_recv_count_attender, own.video_recv_count_attender);
    room.video_width = limit(config->video_width, own.video_width);
    room.video_height = limit(config->video_height, own.video_height);
    room.video_bitrate = limit(config->video_bitrate, own.video_bitrate);
    room.video_framerate = limit(config->video_framerate, own.video_framerate);
    room.media_bitrate = limit(config->media_bitrate, own.media_bitrate);

    // The window mode has no client side to weigh against, so the server's value is taken as it
    // is.
    room.room_wnd_mode = config->room_wnd_mode;
}

// Assigns the member directly instead of calling WriteUserDefaultAVDevice, which would write the
// same devices back to the application store.
void MeetingConfig::InitStartMeetingData() {
    WBASELIB::WAutoLock guard(&m_mutex);
    if (!m_app_config) return;
    // A copy, taken under the application store's lock: the application's
    // record may be written on another thread meanwhile.
    UserDefaultAVDevice* devices = nullptr;
    // On a failed read the meeting keeps the devices it had, and there is nothing to release.
    if (!m_app_config->ReadUserDefaultAVDevice(&devices)) return;
    m_UserDefaultAVDevice = *devices;
    m_app_config->ReleaseUserDefaultAVDevice(devices, false);
}

}  // namespace meetingcore
