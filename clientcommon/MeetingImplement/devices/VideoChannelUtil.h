#pragma once
// A view over one user's video channels (RoomUserInfo::video_channels). The
// record is not owned; the caller keeps it alive and guards it while the view
// is used. A read-only view answers every query and refuses every change.
#include "MeetingCore/UserRecords.h"

namespace meetingcore {

class VideoChannelUtil {
public:
    explicit VideoChannelUtil(const RoomUserInfo& info);
    VideoChannelUtil(RoomUserInfo* info, bool is_const);
    virtual ~VideoChannelUtil() = default;

    // An existing channel keeps its identifier.
    void AddChannel(const VideoChannel& channel);
    void RemoveChannel(RV_BYTE id);
    // Keeps the old identifier when it is not empty.
    RV_BOOL ModifyChannel(RV_BYTE id, const VideoChannel& channel);
    RV_BOOL GetChannel(VideoChannel* out, RV_BYTE id);
    RV_UINT32 GetChannelCount();
    RV_BYTE GetDefaultChannelID();
    // 0 when there is none.
    RV_BYTE GetFirstChannelID();
    RV_UINT32 GetBroadcastVideoCount();
    // Existing keys of out are kept; returns out's size.
    RV_UINT32 CopyBroadcastVideoMap(VideoChannelMap* out);
    RV_BOOL IsHaveBroadVideo();
    RV_BOOL IsBroadVideo(RV_BYTE id);
    RV_BOOL IsHaveRecvVideo();
    RV_BOOL IsRecvVideo(RV_BYTE id);
    // 1 when some channel is at 1, else 2 when some is broadcast, else 0.
    RV_BYTE GetAllChannelState();
    RV_BYTE GetChannelState(RV_BYTE id);
    RV_BOOL SetChannelState(RV_BYTE id, RV_BYTE state);
    RV_BOOL SetChannelRecv(RV_BYTE id, bool recv);
    // A channel holds no device index: true when the change would be allowed.
    RV_BOOL SetChannelDevIndex(RV_BYTE id, int index);
    void Clear();
    RV_BOOL FindChannelByIdentifier(WCHAR* identifier);
    RV_UINT32 GetIdentifierChannelCount();

private:
    VideoChannel* Find(RV_BYTE id);
    VideoChannel* FindWritable(RV_BYTE id);

    bool m_is_const;
    RoomUserInfo* m_info;
};

}  // namespace meetingcore
