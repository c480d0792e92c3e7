#pragma once
// The room's MeetingMediaShare feature; lives on the meeting thread like its room.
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

private:
    MeetingDataContainer* Data() const { return commonutil::ObjContainer<MeetingDataContainer>::GetObj(); }

    commonutil::ExcutorContainer<IMeetingMediaShareNotify, bool> m_notifys;
};

}  // namespace meetingcore
