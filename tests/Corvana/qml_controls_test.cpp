// Runs the QML tests in qml/ with the program's import paths and O_QmlGlobal.
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include "Common/QmlGlobal.h"

// Stands in for O_LoginViewProxy: keeps what the network settings window sent.
class LoginProxyProbe : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString lastServer MEMBER lastServer)
    Q_PROPERTY(int lastPort MEMBER lastPort)
    Q_PROPERTY(int calls MEMBER calls)
    Q_PROPERTY(bool logining MEMBER logining)
    Q_PROPERTY(qulonglong roomId MEMBER roomId)
    Q_PROPERTY(QString roomPwd MEMBER roomPwd)
    Q_PROPERTY(QString nickName MEMBER nickName)

public:
    using QObject::QObject;
    // The answer is true for any server and port, so the QML caller sees every address accepted. A
    // repeated call with the same values still raises calls.
    Q_INVOKABLE bool setStartServerInfo(QString server, int port) {
        lastServer = server;
        lastPort = port;
        ++calls;
        return true;
    }

    // These start values differ from an empty server and port 0, so a test can tell an empty entry
    // that was sent from a call that never came.
    QString lastServer = "unset";
    int lastPort = -1;
    int calls = 0;
    bool logining = false;
    qulonglong roomId = 0;
    QString roomPwd;
    QString nickName;
};

class ControlsTestSetup : public QObject {
    Q_OBJECT

public slots:
    // Qt Quick Test finds this slot by its name through the meta-object, so renaming it would
    // silently leave the import paths and context properties unset.
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath("qrc:/");
        engine->addImportPath("qrc:/res/");
        engine->addImportPath("qrc:/res/qml/");
        engine->rootContext()->setContextProperty("O_QmlGlobal", new QmlGlobal(engine));
        // The engine is the probe's QObject parent and deletes it.
        engine->rootContext()->setContextProperty("O_LoginViewProxy", new LoginProxyProbe(engine));
    }
};

// Expands to main().
QUICK_TEST_MAIN_WITH_SETUP(corvana_qml_controls, ControlsTestSetup)

#include "qml_controls_test.moc"
