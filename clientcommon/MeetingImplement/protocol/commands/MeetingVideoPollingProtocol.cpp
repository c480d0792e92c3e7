/*
 * Reads and writes the commands for video polling lists, the text overlay and the server's mixing
 * parameters. Polling lists arrive as a batch with an end flag, are changed one at a time by
 * SetVideoPollingParam, and report their progress through OnVideoPollingState; the list id in the
 * attribute "val" links the three. Intervals are converted at this border, so code behind it sees
 * seconds. No state is kept between calls.
 */
#include "protocol/commands/MeetingVideoPollingProtocol.h"

#include <tinyxml.h>

#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/CommandFields.h"
#include "protocol/commands/CommandIds.h"

namespace meetingcore {

using namespace cmdfield;

namespace {

// Reading divides by this and drops the remainder: 1500 becomes 1 and 999 becomes 0. Writing
// multiplies, so 5 goes out as 5000, and an interval with a fraction of a second does not survive
// a round trip.
constexpr RV_UINT32 kMillisecondsPerSecond = 1000;

// No field is required; whatever is missing gets its default, with OSDPOS_LT as the position.
void ReadOSDSetting(TiXmlElement* e, OSDSetting* out) {
    ReadInt(e, "Pos", &out->position, OSDSetting::OSDPOS_LT);
    ReadInt(e, "Size", &out->size, 0);
    ReadInt(e, "Color", &out->color, 0);
}

}  // namespace

bool MeetingVideoPollingProtocol::QueryVideoPolling(TiXmlElement* cmd) {
    if (!SetCommand(cmd, cmdid::MS_QUERY_ROOM_CONFIG)) return false;
    // The command is the general room configuration query; this field narrows it to the polling
    // lists.
    AddInt(cmd, "VideoPolling", 1);
    return true;
}

SessionMsgPtr MeetingVideoPollingProtocol::OnQueryVideoPolling(TiXmlElement* cmd) {
    if (!cmd) return SessionMsgPtr();
    // The end mark may come without any list. Such a message is accepted and yields flag 1 with an
    // empty list; only when both elements are absent is it refused.
    const bool has_end = cmd->FirstChildElement("VideoPollingEnd") != nullptr;
    if (!cmd->FirstChildElement("VideoPolling") && !has_end) return SessionMsgPtr();
    VideoPollingParamList lists;
    for (TiXmlElement* e = cmd->FirstChildElement("VideoPolling"); e; e = e->NextSiblingElement("VideoPolling")) {
        VideoPollingParam param;
        // The message is not asked for a type, so lists read here are always broadcast ones.
        param.type = VideoPollingParam::VP_BROADCAST;
        // A list without its id cannot be addressed later; it is left out.
        if (!ReadAttrInt(e, "val", &param.id, 0)) {
            CVC_LOG_A("MeetingServerProtocol::OnQueryVideoPolling: a list without id left out.\n");
            continue;
        }
        // From here on nothing is required: a list with only its id is delivered with defaults and
        // no users.
        ReadText(e, "Name", &param.name);
        ReadInt(e, "Screen", &param.screen, 0);
        ReadInt(e, "Window", &param.position, 0);
        ReadInt(e, "Interval", &param.interval, 0);
        param.interval /= kMillisecondsPerSecond;
        ReadInt(e, "Status", &param.state, 0);
        if (TiXmlElement* users = e->FirstChildElement("UserList")) {
            for (TiXmlElement* u = users->FirstChildElement("UserID"); u; u = u->NextSiblingElement("UserID")) {
                RV_UINT32 user = 0;
                // An entry without a readable id is skipped and the rest are kept in message
                // order, duplicates included.
                if (ReadAttrInt(u, "val", &user, 0)) param.users.push_back(user);
            }
        }
        lists.push_back(std::move(param));
    }
    return MakeSessionMsg<RV_INT32, VideoPollingParamList>(has_end ? 1 : 0, std::move(lists));
}

// Sends the whole list description whatever the operation is, so the caller should fill param
// completely and not just its id.
bool MeetingVideoPollingProtocol::SetVideoPollingParam(TiXmlElement* cmd, VideoPollingParam::Operate operate,
                                                       const VideoPollingParam& param) {
    if (!SetCommand(cmd, cmdid::MS_SET_VIDEO_POLLING_PARAM)) return false;
    TiXmlElement* polling = AddGroup(cmd, "VideoPolling");
    // The id is an attribute of the element, not a child field, matching how both readers look for
    // it.
    polling->SetAttribute("val", param.id);
    AddInt(polling, "Operation", operate);
    AddText(polling, "Name", param.name);
    AddInt(polling, "Screen", param.screen);
    AddInt(polling, "Window", param.position);
    AddInt(polling, "Interval", param.interval * kMillisecondsPerSecond);
    AddInt(polling, "Status", param.state);
    // The group is written even without users, which sends an empty UserList.
    TiXmlElement* users = AddGroup(polling, "UserList");
    for (RV_UINT32 user : param.users) AddInt(users, "UserID", user);
    return true;
}

SessionMsgPtr MeetingVideoPollingProtocol::OnVideoPollingState(TiXmlElement* cmd) {
    TiXmlElement* polling = cmd ? cmd->FirstChildElement("VideoPolling") : nullptr;
    VideoPollingState state;
    // The id alone is required. Only the first VideoPolling element is looked at, so one notice
    // describes one list.
    if (!polling || !ReadAttrInt(polling, "val", &state.id, 0)) return SessionMsgPtr();
    // A notice that names no operation counts as an update.
    ReadInt(polling, "Operation", &state.operate, VideoPollingState::UPDATE);
    ReadInt(polling, "Screen", &state.screen, 0);
    ReadInt(polling, "Window", &state.position, 0);
    ReadInt(polling, "CurrentUserID", &state.current_user, 0);
    ReadInt(polling, "NextUserID", &state.next_user, 0);
    ReadInt(polling, "Interval", &state.interval, 0);
    state.interval /= kMillisecondsPerSecond;
    return MakeSessionMsg<VideoPollingState>(state);
}

SessionMsgPtr MeetingVideoPollingProtocol::OnSetVideoOSDParam(TiXmlElement* cmd) {
    TiXmlElement* date_time = cmd ? cmd->FirstChildElement("DateTime") : nullptr;
    TiXmlElement* user_name = cmd ? cmd->FirstChildElement("UserName") : nullptr;
    // Both elements must exist before either is read, so a notice never changes just one half of
    // the overlay.
    if (!date_time || !user_name) return SessionMsgPtr();
    VideoOSDParam param;
    ReadOSDSetting(date_time, &param.data_time);
    ReadOSDSetting(user_name, &param.user_name);
    return MakeSessionMsg<VideoOSDParam>(param);
}

bool MeetingVideoPollingProtocol::QueryAVMixParam(TiXmlElement* cmd) {
    return SetCommand(cmd, cmdid::MS_QUERY_AV_MIX_PARAM);
}

// The audio and video groups are written in full even when use_default is set; the flag travels
// beside the values and does not suppress them.
bool MeetingVideoPollingProtocol::SetAVMixParam(TiXmlElement* cmd, RV_INT32 use_default, const AudioMixParam& audio,
                                                const VideoMixParam& video) {
    if (!SetCommand(cmd, cmdid::MS_SET_AV_MIX_PARAM)) return false;
    AddInt(cmd, "EnableDefault", use_default);
    TiXmlElement* audio_group = AddGroup(cmd, "Audio");
    AddInt(audio_group, "FecType", audio.fec_type);
    AddInt(audio_group, "EncoderID", audio.encoder_id);
    TiXmlElement* video_group = AddGroup(cmd, "Video");
    AddInt(video_group, "Width", video.width);
    AddInt(video_group, "Height", video.height);
    AddInt(video_group, "FrameRate", video.framerate);
    AddInt(video_group, "Bitrate", video.bitrate);
    AddInt(video_group, "EncoderID", video.encoder_id);
    AddInt(video_group, "EncoderMode", video.encoder_mode);
    AddInt(video_group, "VBRQuality", video.vbr_quality);
    AddInt(video_group, "KeyFrameInterval", video.keyframe_interval);
    return true;
}

}  // namespace meetingcore
