// Runs the QML tests in qml/ with the program's import paths and O_QmlGlobal.
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include "Common/QmlGlobal.h"

class ControlsTestSetup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath("qrc:/");
        engine->addImportPath("qrc:/res/");
        engine->addImportPath("qrc:/res/qml/");
        engine->rootContext()->setContextProperty("O_QmlGlobal", new QmlGlobal(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(corvana_qml_controls, ControlsTestSetup)

#include "qml_controls_test.moc"
