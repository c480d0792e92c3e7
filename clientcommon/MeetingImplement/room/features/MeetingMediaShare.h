#pragma once
// The room's media-file share: the local share started, controlled and
// stopped through the meeting's share component and announced as 6509
// (channels 240), the receiving views, the media volume scaled by the local
// playback volume, and the room's media-share states to the observers.
//
// Threads: everything runs on the meeting dispatcher's thread, as the room
// does; no lock of its own.
#include "MeetingCore/DeviceNotify.h"
#include "MeetingCore/IMeetingMediaShareAction.h"
#include "room/MeetingRoom.h"

namespace meetingcore {

class MeetingRoom::MeetingMediaShare : public IMeetingMediaShareAction,
                                       public commonutil::ObjContainer<MeetingDataContainer>,
                                       public IAudioPlayVolumeChangeNotify {
public:
    explicit MeetingMediaShare(MeetingDataContainer* data);
    ~MeetingMediaShare() override;
    MeetingMediaShare(const MeetingMediaShare&) = delete;
    MeetingMediaShare& operator=(const MeetingMediaShare&) = delete;

    void AddNotify(IMeetingMediaShareNotify* it) override;
    void RemoveNotify(IMeetingMediaShareNotify* it) override;
    void RemoveAllNotify() override;
    void StartMediaShare(const TCHAR* file, WMEDIAINFO* pMediaShareInfo) override;
    void MediaShareControl(WMEDIAINFO* pMediaInfo, WMEDIACONTROLTYPE controlType) override;
    void StopMediaShare() override;
    void OpenMediaShareView(VideoViewInfo* param, BYTE audio, WBASE_NOTIFY* notify) override;
    void PauseMediaShareView(VideoViewInfo* param, BYTE audio, BOOL pause) override;
    void CloseMediaShareView(VideoViewInfo* param, BYTE audio) override;
    void ApplyMediaShareParam(MediaShareParam* param) override;

    // IAudioPlayVolumeChangeNotify
    void OnAudioPlayVolumeChange() override;

    // Entry points of the room's dispatch.
    void OnMediaShareState(
        RV_UINT32 user,
        const RoomUserInfo::MediaShare& state);  // a user's media share changed (room's participant handlers)

    // The media volume (-10000 silent .. 0 full) scaled by the local
    // playback volume (1..100), as the player is given it.
    static LONG ScaledPlayVolume(LONG media_volume, RV_INT32 play_volume, bool play_enabled);

private:
    // Announces the local user's media share (6509, MUS_MEDIA_SHARE).
    void SendMediaShareState(const RoomUserInfo::MediaShare& state);
    void SetMediaStatus(WMEDIAINFO* info);
    void SetMediaPlayVolume(WMEDIAINFO* info);

    MeetingDataContainer* Data() const { return commonutil::ObjContainer<MeetingDataContainer>::GetObj(); }

    commonutil::ExcutorContainer<IMeetingMediaShareNotify, bool> m_notifys;
};

}  // namespace meetingcore
