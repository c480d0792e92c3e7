/*
 * Declares the listener that stands between the login presenter and the engine's join sequence.
 * The presenter sets one callback per outcome and then calls Startup, whose return value covers
 * only an immediate refusal. Everything later arrives through the IStartupMeetingNotify overrides,
 * which pass it to the stored callbacks.
 */
#pragma once
// The join screen's model over the meeting's start-up action. GUI thread.
#include <functional>
#include <string>

#include "Common/BaseModel.h"
#include "MeetingCore/IStartupMeetingAction.h"

// The action holds this object by its address from InitModel to Release, so it must stay in place
// for that time.
class StartupMeetingModel : public meetingcore::IStartupMeetingNotify,
                            public BaseModel<meetingcore::IMeetingApplication> {
public:
    ~StartupMeetingModel() override;

    // False for a null meeting. A meeting without join sequence is accepted:
    // its joins are refused with SR_NO_JOIN_SEQUENCE.
    bool InitModel(meetingcore::IMeetingApplication* meeting) override;
    void Release() override;

    // Zero when the join was handed to the engine, else the StartupRefusal.
    int Startup(VeRazizud::RV_UINT32 room, const char* password, const char* nick, bool openCamera);
    // Does nothing without an action, so it can be called in answer to a failure at any stage.
    void Cancel();
    // False without an action; otherwise the action's own answer.
    bool SetStartupServerInfo(const std::string& server, VeRazizud::RV_UINT32 port);
    // Takes null as an empty password.
    bool VerifyRoomPassword(const char* password);
    bool HasStartupAction() const { return m_startup_action != nullptr; }

    // Each setter replaces the callback set before it; an empty function turns the report off.
    void SetOnConnectServerFail(std::function<void(meetingcore::SessionError)> f) {
        m_on_connect_server_fail = std::move(f);
    }
    void SetOnVerifyUserFail(std::function<void(int)> f) { m_on_user_fail = std::move(f); }
    void SetOnVerifyRoomFail(std::function<void(int)> f) { m_on_room_fail = std::move(f); }
    void SetOnConnectMeetingFail(std::function<void(meetingcore::SessionError)> f) {
        m_on_connect_meeting_fail = std::move(f);
    }
    void SetOnStartupState(std::function<void(meetingcore::StartupState)> f) { m_on_startup_state = std::move(f); }
    void SetOnStartupFail(std::function<void(int)> f) { m_on_start_fail = std::move(f); }
    void SetOnStartupComplete(std::function<void(int)> f) { m_on_startup_complete = std::move(f); }

    // IStartupMeetingNotify
    void OnConnectServer(VeRazizud::RV_INT32 result) override;
    void OnWillStartup(VeRazizud::RV_INT32 result, const meetingcore::RoomInfo& info) override;
    void OnStartupState(meetingcore::StartupState state) override;
    void OnStartupFail(VeRazizud::RV_INT32 result) override;
    void OnStartupComplete(VeRazizud::RV_INT32 failed) override;
    void OnServerError(bool startup, meetingcore::SessionError error) override;

private:
    std::function<void(meetingcore::SessionError)> m_on_connect_server_fail;
    std::function<void(int)> m_on_user_fail;
    std::function<void(int)> m_on_room_fail;
    std::function<void(meetingcore::SessionError)> m_on_connect_meeting_fail;
    std::function<void(meetingcore::StartupState)> m_on_startup_state;
    std::function<void(int)> m_on_start_fail;
    std::function<void(int)> m_on_startup_complete;
    // Not owned: Release unregisters and forgets it but does not delete it.
    meetingcore::IStartupMeetingAction* m_startup_action = nullptr;
    // The choice of the latest Startup call that reached the action, read when the join completes.
    bool m_autoOpenCamera = false;
};
