/*
 * Creates the QML engine once the QGuiApplication base is up, and lets other code reach it through
 * the running application instance.
 */
#include "Common/RvGuiApplication.h"

#include "Common/RvQmlEngine.h"

RvGuiApplication::RvGuiApplication(int& argc, char** argv)
    : QGuiApplication(argc, argv), m_pQmlEngin(new RvQmlEngine()) {}

RvGuiApplication::~RvGuiApplication() {
    delete m_pQmlEngin;
    m_pQmlEngin = nullptr;
}

RvQmlEngine* RvGuiApplication::currentEngine() {
    auto* app = qobject_cast<RvGuiApplication*>(QCoreApplication::instance());
    return app ? app->qmlEngin() : nullptr;
}
