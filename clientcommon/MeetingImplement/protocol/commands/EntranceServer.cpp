/*
 * Runs a single query against the entrance server as a small state machine driven by session
 * events. A setter stores the address or link, Connect opens a session, the created event sends
 * the query, and the first message or a failure closes the session and calls the observers.
 * m_login_state guards the whole cycle: setters and Connect are refused until it is back at
 * LS_NONE. The session id held by the link is the second guard, since events carrying another id
 * are dropped.
 */
#include "protocol/commands/EntranceServer.h"

#include "MeetingCore/ClientRecords.h"
#include "devices/LoginUtil.h"
#include "frameworksdk/CVCLogUtil.h"
#include "protocol/EntranceServerEventProcess.h"
#include "protocol/ServerMsgProcessor.h"
#include "protocol/commands/CommandIds.h"
#include "protocol/commands/EntranceServerProtocol.h"
#include "protocol/commands/ProtocolEnvironment.h"

namespace meetingcore {

namespace {
// Event types as the link passes them to OnSesionEvent; other values are ignored there.
constexpr int kEventCreated = 4097;
constexpr int kEventCreateFail = 4098;
constexpr int kEventClosed = 4099;
constexpr int kEventData = 4100;
}  // namespace

EntranceServer::EntranceServer(commonutil::MessageDispatcher* dispatcher, ITamblin2* tamblin,
                               threadpump::IMsgPumpFactory* pump_factory)
    : m_msg_dispatcher(dispatcher), m_entrance_server(new ServerMsgProcessor(new EntranceServerEventProcess())) {
    m_server_param.type = ST_NONE;
    if (!m_entrance_server->Init(tamblin, pump_factory, dispatcher)) {
        CVC_LOG_A("EntranceServer: the link cannot be bound.\n");
    }
}

EntranceServer::~EntranceServer() {
    // Before any member goes: a session event in flight on the dispatcher's
    // thread may still be inside this object's handler.
    m_entrance_server->Release();
}

void EntranceServer::AddNotify(IEntranceServerNotify* it) { m_notifys.Add(it); }

void EntranceServer::RemoveNotify(IEntranceServerNotify* it) { m_notifys.Remove(it); }

void EntranceServer::RemoveAllNotify() { m_notifys.RemoveAll(); }

RV_UINT32 EntranceServer::GetSessionID() const { return m_entrance_server->GetSessionID(); }

// Appends to the address list without clearing it, so both callers reset m_server_param first;
// otherwise the servers of an earlier setting would stay in front. Without a client configuration
// the list remains as it was.
void EntranceServer::UseDefaultServers() {
    const ClientConfig* config = ProtocolEnvironment::ReadClientConfig();
    if (!config) return;
    for (const RV_STRING& server : config->default_server_list) {
        m_server_param.address.push_back(Address(server, LoginUtil::kDefaultPort));
    }
}

bool EntranceServer::SetEntranceServerInfo(const RV_STRING& server, const RV_UINT32 port) {
    CVC_LOG_A("%s()\n", "SetEntranceServerInfo");
    CVC_LOG_A("[%s,%d].\n", server.c_str(), static_cast<int>(port));
    if (m_login_state != LS_NONE) {
        CVC_LOG_A("m_login_state != LS_NONE.\n");
        return false;
    }
    // DoConnect reuses a session that is still open. Closing it here keeps the next query from
    // going to the server set before.
    m_entrance_server->Closed();
    m_server_param = ServerParam();
    if (server.empty() || port == 0) {
        UseDefaultServers();
    } else {
        m_server_param.address.push_back(Address(server, port));
    }
    const ClientConfig* config = ProtocolEnvironment::ReadClientConfig();
    m_server_param.app_id = config ? config->entrance_srv_app_id : 0;
    // Builds the link text from the addresses right away. The result can be ignored because
    // DoConnect tries again whenever the link is still empty.
    LoginUtil::MakeAddressLink(&m_server_param);
    return true;
}

bool EntranceServer::SetEntranceServerInfo(const RV_STRING& link) {
    CVC_LOG_A("%s()\n", "SetEntranceServerInfo");
    CVC_LOG_A("[%s].\n", link.c_str());
    if (m_login_state != LS_NONE) {
        CVC_LOG_A("m_login_state != LS_NONE.\n");
        return false;
    }
    m_entrance_server->Closed();
    m_server_param = ServerParam();
    // With an empty link only the address list is filled and the link stays empty. Connect accepts
    // that, as one of the two is enough, and DoConnect then builds the link from the addresses.
    if (link.empty()) UseDefaultServers();
    const ClientConfig* config = ProtocolEnvironment::ReadClientConfig();
    m_server_param.app_id = config ? config->entrance_srv_app_id : 0;
    m_server_param.link = link;
    return true;
}

LPE EntranceServer::Connect() {
    CVC_LOG_A("%s()\n", "Connect");
    if (m_login_state != LS_NONE) {
        CVC_LOG_A("m_login_state >= LS_CONNECT_ENTRANCE.\n");
        return LPE_IS_LOGINING;
    }
    if (m_server_param.address.empty() && m_server_param.link.empty()) {
        CVC_LOG_A("CheckServerParam ret != LPE_NONE:%d.\n", static_cast<int>(LPE_SERVER_ADDRESS_EMPTY));
        return LPE_SERVER_ADDRESS_EMPTY;
    }
    return DoConnect();
}

void EntranceServer::Cancel() { CVC_LOG_A("%s()\n", "Cancel"); }

// Expects LS_NONE and an address or link, both checked by Connect. An open session is queried at
// once; otherwise a new one is created and the query waits for the created event.
LPE EntranceServer::DoConnect() {
    CVC_LOG_A("%s()\n", "DoConnect");
    if (m_entrance_server->GetSessionID() != 0) {
        QueryServer();
        return LPE_NONE;
    }
    if (m_server_param.link.empty() && !LoginUtil::MakeAddressLink(&m_server_param)) return LPE_SERVER_ADDRESS_ERROR;
    // The handler captures this, so the link must not call it once the object is gone; the
    // destructor's Release sees to that. The application id is cut to its low 16 bits by the cast.
    const RV_UINT32 session = m_entrance_server->Create(
        m_server_param.link.c_str(), SESSIONTYPE_RELIABLE, static_cast<RV_UINT16>(m_server_param.app_id),
        [this](int type, SessionData* data) { OnSesionEvent(type, data); });
    if (session == 0) {
        m_entrance_server->Closed();
        return LPE_SERVER_ADDRESS_ERROR;
    }
    // Set only once a session exists: both error returns above leave LS_NONE, so the caller can
    // correct the server and call Connect again.
    m_login_state = LS_CONNECT_ENTRANCE;
    return LPE_NONE;
}

void EntranceServer::QueryServer() {
    CVC_LOG_A("%s()\n", "QueryServer");
    m_login_state = LS_QUERY_SERVER;
    if (!m_entrance_server->SendSessionData(&EntranceServerProtocol::QueryConfigServer)) {
        CVC_LOG_A("EntranceServer::QueryServer: the query was not sent.\n");
    }
}

// Observers are called while the state is still LS_CONNECT_ENTRANCE_FAIL, so a Connect made from
// inside the callback returns LPE_IS_LOGINING. A retry has to wait until this method has set
// LS_NONE.
void EntranceServer::NotifyError(RV_INT32 code) {
    m_login_state = LS_CONNECT_ENTRANCE_FAIL;
    if (m_notifys.IsEnable()) {
        m_notifys.ClearNotEffective();
        for (auto& entry : m_notifys.GetContainer()) {
            // The flag is tested for each entry as its turn comes, so one that stops being
            // effective during the loop is passed over.
            if (entry.effective && entry.excutor) entry.excutor->OnEntranceServerError(code);
        }
    }
    m_login_state = LS_NONE;
}

void EntranceServer::OnSesionEvent(int type, SessionData* data) {
    if (!data) return;
    const int session = static_cast<int>(data->session);
    switch (type) {
        case kEventCreated:
            CVC_LOG_A("EntranceServer::OnSesionEvent:OnCreated[%d];\n", session);
            // A late event of an earlier session must not touch the current query, hence the id
            // comparison here and in the other cases.
            if (data->session != m_entrance_server->GetSessionID()) return;
            QueryServer();
            break;
        case kEventCreateFail:
            CVC_LOG_A("EntranceServer::OnSesionEvent:OnCreateFail[%d];\n", session);
            if (data->session != m_entrance_server->GetSessionID()) return;
            // A dead session is dropped, so the next Connect opens a new one.
            m_entrance_server->Closed();
            NotifyError(-1);
            break;
        case kEventClosed:
            CVC_LOG_A("EntranceServer::OnSesionEvent:OnClosed[%d];\n", session);
            if (data->session != m_entrance_server->GetSessionID()) return;
            // Closed before the observers hear of it, so they find no session id left. They
            // receive -2 for a lost session and -1 for one that could not be created.
            m_entrance_server->Closed();
            NotifyError(-2);
            break;
        case kEventData:
            if (data->session != m_entrance_server->GetSessionID()) return;
            OnEntranceServerMessage(data);
            // One message ends the session, whatever its command. The close comes after the
            // handler, which still works on the session's data.
            m_entrance_server->Closed();
            break;
        default: break;
    }
}

void EntranceServer::OnEntranceServerMessage(SessionData* data) {
    if (data->command != cmdid::ENTRANCE_QUERY_CONFIG_SERVER_REPLY) return;
    // The three types must match, in order, those that EntranceServerProtocol::OnQueryConfigServer
    // packs into the payload.
    TieSessionData<RV_STRING, RV_STRING, HostResolve>(
        data->msg, [this](RV_STRING& platform, RV_STRING& address, HostResolve& resolve) {
            CVC_LOG_A("EntranceServer::OnEntranceServerMessage:OnQueryServer[%s][%s];\n", platform.c_str(),
                      address.c_str());
            // The reader leaves missing fields empty, so this test decides whether the answer is
            // usable; observers are called only when both texts are present.
            if (!platform.empty() && !address.empty()) {
                m_login_state = LS_QUERY_SERVER_OK;
                if (m_notifys.IsEnable()) {
                    m_notifys.ClearNotEffective();
                    for (auto& entry : m_notifys.GetContainer()) {
                        if (entry.effective && entry.excutor) {
                            entry.excutor->OnQueryServer(m_server_param.link, platform, address, resolve);
                        }
                    }
                }
            }
        });
    // Reset after the observers have returned: during OnQueryServer the setters and Connect are
    // still refused.
    m_login_state = LS_NONE;
}

}  // namespace meetingcore
