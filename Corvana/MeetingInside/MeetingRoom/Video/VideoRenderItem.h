#pragma once
// A Qt Quick item that draws the frame of the provider it is bound to,
// stretched over its whole rectangle. Setters and slots run on the GUI
// thread; updatePaintNode on the render thread while the GUI thread waits.
#include <QColor>
#include <QQuickItem>
#include <atomic>

class VideoFrameProvider;
class VideoRenderItemData;

class VideoRenderItem : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(VideoFrameProvider* frameProvider READ frameProvider WRITE setFrameProvider NOTIFY frameProviderChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool pause READ pause WRITE setPause NOTIFY pauseChanged)

public:
    explicit VideoRenderItem(QQuickItem* parent = nullptr);
    ~VideoRenderItem() override;

    VideoFrameProvider* frameProvider() const { return m_videoFrameProvider; }
    // Not owned; the provider's tile outlives the binding (deferred delete).
    void setFrameProvider(VideoFrameProvider* provider);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool pause() const { return m_bPauseRender; }
    // While paused the item keeps the picture it last drew.
    void setPause(bool pause);

    Q_INVOKABLE bool stopRender();

signals:
    void frameProviderChanged();
    void colorChanged();
    void pauseChanged(bool pause);
    void stopRenderChanged(bool bStop);

public slots:
    void slotFresh();

protected:
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;

private:
    VideoFrameProvider* m_videoFrameProvider = nullptr;
    QColor m_color;
    bool m_bStopRender = false;
    // Read by updatePaintNode on the render thread; atomic so the hand-over
    // does not rest on the render loop's lock alone.
    std::atomic<bool> m_bPauseRender{false};
    VideoRenderItemData* m_pRenderItemData;
};
