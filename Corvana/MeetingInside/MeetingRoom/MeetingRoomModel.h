#pragma once
// The meeting screen's model: registers with the room's feature actions and
// the audio/video share component, and turns their events into calls of the
// presenter's callbacks. The component's login is the one start factor of
// the meeting. GUI thread only (notifications come through the meeting pump).
#include <functional>

#include "Common/BaseModel.h"
#include "MeetingCore/IAVShareComponent.h"
#include "MeetingCore/IMeetingAppShareAction.h"
#include "MeetingCore/IMeetingAudioShareAction.h"
#include "MeetingCore/IMeetingStateAction.h"
#include "MeetingCore/IMeetingUserControlAction.h"
#include "MeetingCore/IMeetingVideoShareAction.h"

namespace meetingcore {
class IMeetingApplication;
class IUserManager;
}  // namespace meetingcore

class MeetingRoomModel : public BaseModel<meetingcore::IMeetingApplication>,
                         public meetingcore::IAVShareComponentNotify,
                         public meetingcore::IMeetingStateNotify,
                         public meetingcore::IMeetingAudioShareNotify,
                         public meetingcore::IMeetingVideoShareNotify,
                         public meetingcore::IMeetingAppShareNotify,
                         public meetingcore::IMeetingUserControlNotify {
public:
    MeetingRoomModel() = default;
    ~MeetingRoomModel() override = default;

    // Only stores the meeting.
    bool InitModel(meetingcore::IMeetingApplication* meeting) override;
    // The room-state action's ExitMeeting; unregisters from the actions
    // (the model must not stay listed once it is gone); forgets the meeting.
    void Release() override;

    // Prepares the room, starts the component's login (one start factor) and
    // registers with the actions. False without meeting, room-state action, or
    // when the room refuses InitMeeting.
    bool PreStart();
    // The room is told the window is up; the broadcasts the join asked for start.
    void StartCompleted();
    // Unregisters from every action and logs out of the room.
    void Logout();
    // Closes the room for everybody.
    void CloseMeeting();
    void BroadcastAudio(bool on);
    void BroadcastVideo(bool on);

    void SetOnStartCompleted(std::function<void(bool)> f) { m_on_start_completed = std::move(f); }
    void SetOnCloseMeeting(std::function<void()> f) { m_on_close_meeting = std::move(f); }
    void SetOnExceptionClose(std::function<void()> f) { m_on_exception_close = std::move(f); }
    void SetOnUpdateRoomInfo(std::function<void()> f) { m_on_update_roominfo = std::move(f); }
    void SetOnUpdateLayout(std::function<void(bool)> f) { m_on_update_layout = std::move(f); }
    void SetOnUserAudioState(std::function<void(VeRazizud::RV_UINT32, bool)> f) { m_on_user_audio = std::move(f); }
    void SetOnUserVideoState(std::function<void(VeRazizud::RV_UINT32, BYTE, bool)> f) {
        m_on_user_video = std::move(f);
    }
    void SetOnUserAppShare(std::function<void(VeRazizud::RV_UINT32, bool)> f) { m_on_user_appshare = std::move(f); }
    void SetOnUserKicked(std::function<void(VeRazizud::RV_UINT32)> f) { m_on_user_kicked = std::move(f); }

    // IAVShareComponentNotify
    void OnMultiAVMPLigined(int result) override;
    void OnMultiAVMPSessionClosed() override;
    // IMeetingStateNotify
    void OnStartCompleted(bool success) override;
    void OnUpdateRoomInfo(VeRazizud::RV_UINT32 mask, const meetingcore::RoomInfo& info) override;
    void OnUpdateRoomLayout(const meetingcore::MeetingLayoutInfo& layout) override;
    void OnMeetingClosed() override;
    void OnSessionClosed() override;
    // IMeetingAudioShareNotify
    void OnBroadUserAudio(VeRazizud::RV_UINT32 user) override;
    void OnStopBroadUserAudio(VeRazizud::RV_UINT32 user) override;
    // IMeetingVideoShareNotify
    void OnBroadUserVideo(VeRazizud::RV_UINT32 user, BYTE channel) override;
    void OnStopBroadUserVideo(VeRazizud::RV_UINT32 user, BYTE channel) override;
    void OnSetVideoParam(VeRazizud::RV_UINT32 user, const meetingcore::RemoteConfigVideoParam& param) override;
    // IMeetingAppShareNotify
    void OnStartVnc(VeRazizud::RV_UINT32 user, const meetingcore::RoomUserInfo::AppShare& share) override;
    void OnStopVnc(VeRazizud::RV_UINT32 user) override;
    // IMeetingUserControlNotify
    void OnKicked(VeRazizud::RV_UINT32 by) override;

private:
    void RemoveAllNotifies();

    std::function<void(bool)> m_on_start_completed;
    std::function<void()> m_on_close_meeting;
    std::function<void()> m_on_exception_close;
    std::function<void()> m_on_update_roominfo;
    std::function<void(bool)> m_on_update_layout;
    std::function<void(VeRazizud::RV_UINT32, bool)> m_on_user_audio;
    std::function<void(VeRazizud::RV_UINT32, BYTE, bool)> m_on_user_video;
    std::function<void(VeRazizud::RV_UINT32, bool)> m_on_user_appshare;
    std::function<void(VeRazizud::RV_UINT32)> m_on_user_kicked;

    meetingcore::IMeetingStateAction* m_meeting_state = nullptr;
    meetingcore::IMeetingVideoShareAction* m_meeting_video_share = nullptr;
    meetingcore::IMeetingAudioShareAction* m_meeting_audio_share = nullptr;
    meetingcore::IMeetingAppShareAction* m_meeting_app_share = nullptr;
    meetingcore::IMeetingUserControlAction* m_user_control = nullptr;
    meetingcore::IAVShareComponent* m_meeting_av_component = nullptr;
    meetingcore::IUserManager* m_user_manager = nullptr;
    bool m_listening = false;  // registered with the actions held
    bool m_logined = false;
    int m_av_component_factor = 0;
    meetingcore::RoomUserInfo::AppShare m_appshare_data;
};
