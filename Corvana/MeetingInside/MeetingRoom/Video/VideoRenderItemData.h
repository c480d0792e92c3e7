#pragma once
// The frame buffer of one render item: filled on the GUI thread at each
// refresh, copied out on the render thread at each paint. m_renderInfoMutex
// guards every member and is held for one copy at a time.
#include <QByteArray>
#include <QMutex>
#include <QObject>

class VideoRenderItemData : public QObject {
    Q_OBJECT

public:
    explicit VideoRenderItemData(QObject* parent = nullptr);
    ~VideoRenderItemData() override;

    // GUI thread. An empty frame keeps the previous one; pitch 0 keeps nothing
    // new. A frame shorter than its I420 size, or whose pitch is not
    // width x height, is dropped and the previous frame kept.
    void setRenderData(const QByteArray& frame, int width, int height, int pitch);
    // Render thread. A copy of the buffer that the caller frees with delete[],
    // or null without a frame; serial (optional) numbers the frame.
    unsigned char* getRenderData(int& width, int& height, int& pitch, quint64* serial = nullptr);
    // Number of frames stored so far; changes with every accepted frame.
    quint64 frameSerial();

private:
    unsigned char* m_frameBuffer = nullptr;
    qint32 m_nResWidth = 0;
    qint32 m_nResHeight = 0;
    qint32 m_nPitch = 0;
    size_t m_nBufferSize = 0;
    quint64 m_nSerial = 0;
    QMutex m_renderInfoMutex;
};
