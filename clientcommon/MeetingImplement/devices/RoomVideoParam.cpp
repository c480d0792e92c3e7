/*
 * Fills the meeting configuration's video parameters, channel by channel, and hands the results to
 * the local cameras. LoadRoomVideoParam picks one source, whose loader writes into the meeting
 * configuration; a clamping pass then reads every channel back, limits it and writes it again. The
 * cameras are served last, from those stored values. The meeting configuration is thus the only
 * state the steps share, and their order matters.
 */
#include "devices/RoomVideoParam.h"

#include <algorithm>

#include "MeetingCore/IAppComponent.h"
#include "MeetingCore/IAppConfig.h"
#include "MeetingCore/ILocalAVDevice.h"
#include "MeetingCore/ILocalDBInterface.h"
#include "MeetingCore/IMeetingApplication.h"
#include "MeetingCore/IMeetingConfig.h"
#include "MeetingCore/IMeetingDataContainer.h"
#include "MeetingCore/IUserManager.h"
#include "devices/VideoParamUtil.h"

namespace meetingcore {

namespace {

// The loops cast their index to RV_BYTE for the configuration calls, so this may not exceed 256.
constexpr int kVideoChannels = 64;

IMeetingConfig* MeetingConfigOf(IMeetingApplication* meeting) {
    IMeetingDataContainer* container = meeting ? meeting->GetMeetingDataContainer() : nullptr;
    return container ? container->GetMeetingConfig() : nullptr;
}

// Returns a copy, so the limits stay fixed while a loop writes channels. Without a room record the
// limits are those of a default-constructed RoomConfig.
RoomConfig RoomConfigOf(IMeetingConfig* config) {
    const RoomConfig* room = config->ReadRoomConfig();
    return room ? *room : RoomConfig();
}

VideoParam ChannelParam(IMeetingConfig* config, int channel) {
    const VideoParam* p = config->ReadVideoParam(static_cast<RV_BYTE>(channel));
    return p ? *p : VideoParam();
}

// The room's limits on one channel, each side to its own limit (the room
// configuration of a vertical camera is stored already turned).
void ClampToRoom(const RoomConfig& room, VideoParam* p) {
    // The room's bitrate is in thousands of the channel's unit: a limit of 512 cuts 800000 to
    // 512000. The casts to unsigned turn a negative channel value into a huge one, so it is
    // replaced by the limit as well.
    if (room.video_bitrate * 1000 < static_cast<RV_UINT32>(p->bitrate)) {
        p->bitrate = static_cast<RV_INT32>(room.video_bitrate * 1000);
    }
    if (room.video_framerate < static_cast<RV_UINT32>(p->framerate)) {
        p->framerate = static_cast<RV_INT32>(room.video_framerate);
    }
    if (room.video_width < static_cast<RV_UINT32>(p->width)) p->width = static_cast<RV_INT32>(room.video_width);
    if (static_cast<RV_UINT32>(p->heigth) > room.video_height) p->heigth = static_cast<RV_INT32>(room.video_height);
}

void SnapForCamera(const ClientConfig& client, VideoParam* p) {
    // The order matters: the width correction works on the result of a rebuild with the vertical
    // flag off, and only the last rebuild gets the client's real camera orientation.
    VideoParamUtil::ReBuildVideoParam(p, false);
    VideoParamUtil::CorrectVideoParamByWidth(p);
    VideoParamUtil::ReBuildVideoParam(p, client.is_vertical_camera != 0);
}

}  // namespace

// The server's setting wins over the local database, and the database over the application's
// defaults. The loaders' results are ignored: when one fails, the channels keep what the
// configuration already held. That also holds for a null db with the same user and room, where the
// defaults are not tried instead.
void LoadRoomVideoParam(IMeetingApplication* meeting, ILocalDBInterface* db) {
    if (!meeting) return;
    if (IsSetVideoParamInBoss(meeting)) {
        LoadVideoParamFromBoss(meeting);
    } else if (IsSameUserAndRoom(meeting)) {
        LoadVideoParamFromLocalDB(meeting, db);
    } else {
        LoadVideoParamFromApp(meeting);
    }
    // Needed after every source: database records are written unclamped, and the other two loaders
    // snap the size after limiting it.
    CorrectVideoParamByProduct(meeting->GetMeetingDataContainer());

    IMeetingConfig* config = MeetingConfigOf(meeting);
    IAppComponent* app = meeting->GetAppComponent();
    ILocalAVDevice* hub = app ? app->GetLocalAVDevice() : nullptr;
    if (!config || !hub) return;
    // Device i takes channel i, so channels beyond the number of local devices are stored but not
    // applied.
    for (int i = 0; i < hub->GetLocalVideoDevCount(); ++i) {
        hub->ApplyVideoParam(ChannelParam(config, i));
    }
}

bool IsSetVideoParamInBoss(IMeetingApplication* meeting) {
    IMeetingConfig* config = MeetingConfigOf(meeting);
    const RoomDefaultAVConfig* av = config ? config->ReadRoomDefaultAVConfig() : nullptr;
    return av && av->is_use_server_setting != 0;
}

bool LoadVideoParamFromBoss(IMeetingApplication* meeting) {
    IMeetingConfig* config = MeetingConfigOf(meeting);
    const RoomDefaultAVConfig* av = config ? config->ReadRoomDefaultAVConfig() : nullptr;
    if (!av) return false;
    // A copy, so the loop below does not read through the configuration's pointer while it writes
    // channels.
    const VideoParam server = av->video;
    IAppConfig* appConfig = meeting->GetAppConfig();
    const ClientConfig* client = appConfig ? appConfig->ReadClientConfig() : nullptr;
    // Nothing has been written yet at this point, so a false result means the channels are
    // unchanged.
    if (!client) return false;
    const RoomConfig room = RoomConfigOf(config);
    for (int i = 0; i < kVideoChannels; ++i) {
        // Starts from the stored channel, so fields not assigned below keep their values.
        VideoParam p = ChannelParam(config, i);
        p.width = static_cast<RV_INT32>(std::min<RV_UINT32>(server.width, room.video_width));
        p.heigth = static_cast<RV_INT32>(std::min<RV_UINT32>(server.heigth, room.video_height));
        p.encoder_id = server.encoder_id;
        p.vbr_quality = server.vbr_quality;
        // The server's bitrate is in the room's unit, so the smaller is taken before scaling. With
        // 800 from the server and a room limit of 600 the channel gets 600000, which selects
        // encoder mode 1 below; 512 gives exactly 512000 and mode 2.
        p.bitrate = static_cast<RV_INT32>(std::min<RV_UINT32>(server.bitrate, room.video_bitrate) * 1000);
        p.video_modal = MODAL_CUSTOM;
        p.encoder_mode = static_cast<RV_UINT32>(p.bitrate) > 512000 ? 1 : 2;
        // The server's frame rate is not taken.
        p.framerate = static_cast<RV_INT32>(std::min<RV_UINT32>(room.video_framerate, 15));
        // Must follow the assignments above, since it works on the final width and height.
        SnapForCamera(*client, &p);
        config->WriteVideoParam(static_cast<RV_BYTE>(i), p);
    }
    return true;
}

bool IsSameUserAndRoom(IMeetingApplication* meeting) {
    if (!meeting) return false;
    IAppConfig* appConfig = meeting->GetAppConfig();
    IMeetingDataContainer* container = meeting->GetMeetingDataContainer();
    if (!appConfig || !container) return false;
    const LastStartupMeetingInfo* last = appConfig->ReadLastStartupMeetingInfo();
    IUserManager* users = container->GetUserManager();
    IMeetingConfig* config = container->GetMeetingConfig();
    const RoomInfo* room = config ? config->ReadRoomInfo() : nullptr;
    // Any missing record counts as a different user or room, which sends LoadRoomVideoParam to the
    // application's defaults.
    if (!last || !users || !room) return false;
    return last->user == users->GetLocalUserID() && last->room == room->id;
}

void LoadVideoParamFromLocalDB(IMeetingApplication* meeting, ILocalDBInterface* db) {
    IMeetingConfig* config = MeetingConfigOf(meeting);
    if (!db || !config) return;
    for (int i = 0; i < kVideoChannels; ++i) {
        VideoParam* p = nullptr;
        // A record handed out by the database has to be given back with ReleaseVideoParamOnDB, and
        // only after it has been written to the configuration. A channel without a record keeps
        // its present parameters.
        if (db->ReadVideoParamFromDB(i, &p) && p) {
            config->WriteVideoParam(static_cast<RV_BYTE>(i), *p);
            db->ReleaseVideoParamOnDB(p);
        }
    }
}

bool LoadVideoParamFromApp(IMeetingApplication* meeting) {
    IMeetingConfig* config = MeetingConfigOf(meeting);
    IAppConfig* appConfig = meeting ? meeting->GetAppConfig() : nullptr;
    const ClientConfig* client = appConfig ? appConfig->ReadClientConfig() : nullptr;
    if (!config || !client) return false;
    const RoomConfig room = RoomConfigOf(config);
    for (int i = 0; i < kVideoChannels; ++i) {
        const VideoParam* defaults = appConfig->ReadDefaultVideoParam(i);
        VideoParam p = defaults ? *defaults : VideoParam();
        // Limits first, then snaps, so the snapping starts from a size the room allows.
        ClampToRoom(room, &p);
        SnapForCamera(*client, &p);
        config->WriteVideoParam(static_cast<RV_BYTE>(i), p);
    }
    return true;
}

void CorrectVideoParamByProduct(IMeetingDataContainer* container) {
    IMeetingConfig* config = container ? container->GetMeetingConfig() : nullptr;
    if (!config) return;
    const RoomConfig room = RoomConfigOf(config);
    // Reads and rewrites all channels whatever their source. Values already within the limits come
    // out the same, so running it again changes nothing.
    for (int i = 0; i < kVideoChannels; ++i) {
        VideoParam p = ChannelParam(config, i);
        ClampToRoom(room, &p);
        config->WriteVideoParam(static_cast<RV_BYTE>(i), p);
    }
}

}  // namespace meetingcore
