/*
 * Translates between the meeting server's participant commands and the session messages the client
 * works with. Readers fill local records from the children of the command element and hand them
 * over in one message, or return an empty pointer when a required field is missing. Writers set
 * the command id first and then add fields to the same element. Entering and offline users share
 * one description reader but differ in what they require and in what is reset afterwards. State
 * and device commands carry only the parts that changed, so their readers also report which parts
 * were present. Nothing is kept between calls.
 */
#include "protocol/commands/MeetingUserProtocol.h"

#include <tinyxml.h>

#include "protocol/commands/CommandFields.h"
#include "protocol/commands/CommandIds.h"

namespace meetingcore {

using namespace cmdfield;

namespace {

// Inserts by id, or overwrites keeping the identifier of the channel there.
void AddVideoChannel(RoomUserInfo* user, VideoChannel channel) {
    // With channel 3 already stored, a second description of 3 replaces its name and state but not
    // its identifier. The old identifier has to be copied into the newcomer before the assignment,
    // because the assignment replaces the whole record.
    auto it = user->video_channels.find(channel.id);
    if (it != user->video_channels.end()) {
        channel.identifier = it->second.identifier;
        it->second = std::move(channel);
    } else {
        user->video_channels.emplace(channel.id, std::move(channel));
    }
}

// The optional description shared by the users of 6602 and 6603.
void ReadUserDescription(TiXmlElement* e, RoomUserInfo* user) {
    // No result is checked here, so a missing description field does not refuse the user. Both
    // callers test their required fields before they come here.
    ReadText(e, "Role", &user->role);
    ReadInt(e, "ManagerState", &user->state.manager, 0);
    ReadInt(e, "SeatList", &user->seat_list, 0);
    ReadInt(e, "GroupState", &user->state.group_meeting, 0);
    ReadInt(e, "CallRight", &user->state.phone_invite, 0);
    ReadText(e, "UserNodeID", &user->node_id);
    ReadText(e, "DeptID", &user->dept_id);
    ReadText(e, "UserIP", &user->ip_address);
    ReadText(e, "Tel", &user->contact.telphone);
    ReadText(e, "Mobile", &user->contact.mobile);
    ReadText(e, "EMail", &user->contact.email);
    ReadInt(e, "Sex", &user->contact.sex, 0);
    ReadInt(e, "BuyServer", &user->buy_server_flag, 0);
}

// Resets the numbers of the channel but leaves its name as it is.
void ClearAudioChannel(RoomUserInfo* user) {
    user->audio_channel.id = 0;
    user->audio_channel.state = 0;
    user->audio_channel.is_have_audio = 0;
    user->audio_channel.cap_dev_index = 0;
}

// The audio children of one 6602 User: the first lacking "ID" or "State" ends them.
void ReadEnterAudio(TiXmlElement* e, RoomUserInfo* user) {
    // The channel is reset first, so a user without a complete audio child ends up with
    // is_have_audio 0.
    ClearAudioChannel(user);
    for (TiXmlElement* a = e->FirstChildElement("Audio"); a; a = a->NextSiblingElement("Audio")) {
        // ID and State go into locals first, so a child with an ID but no State cannot leave half
        // its values in the channel.
        RV_BYTE id = 0;
        RV_BYTE state = 0;
        if (!ReadInt(a, "ID", &id, 0) || !ReadInt(a, "State", &state, 0)) break;
        // There is one channel per user, so a later complete child overwrites an earlier one:
        // children with ID 1 and then ID 2 leave 2. If the second lacks its State, the values of 1
        // remain.
        user->audio_channel.id = id;
        user->audio_channel.state = state;
        ReadText(a, "Name", &user->audio_channel.name);
        user->audio_channel.is_have_audio = 1;
    }
}

// The video children of one 6602 User: the first lacking "ID", a non-empty
// "Name" or "State" ends them.
void ReadEnterVideo(TiXmlElement* e, RoomUserInfo* user) {
    for (TiXmlElement* v = e->FirstChildElement("Video"); v; v = v->NextSiblingElement("Video")) {
        VideoChannel channel;
        if (!ReadInt(v, "ID", &channel.id, 0) || !ReadNonEmpty(v, "Name", &channel.name) ||
            !ReadInt(v, "State", &channel.state, 0)) {
            // Ends the video children only; the channels already added stay and the user is still
            // accepted.
            break;
        }
        channel.is_recv_video = 0;
        AddVideoChannel(user, std::move(channel));
    }
}

// One User of 6602; false ends the list.
bool ReadEnterUser(TiXmlElement* e, RoomUserInfo* user, UserPermissionList* permissions) {
    // These five fields are required. The username is not among them for an entering user, while
    // ReadOfflineUser does insist on it.
    if (!ReadInt(e, "UserID", &user->id, 0) || !ReadInt(e, "UserLevel", &user->level, 0) ||
        !ReadNonEmpty(e, "DisplayName", &user->contact.nickname) ||
        !ReadInt(e, "DataState", &user->state.presenter, 0) || !ReadInt(e, "VNCState", &user->app_share.state, 0)) {
        return false;
    }
    ReadText(e, "Name", &user->username);
    ReadInt(e, "VNCAudioID", &user->app_share.audio_channel, 0);
    ReadUserDescription(e, user);
    ReadInt(e, "SuperManager", &user->state.super_manager, 0);
    ReadInt(e, "UserType", &user->type, 0);
    ReadInt(e, "LanCode", &user->language, 0);
    ReadEnterAudio(e, user);
    // The default is -1 and not 0, since UpdateUserAVInfo treats 0 and above as a device id that
    // can be sent.
    ReadInt(e, "DefVideoDevID", &user->default_video_dev, -1);
    ReadEnterVideo(e, user);
    TiXmlElement* talk = e->FirstChildElement("PrivateTalk");
    // The element is optional, but once present it must be complete. A private talk without its
    // partner or state refuses the user although the fields above were read, and OnUserEnter then
    // drops this user and those after it.
    if (talk && (!ReadInt(talk, "DstUserID", &user->private_talk.talk_with_user, 0) ||
                 !ReadInt(talk, "State", &user->private_talk.state, 0))) {
        return false;
    }
    ReadInt(e, "MediaShareState", &user->media_share.state, 0);
    ReadInt(e, "AudioShareID", &user->media_share.audio_channel, 0);
    ReadInt(e, "VideoShareID", &user->media_share.video_channel, 0);
    ReadInt(e, "AudioOutMute", &user->state.out_mute, 0);
    ReadInt(e, "TerminalType", &user->terminal, DESKTOP_CLIENT);
    // Without this element the list stays empty, which OnUserEnter takes as no overrides for the
    // user.
    TiXmlElement* permission = e->FirstChildElement("UserPermission");
    if (permission) GetUserPermission(permission, permissions);
    return true;
}

// One User of 6603; false ends the list.
bool ReadOfflineUser(TiXmlElement* e, RoomUserInfo* user) {
    // VNCState is reset further down, yet it still has to be present: a user without it ends the
    // list.
    if (!ReadInt(e, "UserID", &user->id, 0) || !ReadInt(e, "UserLevel", &user->level, 0) ||
        !ReadNonEmpty(e, "Name", &user->username) || !ReadNonEmpty(e, "DisplayName", &user->contact.nickname) ||
        !ReadInt(e, "DataState", &user->state.presenter, 0) || !ReadInt(e, "VNCState", &user->app_share.state, 0)) {
        return false;
    }
    ReadInt(e, "VNCAudioID", &user->app_share.audio_channel, 0);
    ReadUserDescription(e, user);
    // An offline user shares nothing and speaks on no channel.
    user->type = 1;
    // The resets must come after ReadUserDescription and the required fields, because those reads
    // have just filled GroupState, VNCState and VNCAudioID from the message. Moved further up,
    // they would be overwritten again.
    ClearAudioChannel(user);
    user->app_share.state = 0;
    user->app_share.audio_channel = 0;
    user->media_share.state = 0;
    user->media_share.audio_channel = 0;
    user->media_share.video_channel = 0;
    user->state.out_mute = 0;
    user->state.group_meeting = 0;
    return true;
}

// Writes the short form of a channel used by SetUserState, with id and state only. Names and
// operations travel in UpdateUserAVInfo.
void AddChannelGroup(TiXmlElement* cmd, const char* name, RV_BYTE id, RV_BYTE state) {
    TiXmlElement* group = AddGroup(cmd, name);
    AddInt(group, "ID", id);
    AddInt(group, "State", state);
}

}  // namespace

// Sorts the entering users into two lists, real and virtual, and gathers the permission overrides
// of both in one map. If the first User is already bad, the result is a message with empty lists,
// not an empty pointer.
SessionMsgPtr MeetingUserProtocol::OnUserEnter(TiXmlElement* cmd) {
    if (!cmd) return SessionMsgPtr();
    RoomUserInfoList users;
    RoomUserInfoList virtual_users;
    UserPermissionMap permissions;
    for (TiXmlElement* e = cmd->FirstChildElement("User"); e; e = e->NextSiblingElement("User")) {
        RoomUserInfo user;
        user.is_offline = USER_ONLINE;
        UserPermissionList user_permissions;
        if (!ReadEnterUser(e, &user, &user_permissions)) break;
        // Must come before the user is moved into a list, as the id is the key. A user without
        // overrides gets no entry. If an id occurs twice, the later overrides replace the earlier
        // ones, while the lists keep both users.
        if (!user_permissions.empty()) permissions[user.id] = std::move(user_permissions);
        // The terminal is known only after ReadEnterUser has succeeded; it falls back to
        // DESKTOP_CLIENT when the message names none.
        if (IsVirtualTerminal(user.terminal)) {
            virtual_users.push_back(std::move(user));
        } else {
            users.push_back(std::move(user));
        }
    }
    return MakeSessionMsg<RoomUserInfoList, RoomUserInfoList, UserPermissionMap>(
        std::move(users), std::move(virtual_users), std::move(permissions));
}

bool MeetingUserProtocol::QueryOfflineUser(TiXmlElement* cmd) { return SetCommand(cmd, cmdid::MS_QUERY_OFFLINE_USER); }

// As with entering users, the first bad User ends the list and those before it are delivered. A
// reply without users gives a message with an empty list, so the receiver can tell it from a
// refused command.
SessionMsgPtr MeetingUserProtocol::OnOutLineUser(TiXmlElement* cmd) {
    if (!cmd) return SessionMsgPtr();
    RoomUserInfoList users;
    for (TiXmlElement* e = cmd->FirstChildElement("User"); e; e = e->NextSiblingElement("User")) {
        RoomUserInfo user;
        user.is_offline = USER_ONLINE;
        if (!ReadOfflineUser(e, &user)) break;
        users.push_back(std::move(user));
    }
    return MakeSessionMsg<RoomUserInfoList>(std::move(users));
}

SessionMsgPtr MeetingUserProtocol::OnUserLeave(TiXmlElement* cmd) {
    RV_UINT32 user = 0;
    if (!ReadInt(cmd, "UserID", &user, 0)) return SessionMsgPtr();
    return MakeSessionMsg<RV_UINT32>(user);
}

bool MeetingUserProtocol::KickUser(TiXmlElement* cmd, RV_UINT32 user) {
    if (!SetCommand(cmd, cmdid::MS_KICK_USER)) return false;
    AddInt(cmd, "UserID", user);
    return true;
}

SessionMsgPtr MeetingUserProtocol::OnKickUser(TiXmlElement* cmd) {
    RV_UINT32 kick = 0;
    RV_UINT32 user = 0;
    // Both ids are required; the notice is refused if either is missing.
    if (!ReadInt(cmd, "KickID", &kick, 0) || !ReadInt(cmd, "UserID", &user, 0)) return SessionMsgPtr();
    return MakeSessionMsg<RV_UINT32, RV_UINT32>(kick, user);
}

// Writes the members of user selected by flags, under one command, and ignores the rest of the
// record. The caller must therefore set a flag for each member it changed.
bool MeetingUserProtocol::SetUserState(TiXmlElement* cmd, RV_UINT32 flags, const RoomUserInfo& user) {
    if (!cmd || flags == 0) return false;
    SetCommand(cmd, cmdid::MS_SET_USER_STATE);
    AddInt(cmd, "UserID", user.id);
    if (flags & MUS_PRESENTER) AddInt(cmd, "DataState", user.state.presenter);
    if (flags & MUS_DATA_SHARER) AddInt(cmd, "DataSharerState", user.state.data_sharer);
    // The two flags share VNCAudioID, and the else keeps it from being written twice when both are
    // set. A full share change sends state and audio channel, a configuration change the audio
    // channel alone. OnSetUserState tells the two apart by the presence of VNCState.
    if (flags & MUS_APP_SHARE) {
        AddInt(cmd, "VNCState", user.app_share.state);
        AddInt(cmd, "VNCAudioID", user.app_share.audio_channel);
    } else if (flags & MUS_APP_SHARE_CONFIG) {
        AddInt(cmd, "VNCAudioID", user.app_share.audio_channel);
    }
    if (flags & MUS_MEDIA_SHARE) {
        AddInt(cmd, "MediaShareState", user.media_share.state);
        AddInt(cmd, "AudioShareID", user.media_share.audio_channel);
        AddInt(cmd, "VideoShareID", user.media_share.video_channel);
    }
    if (flags & MUS_OUT_MUTE) AddInt(cmd, "AudioOutMute", user.state.out_mute);
    // Names the partner and the state but not the operating user. OnSetUserState also wants
    // OptUserID before it reports a private talk, so this group does not read back as one.
    if (flags & MUS_PRIVATE_TALK) {
        TiXmlElement* talk = AddGroup(cmd, "PrivateTalk");
        AddInt(talk, "DstUserID", user.private_talk.talk_with_user);
        AddInt(talk, "State", user.private_talk.state);
    }
    if (flags & MUS_AUDIO_SHARE) AddChannelGroup(cmd, "Audio", user.audio_channel.id, user.audio_channel.state);
    // Sends the channels of the whole map, not just a changed one. With an empty map no Video
    // element is written, and the flag leaves no trace in the command.
    if (flags & MUS_VIDEO_SHARE) {
        for (const auto& channel : user.video_channels) {
            AddChannelGroup(cmd, "Video", channel.second.id, channel.second.state);
        }
    }
    if (flags & MUS_MANAGER_RIGHTS) AddInt(cmd, "ManagerState", user.state.manager);
    if (flags & MUS_GROUP_MEETING) AddInt(cmd, "GroupState", user.state.group_meeting);
    if (flags & MUS_CONTACT_INFO) {
        TiXmlElement* info = AddGroup(cmd, "Info");
        AddInt(info, "Sex", user.contact.sex);
        AddText(info, "DisplayName", user.contact.nickname);
        AddText(info, "Tel", user.contact.telphone);
        AddText(info, "Mobile", user.contact.mobile);
        AddText(info, "EMail", user.contact.email);
    }
    return true;
}

// The counterpart of SetUserState: the flags are rebuilt from the fields that are present. A
// member whose flag is not set holds a default or a partly read value and must not be copied into
// the stored user.
SessionMsgPtr MeetingUserProtocol::OnSetUserState(TiXmlElement* cmd) {
    RoomUserInfo user;
    ReadInt(cmd, "UserID", &user.id, 0);
    if (user.id == 0) return SessionMsgPtr();
    RV_UINT32 flags = 0;
    ReadInt(cmd, "SrcUserID", &user.src_user_id, -1);
    if (ReadInt(cmd, "DataState", &user.state.presenter, 255)) flags |= MUS_PRESENTER;
    if (ReadInt(cmd, "DataSharerState", &user.state.data_sharer, 255)) flags |= MUS_DATA_SHARER;
    // VNCState decides which flag is raised, so one message never sets both. With VNCState but no
    // VNCAudioID, the channel falls back to APP_SHARE_AUDIO_ID; with VNCAudioID alone, the message
    // is a configuration change and the share state carries no news.
    if (ReadInt(cmd, "VNCState", &user.app_share.state, 255)) {
        ReadInt(cmd, "VNCAudioID", &user.app_share.audio_channel, APP_SHARE_AUDIO_ID);
        flags |= MUS_APP_SHARE;
    } else if (ReadInt(cmd, "VNCAudioID", &user.app_share.audio_channel, 0)) {
        flags |= MUS_APP_SHARE_CONFIG;
    }
    // All three fields are needed for the flag. The chain stops at the first one missing, so a
    // message with only MediaShareState fills the state but raises nothing.
    if (ReadInt(cmd, "MediaShareState", &user.media_share.state, 0) &&
        ReadInt(cmd, "AudioShareID", &user.media_share.audio_channel, 0) &&
        ReadInt(cmd, "VideoShareID", &user.media_share.video_channel, 0)) {
        flags |= MUS_MEDIA_SHARE;
    }
    if (ReadInt(cmd, "AudioOutMute", &user.state.out_mute, 255)) flags |= MUS_OUT_MUTE;
    if (TiXmlElement* talk = cmd->FirstChildElement("PrivateTalk")) {
        // Here too the three fields count only together; an incomplete element does not refuse the
        // message, it just leaves the flag unset.
        if (ReadInt(talk, "OptUserID", &user.private_talk.operate_user, -1) &&
            ReadInt(talk, "DstUserID", &user.private_talk.talk_with_user, -1) &&
            ReadInt(talk, "State", &user.private_talk.state, 255)) {
            flags |= MUS_PRIVATE_TALK;
        }
    }
    // Looks at the first Audio child alone, as a user has one audio channel, whereas the Video
    // children below are all read.
    if (TiXmlElement* audio = cmd->FirstChildElement("Audio")) {
        if (ReadInt(audio, "ID", &user.audio_channel.id, 0) && ReadInt(audio, "State", &user.audio_channel.state, 0)) {
            flags |= MUS_AUDIO_SHARE;
        }
    }
    for (TiXmlElement* v = cmd->FirstChildElement("Video"); v; v = v->NextSiblingElement("Video")) {
        VideoChannel channel;
        if (ReadInt(v, "ID", &channel.id, 255)) ReadInt(v, "State", &channel.state, 255);
        // Channels are keyed by id, so of two Video children with the same ID the later one stays.
        user.video_channels[channel.id] = std::move(channel);
        flags |= MUS_VIDEO_SHARE;
    }
    if (ReadInt(cmd, "ManagerState", &user.state.manager, 0)) flags |= MUS_MANAGER_RIGHTS;
    if (ReadInt(cmd, "GroupState", &user.state.group_meeting, 0)) flags |= MUS_GROUP_MEETING;
    if (TiXmlElement* info = cmd->FirstChildElement("Info")) {
        // The element itself raises the flag, before its fields are read. The reads below are
        // chained, so after the first that fails the later ones are not tried.
        flags |= MUS_CONTACT_INFO;
        if (ReadInt(info, "Sex", &user.contact.sex, 0) && ReadText(info, "DisplayName", &user.contact.nickname) &&
            ReadText(info, "Tel", &user.contact.telphone) && ReadText(info, "Mobile", &user.contact.mobile)) {
            ReadText(info, "EMail", &user.contact.email);
        }
    }
    return MakeSessionMsg<RV_UINT32, RoomUserInfo>(flags, std::move(user));
}

// Announces changes of a user's devices, each with its operation, in contrast to SetUserState,
// which reports the state of existing channels.
bool MeetingUserProtocol::UpdateUserAVInfo(TiXmlElement* cmd, RV_UINT32 user, const AudioChannel* audio,
                                           const VideoChannelMap* videos, RV_INT32 default_video_dev) {
    if (!cmd) return false;
    const bool has_videos = videos && !videos->empty();
    // Everything is checked before the command id is set, so a refused call leaves cmd untouched.
    // For example, null audio, device -1 and an empty map give false, while device 0 alone is
    // enough to send.
    if (!audio && default_video_dev < 0 && !has_videos) return false;
    SetCommand(cmd, cmdid::MS_UPDATE_USER_AV_INFO);
    AddInt(cmd, "UserID", user);
    if (audio) {
        TiXmlElement* group = AddGroup(cmd, "Audio");
        AddInt(group, "Operation", audio->operation);
        AddInt(group, "ID", audio->id);
        AddText(group, "Name", audio->name);
    }
    if (default_video_dev >= 0) AddInt(cmd, "DefVideoDevID", default_video_dev);
    if (has_videos) {
        for (const auto& entry : *videos) {
            TiXmlElement* group = AddGroup(cmd, "Video");
            AddInt(group, "Operation", entry.second.operation);
            AddInt(group, "ID", entry.second.id);
            AddText(group, "Name", entry.second.name);
        }
    }
    return true;
}

SessionMsgPtr MeetingUserProtocol::OnUpdateUserAVInfo(TiXmlElement* cmd) {
    RV_UINT32 user = 0;
    if (!ReadInt(cmd, "UserID", &user, 0)) return SessionMsgPtr();
    // has_audio and has_video tell the receiver whether the records that follow were filled, since
    // they are passed along in either case.
    RV_INT32 has_audio = 0;
    AudioChannel audio;
    TiXmlElement* audio_element = cmd->FirstChildElement("Audio");
    // An Audio element without Operation is treated as if there were none: has_audio stays 0 and
    // the command is still accepted.
    if (audio_element && ReadInt(audio_element, "Operation", &audio.operation, DO_ADD)) {
        ReadInt(audio_element, "ID", &audio.id, 0);
        ReadText(audio_element, "Name", &audio.name);
        audio.is_have_audio = 1;
        // The command carries no channel state, so a device reported here starts at 0; states
        // arrive through OnSetUserState.
        audio.state = 0;
        has_audio = 1;
    }
    RV_INT32 default_video_dev = -1;
    ReadInt(cmd, "DefVideoDevID", &default_video_dev, -1);
    RV_INT32 has_video = 0;
    VideoChannelMap videos;
    for (TiXmlElement* v = cmd->FirstChildElement("Video"); v; v = v->NextSiblingElement("Video")) {
        VideoChannel channel;
        // Skips this channel only. Unlike the video children in ReadEnterVideo, a bad one does not
        // end the list.
        if (!ReadInt(v, "Operation", &channel.operation, DO_ADD)) continue;
        ReadInt(v, "ID", &channel.id, 0);
        ReadText(v, "Name", &channel.name);
        channel.is_have_video = 1;
        channel.state = 0;
        // One entry per id: two operations on the same ID in one command collapse into the later
        // one.
        videos[channel.id] = std::move(channel);
        has_video = 1;
    }
    return MakeSessionMsg<RV_UINT32, RV_INT32, AudioChannel, RV_INT32, VideoChannelMap, RV_INT32>(
        user, has_audio, std::move(audio), has_video, std::move(videos), default_video_dev);
}

}  // namespace meetingcore
