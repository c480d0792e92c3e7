#pragma once
// One meeting, main room or group room: the meeting dispatcher on a repeater
// pump from the pump factory, the data container, the join sequence and the
// room (built by the room layer through the creator hooks), and the outside
// meeting manager once asked for. It hands out the room's feature actions by
// MeetingActionType and passes the device hub's changes to the meeting's
// audio/video share component.
//
// Lives on the GUI thread; its dispatcher's handlers run there (the pump is a
// repeater under the application pump). A group room refers to its main
// room's application and container, which must outlive it.
#include "MeetingCore/IMeetingApplication.h"
#include "runtime/MeetingDataContainer.h"

namespace commonutil {
class IMsgPump;
class MessageDispatcher;
}  // namespace commonutil

namespace meetingcore {

struct IMeetingManager;

class MeetingApplication : public IMeetingApplication {
public:
    // Makes the data container; nothing else.
    MeetingApplication();
    // Destroy.
    virtual ~MeetingApplication();
    MeetingApplication(const MeetingApplication&) = delete;
    MeetingApplication& operator=(const MeetingApplication&) = delete;

    // Pump, dispatcher, container contents, server links on the dispatcher,
    // join sequence and room. True at once when created already. False
    // without a parent pump (own or main meeting's), without a pump from the
    // factory, or when the dispatcher refuses the pump (given back; the
    // dispatcher stays, stopped, until Destroy).
    bool Create(commonutil::IMsgPump* parent_pump, MeetingApplication* main_meeting);
    // Releases everything the meeting owns; any number of times.
    void Destroy();

    IAppComponent* GetAppComponent() override;
    IAppConfig* GetAppConfig() override;
    // The container's Init on the meeting dispatcher; false without a container.
    bool InitMeetingComponent() override;
    void UnInit() override;
    commonutil::MessageDispatcher* GetMessageDispatcher() override { return m_msg_dispatcher; }
    IUnknown* GetMeetingManager() override;
    IMeetingDataContainer* GetMeetingDataContainer() override { return m_current_meeting; }
    IStartupMeetingAction* GetStartupAction() override;
    // 0: the room itself; 1-20: its feature object (null before the room
    // made it); anything else null.
    IAction* GetMeetingRoomAction(MeetingActionType type) override;
    IMeetingApplication* GetMainMeetingApplication() override { return m_main_meeting_room; }

    MeetingDataContainer* GetDataContainer() { return m_current_meeting; }
    StartupMeeting* GetStartup() { return m_startup; }
    MeetingRoom* GetMeetingRoom() { return m_meetingroom; }
    commonutil::IMsgPump* GetParentPump() { return m_parent_pump; }
    bool IsCreated() const { return m_is_created; }

    // Device changes of the device hub, for the meeting's audio/video share
    // component; nothing without one.
    void OnSetEnableCapDevice(bool enable);
    void OnSetCapVolume(RV_UINT32 volume);
    void OnApplyCapDevice(RV_UINT32 index);
    void OnSetEnablePlayDevice(bool enable);
    void OnSetPlayVolume(RV_UINT32 volume);
    void OnApplyPlayDevice(RV_UINT32 index);
    void OnApplyAudioParam(const AudioParam& param);
    void OnSetEnableVideo(bool enable);
    void OnSetDefaultVideoDevice(RV_INT32 id);
    void OnApplyVideoParam(RV_INT32 id, const VideoParam& param);

private:
    // The change to the share component's hook; nothing without a share component.
    void ForwardDeviceChange(AVShareDeviceChange::Kind kind, bool enable = false, RV_UINT32 value = 0, RV_INT32 id = 0,
                             const AudioParam* audio = nullptr, const VideoParam* video = nullptr);
    // Gives the meeting pump back to the pump factory.
    void ReturnPump(commonutil::IMsgPump** pump);

    bool m_is_created = false;
    MeetingDataContainer* m_current_meeting = nullptr;
    MeetingApplication* m_main_meeting_room = nullptr;
    StartupMeeting* m_startup = nullptr;
    MeetingRoom* m_meetingroom = nullptr;
    commonutil::MessageDispatcher* m_msg_dispatcher = nullptr;
    commonutil::IMsgPump* m_parent_pump = nullptr;
    commonutil::IMsgPump* m_work_pump = nullptr;
    IMeetingManager* m_meeting_manager = nullptr;
};

}  // namespace meetingcore
