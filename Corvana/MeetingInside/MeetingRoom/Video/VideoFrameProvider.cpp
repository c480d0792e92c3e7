/*
 * Keeps a tile's newest frame with its size and turns gaps between frames into the loading and
 * head-picture states. setRes has to come before setFrameData, which stores a frame but signals
 * nothing while the size is zero. Each frame of a positive size restarts the loading watch; when
 * that runs out, slotCheckLoading starts the head watch, and slotCheckShowHead ends the chain.
 */
#include "MeetingInside/MeetingRoom/Video/VideoFrameProvider.h"

#include <QDebug>

#include "Common/PropertyUtil.h"
#include "MeetingInside/MeetingRoom/Video/I420Layout.h"

VideoFrameProvider::VideoFrameProvider(QObject* parent) : QObject(parent) {
    m_checkLoadingTimer.setInterval(kCheckIntervalMs);
    m_checkShowHeadTimer.setInterval(kCheckIntervalMs);
    connect(&m_checkLoadingTimer, &QTimer::timeout, this, &VideoFrameProvider::slotCheckLoading);
    connect(&m_checkShowHeadTimer, &QTimer::timeout, this, &VideoFrameProvider::slotCheckShowHead);
    m_checkLoadingTimer.start();
}

VideoFrameProvider::~VideoFrameProvider() {
    disconnect(&m_checkLoadingTimer, &QTimer::timeout, this, &VideoFrameProvider::slotCheckLoading);
    disconnect(&m_checkShowHeadTimer, &QTimer::timeout, this, &VideoFrameProvider::slotCheckShowHead);
    m_checkLoadingTimer.stop();
    m_checkShowHeadTimer.stop();
    qDebug() << "VideoFrameProvider::~VideoFrameProvider()";
}

void VideoFrameProvider::setResWidth(uint width) {
    AssignIfChanged(m_resWidth, static_cast<int>(width), [this](int w) { emit resWidthChanged(static_cast<uint>(w)); });
}

void VideoFrameProvider::setResHeight(uint height) {
    AssignIfChanged(m_resHeight, static_cast<int>(height),
                    [this](int h) { emit resHeightChanged(static_cast<uint>(h)); });
}

void VideoFrameProvider::setShowMode(int mode) {
    AssignIfChanged(m_nShowMode, mode, [this](int m) { emit showModeChanged(m); });
}

void VideoFrameProvider::setLoading(bool loading) {
    AssignIfChanged(m_bLoading, loading, [this](bool l) { emit loadingChanged(l); });
}

// Also derives the U offset and the frame size, which the single setters leave alone. A 3 by 3
// picture has 9 luma bytes and two 2 by 2 chroma planes, so frameSize becomes 17.
void VideoFrameProvider::setRes(uint width, uint height) {
    setResWidth(width);
    setResHeight(height);
    const I420Layout layout = I420Layout::of(m_resWidth, m_resHeight);
    m_framePitch = static_cast<int>(layout.lumaSize);
    m_frameSize = static_cast<long>(layout.frameSize);
}

void VideoFrameProvider::setFrameData(const QByteArray& data) {
    m_frameData = data;
    // A uint above INT_MAX turns negative in the setters' cast and stops here like zero.
    if (m_resWidth <= 0 || m_resHeight <= 0) return;
    emit signalRefresh();
    setShowMode(0);
    setLoading(false);
    m_checkLoadingTimer.stop();
    m_checkLoadingTimer.start();
    m_checkShowHeadTimer.stop();
}

// QTimer repeats by default, so stopping it makes each watch fire once. After a last frame at 0 s,
// loading starts at 6 s and the head picture at 12 s.
void VideoFrameProvider::slotCheckLoading() {
    m_checkLoadingTimer.stop();
    setLoading(true);
    m_checkShowHeadTimer.start();
}

void VideoFrameProvider::slotCheckShowHead() {
    m_checkShowHeadTimer.stop();
    setShowMode(1);
}
