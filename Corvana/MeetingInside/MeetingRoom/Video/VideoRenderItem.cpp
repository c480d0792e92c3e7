/*
 * Binds a Qt Quick item to a frame provider and turns the provider's refresh signals into
 * scene-graph paints. Each signalRefresh runs slotFresh, which copies the provider's frame into
 * m_pRenderItemData and asks for a repaint; updatePaintNode later takes a second copy out and
 * gives it to the node. The frame serial links the two halves: a paint whose serial matches the
 * node's only refreshes the geometry.
 */
#include "MeetingInside/MeetingRoom/Video/VideoRenderItem.h"

#include <QDebug>
#include <QSGGeometry>

#include "MeetingInside/MeetingRoom/Video/VideoFrameProvider.h"
#include "MeetingInside/MeetingRoom/Video/VideoRenderItemData.h"
#include "MeetingInside/MeetingRoom/Video/VideoRenderNode.h"

VideoRenderItem::VideoRenderItem(QQuickItem* parent)
    : QQuickItem(parent), m_pRenderItemData(new VideoRenderItemData(this)) {
    // Without this flag the scene graph never calls updatePaintNode for the item.
    setFlag(ItemHasContents, true);
}

VideoRenderItem::~VideoRenderItem() {
    m_bPauseRender = true;
    qDebug() << "~~~~~VideoRenderItem()";
}

void VideoRenderItem::setFrameProvider(VideoFrameProvider* provider) {
    qDebug() << "VideoRenderItem::setFrameProvider::provider=" << static_cast<void*>(provider);
    // The old connection goes first, so a replaced provider can't trigger slotFresh and binding
    // the same one again doesn't run it twice per refresh.
    if (m_videoFrameProvider)
        disconnect(m_videoFrameProvider, &VideoFrameProvider::signalRefresh, this, &VideoRenderItem::slotFresh);
    m_videoFrameProvider = provider;
    if (m_videoFrameProvider)
        connect(m_videoFrameProvider, &VideoFrameProvider::signalRefresh, this, &VideoRenderItem::slotFresh);
    emit frameProviderChanged();
}

void VideoRenderItem::setColor(const QColor& color) {
    if (m_color == color) return;
    m_color = color;
    emit colorChanged();
    update();
}

void VideoRenderItem::setPause(bool pause) {
    qDebug() << "VideoRenderItem::setPause:" << pause;
    if (m_bPauseRender == pause) return;
    m_bPauseRender = pause;
    emit pauseChanged(pause);
}

bool VideoRenderItem::stopRender() {
    setVisible(false);
    m_bStopRender = true;
    return true;
}

void VideoRenderItem::slotFresh() {
    if (!m_videoFrameProvider || !m_pRenderItemData) return;
    m_pRenderItemData->setRenderData(
        m_videoFrameProvider->frameData(), static_cast<int>(m_videoFrameProvider->resWidth()),
        static_cast<int>(m_videoFrameProvider->resHeight()), m_videoFrameProvider->pitch());
    update();
}

QSGNode* VideoRenderItem::updatePaintNode(QSGNode* node, UpdatePaintNodeData*) {
    // slotFresh still stores frames during a pause, so the first paint after it picks up the
    // latest one.
    if (m_bPauseRender) return node;
    auto* videoNode = static_cast<VideoRenderNode*>(node);
    // A repaint without a new frame keeps the frame and textures it has.
    const bool newFrame = !videoNode || videoNode->state()->serial != m_pRenderItemData->frameSerial();
    if (newFrame) {
        int width = 0, height = 0, pitch = 0;
        quint64 serial = 0;
        // Bytes, sizes and serial leave under one lock, so they belong to the same frame.
        unsigned char* copy = m_pRenderItemData->getRenderData(width, height, pitch, &serial);
        if (!copy || width <= 0 || height <= 0 || pitch <= 0) {
            delete[] copy;
            return node;
        }
        if (!videoNode) videoNode = new VideoRenderNode();
        // The node's State owns the copy from here and frees it.
        videoNode->state()->setFrame(copy, width, height, pitch, serial);
    }
    QSGGeometry::updateTexturedRectGeometry(videoNode->geometry(), boundingRect(), QRectF(0, 0, 1, 1));
    videoNode->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    return videoNode;
}
