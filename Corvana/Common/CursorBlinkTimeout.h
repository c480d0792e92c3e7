#pragma once
// Text cursors stop blinking once the user has left the program alone for a
// while and blink again at the next key or click, as the desktop's own
// programs do: a blink redraws a whole window, which an idle program should
// not do for ever. GUI thread.
#include <QObject>
#include <QTimer>

class CursorBlinkTimeout : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultTimeoutMs = 10000;

    explicit CursorBlinkTimeout(QObject* parent = nullptr);
    ~CursorBlinkTimeout() override;

    // Time without input after which the cursors stop blinking.
    void setTimeout(int ms);
    int timeout() const { return m_idle.interval(); }
    // The blink period the desktop gives; what a key or click brings back.
    int flashTime() const { return m_flashTime; }
    bool stopped() const { return m_stopped; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stop();
    void resume();

    QTimer m_idle;
    int m_flashTime = 0;
    bool m_stopped = false;
};
