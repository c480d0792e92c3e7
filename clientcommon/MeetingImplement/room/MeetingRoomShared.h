#pragma once
// Small helpers shared by the room's source files (not part of its interface).
#include <utility>

#include "MeetingCore/RoomRecords.h"
#include "MeetingCore/UserRecords.h"
#include "protocol/ServerMsgProcessor.h"

namespace meetingcore {

class MeetingDataContainer;
class MeetingRoom;

// The live room working on data, null when there is none (meeting thread).
MeetingRoom* FindRoomOf(MeetingDataContainer* data);

// Applies the MeetingUserState fields of mask from a received 6609 record
// onto a stored one. changed (may be null) gets a copy of every stored video
// channel whose state was set. main_room: the main-room mirror's rules (no
// output mute, the manager state without its source user).
void ApplyUserState(RV_UINT32 mask, const RoomUserInfo& from, RoomUserInfo* to, VideoChannelMap* changed,
                    bool main_room);

namespace room_detail {

// Sends one command on link when there is one; the result is not looked at
// (outcomes arrive as later server commands).
template <class Writer, class... Args>
void Send(ServerMsgProcessor* link, Writer writer, Args&&... args) {
    if (link) link->SendSessionData(writer, std::forward<Args>(args)...);
}

// Copies into merged each room-state field whose MeetingState bit is set in flags.
inline void MergeRoomState(RV_UINT32 flags, const RoomInfo& from, RoomInfo* merged) {
    if (flags & MS_LOCK) merged->is_locked = from.is_locked;
    if (flags & MS_MODE) merged->room_mode = from.room_mode;
    if (flags & MS_CHATMSGCHECK) merged->is_enable_chat_check = from.is_enable_chat_check;
    if (flags & MS_SENDFILE) merged->is_enable_send_file = from.is_enable_send_file;
    if (flags & MS_KEEPVIDEO) merged->is_reserve_presenter_video = from.is_reserve_presenter_video;
    if (flags & MS_VOICEMOTIVATION) merged->is_enable_voice_motivation = from.is_enable_voice_motivation;
    if (flags & MS_H323VIDEOMODE) merged->h323_video_mode = from.h323_video_mode;
}

}  // namespace room_detail
}  // namespace meetingcore
