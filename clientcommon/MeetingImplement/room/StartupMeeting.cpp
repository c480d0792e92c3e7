/*
 * Carries one join from the front server to a running meeting, with m_login_state recording how
 * far it has come. Requests go out on a front and a meeting session; answers return through
 * OnFrontEvent and OnMeetingEvent, which drop events of other sessions and pass data on to the
 * reply handlers. With auto login each good answer starts the next request, otherwise observers
 * are told and the caller goes on with WillStartup and Startup. The phases hand data to each other
 * through MeetingConfig, so a value must be written there before the next phase starts. States are
 * compared with < and >, so the order of the LoginState values is part of the logic.
 */
#include "room/StartupMeeting.h"

#include <cstdlib>
#include <utility>

#include "CommonUtil/MessageDispatcher.h"
#include "devices/LoginUtil.h"
#include "frameworksdk/CVCLogUtil.h"
#include "protocol/ServerMsgProcessor.h"
#include "protocol/SessionData.h"
#include "protocol/commands/CommandIds.h"
#include "protocol/commands/FrontServerProtocol.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/RolePermissionEngine.h"
#include "runtime/CVApplication.h"
#include "runtime/MeetingConfig.h"
#include "runtime/MeetingDataContainer.h"
#include "tamblin/SessionDefine.h"

namespace meetingcore {

namespace {

constexpr RV_UINT32 kDefaultFrontPort = 1089;
constexpr RV_INT32 kLanguageCode = 1;
// The 30006 release exists from this front protocol version on.
constexpr double kFreeRoomVersion = 2.0;
// OnWillStartup's result for a 30005 that answers another room than the one asked for.
constexpr RV_INT32 kOtherRoomResult = -1;

// Null when the application, its configuration or the client part is absent. Callers then go on
// with app id 0 and without default addresses.
const ClientConfig* ReadClientConfig() {
    CVApplication* app = commonutil::SingleObject<CVApplication>::GetInstance();
    IAppConfig* config = app ? app->GetConfig() : nullptr;
    return config ? config->ReadClientConfig() : nullptr;
}

// One Address per default server, each on the default port.
std::list<Address> DefaultAddresses(const ClientConfig* config) {
    std::list<Address> out;
    if (!config) return out;
    for (const RV_STRING& server : config->default_server_list) out.emplace_back(server, kDefaultFrontPort);
    return out;
}

}  // namespace

// m_token holds this object's address and is shared with nobody for keeps: session handlers take a
// weak reference, so an event arriving after destruction finds nothing to call.
StartupMeeting::StartupMeeting(MeetingDataContainer* meeting_data, commonutil::MessageDispatcher* dispatcher)
    : m_meeting_data(meeting_data), m_msg_dispatcher(dispatcher), m_token(std::make_shared<StartupMeeting*>(this)) {
    if (m_msg_dispatcher) {
        m_msg_dispatcher->RegistMsgHandler(this);
        m_msg_dispatcher->AddMsgHandler(MEETING_MSG_STARTUP_NOTIFY, this);
    }
}

// The token is cleared before the rest is taken down, because a handler that has locked it keeps
// it alive beyond this object; it then reads null and makes no call. No logout is sent and no
// session closed here, that is the work of Cancel and Done.
StartupMeeting::~StartupMeeting() {
    *m_token = nullptr;
    if (m_msg_dispatcher) m_msg_dispatcher->RemoveMsgHandler(this);
    m_actions.RemoveAll();
    m_notifys.RemoveAll();
}

// Accepts any change of state without judging it; whether a step is allowed is tested by the
// callers. An unchanged state returns early, which keeps the log to real transitions.
void StartupMeeting::UpdateLoginState(LoginState state) {
    if (state == m_login_state) return;
    CVC_LOG_A("StartupMeeting::UpdateLoginState %d -> %d.\n", m_login_state, state);
    m_login_state = state;
}

ServerMsgProcessor* StartupMeeting::Front() const { return m_meeting_data ? m_meeting_data->front_server : nullptr; }

ServerMsgProcessor* StartupMeeting::Meeting() const {
    return m_meeting_data ? m_meeting_data->meeting_server : nullptr;
}

// Calls every effective observer while holding the list's lock, so observers run inside the
// reporting call. The effective test is needed in the walk because a nested pass leaves entries
// that are no longer in force in the list.
template <class Call>
void StartupMeeting::Notify(Call call) {
    if (!m_notifys.IsEnable()) return;
    NotifyList::AutoLock lock(m_notifys);
    // A nested pass (an observer's call that reports again) must not erase
    // entries under the outer walk.
    if (m_notify_depth == 0) m_notifys.ClearNotEffective();
    // The depth tells a nested pass from an outer one: a report made from inside an observer finds
    // 1 here, skips the clean-up, counts to 2 and returns to 1, and the outer walk goes on over an
    // unchanged container.
    ++m_notify_depth;
    for (auto& obj : m_notifys.GetContainer()) {
        if (obj.effective && obj.excutor) call(obj.excutor);
    }
    --m_notify_depth;
}

void StartupMeeting::AddStartupMeetingNotify(IStartupMeetingNotify* notify) { m_notifys.Add(notify); }

void StartupMeeting::RemoveStartupMeetingNorify(IStartupMeetingNotify* notify) { m_notifys.Remove(notify); }

// Steps can be added only before a join starts. Returns the size of the list after adding, so 0
// can stand for a refusal.
RV_UINT32 StartupMeeting::AddStartupStep(IStartupStep* action) {
    if (!action) {
        CVC_LOG_A("StartupMeeting::AddStartupStep action == nullptr.\n");
        return 0;
    }
    if (m_login_state != LS_NONE) {
        CVC_LOG_A("StartupMeeting::AddStartupStep m_login_state != LS_NONE.\n");
        return 0;
    }
    // Held over adding, marking and counting, so the step is not seen without its waiting mark and
    // the returned number belongs to this addition.
    StepList::AutoLock lock(m_actions);
    m_actions.Add(action);
    m_actions.Modify(action, SRS_WAITING);
    return static_cast<RV_UINT32>(m_actions.GetContainer().size());
}

// Allowed only before a join starts, like adding. The result 1 says that the request was accepted,
// not that the step was in the list.
RV_UINT32 StartupMeeting::RemoveStartupStep(IStartupStep* action) {
    if (!action) {
        CVC_LOG_A("StartupMeeting::RemoveStartupStep action == nullptr.\n");
        return 0;
    }
    if (m_login_state != LS_NONE) {
        CVC_LOG_A("StartupMeeting::RemoveStartupStep m_login_state != LS_NONE.\n");
        return 0;
    }
    m_actions.Remove(action);
    return 1;
}

// Needs both parts of the address: a server name with port 0 is dropped in favour of the default
// servers, not combined with the default port.
bool StartupMeeting::SetStartupServerInfo(const RV_STRING& server, const RV_UINT32 port) {
    CVC_LOG_A("StartupMeeting::SetStartupServerInfo server:%s port:%u state:%d.\n", server.c_str(), port,
              m_login_state);
    if (m_login_state != LS_NONE || !m_meeting_data || !m_meeting_data->meeting_config) return false;
    // StartConnect reuses a front session whose id is not 0, so without closing it first the next
    // login would go to the server set before.
    CloseFront();
    const ClientConfig* config = ReadClientConfig();
    ServerParam param;
    param.type = ST_FRONT;
    param.app_id = config ? config->front_srv_app_id : 0;
    if (server.empty() || port == 0) {
        param.address = DefaultAddresses(config);
    } else {
        param.address.emplace_back(server, port);
    }
    m_meeting_data->meeting_config->WriteServerParam(ST_FRONT, param);
    return true;
}

// A given link is stored without addresses and StartConnect uses it as it is. An empty one falls
// back to the default addresses, from which StartConnect has a link made.
bool StartupMeeting::SetStartupServerInfo(const RV_STRING& link) {
    CVC_LOG_A("StartupMeeting::SetStartupServerInfo link:%s state:%d.\n", link.c_str(), m_login_state);
    if (m_login_state != LS_NONE || !m_meeting_data || !m_meeting_data->meeting_config) return false;
    CloseFront();
    const ClientConfig* config = ReadClientConfig();
    ServerParam param;
    param.type = ST_FRONT;
    param.app_id = config ? config->front_srv_app_id : 0;
    param.link = link;
    if (link.empty()) param.address = DefaultAddresses(config);
    m_meeting_data->meeting_config->WriteServerParam(ST_FRONT, param);
    return true;
}

// Also vouches for the container and its config: ConnectServer and StartConnect use both without a
// further test once this has returned LPE_NONE.
LPE StartupMeeting::CheckServerParam() {
    if (!m_meeting_data || !m_meeting_data->meeting_config) return LPE_SERVER_ADDRESS_EMPTY;
    const ServerParam* server = m_meeting_data->meeting_config->ReadServerParam(ST_FRONT);
    if (!server || server->type != ST_FRONT || (server->address.empty() && server->link.empty())) {
        CVC_LOG_A("StartupMeeting::CheckServerParam no front server.\n");
        return LPE_SERVER_ADDRESS_EMPTY;
    }
    return LPE_NONE;
}

// With an account, name and password are required and the room may still be 0, to be chosen later.
// Without an account a room is required: LAT_NONE with room 0 gives LPE_ROOM_INFO_EMPTY.
LPE StartupMeeting::CheckLoginParam(const LoginParam& param) {
    if (param.account_type != LAT_NONE) {
        if (param.account_name.empty()) return LPE_ACCOUNT_EMPTY;
        if (param.account_password.empty()) return LPE_ACCOUNT_PASSWORD_EMPTY;
    } else if (param.room_info == 0) {
        return LPE_ROOM_INFO_EMPTY;
    }
    return LPE_NONE;
}

// Starts from the stored parameters, so fields other than the account keep their values. Auto
// login is switched off, which makes the join stop after the account login until WillStartup names
// a room.
LPE StartupMeeting::ConnectServer(const RV_STRING& acount, const RV_STRING& password) {
    CVC_LOG_A("StartupMeeting::ConnectServer account:%s state:%d.\n", acount.c_str(), m_login_state);
    if (m_login_state > LS_NONE) {
        CVC_LOG_A("StartupMeeting::ConnectServer m_login_state >= LS_CONNECT_FRONT.\n");
        return LPE_IS_LOGINING;
    }
    LPE result = CheckServerParam();
    if (result != LPE_NONE) return result;
    LoginParam param = *m_meeting_data->meeting_config->ReadLoginParam();
    param.account_type = LAT_USERNAME;
    param.account_name = acount;
    param.account_password = password;
    result = CheckLoginParam(param);
    if (result != LPE_NONE) return result;
    m_auto_login = FALSE;
    m_meeting_data->meeting_config->WriteLoginParam(param);
    return StartConnect();
}

LPE StartupMeeting::ConnectServer(const LoginParam& param, bool auto_startup) {
    CVC_LOG_A("StartupMeeting::ConnectServer room:%u auto:%d state:%d.\n", param.room_info, auto_startup ? 1 : 0,
              m_login_state);
    if (m_login_state > LS_NONE) {
        CVC_LOG_A("StartupMeeting::ConnectServer m_login_state >= LS_CONNECT_FRONT.\n");
        return LPE_IS_LOGINING;
    }
    LPE result = CheckServerParam();
    if (result != LPE_NONE) return result;
    result = CheckLoginParam(param);
    if (result != LPE_NONE) return result;
    // Going on automatically needs a room to ask for, so with room 0 the request for auto start-up
    // is ignored and the join waits after the account login.
    m_auto_login = (param.room_info != 0 && auto_startup) ? TRUE : FALSE;
    m_meeting_data->meeting_config->WriteLoginParam(param);
    return StartConnect();
}

LPE StartupMeeting::StartConnect() {
    ServerMsgProcessor* front = Front();
    if (!front) return LPE_SERVER_ADDRESS_ERROR;
    // A front session can outlast a refused account login. It is used again, and the state is set
    // before sending because OnUserLogin drops a reply that arrives in any other state.
    if (front->GetSessionID() != 0) {
        UpdateLoginState(LS_USER_LOGINING);
        front->SendSessionData(&FrontServerProtocol::UserLogin, front->GetSessionID(),
                               m_meeting_data->meeting_config->ReadLoginParam());
        return LPE_NONE;
    }
    // Works on a copy, so a link made from the addresses is not written back to the stored
    // parameters.
    ServerParam server = *m_meeting_data->meeting_config->ReadServerParam(ST_FRONT);
    if (server.link.empty() && !LoginUtil::MakeAddressLink(&server)) {
        CVC_LOG_A("StartupMeeting::StartConnect no address link.\n");
        return LPE_SERVER_ADDRESS_ERROR;
    }
    std::weak_ptr<StartupMeeting*> token = m_token;
    SessionEventHandler handler = [token](int type, SessionData* data) {
        auto self = token.lock();
        if (self && *self) (*self)->OnFrontEvent(type, data);
    };
    CVC_LOG_A("StartupMeeting::StartConnect link:%s app:%d.\n", server.link.c_str(), server.app_id);
    // Zero means that no session was made; the state has not moved, so the caller may simply
    // connect again. Otherwise the outcome comes later as a created or create-fail event.
    if (front->Create(server.link.c_str(), SESSIONTYPE_RELIABLE, static_cast<RV_UINT16>(server.app_id), handler) == 0) {
        CloseFront();
        return LPE_SERVER_ADDRESS_ERROR;
    }
    UpdateLoginState(LS_CONNECT_FRONT);
    return LPE_NONE;
}

// Needs an account login, since LAT_NONE is answered with LPE_ACCOUNT_NOT_SUPPORT. The list itself
// arrives later through OnQueryRoomList and does not change the login state.
LPE StartupMeeting::QueryRoomList() {
    CVC_LOG_A("StartupMeeting::QueryRoomList state:%d.\n", m_login_state);
    if (m_login_state < LS_USER_LOGINED) {
        CVC_LOG_A("StartupMeeting::QueryRoomList m_login_state < LS_USER_LOGINED.\n");
        return LPE_USER_NOT_LOGIN;
    }
    if (m_meeting_data->meeting_config->ReadLoginParam()->account_type == LAT_NONE) return LPE_ACCOUNT_NOT_SUPPORT;
    if (ServerMsgProcessor* front = Front())
        front->SendSessionData(&FrontServerProtocol::QueryRoomList, ALL_MCU_ROOM_LIST);
    return LPE_NONE;
}

// Stores the wanted room before asking for it, because FrontRoomLogin reads its values from the
// config and OnLoginRoom later compares the answer with them.
LPE StartupMeeting::WillStartup(const RV_UINT32 id, const RV_STRINGA& node, RV_UINT32 room_app) {
    CVC_LOG_A("StartupMeeting::WillStartup room:%u state:%d.\n", id, m_login_state);
    if (m_login_state < LS_USER_LOGINED) {
        CVC_LOG_A("StartupMeeting::WillStartup m_login_state < LS_USER_LOGINED.\n");
        return LPE_USER_NOT_LOGIN;
    }
    LoginParam param = *m_meeting_data->meeting_config->ReadLoginParam();
    param.room_info = id;
    param.room_server_node = node;
    param.room_app = room_app;
    LPE result = CheckLoginParam(param);
    if (result != LPE_NONE) return result;
    m_meeting_data->meeting_config->WriteLoginParam(param);
    FrontRoomLogin();
    // OnLoginRoom copies selected fields into the stored room, so without this reset the remaining
    // fields of an earlier room would survive into the new join.
    m_meeting_data->meeting_config->WriteRoomInfo(RoomInfo());
    return LPE_NONE;
}

// The password goes into the stored parameters because the login that uses it may be sent only
// later, once the meeting session is up. Failures are not reported to observers by way of the
// report flag, as the caller has the return value.
LPE StartupMeeting::Startup(const RV_STRING& room_psd) {
    CVC_LOG_A("StartupMeeting::Startup state:%d.\n", m_login_state);
    if (m_login_state < LS_USER_LOGINED) {
        CVC_LOG_A("StartupMeeting::Startup m_login_state < LS_USER_LOGINED.\n");
        return LPE_USER_NOT_LOGIN;
    }
    if (m_login_state < LS_ROOM_ALLOCED) {
        CVC_LOG_A("StartupMeeting::Startup m_login_state < LS_ROOM_ALLOCED.\n");
        return LPE_ROOM_NOT_ALLOC;
    }
    LoginParam param = *m_meeting_data->meeting_config->ReadLoginParam();
    param.room_password = room_psd;
    m_meeting_data->meeting_config->WriteLoginParam(param);
    return MeetingLogin(false);
}

// Fills the gaps before sending: an empty node becomes the local node from the account login
// reply, and app 0 becomes the client configuration's room app. The result is written back because
// OnLoginRoom takes the app id, and LeaveFrontServer the node, from the stored parameters. The
// state is set first so that OnLoginRoom accepts the reply.
void StartupMeeting::FrontRoomLogin() {
    UpdateLoginState(LS_ROOM_ALLOCINING);
    MeetingConfig* config = m_meeting_data->meeting_config;
    LoginParam param = *config->ReadLoginParam();
    if (param.room_server_node.empty()) param.room_server_node = config->ReadLocalDoMainInfo()->local_node;
    if (param.room_app == 0) {
        const ClientConfig* client = ReadClientConfig();
        if (client) param.room_app = static_cast<RV_UINT32>(client->room_app_id);
    }
    config->WriteLoginParam(param);
    if (ServerMsgProcessor* front = Front()) {
        front->SendSessionData(&FrontServerProtocol::LoginRoom, param.room_info, param.room_server_node.c_str(),
                               static_cast<int>(param.room_app), "");
    }
}

// Runs twice in a normal join. Without a session it opens one and returns; the created event calls
// it again, and then it sends the login. The report flag is true where nobody reads the return
// value, which is the case when an event or the automatic path calls it.
LPE StartupMeeting::MeetingLogin(bool report) {
    ServerMsgProcessor* meeting = Meeting();
    MeetingConfig* config = m_meeting_data ? m_meeting_data->meeting_config : nullptr;
    if (!meeting || !config) {
        if (report) ReportMeetingLoginFailure(LPE_LOGIN_MEETING_FAIL);
        return LPE_LOGIN_MEETING_FAIL;
    }
    if (meeting->GetSessionID() == 0) {
        RoomInfo room = *config->ReadRoomInfo();
        if (room.service_list.empty()) {
            UpdateLoginState(LS_MEETING_LOGIN_FAIL);
            Notify([](IStartupMeetingNotify* n) { n->OnServerError(true, SE_CREATE_FAIL); });
            return LPE_LOGIN_MEETING_FAIL;
        }
        // Each usable address is followed by a semicolon and empty ones are skipped: "a", an empty
        // address and "b" give "a;b;".
        RV_STRING link;
        for (const RoomServiceInfo& service : room.service_list) {
            if (!service.server_addr.empty()) link += service.server_addr + ";";
        }
        std::weak_ptr<StartupMeeting*> token = m_token;
        SessionEventHandler handler = [token](int type, SessionData* data) {
            auto self = token.lock();
            if (self && *self) (*self)->OnMeetingEvent(type, data);
        };
        CVC_LOG_A("StartupMeeting::MeetingLogin link:%s app:%d.\n", link.c_str(), room.app_id);
        // When Startup made the call, the state stays as it was and Startup may be called again;
        // on the event path ReportMeetingLoginFailure sets the failed state.
        if (meeting->Create(link.c_str(), SESSIONTYPE_RELIABLE, static_cast<RV_UINT16>(room.app_id), handler) == 0) {
            CloseMeeting();
            if (report) ReportMeetingLoginFailure(LPE_LOGIN_MEETING_FAIL);
            return LPE_LOGIN_MEETING_FAIL;
        }
        UpdateLoginState(LS_MEETING_LOGINING);
        return LPE_NONE;
    }
    if (m_auto_login) Notify([](IStartupMeetingNotify* n) { n->OnStartupState(SS_LOGIN_ROOM); });
    if (meeting->SendSessionData(&MeetingServerProtocol::Login, meeting->GetSessionID(), *config->ReadLoginParam(),
                                 *config->ReadRoomInfo(), kLanguageCode)) {
        UpdateLoginState(LS_MEETING_LOGINING);
        return LPE_NONE;
    }
    UpdateLoginState(LS_MEETING_LOGIN_FAIL);
    if (report) ReportMeetingLoginFailure(LPE_LOGIN_MEETING_PARAM_ERROR);
    return LPE_LOGIN_MEETING_PARAM_ERROR;
}

void StartupMeeting::ReportMeetingLoginFailure(LPE result) {
    // Nobody waits on the return value of an event: without this the join
    // would sit in a failed state that nothing shows.
    CVC_LOG_A("StartupMeeting::MeetingLogin failed: %d.\n", result);
    // Closed before observers hear of the failure, because MeetingLogin sends on any session whose
    // id is not 0 and a new attempt must open its own. In OnServerError, true stands for the
    // meeting server and false for the front server.
    CloseMeeting();
    UpdateLoginState(LS_MEETING_LOGIN_FAIL);
    Notify([](IStartupMeetingNotify* n) { n->OnServerError(true, SE_CREATE_FAIL); });
}

// The session id is compared first, so a late event of a session already replaced cannot disturb
// the present join.
void StartupMeeting::OnFrontEvent(int type, SessionData* data) {
    ServerMsgProcessor* front = Front();
    if (!data || !front) return;
    if (data->session != front->GetSessionID()) {
        CVC_LOG_A("StartupMeeting::OnFrontEvent stale session:%u type:%d.\n", data->session, type);
        return;
    }
    switch (type) {
        case SESSION_EVENT_CREATED:
            UpdateLoginState(LS_CONNECT_FRONT_OK);
            if (m_auto_login) Notify([](IStartupMeetingNotify* n) { n->OnStartupState(SS_VERIFY_ACCOUNT); });
            // Has to be set before the login goes out, since OnUserLogin accepts its reply in this
            // state only.
            UpdateLoginState(LS_USER_LOGINING);
            front->SendSessionData(&FrontServerProtocol::UserLogin, front->GetSessionID(),
                                   m_meeting_data->meeting_config->ReadLoginParam());
            break;
        case SESSION_EVENT_CREATE_FAIL:
            // Observers are called while the failure state still stands. The return to LS_NONE
            // afterwards is what lets ConnectServer be used again.
            UpdateLoginState(LS_CONNECT_FRONT_FAIL);
            Notify([](IStartupMeetingNotify* n) { n->OnServerError(false, SE_CREATE_FAIL); });
            UpdateLoginState(LS_NONE);
            CloseFront();
            break;
        case SESSION_EVENT_CLOSED:
            CloseFront();
            // Past LS_ROOM_ALLOCED the join depends on the meeting server, so losing the front
            // session then is neither reported nor allowed to change the state. Up to that point
            // the join ends, with the state set during the report telling a loss before the
            // account login was answered from one after it.
            if (m_login_state <= LS_ROOM_ALLOCED) {
                UpdateLoginState(m_login_state < LS_USER_LOGIN_FAIL ? LS_CONNECT_FRONT_FAIL : LS_USER_LOGIN_FAIL);
                Notify([](IStartupMeetingNotify* n) { n->OnServerError(false, SE_CLOSED); });
                UpdateLoginState(LS_NONE);
            }
            break;
        case SESSION_EVENT_DATA: OnFrontServerMessage(data); break;
        default: break;
    }
}

void StartupMeeting::OnMeetingEvent(int type, SessionData* data) {
    ServerMsgProcessor* meeting = Meeting();
    if (!data || !meeting) return;
    if (data->session != meeting->GetSessionID()) {
        CVC_LOG_A("StartupMeeting::OnMeetingEvent stale session:%u type:%d.\n", data->session, type);
        return;
    }
    switch (type) {
        // Second run of MeetingLogin: the session id is now set, so the login itself is sent.
        case SESSION_EVENT_CREATED: MeetingLogin(true); break;
        case SESSION_EVENT_CREATE_FAIL:
            UpdateLoginState(LS_MEETING_LOGIN_FAIL);
            Notify([](IStartupMeetingNotify* n) { n->OnServerError(true, SE_CREATE_FAIL); });
            CloseMeeting();
            break;
        // Applies in every state, so losing this session in a meeting already started also sets
        // LS_MEETING_LOGIN_FAIL and is reported as SE_CLOSED.
        case SESSION_EVENT_CLOSED:
            CloseMeeting();
            UpdateLoginState(LS_MEETING_LOGIN_FAIL);
            Notify([](IStartupMeetingNotify* n) { n->OnServerError(true, SE_CLOSED); });
            break;
        case SESSION_EVENT_DATA: OnMeetingServerMessage(data); break;
        default: break;
    }
}

void StartupMeeting::OnFrontServerMessage(SessionData* data) {
    switch (data->command) {
        case cmdid::FRONT_USER_LOGIN_REPLY: OnUserLogin(data); break;
        case cmdid::FRONT_QUERY_ROOM_LIST_REPLY:
            TieSessionData<RV_INT32, RoomInfoList, RV_INT32>(
                data->msg, [this](RV_INT32& result, RoomInfoList& rooms, RV_INT32& top) {
                    Notify([&](IStartupMeetingNotify* n) { n->OnQueryRoomList(result, rooms, top != 0); });
                });
            break;
        case cmdid::FRONT_LOGIN_ROOM_REPLY: OnLoginRoom(data); break;
        default: CVC_LOG_A("StartupMeeting::OnFrontServerMessage ignored cmd:%u.\n", data->command); break;
    }
}

void StartupMeeting::OnUserLogin(SessionData* data) {
    // Only a sent account login waits for this reply: a late or repeated one
    // must not carry on a join that has moved on or ended.
    if (m_login_state != LS_USER_LOGINING) {
        CVC_LOG_A("StartupMeeting::OnUserLogin state:%d: no account login waits, dropped.\n", m_login_state);
        return;
    }
    TieSessionData<RV_INT32, LocalDoMainInfo>(data->msg, [this](RV_INT32& result, LocalDoMainInfo& info) {
        CVC_LOG_A("StartupMeeting::OnUserLogin result:%d version:%s.\n", result, info.front_protocol.c_str());
        MeetingConfig* config = m_meeting_data->meeting_config;
        if (result != 0) {
            UpdateLoginState(LS_USER_LOGIN_FAIL);
            config->WriteLocalDoMainInfo(info);
            Notify([result](IStartupMeetingNotify* n) { n->OnConnectServer(result); });
            // Only the state is reset and the front session stays open, so another ConnectServer
            // can send new account data on it without connecting again.
            UpdateLoginState(LS_NONE);
            return;
        }
        UpdateLoginState(LS_USER_LOGINED);
        // Stored before going on, because FrontRoomLogin takes the local node from it and
        // FreeFrontRoom the front protocol version.
        config->WriteLocalDoMainInfo(info);
        if (m_auto_login) {
            Notify([](IStartupMeetingNotify* n) { n->OnStartupState(SS_VERIFY_ROOM); });
            FrontRoomLogin();
        } else {
            Notify([](IStartupMeetingNotify* n) { n->OnConnectServer(0); });
        }
    });
}

void StartupMeeting::OnLoginRoom(SessionData* data) {
    // Only a sent room login waits for this reply: after a refusal or an
    // answer for another room the join has ended.
    if (m_login_state != LS_ROOM_ALLOCINING) {
        CVC_LOG_A("StartupMeeting::OnLoginRoom state:%d: no room login waits, dropped.\n", m_login_state);
        return;
    }
    TieSessionData<RV_INT32, RoomInfo>(data->msg, [this](RV_INT32& result, RoomInfo& reply) {
        CVC_LOG_A("StartupMeeting::OnLoginRoom result:%d room:%u.\n", result, reply.login_id);
        MeetingConfig* config = m_meeting_data->meeting_config;
        if (result != 0) {
            // The account login and the front session are kept; only the room request has ended.
            UpdateLoginState(LS_ROOM_ALLOC_FAIL);
            Notify([&](IStartupMeetingNotify* n) { n->OnWillStartup(result, reply); });
            return;
        }
        const LoginParam login = *config->ReadLoginParam();
        if (reply.login_id != login.room_info) {
            // An answer for another room than the one asked for: the join
            // cannot go on, so it ends as a refused room instead of stalling.
            CVC_LOG_A("StartupMeeting::OnLoginRoom room %u answered, %u asked.\n", reply.login_id, login.room_info);
            UpdateLoginState(LS_ROOM_ALLOC_FAIL);
            Notify([&](IStartupMeetingNotify* n) { n->OnWillStartup(kOtherRoomResult, reply); });
            return;
        }
        UpdateLoginState(LS_ROOM_ALLOCED);
        // Changes the stored record field by field, so fields not listed here keep what the config
        // holds.
        RoomInfo room = *config->ReadRoomInfo();
        room.id = reply.id;
        room.login_id = reply.login_id;
        room.user_right = reply.user_right;
        room.verify_mode = reply.verify_mode;
        room.user_id = reply.user_id;
        room.room_node_id = reply.room_node_id;
        room.room_server_node_id = reply.room_server_node_id;
        room.token = reply.token;
        room.service_list = reply.service_list;
        // Taken from the login parameters, not from the reply: it is the app id FrontRoomLogin
        // settled on, and MeetingLogin opens the meeting session with it.
        room.app_id = static_cast<RV_INT32>(login.room_app);
        // Must come before MeetingLogin, which reads the service list and the app id from the
        // stored room.
        config->WriteRoomInfo(room);
        if (m_auto_login) {
            MeetingLogin(true);
        } else {
            Notify([&](IStartupMeetingNotify* n) { n->OnWillStartup(0, reply); });
        }
    });
}

void StartupMeeting::OnMeetingServerMessage(SessionData* data) {
    switch (data->command) {
        case cmdid::MS_LOGIN_REPLY: OnLogin(data); break;
        case cmdid::MS_WAIT_FOR_ADMISSION:
            Notify([](IStartupMeetingNotify* n) { n->OnStartupState(SS_WAITING_FOR_ALLOW); });
            break;
        // Replaces the whole role table, while the change message below edits one code of one
        // role. Both are handled in any login state and do nothing without an engine.
        case cmdid::MS_ROLE_PERMISSION_INFO:
            TieSessionData<RoleInfoListPtr, RolePermissionInfoMapPtr>(
                data->msg, [this](RoleInfoListPtr& roles, RolePermissionInfoMapPtr& permissions) {
                    if (m_meeting_data && m_meeting_data->role_permission_engine) {
                        m_meeting_data->role_permission_engine->UpdateInitCompleted(roles, permissions);
                    }
                    CVC_LOG_A("StartupMeeting::OnMeetingServerMessage: Init Permission Completed;\n");
                });
            break;
        case cmdid::MS_ROLE_PERMISSION_CHANGED:
            TieSessionData<RV_STRING, RV_STRING, RV_INT32>(
                data->msg, [this](RV_STRING& role, RV_STRING& code, RV_INT32& enable) {
                    if (m_meeting_data && m_meeting_data->role_permission_engine) {
                        m_meeting_data->role_permission_engine->OnUpdateRolePermission(role, code, enable != 0);
                    }
                });
            break;
        default: CVC_LOG_A("StartupMeeting::OnMeetingServerMessage ignored cmd:%u.\n", data->command); break;
    }
}

// Unpacks the whole message but takes only the result, to decide between failure and entry;
// EnterRoom unpacks it again for the contents. On a refusal the session is closed before observers
// are told.
void StartupMeeting::OnLogin(SessionData* data) {
    RV_INT32 result = -1;
    bool unpacked = TieSessionData<RV_INT32, DeptNodeList, RoomSrvInfo, RoomInfo, RoomConfig, RoomDefaultAVConfig,
                                   RoomUserInfo, UserPermissionList>(
        data->msg, [&result](RV_INT32& r, DeptNodeList&, RoomSrvInfo&, RoomInfo&, RoomConfig&, RoomDefaultAVConfig&,
                             RoomUserInfo&, UserPermissionList&) { result = r; });
    if (!unpacked) return;
    CVC_LOG_A("StartupMeeting::OnLogin result:%d.\n", result);
    if (result != 0) {
        CloseMeeting();
        UpdateLoginState(LS_MEETING_LOGIN_FAIL);
        Notify([result](IStartupMeetingNotify* n) { n->OnStartupFail(result); });
        return;
    }
    EnterRoom(data);
}

// Room and user data are put in place before the first step runs, so steps can read them from the
// container. Steps run in list order without waiting for each other: one that answers SRS_WAITING
// does not hold back the next.
void StartupMeeting::EnterRoom(SessionData* data) {
    TieSessionData<RV_INT32, DeptNodeList, RoomSrvInfo, RoomInfo, RoomConfig, RoomDefaultAVConfig, RoomUserInfo,
                   UserPermissionList>(
        data->msg, [this](RV_INT32&, DeptNodeList& depts, RoomSrvInfo& servers, RoomInfo& room, RoomConfig& room_config,
                          RoomDefaultAVConfig& av, RoomUserInfo& user, UserPermissionList& permissions) {
            m_meeting_data->meeting_config->InitStartMeetingData();
            UpdateLoginState(LS_MEETING_LOGINED);
            if (m_auto_login) Notify([](IStartupMeetingNotify* n) { n->OnStartupState(SS_INIT_COMPONENT); });
            m_meeting_data->UpdateMeetingRoomInfo(&servers, &room, &room_config, &av);
            m_meeting_data->UpdateMeetingUserInfo(&user, &user, &depts, &permissions);
        });
    // Has to be set before the completion message is posted, because JudgeCompletion ignores it in
    // any other state.
    UpdateLoginState(LS_MEETING_STARTING);
    {
        StepList::AutoLock lock(m_actions);
        for (auto& obj : m_actions.GetContainer()) {
            if (!obj.effective || !obj.excutor) continue;
            // Lets OnStepResult recognise a report made by the step now running. If such a step
            // reports failure and then returns SRS_WAITING, the failure stays; if it returns
            // another value, that value replaces its report.
            m_excuting = obj.excutor;
            m_reported_inside = false;
            const StepReturnState ret = obj.excutor->OnExcute(this);
            // A step that reported its result from inside OnExcute and still
            // answers "waiting" has finished: its report stands, else the
            // start-up would wait for a result that already came.
            if (!(ret == SRS_WAITING && m_reported_inside)) obj.ret = ret;
        }
        m_excuting = nullptr;
    }
    // Posted even when all steps are done or there are none, as nothing else would trigger the
    // judgement. With an empty list nothing waits, nothing failed, and the start-up completes.
    if (!m_msg_dispatcher ||
        !m_msg_dispatcher->PostToDispatcher(GetHandlerIdentifier(), MEETING_MSG_STARTUP_NOTIFY, 0, 0, 0)) {
        CVC_LOG_A("StartupMeeting::EnterRoom cannot post the completion.\n");
    }
}

// Entries no longer in force are left out, so a step that has been removed cannot hold up the
// completion.
bool StartupMeeting::LiveStepsWaiting() {
    StepList::AutoLock lock(m_actions);
    for (const auto& obj : m_actions.GetContainer()) {
        if (obj.effective && obj.excutor && obj.ret == SRS_WAITING) return true;
    }
    return false;
}

RV_INT32 StartupMeeting::LiveStepsFailed() {
    StepList::AutoLock lock(m_actions);
    RV_INT32 failed = 0;
    for (const auto& obj : m_actions.GetContainer()) {
        if (obj.effective && obj.excutor && obj.ret == SRS_FAIL) ++failed;
    }
    return failed;
}

// Failed steps do not stop the start-up, they are counted at its end. With one step done, one
// failed and one waiting, the first judgement returns; when the third reports success, the next
// one sets LS_MEETING_START_FAIL and reports 1.
void StartupMeeting::JudgeCompletion() {
    // Only a running start-up is judged: a 1002 posted by a late step result
    // after completion must not report it a second time.
    if (m_login_state != LS_MEETING_STARTING) return;
    if (LiveStepsWaiting()) return;
    const RV_INT32 failed = LiveStepsFailed();
    // Set before observers are called, so a completion message handled from then on finds the
    // start-up no longer running.
    UpdateLoginState(failed != 0 ? LS_MEETING_START_FAIL : LS_MEETING_STARTED);
    CVC_LOG_A("StartupMeeting::OnStartupComplete failed:%d.\n", failed);
    Notify([failed](IStartupMeetingNotify* n) { n->OnStartupComplete(failed); });
}

// Stores the step's own Result() and posts a message instead of judging here, since the call may
// come from inside the step loop of EnterRoom. In LS_NONE, as after Cancel, a late result is
// ignored.
void StartupMeeting::OnStepResult(IStartupStep* action) {
    if (m_login_state == LS_NONE || !action) return;
    if (action == m_excuting) m_reported_inside = true;
    m_actions.Modify(action, action->Result());
    if (m_msg_dispatcher)
        m_msg_dispatcher->PostToDispatcher(GetHandlerIdentifier(), MEETING_MSG_STARTUP_NOTIFY, 0, 0, 0);
}

// The message is given back to the dispatcher here, whatever its kind, and must not be touched
// afterwards. The return value is false on all paths.
bool StartupMeeting::HandleProcess(commonutil::Message* msg) {
    if (!msg) return false;
    if (msg->message == MEETING_MSG_STARTUP_NOTIFY) JudgeCompletion();
    if (m_msg_dispatcher) m_msg_dispatcher->FreeMsg(msg);
    return false;
}

void StartupMeeting::CloseFront() {
    if (ServerMsgProcessor* front = Front()) front->Closed();
}

void StartupMeeting::CloseMeeting() {
    if (ServerMsgProcessor* meeting = Meeting()) meeting->Closed();
}

// Works from the state passed in. The logout needs the session, so it is sent before closing.
void StartupMeeting::LeaveMeetingServer(LoginState state) {
    if (state <= LS_ROOM_ALLOCED) return;
    ServerMsgProcessor* meeting = Meeting();
    if (!meeting) return;
    const RoomInfo* room = m_meeting_data->meeting_config->ReadRoomInfo();
    meeting->SendSessionData(&MeetingServerProtocol::Logout, static_cast<RV_INT32>(room->user_id),
                             static_cast<RV_INT32>(room->id), room->room_server_node_id);
    CloseMeeting();
}

void StartupMeeting::FreeFrontRoom(LoginState state) {
    if (state < LS_ROOM_ALLOCINING) return;
    MeetingConfig* config = m_meeting_data->meeting_config;
    const LocalDoMainInfo* domain = config->ReadLocalDoMainInfo();
    if (!domain) {
        CVC_LOG_A("StartupMeeting::FreeFrontRoom do_main == null.\n");
        return;
    }
    // Reads the number at the start of the version text: "2.1.3" counts as 2.1 and passes, "1.9"
    // does not, and a text without a leading number counts as 0 and is refused.
    if (std::strtod(domain->front_protocol.c_str(), nullptr) < kFreeRoomVersion) {
        CVC_LOG_A("StartupMeeting::FreeFrontRoom front version not support.\n");
        return;
    }
    ServerMsgProcessor* front = Front();
    if (!front) return;
    const RoomInfo* room = config->ReadRoomInfo();
    const LoginParam* login = config->ReadLoginParam();
    // A room already granted is released by its own id, node and token. If the request was still
    // unanswered there is no token yet, so the room number and node asked for are sent instead.
    if (room->id != 0) {
        front->SendSessionData(&FrontServerProtocol::FreeRoom, room->id, room->room_node_id.c_str(),
                               room->token.c_str());
    } else if (login->room_info != 0) {
        front->SendSessionData(&FrontServerProtocol::FreeRoom, login->room_info, login->room_server_node.c_str(), "");
    }
}

// Undoes as much as the state says was done. From LS_ROOM_ALLOCED it leaves the room, logs the
// account out and closes; from LS_CONNECT_FRONT it only closes.
void StartupMeeting::LeaveFrontServer(LoginState state) {
    ServerMsgProcessor* front = Front();
    if (!front) return;
    const LoginParam* login = m_meeting_data->meeting_config->ReadLoginParam();
    if (state > LS_USER_LOGINED) {
        front->SendSessionData(&FrontServerProtocol::ExitRoom, login->room_info, login->room_server_node.c_str());
    }
    if (state > LS_CONNECT_FRONT_OK) front->SendSessionData(&FrontServerProtocol::UserLogout);
    if (state > LS_NONE) CloseFront();
}

// The order matters: FreeFrontRoom sends on the front session, which LeaveFrontServer then closes.
// All three work from the state saved at the start, so they agree on how far the join had come.
void StartupMeeting::Cancel() {
    CVC_LOG_A("StartupMeeting::Cancel state:%d.\n", m_login_state);
    const LoginState state = m_login_state;
    if (m_meeting_data && m_meeting_data->meeting_config) {
        LeaveMeetingServer(state);
        FreeFrontRoom(state);
        LeaveFrontServer(state);
    }
    if (m_actions.IsEnable()) {
        StepList::AutoLock lock(m_actions);
        for (auto& obj : m_actions.GetContainer()) {
            // Steps are cancelled in any state, even when no join is running, and their answer
            // replaces the stored result.
            if (obj.effective && obj.excutor) obj.ret = obj.excutor->OnCancel();
        }
    }
    // Last, so results that steps report from OnCancel are still taken, while a completion message
    // handled later finds LS_NONE and reports nothing.
    UpdateLoginState(LS_NONE);
}

// Leaves the front server only: the meeting session stays open, the room is not freed and the
// steps are not cancelled. Back in LS_NONE, steps and server settings can be changed again.
void StartupMeeting::Done() {
    CVC_LOG_A("StartupMeeting::Done state:%d.\n", m_login_state);
    if (m_meeting_data && m_meeting_data->meeting_config) LeaveFrontServer(m_login_state);
    UpdateLoginState(LS_NONE);
}

}  // namespace meetingcore
