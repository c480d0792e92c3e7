/*
 * Carries frames from a component's thread to the tile's frame provider and holds the tile's plain
 * properties. setVideoInfo puts a frame in the mailbox and signals; slotSetVideoInfo then takes
 * the newest frame on the tile's thread and passes first its size, then its bytes, to the
 * provider. The other setters write to the private object and emit their change signal, while
 * assignment copies the fields directly.
 */
#include "MeetingInside/MeetingRoom/Video/VideoInfo.h"

#include "Common/PropertyUtil.h"
#include "MeetingInside/MeetingRoom/Video/FrameMailbox.h"
#include "MeetingInside/MeetingRoom/Video/VideoFrameProvider.h"

class videoInfoPrivate {
public:
    // The provider is a Qt child of the tile, so the QObject destructor deletes it; deleting the
    // private object does not. The tile's QObject base is already built when this runs, which
    // parenting needs.
    explicit videoInfoPrivate(VideoInfo* q) : m_qtr(q), m_pFrameProvider(new VideoFrameProvider(q)) {}

    VideoInfo* m_qtr;
    VideoFrameProvider* m_pFrameProvider;
    qint32 m_mediaId = 0;
    qint32 m_renderId = -1;
    QString m_userName;
    quint64 m_userId = 0;
    bool m_bWillBeDelete = false;
    qint32 m_winWidth = 0;
    qint32 m_winHeight = 0;
    qint32 m_framerate = 0;
    qint32 m_bitrate = 0;
    bool m_bShowVideoInfo = false;
    bool m_bShowAudioInfo = false;
    bool m_bVisible = true;
    FrameMailbox m_mailbox;
};

VideoInfo::VideoInfo(QObject* parent) : QObject(parent), d(new videoInfoPrivate(this)) {
    // The automatic connection type matters: a signal emitted on another thread is queued to the
    // tile's thread, while one emitted on the tile's own thread runs the slot at once.
    connect(this, &VideoInfo::signalSetVideoInfo, this, &VideoInfo::slotSetVideoInfo);
}

VideoInfo::~VideoInfo() { delete d; }

VideoInfo& VideoInfo::operator=(const VideoInfo& other) {
    if (this == &other) return *this;
    // Frame and size are copied into this tile's own provider, and the provider pointer stays.
    // Sharing the pointer would tie two tiles to one object owned by one of them. QByteArray
    // shares its bytes, so no pixels are copied here.
    if (d->m_pFrameProvider && other.d->m_pFrameProvider) {
        d->m_pFrameProvider->setFrameData(other.d->m_pFrameProvider->frameData());
        d->m_pFrameProvider->setRes(other.d->m_pFrameProvider->resWidth(), other.d->m_pFrameProvider->resHeight());
    }
    d->m_mediaId = other.d->m_mediaId;
    d->m_renderId = other.d->m_renderId;
    d->m_bWillBeDelete = other.d->m_bWillBeDelete;
    d->m_userName = other.d->m_userName;
    d->m_userId = other.d->m_userId;
    d->m_winWidth = other.d->m_winWidth;
    d->m_winHeight = other.d->m_winHeight;
    d->m_framerate = other.d->m_framerate;
    d->m_bitrate = other.d->m_bitrate;
    d->m_bVisible = other.d->m_bVisible;
    return *this;
}

// Generates a getter and a setter that takes its value by copy. userName is written out below
// because its setter takes a const reference.
#define VIDEOINFO_PROPERTY(Type, getter, setter, member, signal)                      \
    Type VideoInfo::getter() const { return d->member; }                              \
    void VideoInfo::setter(Type value) {                                              \
        AssignIfChanged(d->member, value, [this](const Type& v) { emit signal(v); }); \
    }

VIDEOINFO_PROPERTY(int, mediaId, setMediaId, m_mediaId, mediaIdChanged)
VIDEOINFO_PROPERTY(int, renderId, setRenderId, m_renderId, renderIdChanged)
VIDEOINFO_PROPERTY(bool, willBeDelete, setWillBeDelete, m_bWillBeDelete, willBeDeleteChanged)
VIDEOINFO_PROPERTY(qulonglong, userId, setUserId, m_userId, userIdChanged)
VIDEOINFO_PROPERTY(int, winWidth, setWinWidth, m_winWidth, winWidthChanged)
VIDEOINFO_PROPERTY(int, winHeight, setWinHeight, m_winHeight, winHeightChanged)
VIDEOINFO_PROPERTY(int, framerate, setFramerate, m_framerate, framerateChanged)
VIDEOINFO_PROPERTY(int, bitrate, setBitrate, m_bitrate, bitrateChanged)
VIDEOINFO_PROPERTY(bool, showVideoInfo, setShowVideoInfo, m_bShowVideoInfo, showVideoInfoChanged)
VIDEOINFO_PROPERTY(bool, showAudioInfo, setShowAudioInfo, m_bShowAudioInfo, showAudioInfoChanged)
VIDEOINFO_PROPERTY(bool, videoVisible, setVideoVisible, m_bVisible, videoVisibleChanged)
#undef VIDEOINFO_PROPERTY

VideoFrameProvider* VideoInfo::videoFrameProvider() const { return d->m_pFrameProvider; }

// The former provider is not deleted; if the tile created it, it remains the tile's child. With a
// null provider, setResolution and setFrameData drop what they are given.
void VideoInfo::setVideoFrameProvider(VideoFrameProvider* provider) {
    AssignIfChanged(d->m_pFrameProvider, provider,
                    [this](VideoFrameProvider* p) { emit vidoeFrameProviderChanged(p); });
}

QString VideoInfo::userName() const { return d->m_userName; }

void VideoInfo::setUserName(const QString& name) {
    AssignIfChanged(d->m_userName, name, [this](const QString& n) { emit userNameChanged(n); });
}

void VideoInfo::setVideoInfo(int width, int height, const QByteArray& data) {
    // A delivery is posted only when put() returns true, so replaced frames do not pile up in the
    // event queue.
    if (d->m_mailbox.put(width, height, data)) emit signalSetVideoInfo(width, height, data);
}

void VideoInfo::slotSetVideoInfo(int, int, QByteArray) {
    // The mailbox holds the newest frame, which may be newer than the one
    // this delivery was posted with.
    FrameMailbox::Frame frame;
    if (!d->m_mailbox.take(&frame)) return;
    // Size before bytes: the provider checks its size when the frame arrives, and a first frame
    // would otherwise be stored without a refresh.
    setResolution(static_cast<uint>(frame.width), static_cast<uint>(frame.height));
    setFrameData(frame.data);
}

void VideoInfo::setResolution(uint width, uint height) {
    if (d->m_pFrameProvider) d->m_pFrameProvider->setRes(width, height);
}

void VideoInfo::setFrameData(const QByteArray& data) {
    if (d->m_pFrameProvider) d->m_pFrameProvider->setFrameData(data);
}
