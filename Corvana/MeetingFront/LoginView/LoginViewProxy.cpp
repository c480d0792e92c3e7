/*
 * Carries a join from the QML form to the presenter and its outcome back. onLogin checks the
 * form's map, keeps it and calls OnStartup; the answer arrives through onMessage, which raises a
 * message box signal on failure, or stores the kept map and signals success. The logining property
 * is raised by onLogin and lowered when the outcome arrives. initUI must run before showUI, so
 * that the context property exists when the QML document loads.
 */
#include "MeetingFront/LoginView/LoginViewProxy.h"

#include <unistd.h>

#include <QDebug>
#include <QPointer>
#include <QQmlContext>
#include <QStandardPaths>
#include <QUrl>
#include <QWindow>

#include "Common/AppLocalDataHelper.h"
#include "Common/PropertyUtil.h"
#include "Common/RvGuiApplication.h"
#include "Common/RvQmlEngine.h"
#include "MeetingCore/LoginRecords.h"

namespace {

const char kTitle[] = "Lumeo云会议";
constexpr qulonglong kMaxRoom = 4294967295ULL;

}  // namespace

// State kept out of the header. It belongs to the proxy in q_ptr, which deletes it.
class LoginViewProxyPrivate {
public:
    explicit LoginViewProxyPrivate(LoginViewProxy* q) : q_ptr(q) {}
    LoginViewProxy* q_ptr;
    quint64 m_roomId = 0;
    QString m_roomPwd;
    QString m_nickName;
    bool m_openCamera = false;
    bool m_isLogining = false;
    QVariant m_varLastLoginParam;
    QPointer<QWindow> m_window;  // the join window once loaded; gone with the engine
};

LoginViewProxy::LoginViewProxy(QObject* parent) : QObject(parent), d_ptr(new LoginViewProxyPrivate(this)) {}

LoginViewProxy::~LoginViewProxy() { delete d_ptr; }

qulonglong LoginViewProxy::roomId() const { return d_ptr->m_roomId; }
void LoginViewProxy::setRoomId(qulonglong id) {
    // The signal goes out only on a change, so a QML binding that writes the same value back does
    // not loop.
    AssignIfChanged(d_ptr->m_roomId, quint64(id), [this](quint64 v) { emit roomIdChanged(v); });
}
QString LoginViewProxy::roomPwd() const { return d_ptr->m_roomPwd; }
void LoginViewProxy::setRoomPwd(const QString& pwd) {
    AssignIfChanged(d_ptr->m_roomPwd, pwd, [this](const QString& v) { emit roomPwdChanged(v); });
}
QString LoginViewProxy::nickName() const { return d_ptr->m_nickName; }
void LoginViewProxy::setNickName(const QString& name) {
    AssignIfChanged(d_ptr->m_nickName, name, [this](const QString& v) { emit nickNameChanged(v); });
}
bool LoginViewProxy::openCamera() const { return d_ptr->m_openCamera; }
void LoginViewProxy::setOpenCamera(bool open) {
    AssignIfChanged(d_ptr->m_openCamera, open, [this](bool v) { emit openCameraChanged(v); });
}
bool LoginViewProxy::logining() const { return d_ptr->m_isLogining; }
void LoginViewProxy::setLogining(bool on) {
    AssignIfChanged(d_ptr->m_isLogining, on, [this](bool v) { emit loginingChanged(v); });
}

// The meaning of wParam depends on msg: a failure kind, a state number or a completion result.
// lParam is passed on for failures only. Other messages are ignored after the log line.
void LoginViewProxy::onMessage(uint msg, uint wParam, qlonglong lParam) {
    qDebug() << "thread: " << getpid() << " LoginViewProxy::onMessage msg:" << msg << " w:" << wParam
             << " l:" << lParam;
    switch (msg) {
        case LVM_STARTUP_FAIL: showStartupFail(wParam, lParam); break;
        case LVM_STARTUP_STATE: qDebug() << "Startup State: " << wParam; break;
        case LVM_STARTUP_COMPLETED: showStartupCompleted(wParam); break;
        default: break;
    }
}

void LoginViewProxy::onLogin(QVariant varParam) {
    if (logining()) {
        qDebug() << "LoginViewProxy::onCancel";
        setLogining(false);
        return;
    }
    const QVariantMap map = varParam.toMap();
    if (map.isEmpty()) return;
    bool ok = false;
    // ok is false for a missing or non-numeric room, so that case ends in the same refusal as a
    // number above 4294967295. Room 0 passes this check.
    const qulonglong room = map.value("roomId").toULongLong(&ok);
    const QByteArray pwd = map.value("roomPwd").toString().toUtf8();
    const QByteArray nick = map.value("nickName").toString().toUtf8();
    const bool camera = map.value("openCamera").toBool();
    qDebug() << "LoginViewProxy::onLogin: room:" << room << "; nick:" << nick << "; openCamera:" << camera;
    // Room numbers are 32-bit on the wire; a larger one would join another room.
    if (!ok || room > kMaxRoom) {
        emit signalMessageBoxInformation(kTitle, startupFailText(STARTUP_REFUSED, SR_INVALID_ROOM));
        return;
    }
    // Kept before OnStartup, since showStartupCompleted saves from it, even if the answer should
    // come during that call.
    d_ptr->m_varLastLoginParam = varParam;
    if (m_viewNotify) {
        // The text pointers refer to local byte arrays that end with this function; a presenter
        // that needs the texts later has to copy them.
        m_viewNotify->OnStartup(static_cast<VeRazizud::RV_UINT32>(room), pwd.constData(), nick.constData(), camera);
    }
    setLogining(true);
}

void LoginViewProxy::saveLoginParam(QVariant varParam) {
    const QVariantMap map = varParam.toMap();
    if (map.isEmpty()) return;
    setLogining(false);
    meetingcore::LoginParam param;
    // initUI fills the form only from a record of this type, so the value written here lets the
    // next start show these entries.
    param.account_type = meetingcore::LAT_NONE;
    param.room_info = static_cast<VeRazizud::RV_UINT32>(map.value("roomId").toULongLong());
    param.room_password = map.value("roomPwd").toString().toUtf8().toStdString();
    param.account_name = map.value("nickName").toString().toUtf8().toStdString();
    setRoomId(param.room_info);
    setRoomPwd(QString::fromStdString(param.room_password));
    setNickName(QString::fromStdString(param.account_name));
    AppLocalDataHelper::GetInstance()->WriteLoginParam(param);
}

bool LoginViewProxy::setStartServerInfo(QString server, int port) {
    if (!m_viewNotify) return false;
    // A negative port becomes 0 instead of wrapping: -1 would otherwise turn into 4294967295.
    const VeRazizud::RV_UINT32 p = port < 0 ? 0 : static_cast<VeRazizud::RV_UINT32>(port);
    return m_viewNotify->OnSetStartupServerInfo(server.toUtf8().toStdString(), p);
}

void LoginViewProxy::onClose() {
    qDebug() << "LoginViewProxy::onClose";
    if (m_viewNotify) m_viewNotify->OnClose();
}

// code matters for two kinds only: a room login failure, where 8457 selects the password text, and
// a refusal, where it is a StartupRefusal. An unknown kind gives an empty string.
QString LoginViewProxy::startupFailText(unsigned kind, qlonglong code) {
    switch (kind) {
        case STARTUP_CONNECT_SERVER_FAIL: return "入会失败：连接服务失败！";
        case STARTUP_VERIFY_USER_FAIL: return "入会失败：校验用户失败！";
        case STARTUP_VERIFY_ROOM_FAIL: return "入会失败：校验会议室失败！";
        case STARTUP_CONNECT_MEETING_FAIL: return "入会失败：连接会议失败！";
        case STARTUP_LOGIN_ROOM_FAIL: return code == 8457 ? "入会失败：会议室密码错误！" : "入会失败：登陆会议失败！";
        case STARTUP_REFUSED:
            switch (code) {
                case SR_INVALID_ROOM: return "入会失败：会议号无效！";
                case SR_NO_JOIN_SEQUENCE: return "入会失败：入会服务不可用！";
                case SR_BUSY: return "入会失败：正在入会，请稍候！";
                // Takes SR_ENGINE and any value not listed above.
                default: return "入会失败：入会参数无效！";
            }
        default: return QString();
    }
}

void LoginViewProxy::showStartupFail(unsigned kind, qlonglong code) {
    emit signalMessageBoxInformation(kTitle, startupFailText(kind, code));
    setLogining(false);
}

void LoginViewProxy::showStartupCompleted(unsigned failed) {
    // The cast makes values from 2147483648 up negative, so they count as success along with 0:
    // 4294967295 becomes -1.
    if (static_cast<int>(failed) < 1) {
        // Saving comes first, so the properties and the stored record are up to date when
        // signalStartupSucc is handled.
        saveLoginParam(d_ptr->m_varLastLoginParam);
        emit signalStartupSucc();
        return;
    }
    emit signalMessageBoxInformation(kTitle, "启动会议失败：异常错误！");
    setLogining(false);
}

bool LoginViewProxy::setContextProperty() {
    RvQmlEngine* engine = RvGuiApplication::currentEngine();
    if (!engine) return false;
    // The context does not take ownership, so this object has to outlive the QML that uses it.
    engine->rootContext()->setContextProperty("O_LoginViewProxy", this);
    return true;
}

bool LoginViewProxy::initUI(HWND) {
    qmlRegister();
    if (!setContextProperty()) return false;
    meetingcore::LoginParam param;
    AppLocalDataHelper::GetInstance()->ReadLoginParam(&param);
    // A record of another type leaves the form's properties as they are.
    if (param.account_type == meetingcore::LAT_NONE) {
        setRoomId(param.room_info);
        setRoomPwd(QString::fromStdString(param.room_password));
        QString nick = QString::fromStdString(param.account_name);
        if (nick.isEmpty()) {
            const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
            // The last part of the home path stands in for a missing name: /home/user1 gives
            // user1. Without a slash lastIndexOf is -1 and the whole text is used.
            nick = home.mid(home.lastIndexOf('/') + 1);
        }
        setNickName(nick);
    }
    return true;
}

void LoginViewProxy::showUI() {
    // Fault mended: each show loaded a new join window and kept the hidden
    // old one in the engine, one more per meeting left.
    if (QWindow* shown = d_ptr->m_window.data()) {
        // Already up: left as it is, so nothing shown over it goes beneath.
        if (!shown->isVisible()) shown->show();
        return;
    }
    RvQmlEngine* engine = RvGuiApplication::currentEngine();
    if (!engine) return;
    // A failed load adds no root object. Comparing the counts keeps an older root from being taken
    // for the join window; m_window then stays null and the next call tries again.
    const int before = engine->rootObjects().size();
    engine->load(QUrl("qrc:/res/qml/Login/RVLoginWin.qml"));
    const QList<QObject*> roots = engine->rootObjects();
    if (roots.size() > before) d_ptr->m_window = qobject_cast<QWindow*>(roots.last());
}

void LoginViewProxy::showNotice(const std::string& text) {
    emit signalMessageBoxInformation(kTitle, QString::fromStdString(text));
}
