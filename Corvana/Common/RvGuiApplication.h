#pragma once
// The GUI application; owns the QML engine, which it deletes before the
// QGuiApplication base goes.
#include <QGuiApplication>

#include "Common/CursorBlinkTimeout.h"

class RvQmlEngine;

class RvGuiApplication : public QGuiApplication {
    Q_OBJECT

public:
    RvGuiApplication(int& argc, char** argv);
    ~RvGuiApplication() override;

    RvQmlEngine* qmlEngin() const { return m_pQmlEngin; }

    // The running application's engine; null when the application is not an
    // RvGuiApplication or there is none.
    static RvQmlEngine* currentEngine();

    CursorBlinkTimeout* cursorBlinkTimeout() { return &m_blinkTimeout; }

private:
    CursorBlinkTimeout m_blinkTimeout;
    RvQmlEngine* m_pQmlEngin = nullptr;
};
