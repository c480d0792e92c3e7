#pragma once
// The join sequence of one meeting: the front-server link (account 30000,
// room 30004), the meeting-server link (Login 6501), the room entry from the
// 6601 reply, the registered start-up steps and the completion (1002).
//
// Threads: everything runs on the meeting thread (the meeting dispatcher's
// pump): the action operations, the links' session-event handlers (1003) and
// message 1002. The state and the auto-login flag take no lock. The observer
// list and the step list each hold their own recursive lock while a pass
// calls out, so callbacks may add or remove entries.
//
// Ownership: the container, the dispatcher, observers and steps are not
// owned. The links' handlers installed here hold only a token that the
// destructor clears, so a link that outlives this object calls nothing.
#include <memory>

#include "CommonUtil/ExcutorContainer.h"
#include "CommonUtil/IMsgHandler.h"
#include "MeetingCore/IStartupMeetingAction.h"

namespace commonutil {
class MessageDispatcher;
}

namespace meetingcore {

class MeetingDataContainer;
class ServerMsgProcessor;
struct SessionData;

// Posted to the join sequence itself: judge whether the start-up is complete.
constexpr RV_UINT32 MEETING_MSG_STARTUP_NOTIFY = 1002;

class StartupMeeting : public IStartupMeetingAction, public IStartupStepNotify, public commonutil::IMsgHandler {
public:
    enum LoginState {
        LS_NONE = 0,
        LS_CONNECT_FRONT = 1,
        LS_CONNECT_FRONT_FAIL = 2,
        LS_CONNECT_FRONT_OK = 3,
        LS_USER_LOGINING = 4,
        LS_USER_LOGIN_FAIL = 5,
        LS_USER_LOGINED = 6,
        LS_ROOM_ALLOCINING = 7,
        LS_ROOM_ALLOC_FAIL = 8,
        LS_ROOM_ALLOCED = 9,
        LS_MEETING_LOGINING = 10,
        LS_MEETING_LOGIN_FAIL = 11,
        LS_MEETING_LOGINED = 12,
        LS_MEETING_STARTING = 13,
        LS_MEETING_START_FAIL = 14,
        LS_MEETING_STARTED = 15,
    };

    // Registers with the dispatcher (not owned; null leaves the object
    // without 1002) for its own id and 1002.
    StartupMeeting(MeetingDataContainer* meeting_data, commonutil::MessageDispatcher* dispatcher);
    // Empties the step list and leaves the dispatcher; no link handler
    // installed here calls into the object afterwards.
    ~StartupMeeting() override;
    StartupMeeting(const StartupMeeting&) = delete;
    StartupMeeting& operator=(const StartupMeeting&) = delete;

    void AddStartupMeetingNotify(IStartupMeetingNotify* notify) override;
    void RemoveStartupMeetingNorify(IStartupMeetingNotify* notify) override;
    RV_UINT32 AddStartupStep(IStartupStep* action) override;
    RV_UINT32 RemoveStartupStep(IStartupStep* action) override;
    bool SetStartupServerInfo(const RV_STRING& server, const RV_UINT32 port) override;
    bool SetStartupServerInfo(const RV_STRING& link) override;
    LPE ConnectServer(const RV_STRING& acount, const RV_STRING& password) override;
    LPE ConnectServer(const LoginParam& param, bool auto_startup) override;
    LPE QueryRoomList() override;
    LPE WillStartup(const RV_UINT32 id, const RV_STRINGA& node, RV_UINT32 room_app) override;
    LPE Startup(const RV_STRING& room_psd) override;
    void Cancel() override;
    void Done() override;

    void OnStepResult(IStartupStep* action) override;
    bool HandleProcess(commonutil::Message* msg) override;

    LoginState GetLoginState() const { return m_login_state; }
    bool IsAutoLogin() const { return m_auto_login != 0; }

protected:
    void UpdateLoginState(LoginState state);

    BOOL m_auto_login = FALSE;
    LoginState m_login_state = LS_NONE;
    MeetingDataContainer* m_meeting_data = nullptr;
    commonutil::MessageDispatcher* m_msg_dispatcher = nullptr;

private:
    typedef commonutil::ExcutorContainer<IStartupMeetingNotify, bool> NotifyList;
    typedef commonutil::ExcutorContainer<IStartupStep, StepReturnState> StepList;

    template <class Call>
    void Notify(Call call);
    bool LiveStepsWaiting();
    RV_INT32 LiveStepsFailed();

    LPE CheckServerParam();
    static LPE CheckLoginParam(const LoginParam& param);
    LPE StartConnect();
    void FrontRoomLogin();
    // The meeting login of Startup and of the event paths. report: the event
    // paths, where the caller cannot see the result, tell the observers.
    LPE MeetingLogin(bool report);
    void ReportMeetingLoginFailure(LPE result);
    void EnterRoom(SessionData* data);
    void JudgeCompletion();

    void OnFrontEvent(int type, SessionData* data);
    void OnMeetingEvent(int type, SessionData* data);
    void OnFrontServerMessage(SessionData* data);
    void OnMeetingServerMessage(SessionData* data);
    void OnUserLogin(SessionData* data);
    void OnLoginRoom(SessionData* data);
    void OnLogin(SessionData* data);

    void LeaveMeetingServer(LoginState state);
    void FreeFrontRoom(LoginState state);
    void LeaveFrontServer(LoginState state);
    void CloseFront();
    void CloseMeeting();

    // Handlers for the links; they call through the token while this lives.
    void InstallTokens();
    ServerMsgProcessor* Front() const;
    ServerMsgProcessor* Meeting() const;

    NotifyList m_notifys;
    StepList m_actions;
    int m_notify_depth = 0;              // nested observer passes: only the outermost purges
    IStartupStep* m_excuting = nullptr;  // the step inside OnExcute
    bool m_reported_inside = false;      // it called OnStepResult meanwhile
    std::shared_ptr<StartupMeeting*> m_token;
};

}  // namespace meetingcore
