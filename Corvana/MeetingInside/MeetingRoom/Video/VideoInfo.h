#pragma once
// One video tile: whose video, which channel, the view's render id, display
// flags, and the frame provider holding the newest frame. GUI thread, except
// setVideoInfo, which the video and screen-share components call on theirs.
#include <QByteArray>
#include <QObject>
#include <QString>

class VideoFrameProvider;
class videoInfoPrivate;

class VideoInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(VideoFrameProvider* videoFrameProvider READ videoFrameProvider WRITE setVideoFrameProvider NOTIFY
                   vidoeFrameProviderChanged)
    Q_PROPERTY(int mediaId READ mediaId WRITE setMediaId NOTIFY mediaIdChanged)
    Q_PROPERTY(int renderId READ renderId WRITE setRenderId NOTIFY renderIdChanged)
    Q_PROPERTY(bool willBeDelete READ willBeDelete WRITE setWillBeDelete NOTIFY willBeDeleteChanged)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(qulonglong userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(int winWidth READ winWidth WRITE setWinWidth NOTIFY winWidthChanged)
    Q_PROPERTY(int winHeight READ winHeight WRITE setWinHeight NOTIFY winHeightChanged)
    Q_PROPERTY(int framerate READ framerate WRITE setFramerate NOTIFY framerateChanged)
    Q_PROPERTY(int bitrate READ bitrate WRITE setBitrate NOTIFY bitrateChanged)
    Q_PROPERTY(bool showVideoInfo READ showVideoInfo WRITE setShowVideoInfo NOTIFY showVideoInfoChanged)
    Q_PROPERTY(bool showAudioInfo READ showAudioInfo WRITE setShowAudioInfo NOTIFY showAudioInfoChanged)
    Q_PROPERTY(bool videoVisible READ videoVisible WRITE setVideoVisible NOTIFY videoVisibleChanged)

public:
    explicit VideoInfo(QObject* parent = nullptr);
    ~VideoInfo() override;
    // Takes the other tile's frame, resolution and fields (without change
    // signals); showVideoInfo and showAudioInfo keep their values.
    VideoInfo& operator=(const VideoInfo& other);
    VideoInfo(const VideoInfo&) = delete;

    VideoFrameProvider* videoFrameProvider() const;
    void setVideoFrameProvider(VideoFrameProvider* provider);
    int mediaId() const;
    void setMediaId(int id);
    int renderId() const;
    void setRenderId(int id);
    bool willBeDelete() const;
    void setWillBeDelete(bool on);
    QString userName() const;
    void setUserName(const QString& name);
    qulonglong userId() const;
    void setUserId(qulonglong id);
    int winWidth() const;
    void setWinWidth(int width);
    int winHeight() const;
    void setWinHeight(int height);
    int framerate() const;
    void setFramerate(int rate);
    int bitrate() const;
    void setBitrate(int rate);
    bool showVideoInfo() const;
    void setShowVideoInfo(bool show);
    bool showAudioInfo() const;
    void setShowAudioInfo(bool show);
    bool videoVisible() const;
    void setVideoVisible(bool visible);

    // Any thread. Hands the frame (shared, never copied here) to the tile's
    // thread. Frames that arrive while one still waits replace it: at most
    // one frame per tile waits for a stalled GUI thread.
    void setVideoInfo(int width, int height, const QByteArray& data);
    void setResolution(uint width, uint height);
    void setFrameData(const QByteArray& data);

signals:
    void vidoeFrameProviderChanged(VideoFrameProvider* frameProvider);
    void mediaIdChanged(int mediaId);
    void renderIdChanged(int renderId);
    void willBeDeleteChanged(bool willBeDelete);
    void userNameChanged(QString userName);
    void userIdChanged(qulonglong userId);
    void winWidthChanged(int winWidth);
    void winHeightChanged(int winHeight);
    void framerateChanged(int framerate);
    void bitrateChanged(int bitrate);
    void showVideoInfoChanged(bool show);
    void showAudioInfoChanged(bool show);
    void videoVisibleChanged(bool visible);
    void signalSetVideoInfo(int width, int height, QByteArray videoData);

public slots:
    void slotSetVideoInfo(int width, int height, QByteArray videoData);

private:
    videoInfoPrivate* d;
};
