/*
 * Answers queries about the channels in a user record and changes them in place. Lookups go
 * through Find, and changes to a single existing channel through FindWritable or an equal check of
 * the read-only flag. No copy of the channels is kept, so changes are visible at once to others
 * who use the record. A null record behaves like one without channels.
 */
#include "devices/VideoChannelUtil.h"

#include "CommonUtil/StringUtil.h"

namespace meetingcore {

namespace {
constexpr RV_BYTE kBroadcast = 2;
}

// The read-only view never writes through the pointer.
VideoChannelUtil::VideoChannelUtil(const RoomUserInfo& info)
    : m_is_const(true), m_info(const_cast<RoomUserInfo*>(&info)) {}

VideoChannelUtil::VideoChannelUtil(RoomUserInfo* info, bool is_const) : m_is_const(is_const), m_info(info) {}

// The result points into the record's map and must not be used after that channel is removed or
// the map cleared.
VideoChannel* VideoChannelUtil::Find(RV_BYTE id) {
    if (!m_info) return nullptr;
    auto it = m_info->video_channels.find(id);
    return it == m_info->video_channels.end() ? nullptr : &it->second;
}

// Null means either a read-only view or an unknown id; the setters report both as FALSE.
VideoChannel* VideoChannelUtil::FindWritable(RV_BYTE id) { return m_is_const ? nullptr : Find(id); }

void VideoChannelUtil::AddChannel(const VideoChannel& channel) {
    // Tested here rather than through FindWritable, whose null could not tell a refused change
    // from a new channel.
    if (m_is_const || !m_info) return;
    VideoChannel* old = Find(channel.id);
    if (!old) {
        m_info->video_channels[channel.id] = channel;
        return;
    }
    // The whole record is overwritten, so the identifier is saved and put back even when it is
    // empty. With an empty old identifier and "cam" coming in, this leaves it empty, whereas
    // ModifyChannel takes "cam".
    RV_STRING identifier = old->identifier;
    *old = channel;
    old->identifier = identifier;
}

void VideoChannelUtil::RemoveChannel(RV_BYTE id) {
    if (!m_is_const && m_info) m_info->video_channels.erase(id);
}

// The entry stays under the key id while its stored id comes from channel. Pass matching ids,
// because GetFirstChannelID returns the stored one.
RV_BOOL VideoChannelUtil::ModifyChannel(RV_BYTE id, const VideoChannel& channel) {
    VideoChannel* old = FindWritable(id);
    if (!old) return FALSE;
    RV_STRING identifier = old->identifier;
    *old = channel;
    if (!identifier.empty()) old->identifier = identifier;
    return TRUE;
}

RV_BOOL VideoChannelUtil::GetChannel(VideoChannel* out, RV_BYTE id) {
    VideoChannel* c = Find(id);
    if (!out || !c) return FALSE;
    *out = *c;
    return TRUE;
}

RV_UINT32 VideoChannelUtil::GetChannelCount() {
    return m_info ? static_cast<RV_UINT32>(m_info->video_channels.size()) : 0;
}

RV_BYTE VideoChannelUtil::GetDefaultChannelID() {
    // Any non-negative default is used without checking that such a channel exists, and only its
    // low byte counts: 258 gives 2. A negative value falls back to the first channel.
    if (m_info && m_info->default_video_dev >= 0) return static_cast<RV_BYTE>(m_info->default_video_dev & 0xFF);
    return GetFirstChannelID();
}

RV_BYTE VideoChannelUtil::GetFirstChannelID() {
    // A 0 can also be the id of a real channel, so use GetChannelCount to tell the cases apart.
    if (!m_info || m_info->video_channels.empty()) return 0;
    return m_info->video_channels.begin()->second.id;
}

RV_UINT32 VideoChannelUtil::GetBroadcastVideoCount() {
    RV_UINT32 n = 0;
    if (m_info) {
        for (const auto& entry : m_info->video_channels) n += entry.second.state == kBroadcast ? 1 : 0;
    }
    return n;
}

RV_UINT32 VideoChannelUtil::CopyBroadcastVideoMap(VideoChannelMap* out) {
    if (!out) return 0;
    if (m_info) {
        for (const auto& entry : m_info->video_channels) {
            // The insert does not overwrite existing keys. If out already holds one other channel
            // and two broadcast ones are added, the result is 3, not 2.
            if (entry.second.state == kBroadcast) out->insert(entry);
        }
    }
    return static_cast<RV_UINT32>(out->size());
}

RV_BOOL VideoChannelUtil::IsHaveBroadVideo() { return GetBroadcastVideoCount() != 0 ? TRUE : FALSE; }

RV_BOOL VideoChannelUtil::IsBroadVideo(RV_BYTE id) {
    VideoChannel* c = Find(id);
    return c && c->state == kBroadcast ? TRUE : FALSE;
}

RV_BOOL VideoChannelUtil::IsHaveRecvVideo() {
    if (!m_info) return FALSE;
    for (const auto& entry : m_info->video_channels) {
        if (entry.second.is_recv_video) return TRUE;
    }
    return FALSE;
}

RV_BOOL VideoChannelUtil::IsRecvVideo(RV_BYTE id) {
    VideoChannel* c = Find(id);
    return c && c->is_recv_video ? TRUE : FALSE;
}

RV_BYTE VideoChannelUtil::GetAllChannelState() {
    if (!m_info) return 0;
    bool broadcast = false;
    for (const auto& entry : m_info->video_channels) {
        // State 1 decides at once, while a broadcast is only remembered because a later channel
        // may still be at 1. States 0, 2, 1 give 1; 0, 2 give 2; and 0, 3 give 0.
        if (entry.second.state == 1) return 1;
        broadcast = broadcast || entry.second.state == kBroadcast;
    }
    return broadcast ? kBroadcast : 0;
}

RV_BYTE VideoChannelUtil::GetChannelState(RV_BYTE id) {
    VideoChannel* c = Find(id);
    // An unknown channel reads the same as one whose state is 0.
    return c ? c->state : 0;
}

RV_BOOL VideoChannelUtil::SetChannelState(RV_BYTE id, RV_BYTE state) {
    VideoChannel* c = FindWritable(id);
    if (!c) return FALSE;
    c->state = state;
    return TRUE;
}

RV_BOOL VideoChannelUtil::SetChannelRecv(RV_BYTE id, bool recv) {
    VideoChannel* c = FindWritable(id);
    if (!c) return FALSE;
    c->is_recv_video = recv ? 1 : 0;
    return TRUE;
}

RV_BOOL VideoChannelUtil::SetChannelDevIndex(RV_BYTE id, int) { return FindWritable(id) ? TRUE : FALSE; }

void VideoChannelUtil::Clear() {
    if (!m_is_const && m_info) m_info->video_channels.clear();
}

RV_BOOL VideoChannelUtil::FindChannelByIdentifier(WCHAR* identifier) {
    if (!m_info || !identifier) return FALSE;
    std::string text;
    // Stored identifiers are narrow strings, so the wide argument is converted once before the
    // loop.
    commonutil::Unicode2String(identifier, &text);
    for (const auto& entry : m_info->video_channels) {
        if (entry.second.identifier == text) return TRUE;
    }
    return FALSE;
}

RV_UINT32 VideoChannelUtil::GetIdentifierChannelCount() {
    RV_UINT32 n = 0;
    if (m_info) {
        // Channels with an empty identifier are skipped, so the count can be lower than
        // GetChannelCount.
        for (const auto& entry : m_info->video_channels) n += entry.second.identifier.empty() ? 0 : 1;
    }
    return n;
}

}  // namespace meetingcore
