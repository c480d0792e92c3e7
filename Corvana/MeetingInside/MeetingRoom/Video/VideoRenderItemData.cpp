/*
 * Keeps the latest accepted I420 frame of an item between its arrival and its painting.
 * setRenderData checks and copies a frame in, getRenderData hands out a separate heap copy, and
 * the serial lets the reader tell whether a new copy is worth making.
 */
#include "MeetingInside/MeetingRoom/Video/VideoRenderItemData.h"

#include <QDebug>
#include <QMutexLocker>
#include <cstring>

#include "MeetingInside/MeetingRoom/Video/I420Layout.h"

VideoRenderItemData::VideoRenderItemData(QObject* parent) : QObject(parent) {}

VideoRenderItemData::~VideoRenderItemData() { delete[] m_frameBuffer; }

void VideoRenderItemData::setRenderData(const QByteArray& frame, int width, int height, int pitch) {
    QMutexLocker lock(&m_renderInfoMutex);
    if (frame.isEmpty()) return;
    if (pitch == 0) {
        if (pitch != m_nPitch && m_frameBuffer) {
            delete[] m_frameBuffer;
            m_frameBuffer = nullptr;
            m_nBufferSize = 0;
        }
        return;
    }
    // Here pitch is the byte count of the whole luma plane, not of a row: 640 x 480 needs pitch
    // 307200 and at least 460800 bytes. Bytes beyond the frame size are ignored.
    const I420Layout layout = I420Layout::of(width, height);
    if (!layout.valid() || static_cast<size_t>(pitch) != layout.lumaSize ||
        static_cast<size_t>(frame.size()) < layout.frameSize) {
        qDebug() << "VideoRenderItemData::setRenderData: frame of" << frame.size() << "bytes for" << width << "x"
                 << height << "dropped";
        return;
    }
    // The buffer is reused while both sizes match. Going from 640 x 480 to 480 x 640 keeps it, and
    // only the stored width and height change.
    if ((pitch != m_nPitch || layout.frameSize != m_nBufferSize) && m_frameBuffer) {
        delete[] m_frameBuffer;
        m_frameBuffer = nullptr;
    }
    if (!m_frameBuffer) m_frameBuffer = new unsigned char[layout.frameSize];
    m_nBufferSize = layout.frameSize;
    std::memcpy(m_frameBuffer, frame.constData(), layout.frameSize);
    m_nResWidth = width;
    m_nResHeight = height;
    m_nPitch = pitch;
    ++m_nSerial;
}

unsigned char* VideoRenderItemData::getRenderData(int& width, int& height, int& pitch, quint64* serial) {
    QMutexLocker lock(&m_renderInfoMutex);
    // The out-parameters stay untouched here, so callers must initialise them.
    if (!m_frameBuffer) return nullptr;
    auto* copy = new unsigned char[m_nBufferSize];
    std::memcpy(copy, m_frameBuffer, m_nBufferSize);
    width = m_nResWidth;
    height = m_nResHeight;
    pitch = m_nPitch;
    if (serial) *serial = m_nSerial;
    return copy;
}

quint64 VideoRenderItemData::frameSerial() {
    QMutexLocker lock(&m_renderInfoMutex);
    return m_nSerial;
}
