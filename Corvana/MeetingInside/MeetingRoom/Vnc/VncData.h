#pragma once
// The shared screen of another participant, published as "O_VncData": opens
// the viewer for the sharing user, pads each frame to sizes that are
// multiples of 8 on the viewer's thread, and hands it to its own tile (not in
// the tile list). GUI thread, except the IVNCDataSink operations.
#include <QByteArray>
#include <QObject>
#include <QString>

#include "avcore/IVncViewMP.h"

class VideoInfo;
class VncDataPrivate;

class VncData : public QObject, public IVNCDataSink {
    Q_OBJECT
    Q_PROPERTY(VideoInfo* vncVideoInfo READ vncVideoInfo NOTIFY vncVideoInfoChanged)

public:
    // Sides beyond this are refused (a frame is at most kMaxSide^2 x 3/2 bytes).
    static constexpr VeRazizud::RV_UINT32 kMaxSide = 8192;

    explicit VncData(QObject* parent = nullptr);
    ~VncData() override;

    // Viewer thread. Repacks and posts the frame; always S_OK.
    virtual HRESULT OnVideoData(VeRazizud::RV_UINT32 width, VeRazizud::RV_UINT32 height, VeRazizud::RV_UINT32 datalen,
                                BYTE* data) override;
    virtual HRESULT OnEncodedVideoData(BYTE* data, VeRazizud::RV_UINT32 datalen);
    virtual HRESULT OnCursorData(BYTE* data, VeRazizud::RV_UINT32 datalen);

    // The frame padded to multiples of 8 (Y', U', V'), or the received bytes
    // when no padding is needed. Empty, with a log line, when the data is
    // shorter than the frame (width x height x 3/2 for even sizes), a side is
    // 0 or exceeds kMaxSide.
    static QByteArray repack(VeRazizud::RV_UINT32 width, VeRazizud::RV_UINT32 height, VeRazizud::RV_UINT32 datalen,
                             const BYTE* data, VeRazizud::RV_UINT32* paddedWidth, VeRazizud::RV_UINT32* paddedHeight);

    // Nothing while a viewer is open (tile user not 0).
    void start(qint64 user, int channel);
    // Nothing without an open viewer.
    void stop();

    VideoInfo* vncVideoInfo() const;
    qint64 userId() const;
    void setUserId(qint64 user);
    QString nickName() const;
    void setNickName(const QString& name);

signals:
    void vncVideoInfoChanged(VideoInfo* vncVideoInfo);
    void signalVncData(int nWidth, int nHeight, QByteArray byteData);

public slots:
    void slotVncData(int nWidth, int nHeight, QByteArray byteData);

private:
    VncDataPrivate* m_dptr;
};
