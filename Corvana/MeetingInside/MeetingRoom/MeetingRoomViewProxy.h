#pragma once
// The meeting window's view, published as "O_MeetingRoomViewProxy": follows
// the presenter's view messages, picks the layout page, opens and closes the
// video views (at most 9) with their tiles and the screen-share view, and
// carries the tool bar's actions back to the presenter.
//
// GUI thread for everything but OnVideoRawData, which the video component
// calls on its own threads (possibly several at once); it touches only its
// own frame copy, the two atomics and the tile's thread-safe setVideoInfo.
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

#include "MeetingInside/MeetingRoom/IMeetingRoomView.h"
#include "wbaselib/wintypes.h"

class MeetingRoomViewProxyPrivate;
class VideoInfo;
class VideoListModel;
class VncData;

class MeetingRoomViewProxy : public QObject, public IMeetingRoomView {
    Q_OBJECT
    Q_PROPERTY(QString roomTitle READ roomTitle WRITE setRoomTitle NOTIFY roomTitleChanged)
    Q_PROPERTY(QString roomLayout READ roomLayout WRITE setRoomLayout NOTIFY roomLayoutChanged)
    Q_PROPERTY(QString roomLayoutBeforFullScreen READ roomLayoutBeforFullScreen WRITE setRoomLayoutBeforFullScreen
                   NOTIFY roomLayoutBeforFullScreenChanged)
    Q_PROPERTY(int audioState READ audioState WRITE setAudioState NOTIFY audioStateChanged)
    Q_PROPERTY(int videoState READ videoState WRITE setVideoState NOTIFY videoStateChanged)
    Q_PROPERTY(bool videoMirror READ videoMirror WRITE setVideoMirror NOTIFY videoMirrorChanged)
    Q_PROPERTY(VideoInfo* fullScreenVideoInfo READ fullScreenVideoInfo WRITE setFullScreenVideoInfo NOTIFY
                   fullScreenVideoInfoChanged)

public:
    // Views open at once; a further open is ignored.
    static constexpr int kMaxVideoViews = 9;

    explicit MeetingRoomViewProxy(QObject* parent = nullptr);
    ~MeetingRoomViewProxy() override;

    virtual bool qmlRegister();
    virtual bool setContextProperty();

    // IMeetingRoomView
    bool initUI(HWND window) override;
    void setViewNotify(IMeetingRoomView::Notify* notify) override { m_viewNotify = notify; }
    bool showUI(bool show) override;
    bool loadFinished(bool) override { return true; }

    // Called once when a meeting ends: empty after the user's own leave, else
    // the reason to show over the join window (kick, room close). Set by the
    // presenter.
    using BackToJoin = std::function<void(const QString& reason)>;
    void setBackToJoin(BackToJoin back) { m_backToJoin = std::move(back); }
    // Every meeting starts as a new one: title, page, full screen, microphone
    // and camera as they are at construction.
    void startNewMeeting();

    QString roomTitle() const;
    void setRoomTitle(const QString& title);
    QString roomLayout() const;
    void setRoomLayout(const QString& layout);
    QString roomLayoutBeforFullScreen() const;
    void setRoomLayoutBeforFullScreen(const QString& layout);
    int audioState() const;
    void setAudioState(int state);
    int videoState() const;
    void setVideoState(int state);
    bool videoMirror() const;
    void setVideoMirror(bool mirror);
    VideoInfo* fullScreenVideoInfo() const;
    void setFullScreenVideoInfo(VideoInfo* info);

    VideoListModel* videoListModel() const;
    VncData* vncData() const;

    Q_INVOKABLE void onClose();
    Q_INVOKABLE void onMic();
    Q_INVOKABLE void onCamera();
    Q_INVOKABLE void adjustVideoRes(QVariantMap varParam);

    // The raw-frame callback of every view opened here (object = the tile).
    // Frames shorter than their I420 size, or of sizes outside 1 .. 8192, are
    // dropped with a log line. Always 0.
    static LONG OnVideoRawData(void* tile, BITMAPINFOHEADER* header, unsigned char* data, VeRazizud::RV_UINT32 length);
    // Reverses each row of each plane of an I420 frame (rounded-up chroma
    // sizes); data must hold the whole frame.
    static void mirrorI420(unsigned char* data, int width, int height);

signals:
    void roomTitleChanged(QString roomTitle);
    void roomLayoutChanged(QString roomLayout);
    void roomLayoutBeforFullScreenChanged(QString layout);
    void audioStateChanged(int audioState);
    void videoStateChanged(uint videoState);
    void videoMirrorChanged(bool videoMirror);
    void fullScreenVideoInfoChanged(VideoInfo* fullScreenVideoInfo);
    void signalMessageBoxInformation(QString title, QString message);
    void signalShowUi(bool show);

public slots:
    void onMessage(uint msg, uint wParam, qlonglong lParam);

private:
    void updateTitle();
    bool _applyFullScreen();
    void updateLayout(bool isSplitLayout);
    void updateAppShare(bool on, VeRazizud::RV_UINT32 user, BYTE channel);
    void updateVideoShare(bool open, VeRazizud::RV_UINT32 user, BYTE channel);
    // Closes the screen-share view and every video view, empties the tiles.
    void closeAllViews();
    // Kicked or room closed: tear down as a leave does, then back to the join
    // window, which shows the reason.
    void leaveWith(const QString& text);

    IMeetingRoomView::Notify* m_viewNotify = nullptr;
    BackToJoin m_backToJoin;
    MeetingRoomViewProxyPrivate* d_ptr;
};
