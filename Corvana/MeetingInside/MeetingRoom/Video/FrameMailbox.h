#pragma once
// Hands the newest frame of one producer thread to the GUI thread without a
// queue: a frame that arrives while an earlier one still waits replaces it,
// so at most one frame per mailbox waits however long the GUI thread stalls.
#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>

class FrameMailbox {
public:
    struct Frame {
        int width = 0;
        int height = 0;
        QByteArray data;
    };

    // Any thread. True when the caller must post a delivery (none is pending).
    bool put(int width, int height, const QByteArray& data) {
        QMutexLocker lock(&m_mutex);
        m_frame.width = width;
        m_frame.height = height;
        m_frame.data = data;
        const bool post = !m_posted;
        m_posted = true;
        m_hasFrame = true;
        return post;
    }

    // GUI thread, in the delivery. False when a direct delivery already took it.
    bool take(Frame* out) {
        QMutexLocker lock(&m_mutex);
        m_posted = false;
        if (!m_hasFrame) return false;
        *out = m_frame;
        m_frame.data = QByteArray();
        m_hasFrame = false;
        return true;
    }

private:
    QMutex m_mutex;
    Frame m_frame;
    bool m_posted = false;
    bool m_hasFrame = false;
};
