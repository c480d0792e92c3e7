/*
 * Switches the application-wide cursor flash time to 0 when a single-shot timer runs out, and back
 * at the next input seen by an event filter. The desktop's value is read once at construction,
 * before anything here changes it.
 */
#include "Common/CursorBlinkTimeout.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

CursorBlinkTimeout::CursorBlinkTimeout(QObject* parent)
    : QObject(parent), m_flashTime(QGuiApplication::styleHints()->cursorFlashTime()) {
    m_idle.setSingleShot(true);
    m_idle.setInterval(kDefaultTimeoutMs);
    connect(&m_idle, &QTimer::timeout, this, &CursorBlinkTimeout::stop);
    // A filter on the application object sees events for the objects of its thread, so no window
    // needs its own.
    qApp->installEventFilter(this);
    m_idle.start();
}

CursorBlinkTimeout::~CursorBlinkTimeout() {
    if (qApp) qApp->removeEventFilter(this);
    resume();
}

void CursorBlinkTimeout::setTimeout(int ms) {
    m_idle.setInterval(ms);
    // While stopped, the new interval waits for the next input.
    if (!m_stopped) m_idle.start();
}

bool CursorBlinkTimeout::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
            resume();
            m_idle.start();
            break;
        default: break;
    }
    // Input is only observed; it still reaches its target.
    return QObject::eventFilter(watched, event);
}

void CursorBlinkTimeout::stop() {
    // A desktop that does not blink at all leaves nothing to stop.
    if (m_stopped || m_flashTime <= 0) return;
    m_stopped = true;
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

void CursorBlinkTimeout::resume() {
    if (!m_stopped) return;
    m_stopped = false;
    QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}
