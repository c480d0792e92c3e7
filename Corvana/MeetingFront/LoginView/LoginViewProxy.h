/*
 * Sits between the QML join form and the presenter: form fields are notifying properties, QML
 * calls go out through Notify, and presenter messages come in at onMessage. Text for the user
 * leaves as a signal, so the class shows no box itself. Calls from QML before setViewNotify reach
 * no presenter.
 */
#pragma once
// The join window's proxy, published to QML as "O_LoginViewProxy". GUI thread.
#include <QObject>
#include <QString>
#include <QVariant>

#include "MeetingFront/LoginView/ILoginView.h"

class LoginViewProxyPrivate;

class LoginViewProxy : public QObject, public ILoginView {
    Q_OBJECT
    Q_PROPERTY(qulonglong roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
    Q_PROPERTY(QString roomPwd READ roomPwd WRITE setRoomPwd NOTIFY roomPwdChanged)
    Q_PROPERTY(QString nickName READ nickName WRITE setNickName NOTIFY nickNameChanged)
    Q_PROPERTY(bool openCamera READ openCamera WRITE setOpenCamera NOTIFY openCameraChanged)
    Q_PROPERTY(bool logining READ logining WRITE setLogining NOTIFY loginingChanged)

public:
    explicit LoginViewProxy(QObject* parent = nullptr);
    ~LoginViewProxy() override;

    qulonglong roomId() const;
    void setRoomId(qulonglong id);
    QString roomPwd() const;
    void setRoomPwd(const QString& pwd);
    QString nickName() const;
    void setNickName(const QString& name);
    bool openCamera() const;
    void setOpenCamera(bool open);
    bool logining() const;
    void setLogining(bool on);

    Q_INVOKABLE void onLogin(QVariant varParam);
    Q_INVOKABLE void saveLoginParam(QVariant varParam);
    Q_INVOKABLE bool setStartServerInfo(QString server, int port);
    Q_INVOKABLE void onClose();

    // The text of a join failure (kind = StartupMeetingResult).
    static QString startupFailText(unsigned kind, qlonglong code);

    // ILoginView
    void setViewNotify(Notify* notify) override { m_viewNotify = notify; }
    bool initUI(HWND window) override;
    void showUI() override;
    void showNotice(const std::string& text) override;

signals:
    void roomIdChanged(qulonglong roomId);
    void roomPwdChanged(QString roomPwd);
    void nickNameChanged(QString nickName);
    void openCameraChanged(bool openCamera);
    void loginingChanged(bool logining);
    void signalMessageBoxInformation(QString title, QString message);
    void signalStartupSucc();

public slots:
    // Takes the same arguments as MsgSender::sendSingle, so the two can be connected directly.
    void onMessage(uint msg, uint wParam, qlonglong lParam);

protected:
    // Hook for subclasses; initUI calls it before setContextProperty.
    virtual void qmlRegister() {}
    // A false result makes initUI stop before it reads the stored join entries.
    virtual bool setContextProperty();

private:
    void showStartupFail(unsigned kind, qlonglong code);
    void showStartupCompleted(unsigned failed);

    // Not owned: the destructor leaves it alone, and it has to stay valid while QML can still call
    // in.
    Notify* m_viewNotify = nullptr;
    // Owned: created with the proxy and deleted by its destructor.
    LoginViewProxyPrivate* d_ptr;
};
