#pragma once
// The entrance-server action: asks the entrance server once, over a session
// of its own link, which platform it serves and where the configuration
// centre is (1000 -> 1100), tells its observers and closes the session.
//
// Threads: everything (setters, Connect, the session handler and every
// observer call) runs on the thread of the dispatcher given at construction,
// the application dispatcher; the object takes no lock of its own. Only in
// LS_NONE can the server change or a query start.
#include <memory>

#include "CommonUtil/ExcutorContainer.h"
#include "MeetingCore/IEntranceServerAction.h"

struct ITamblin2;

namespace commonutil {
class MessageDispatcher;
}
namespace threadpump {
struct IMsgPumpFactory;
}

namespace meetingcore {

class ServerMsgProcessor;
struct SessionData;

class EntranceServer : public IEntranceServerAction {
public:
    enum LoginState {
        LS_NONE = 0,
        LS_CONNECT_ENTRANCE = 1,
        LS_CONNECT_ENTRANCE_FAIL = 2,
        LS_CONNECT_ENTRANCE_OK = 3,  // never set
        LS_QUERY_SERVER = 4,
        LS_QUERY_SERVER_OK = 5,
    };

    // The link is made over an EntranceServerEventProcess and bound to the
    // transport, the pump factory and the dispatcher (none owned); a link
    // that cannot be bound stays inert and Connect fails on it.
    EntranceServer(commonutil::MessageDispatcher* dispatcher, ITamblin2* tamblin,
                   threadpump::IMsgPumpFactory* pump_factory);
    // Deletes the link; an open session is not closed first. On another
    // thread than the dispatcher's, a session event being handled there is
    // waited for, and none is handled after.
    ~EntranceServer() override;
    EntranceServer(const EntranceServer&) = delete;
    EntranceServer& operator=(const EntranceServer&) = delete;

    void AddNotify(IEntranceServerNotify* it) override;
    void RemoveNotify(IEntranceServerNotify* it) override;
    void RemoveAllNotify() override;
    // Empty server or port 0: every default server of the configuration on
    // port 1089. False (nothing changed) unless the state is LS_NONE.
    bool SetEntranceServerInfo(const RV_STRING& server, const RV_UINT32 port) override;
    // Empty link: the default servers; the link text is kept as given.
    bool SetEntranceServerInfo(const RV_STRING& link) override;
    // LPE_IS_LOGINING while a query runs, LPE_SERVER_ADDRESS_EMPTY without an
    // address or link, LPE_SERVER_ADDRESS_ERROR when no session can be made.
    LPE Connect() override;
    void Cancel() override;

    LoginState GetLoginState() const { return m_login_state; }
    const ServerParam& GetServerParam() const { return m_server_param; }
    // The link's current session id (0 = none).
    RV_UINT32 GetSessionID() const;

private:
    LPE DoConnect();
    void QueryServer();
    void OnSesionEvent(int type, SessionData* data);
    void OnEntranceServerMessage(SessionData* data);
    void NotifyError(RV_INT32 code);
    // The default servers of the configuration, each on port 1089.
    void UseDefaultServers();

    commonutil::ExcutorContainer<IEntranceServerNotify, bool> m_notifys;
    LoginState m_login_state = LS_NONE;
    ServerParam m_server_param;
    commonutil::MessageDispatcher* m_msg_dispatcher = nullptr;
    std::unique_ptr<ServerMsgProcessor> m_entrance_server;
};

}  // namespace meetingcore
