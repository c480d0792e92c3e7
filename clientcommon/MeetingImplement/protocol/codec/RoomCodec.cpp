/*
 * Fills the room records from the named children of an XML element. GetRoomInfo reads the room's
 * state and start time and passes the same element on to GetRoomConfig, which looks for its own
 * "RoomConfig" child; GetNote and GetAVSeting work independently. Missing fields overwrite old
 * values with defaults, so a partial message does not preserve earlier settings.
 */
#include "protocol/codec/RoomCodec.h"

#include <ctime>

#include "protocol/codec/CodecFields.h"

namespace meetingcore {

using codec::ReadInt;
using codec::ReadString;

void GetNote(TiXmlElement* e, const char* name, DeptNodeList* out) {
    if (e == nullptr || name == nullptr || out == nullptr) return;
    for (TiXmlElement* child = e->FirstChildElement(name); child != nullptr; child = child->NextSiblingElement(name)) {
        DeptNodeInfo node;
        node.node_type = 1;
        ReadString(child, "NodeID", &node.node_id);
        ReadString(child, "NodeName", &node.node_name);
        ReadString(child, "ParentNodeID", &node.parent_id);
        // Appends without clearing, so calls for several element names can gather into one list.
        out->push_back(std::move(node));
    }
}

void GetRoomConfig(TiXmlElement* e, RoomConfig* out) {
    if (e == nullptr || out == nullptr) return;
    // A missing "RoomConfig" leaves c null, and every field takes its default.
    TiXmlElement* c = e->FirstChildElement("RoomConfig");
    ReadInt(c, "EnableAudio", &out->enable_audio, 1);
    ReadInt(c, "EnableVideo", &out->enable_video, 1);
    ReadInt(c, "EnableWB", &out->enable_wb, 1);
    ReadInt(c, "EnableApp", &out->enable_app_share, 1);
    ReadInt(c, "EnableMedia", &out->enable_media_share, 1);
    ReadInt(c, "EnableWeb", &out->enable_web, 1);
    ReadInt(c, "EnableChat", &out->enable_chat, 1);
    ReadInt(c, "EnableFile", &out->enable_file, 1);
    ReadInt(c, "EnableVote", &out->enable_vote, 1);
    ReadInt(c, "EnableMultiVideo", &out->enable_multi_video, 0);
    ReadInt(c, "EnableDualDisp", &out->enable_multi_display, 0);
    ReadInt(c, "EnableAVMix", &out->enable_av_mix, 0);
    ReadInt(c, "WndMode", &out->room_wnd_mode, 0);
    ReadInt(c, "AudioBrdCount", &out->audio_broadcast_count, 16);
    ReadInt(c, "VideoBrdCount", &out->video_broadcast_count, 16);
    ReadInt(c, "VideoRcvCountChair", &out->video_recv_count_chair, 16);
    ReadInt(c, "VideoRcvCountAttender", &out->video_recv_count_attender, 16);
    ReadInt(c, "VideoWidth", &out->video_width, 720);
    ReadInt(c, "VideoHeight", &out->video_height, 576);
    ReadInt(c, "VideoBitrate", &out->video_bitrate, 1000);
    // Must follow the VideoBitrate read, so that it copies the received value or the default of
    // 1000.
    out->media_bitrate = out->video_bitrate;
    ReadInt(c, "VideoFrameRate", &out->video_framerate, 30);
}

void GetRoomInfo(TiXmlElement* e, RoomInfo* out, RoomConfig* config) {
    if (e == nullptr || out == nullptr) return;
    ReadString(e, "Name", &out->name);
    ReadInt(e, "CompanyID", &out->company_id, 0);
    ReadInt(e, "Mode", &out->room_mode, 0);
    ReadInt(e, "Lock", &out->is_locked, 0);
    ReadInt(e, "EnableChatMsgCheck", &out->is_enable_chat_check, 0);
    ReadInt(e, "EnableSendFile", &out->is_enable_send_file, 0);
    ReadInt(e, "EnableVoiceMotivation", &out->is_enable_voice_motivation, 0);
    ReadInt(e, "EnableKeepVideo", &out->is_reserve_presenter_video, 0);
    ReadInt(e, "H323VideoMode", &out->h323_video_mode, 0);

    const time_t now = time(nullptr);
    // Stands as the start time unless both server times are present.
    out->start_time = now;
    RV_INT32 start = 0;
    RV_INT32 current = 0;
    const bool has_start = ReadInt(e, "StartTime", &start, 0);
    const bool has_current = ReadInt(e, "CurTime", &current, 0);
    if (has_start && has_current) {
        // The server's clock differs from ours: only its elapsed time counts.
        const auto elapsed = static_cast<RV_INT32>(static_cast<RV_UINT32>(current) - static_cast<RV_UINT32>(start));
        // With StartTime 1000 and CurTime 1600 the room began 600 seconds before our now. The
        // subtraction is done unsigned so that it wraps instead of overflowing: 2147483647 to
        // -2147483648 counts as 1 second.
        out->start_time = now - elapsed;
    }
    // A null config is allowed here because GetRoomConfig returns at once for it.
    GetRoomConfig(e, config);
}

void GetAVSeting(TiXmlElement* e, RoomInfo* /*info*/, RoomDefaultAVConfig* out) {
    if (e == nullptr || out == nullptr) return;
    ReadInt(e, "UseSetting", &out->is_use_server_setting, 0);
    // With the setting off, out->video keeps its earlier content.
    if (out->is_use_server_setting == 0) return;
    VideoParam& video = out->video;
    ReadInt(e, "VideoCodec", &video.encoder_id, 0);
    RV_INT32 size = 0;
    ReadInt(e, "VideoSize", &size, 0);
    // VideoSize is a code, not a dimension: 7 selects 1280 by 720. A missing field reads as 0 and
    // so ends in the default case.
    switch (size) {
        case 4:
            video.width = 640;
            video.heigth = 480;
            break;
        case 5:
        case 6:
            video.width = 720;
            video.heigth = 576;
            break;
        case 7:
            video.width = 1280;
            video.heigth = 720;
            break;
        case 8:
            video.width = 1920;
            video.heigth = 1080;
            break;
        default:  // 0-3 and anything unknown
            video.width = 352;
            video.heigth = 288;
            break;
    }
    // These three become 0 when missing, replacing any value the caller had set.
    ReadInt(e, "VideoEncoderMode", &video.encoder_mode, 0);
    ReadInt(e, "VideoQuality", &video.vbr_quality, 0);
    ReadInt(e, "VideoBitrate", &video.bitrate, 0);
}

}  // namespace meetingcore
