#pragma once
// The newest I420 frame of one video tile and the tile's loading and
// picture-mode state. Created by its tile (Qt parent); GUI thread only.
//
// Loading states: waiting (loading, from construction) and playing (a frame
// arrived); 6 s without a frame -> stalled (loading, head timer running);
// 6 s more -> head picture (showMode 1). Any frame returns to playing.
#include <QByteArray>
#include <QObject>
#include <QTimer>

class VideoFrameProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(uint resWidth READ resWidth WRITE setResWidth NOTIFY resWidthChanged)
    Q_PROPERTY(uint resHeight READ resHeight WRITE setResHeight NOTIFY resHeightChanged)
    Q_PROPERTY(int showMode READ showMode WRITE setShowMode NOTIFY showModeChanged)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)

public:
    static constexpr int kCheckIntervalMs = 6000;

    explicit VideoFrameProvider(QObject* parent = nullptr);
    ~VideoFrameProvider() override;

    uint resWidth() const { return static_cast<uint>(m_resWidth); }
    void setResWidth(uint width);
    uint resHeight() const { return static_cast<uint>(m_resHeight); }
    void setResHeight(uint height);
    int showMode() const { return m_nShowMode; }
    void setShowMode(int mode);
    bool loading() const { return m_bLoading; }
    void setLoading(bool loading);

    void setRes(uint width, uint height);
    // Stores the frame; a frame of a positive size refreshes the bound items
    // and restarts the loading watch. Zero size: stored, nothing else.
    void setFrameData(const QByteArray& data);
    QByteArray frameData() const { return m_frameData; }
    // Size of the luma plane, also the offset of U.
    int pitch() const { return m_framePitch; }
    // Bytes of a whole frame (Y, U and V with rounded-up chroma sizes).
    long frameSize() const { return m_frameSize; }

    // For tests: the two watch timers.
    QTimer* loadingTimer() { return &m_checkLoadingTimer; }
    QTimer* showHeadTimer() { return &m_checkShowHeadTimer; }

signals:
    void resWidthChanged(uint resWidth);
    void resHeightChanged(uint resHeight);
    void showModeChanged(int mode);
    void loadingChanged(bool loading);
    void signalRefresh();

public slots:
    void slotCheckLoading();
    void slotCheckShowHead();

private:
    int m_resWidth = 0;
    int m_resHeight = 0;
    int m_framePitch = 0;
    long m_frameSize = 0;
    QByteArray m_frameData;
    qint32 m_nShowMode = 0;
    QTimer m_checkLoadingTimer;
    QTimer m_checkShowHeadTimer;
    bool m_bLoading = true;
};
