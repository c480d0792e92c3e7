/*
 * Sets up the resource import paths and publishes a QmlGlobal child in the constructor, before
 * this engine can load a document.
 */
#include "Common/RvQmlEngine.h"

#include <QDebug>
#include <QQmlContext>

#include "Common/QmlGlobal.h"

RvQmlEngine::RvQmlEngine(QObject* parent) : QQmlApplicationEngine(parent), m_pQmlGlobal(new QmlGlobal(this)) {
    addImportPath("qrc:/");
    addImportPath("qrc:/res/");
    addImportPath("qrc:/res/qml/");
    rootContext()->setContextProperty("O_QmlGlobal", m_pQmlGlobal);
}

RvQmlEngine::~RvQmlEngine() { qDebug() << " ----------------~RvQmlEngine()"; }
