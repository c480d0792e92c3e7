#pragma once
// Chat, the room caption, votes and video polling.
#include <ctime>
#include <memory>

#include "MeetingCore/MeetingTypes.h"

namespace meetingcore {

// A participant outside the room on whose behalf a message is sent or to
// whom it goes; type 0 when the message involves none. Only a proxy user
// with non-zero type and id is written into an outgoing message.
struct ChatProxyUser {
    RV_UINT32 type = 0;
    RV_UINT32 id = 0;
    RV_STRING display_name;
};

struct ChatMsgInfo {
    RV_UINT32 msg_number = 0;  // serial number
    time_t msg_time = 0;
    RV_STRING msg;
    RV_UINT32 color = 0;
    // Null when the message carries no font. Copies of the message share the
    // font, which lives as long as any copy refers to it.
    std::shared_ptr<const LOGFONT> font;
    RV_BOOL is_need_check = 0;  // the message awaits a check before it is shown
    RV_UINT32 src_user_id = 0;
    ChatProxyUser src_real_user;
    RV_UINT32 dst_user_id = 0;
    ChatProxyUser dst_real_user;
};

// The caption that scrolls over the meeting.
struct RoomChar {
    RV_UINT32 duration = 0;
    RV_STRING content;
    RV_INT32 roll_time = 0;
    COLORREF font_color = 0;
    RV_INT32 font_size = 0;
};

struct VoteOption {
    RV_BOOL is_local_sel = 0;  // this client chose it
    RV_INT32 voted_count = 0;
    RV_STRING text;
};
typedef std::vector<VoteOption> OptionList;

typedef std::list<RV_INT32> OptionSelList;
// Per user id, the indexes of the options chosen.
typedef std::map<RV_UINT32, OptionSelList> UserOptionSelMap;

// One question of a vote.
struct VoteItem {
    RV_INT32 type = 0;
    RV_STRING content;
    OptionList option_list;
    UserOptionSelMap user_option_sel_map;
};
typedef std::vector<VoteItem> VoteItemList;

struct VoteInfo {
    RV_UINT32 id = 0;
    RV_UINT32 all_user_count = 0;
    RV_UINT32 voted_user_count = 0;
    RV_UINT32 giveup_user_count = 0;
    RV_UINT32 create_user_id = 0;
    RV_STRING name;
    RV_STRING desc;
    RV_UINT32 duration_minute = 0;
    RV_BOOL remem_name_vote = 0;  // the votes are not anonymous
    VoteItemList vote_item_list;
};

// One answer: the chosen options of question item.
struct VoteItemResult {
    RV_INT32 item = 0;
    OptionSelList option_sel_list;
};
typedef std::list<VoteItemResult> VoteItemResultList;

// Cycling the video of a list of users.
struct VideoPollingParam {
    enum Type {
        VP_LOCAL = 0,      // run by this client for itself
        VP_BROADCAST = 1,  // broadcast by the room
    };
    enum Operate {
        OP_ADD = 1,
        OP_MODIFY = 2,
        OP_DELETE = 3,
    };

    RV_BYTE id = 0;
    RV_BYTE state = 0;
    RV_BYTE screen = 0;
    RV_BYTE position = 0;
    Type type = VP_LOCAL;
    RV_UINT32 interval = 0;  // time between two users
    RV_STRING name;
    UintList users;  // in polling order
};
typedef std::list<VideoPollingParam> VideoPollingParamList;

struct VideoPollingState {
    enum Operate {
        UPDATE = 1,
        STOP = 2,
    };

    RV_BYTE id = 0;
    Operate operate = static_cast<Operate>(0);
    RV_BYTE screen = 0;
    RV_BYTE position = 0;
    RV_UINT32 interval = 0;
    RV_UINT32 current_user = 0;
    RV_UINT32 next_user = 0;
};

}  // namespace meetingcore
