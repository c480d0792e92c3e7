/*
 * Turns the presenter's messages into what the meeting page shows: the layout page, the title, the
 * tool bar states and the video tiles. Opening a video first adds a tile, then starts a view whose
 * raw frames arrive in OnVideoRawData on the video threads and are copied into that tile. A leave,
 * a kick and a room close take the same path: close the views, tell the presenter to exit, then
 * bring back the join window. A null m_viewNotify means no meeting is running, and the end paths
 * and tool bar actions then do nothing.
 */
#include "MeetingInside/MeetingRoom/MeetingRoomViewProxy.h"

#include <unistd.h>
#include <QDebug>
#include <QQmlContext>
#include <QtQml>
#include <algorithm>
#include <atomic>

#include "Common/PropertyUtil.h"
#include "Common/RvGuiApplication.h"
#include "Common/RvQmlEngine.h"
#include "MeetingCore/LayoutRecords.h"
#include "MeetingCore/UserRecords.h"
#include "MeetingInside/MeetingAVOperateUtil.h"
#include "MeetingInside/MeetingInsideDataContainer.h"
#include "MeetingInside/MeetingRoom/Participants/MeetingUserInfo.h"
#include "MeetingInside/MeetingRoom/Participants/MeetingUserListModel.h"
#include "MeetingInside/MeetingRoom/Video/I420Layout.h"
#include "MeetingInside/MeetingRoom/Video/VideoFrameProvider.h"
#include "MeetingInside/MeetingRoom/Video/VideoInfo.h"
#include "MeetingInside/MeetingRoom/Video/VideoListModel.h"
#include "MeetingInside/MeetingRoom/Video/VideoRenderItem.h"
#include "MeetingInside/MeetingRoom/Vnc/VncData.h"
#include "devices/VideoChannelUtil.h"

using VeRazizud::RV_UINT32;

namespace {

const char kLayoutWelcome[] = "comLayoutWelcome";
const char kLayoutFocus1[] = "comLayoutFocus1";
const char kLayoutFullScreen[] = "comLayoutVideoFullScreen";
const char kLayoutVnc[] = "comLayoutVnc";

// Read and written by the video threads.
std::atomic<bool> s_videoMirror{false};
// Starts at a value other than 0, so a first frame with code 0 still counts as a change and gets
// logged.
std::atomic<quint32> s_lastCompression{0xFFFFFFFFu};
// Counts bad frames of all views together and is not reset between meetings.
std::atomic<unsigned> s_droppedFrames{0};

// User id 0 stands for nobody sharing.
bool somebodySharesScreen() { return MeetingInsideDataContainer::GetInstance()->GetAppShareUser() != 0; }

// Counts the views MeetingAVOperateUtil holds open, not the tiles in the list model.
int openVideoCount() { return MeetingAVOperateUtil::GetInstance()->getVideoCount(); }

}  // namespace

// State behind the proxy's properties. The share data and the tile list are given the proxy as
// their QObject parent, so the proxy's destructor deletes only this object and leaves those two to
// Qt.
class MeetingRoomViewProxyPrivate {
public:
    explicit MeetingRoomViewProxyPrivate(MeetingRoomViewProxy* q)
        : q_ptr(q), m_pVncData(new VncData(q)), m_pVideoListModel(new VideoListModel(q)) {}

    MeetingRoomViewProxy* q_ptr;
    QString m_roomTitle;
    QString m_roomLayout = kLayoutWelcome;
    QString m_roomLayoutBeforFullScreen;
    // 0 is off, 1 is switched on by the user but not yet confirmed, 2 is confirmed by
    // MRVM_LOCAL_AUDIO. m_videoState uses the same values with MRVM_LOCAL_VIDEO.
    qint32 m_audioState = 0;
    qint32 m_videoState = 0;
    VncData* m_pVncData;
    // Null or a tile that belongs to the list model. It has to be cleared before that tile is
    // removed, or the page would hold a dead pointer.
    VideoInfo* m_pFullScreenVideoInfo = nullptr;
    VideoListModel* m_pVideoListModel;
};

MeetingRoomViewProxy::MeetingRoomViewProxy(QObject* parent)
    : QObject(parent), d_ptr(new MeetingRoomViewProxyPrivate(this)) {}

MeetingRoomViewProxy::~MeetingRoomViewProxy() { delete d_ptr; }

// The static flag makes the registration happen once per process, however many proxies or calls
// there are.
bool MeetingRoomViewProxy::qmlRegister() {
    static bool registered = false;
    if (registered) return true;
    registered = true;
    qmlRegisterType<VideoFrameProvider>("Controls", 1, 0, "VideoFrameProvider");
    qmlRegisterType<VideoRenderItem>("Controls", 1, 0, "VideoRenderItem");
    qmlRegisterType<VideoListModel>("RvImpl", 1, 0, "VideoListModel");
    qmlRegisterType<VideoInfo>("RvImpl", 1, 0, "VideoInfo");
    qmlRegisterType<MeetingUserInfo>("RvImpl", 1, 0, "MeetingUserInfo");
    qmlRegisterType<MeetingUserListModel>("RvImpl", 1, 0, "MeetingUserListModel");
    qmlRegisterType<VncData>("RvImpl", 1, 0, "VncData");
    return true;
}

bool MeetingRoomViewProxy::setContextProperty() {
    RvQmlEngine* engine = RvGuiApplication::currentEngine();
    if (!engine) return false;
    // The root context does not take ownership of these objects, so they have to outlive the pages
    // that use them.
    engine->rootContext()->setContextProperty("O_MeetingRoomViewProxy", this);
    engine->rootContext()->setContextProperty("O_VideoListModel", d_ptr->m_pVideoListModel);
    engine->rootContext()->setContextProperty("O_VncData", d_ptr->m_pVncData);
    return true;
}

bool MeetingRoomViewProxy::initUI(HWND) {
    qmlRegister();
    setContextProperty();
    return true;
}

bool MeetingRoomViewProxy::showUI(bool show) {
    emit signalShowUi(show);
    return true;
}

QString MeetingRoomViewProxy::roomTitle() const { return d_ptr->m_roomTitle; }
void MeetingRoomViewProxy::setRoomTitle(const QString& title) {
    AssignIfChanged(d_ptr->m_roomTitle, title, [this](const QString& t) { emit roomTitleChanged(t); });
}
QString MeetingRoomViewProxy::roomLayout() const { return d_ptr->m_roomLayout; }
void MeetingRoomViewProxy::setRoomLayout(const QString& layout) {
    AssignIfChanged(d_ptr->m_roomLayout, layout, [this](const QString& l) { emit roomLayoutChanged(l); });
}
QString MeetingRoomViewProxy::roomLayoutBeforFullScreen() const { return d_ptr->m_roomLayoutBeforFullScreen; }
void MeetingRoomViewProxy::setRoomLayoutBeforFullScreen(const QString& layout) {
    AssignIfChanged(d_ptr->m_roomLayoutBeforFullScreen, layout,
                    [this](const QString& l) { emit roomLayoutBeforFullScreenChanged(l); });
}
int MeetingRoomViewProxy::audioState() const { return d_ptr->m_audioState; }
void MeetingRoomViewProxy::setAudioState(int state) {
    AssignIfChanged(d_ptr->m_audioState, state, [this](int s) { emit audioStateChanged(s); });
}
int MeetingRoomViewProxy::videoState() const { return d_ptr->m_videoState; }
void MeetingRoomViewProxy::setVideoState(int state) {
    AssignIfChanged(d_ptr->m_videoState, state, [this](int s) { emit videoStateChanged(static_cast<uint>(s)); });
}
bool MeetingRoomViewProxy::videoMirror() const { return s_videoMirror.load(); }
void MeetingRoomViewProxy::setVideoMirror(bool mirror) {
    // exchange stores the new value and returns the old one in a single step, so the change is
    // detected without a gap while video threads read the flag.
    if (s_videoMirror.exchange(mirror) != mirror) emit videoMirrorChanged(mirror);
}
VideoInfo* MeetingRoomViewProxy::fullScreenVideoInfo() const { return d_ptr->m_pFullScreenVideoInfo; }
void MeetingRoomViewProxy::setFullScreenVideoInfo(VideoInfo* info) {
    AssignIfChanged(d_ptr->m_pFullScreenVideoInfo, info, [this](VideoInfo* i) { emit fullScreenVideoInfoChanged(i); });
}

VideoListModel* MeetingRoomViewProxy::videoListModel() const { return d_ptr->m_pVideoListModel; }
VncData* MeetingRoomViewProxy::vncData() const { return d_ptr->m_pVncData; }

void MeetingRoomViewProxy::onMessage(uint msg, uint wParam, qlonglong lParam) {
    qDebug() << "thread: " << getpid() << " MeetingRoomViewProxy::onMessage msg:" << msg << " w:" << wParam
             << " l:" << lParam;
    // Only the low byte is kept. It matters for the video messages, whose lParam is the channel;
    // the share messages send 0.
    const auto channel = static_cast<BYTE>(lParam);
    switch (msg) {
        case MRVM_UPDATE_ROOMINFO: updateTitle(); break;
        case MRVM_UPDATE_LAYOUT: updateLayout(wParam != 0); break;
        case MRVM_START_APPSHARE: updateAppShare(true, wParam, channel); break;
        case MRVM_STOP_APPSHARE: updateAppShare(false, wParam, channel); break;
        case MRVM_OPEN_VIDEO: updateVideoShare(true, wParam, channel); break;
        case MRVM_CLOSE_VIDEO: updateVideoShare(false, wParam, channel); break;
        case MRVM_LOCAL_AUDIO: setAudioState(wParam ? 2 : 0); break;
        case MRVM_LOCAL_VIDEO: setVideoState(wParam ? 2 : 0); break;
        case MRVM_KICKED: leaveWith(QString::fromUtf8("您已经被踢出会议室！")); break;
        case MRVM_MEETING_CLOSED: leaveWith(QString::fromUtf8("当前会议室已经关闭！")); break;
        default: break;
    }
}

void MeetingRoomViewProxy::updateTitle() {
    const meetingcore::RoomInfo& room = MeetingInsideDataContainer::GetInstance()->GetRoomInfo();
    QString title = QString::fromStdString(room.name);
    // The number shown is the room id; the invite codes only decide whether it appears. A room
    // named Weekly with id 1234 becomes "Weekly(会议室号：1234)", or just "Weekly" when it has no
    // codes.
    if (!room.invite_codes.empty()) title += QString::fromUtf8("(会议室号：") + QString::number(room.id) + ")";
    setRoomTitle(title);
}

// Tries to fill the full screen from the room's window state 0 and returns true when a tile holds
// it. The caller picks the page from that answer.
bool MeetingRoomViewProxy::_applyFullScreen() {
    const meetingcore::RoomWndState* wnd = MeetingInsideDataContainer::GetInstance()->GetWndState(0);
    if (!wnd) return false;
    const meetingcore::RoomWndState::DataBlock& block = wnd->full_data_block;
    if (block.data_type != meetingcore::RoomWndState::DATA_TYPE_VIDEO &&
        block.data_type != meetingcore::RoomWndState::DATA_TYPE_CONTAINER)
        return false;
    // For a video block data_id is the user and user_data the channel, so 7 and 2 look up the tile
    // of user 7, channel 2.
    const RV_UINT32 user = block.data_id;
    const int channel = static_cast<int>(block.user_data);
    VideoInfo* current = d_ptr->m_pFullScreenVideoInfo;
    // The wanted tile is already in full screen; nothing needs to be looked up or announced again.
    if (current && current->userId() == user && current->mediaId() == channel) return true;
    VideoInfo* tile = d_ptr->m_pVideoListModel->getModelInfoById(user, channel);
    if (tile && user != 0) {
        setFullScreenVideoInfo(tile);
        return true;
    }
    // The room names a video that has no tile here, so the earlier full-screen tile is dropped and
    // the caller falls back to the focus page.
    setFullScreenVideoInfo(nullptr);
    return false;
}

// Without split layout a running screen share wins, then the welcome page when there is no video.
// Otherwise, and for split layout straight away, the choice is between full screen and focus.
void MeetingRoomViewProxy::updateLayout(bool isSplitLayout) {
    qDebug() << "~~~~~~~~~~~MeetingRoomViewProxy::updateLayout::entry";
    if (!isSplitLayout) {
        if (somebodySharesScreen()) {
            setRoomLayout(kLayoutVnc);
            return;
        }
        const meetingcore::RoomWndState* wnd = MeetingInsideDataContainer::GetInstance()->GetWndState(0);
        // Either source is enough: blocks in the room's split area, or views already open on this
        // side.
        const bool video = (wnd && !wnd->split_area.data_block_list.empty()) || openVideoCount() > 0;
        if (!video) {
            setRoomLayout(kLayoutWelcome);
            return;
        }
    }
    if (_applyFullScreen()) {
        setRoomLayoutBeforFullScreen(roomLayout());
        setRoomLayout(kLayoutFullScreen);
    } else {
        setRoomLayout(kLayoutFocus1);
    }
}

void MeetingRoomViewProxy::updateAppShare(bool on, RV_UINT32 user, BYTE channel) {
    if (on) {
        setRoomLayout(kLayoutVnc);
        d_ptr->m_pVncData->start(user, channel);
        return;
    }
    // With the share gone the page follows the open videos: one or more give the focus page, none
    // gives the welcome page. The user and channel are not used for a stop.
    setRoomLayout(openVideoCount() >= 1 ? kLayoutFocus1 : kLayoutWelcome);
    d_ptr->m_pVncData->stop();
}

void MeetingRoomViewProxy::updateVideoShare(bool open, RV_UINT32 user, BYTE channel) {
    qDebug() << "~~~~~~~~~~~MeetingRoomViewProxy::updateVideoShare::entry";
    VideoListModel* tiles = d_ptr->m_pVideoListModel;
    // Read before anything is opened or closed, so both branches below work with the count as it
    // was on entry.
    const int count = openVideoCount();
    if (open) {
        // With 9 views open a tenth is ignored before the page or the tile list is touched.
        if (count >= kMaxVideoViews) return;
        // A running screen share keeps its page; the video is still opened behind it.
        if (!somebodySharesScreen()) setRoomLayout(kLayoutFocus1);
        // A second open of the same pair keeps the tile and view it has.
        if (tiles->getModelInfoById(user, channel)) return;
        meetingcore::RoomUserInfo info;
        // A user the container does not know gets neither tile nor view.
        if (!MeetingInsideDataContainer::GetInstance()->GetUser(user, &info)) return;
        VideoInfo templ;
        templ.setUserName(QString::fromStdString(info.username));
        templ.setUserId(user);
        templ.setMediaId(channel);
        // templ only carries the fields and dies with this call. The tile returned here is the one
        // the frame callback receives, so it has to exist before the view is opened and stay until
        // the view is closed.
        VideoInfo* tile = tiles->addModelInfo(templ);
        const RV_UINT32 renderId =
            MeetingAVOperateUtil::GetInstance()->OperateVideo(0, user, channel, true, tile, &OnVideoRawData);
        // Render id 0 means no view was opened, so the tile just added is taken out again rather
        // than left empty.
        if (renderId == 0)
            tiles->delModelInfoByIdAndMediaId(user, channel);
        else
            tile->setRenderId(static_cast<int>(renderId));
        return;
    }
    VideoInfo* tile = tiles->getModelInfoById(user, channel);
    // Covers a close for a video that was never opened here, such as one refused at the limit.
    if (!tile) return;
    const bool wasFullScreen = tile == d_ptr->m_pFullScreenVideoInfo;
    // The view is closed before its tile is removed, because its frame callback writes into that
    // tile.
    MeetingAVOperateUtil::GetInstance()->OperateVideo(0, user, channel, false, nullptr, nullptr);
    // The tile goes with a deferred delete; the full-screen page must not keep it.
    if (wasFullScreen) setFullScreenVideoInfo(nullptr);
    tiles->delModelInfoByIdAndMediaId(user, channel);
    // count still includes the view just closed. With 2 open before, 1 remains and the page
    // changes only if the closed tile was in full screen; with 1 before, none remains and the
    // welcome page returns unless a share is running.
    if (count - 1 > 0) {
        if (wasFullScreen) setRoomLayout(kLayoutFocus1);
    } else if (!somebodySharesScreen()) {
        setRoomLayout(kLayoutWelcome);
    }
}

void MeetingRoomViewProxy::closeAllViews() {
    setFullScreenVideoInfo(nullptr);
    d_ptr->m_pVncData->stop();
    MeetingAVOperateUtil* av = MeetingAVOperateUtil::GetInstance();
    // Every view is closed before the list is emptied below, since each frame callback holds a
    // pointer to its tile.
    for (VideoInfo* tile : d_ptr->m_pVideoListModel->getModelInfo()) {
        if (tile)
            av->OperateVideo(0, static_cast<RV_UINT32>(tile->userId()), static_cast<BYTE>(tile->mediaId()), false,
                             nullptr, nullptr);
    }
    d_ptr->m_pVideoListModel->clearModelInfo();
}

void MeetingRoomViewProxy::onClose() {
    qDebug() << "MeetingRoomViewProxy::onClose";
    // Also stops a second close: the presenter's Exit clears m_viewNotify during OnExit.
    if (!m_viewNotify) return;
    // Done before OnExit, so the views are shut while the presenter has not yet logged out of the
    // room.
    closeAllViews();
    m_viewNotify->OnExit(false);
    // Fault mended: a leave through the window closed the meeting window and
    // showed nothing else, leaving a process without a window.
    if (m_backToJoin) m_backToJoin(QString());
}

// Resets through the setters, so bound pages hear of the changes. The mirror setting is kept from
// meeting to meeting, and the tiles are not touched here because closeAllViews empties them when a
// meeting ends.
void MeetingRoomViewProxy::startNewMeeting() {
    setFullScreenVideoInfo(nullptr);
    setRoomTitle(QString());
    setRoomLayoutBeforFullScreen(QString());
    setRoomLayout(kLayoutWelcome);
    setAudioState(0);
    setVideoState(0);
}

void MeetingRoomViewProxy::leaveWith(const QString& text) {
    // A meeting ends once: a late close after a kick or a leave finds the
    // presenter detached and shows no second reason.
    if (!m_viewNotify) return;
    // No view may keep calling into tiles of a meeting that is gone.
    closeAllViews();
    m_viewNotify->OnExit(false);
    // Unlike onClose, this end does not come from the window itself, so the window has to be told
    // to hide.
    emit signalShowUi(false);
    // Fault mended: the box with the reason opened before the join window
    // came back, so it lay beneath it. The join side shows it once its
    // window is up, as that window's child.
    if (m_backToJoin) m_backToJoin(text);
}

void MeetingRoomViewProxy::onMic() {
    qDebug() << "MeetingRoomViewProxy::onMic";
    if (!m_viewNotify) return;
    const meetingcore::RoomUserInfo* local = MeetingInsideDataContainer::GetInstance()->GetLocalUser();
    // The direction comes from the local user's record, not from the button state; without a
    // record the microphone counts as off. With state NONE the broadcast is switched on and the
    // button goes to 1, then to 2 once MRVM_LOCAL_AUDIO reports it.
    const bool off = !local || local->audio_channel.state == meetingcore::GloagValue::NONE;
    m_viewNotify->OnBroadcastAudio(off);
    setAudioState(off ? 1 : 0);
}

void MeetingRoomViewProxy::onCamera() {
    qDebug() << "MeetingRoomViewProxy::onCamera";
    if (!m_viewNotify) return;
    const meetingcore::RoomUserInfo* local = MeetingInsideDataContainer::GetInstance()->GetLocalUser();
    bool on = false;
    if (local) {
        meetingcore::VideoChannelUtil channels(*local);
        // A non-zero answer means the local user already broadcasts video, so the press switches
        // it off; with no local record the camera counts as off and is switched on.
        on = channels.IsHaveBroadVideo() != 0;
    }
    m_viewNotify->OnBroadcastVideo(!on);
    setVideoState(!on ? 1 : 0);
}

void MeetingRoomViewProxy::adjustVideoRes(QVariantMap varParam) {
    if (varParam.isEmpty()) return;
    // A key missing from the map reads as 0, because an invalid QVariant converts to 0.
    const quint64 userId = varParam.value("userId").toULongLong();
    const uint mediaId = varParam.value("mediaId").toUInt();
    const int renderId = varParam.value("renderId").toInt();
    const int width = varParam.value("width").toInt();
    const int height = varParam.value("height").toInt();
    MeetingAVOperateUtil::GetInstance()->adjustVideoResalution(
        static_cast<RV_UINT32>(userId), static_cast<BYTE>(mediaId), static_cast<RV_UINT32>(renderId),
        static_cast<RV_UINT32>(width), static_cast<RV_UINT32>(height));
}

void MeetingRoomViewProxy::mirrorI420(unsigned char* data, int width, int height) {
    const I420Layout layout = I420Layout::of(width, height);
    if (!data || !layout.valid()) return;
    struct Plane {
        unsigned char* start;
        int rowWidth, rows;
    };
    // Planes lie one after the other with no padding between rows. A 5 x 3 frame has 15 luma
    // bytes, then U and V planes of 3 x 2, so U starts at 15 and V at 21.
    const Plane planes[] = {{data, layout.width, layout.height},
                            {data + layout.uOffset(), layout.chromaWidth, layout.chromaHeight},
                            {data + layout.vOffset(), layout.chromaWidth, layout.chromaHeight}};
    for (const Plane& p : planes) {
        for (int r = 0; r < p.rows; ++r) {
            unsigned char* row = p.start + static_cast<size_t>(r) * p.rowWidth;
            // Turns a row 1 2 3 4 5 into 5 4 3 2 1. Luma and chroma rows have to be reversed
            // alike, or the colours would no longer lie over their picture.
            std::reverse(row, row + p.rowWidth);
        }
    }
}

LONG MeetingRoomViewProxy::OnVideoRawData(void* tile, BITMAPINFOHEADER* header, unsigned char* data, RV_UINT32 length) {
    if (!tile || !header) return 0;
    const quint32 code = header->biCompression;
    // exchange lets only the thread that brings a new code see the change, so a steady stream does
    // not log every frame.
    if (s_lastCompression.exchange(code) != code)
        qDebug() << " eetingRoomViewProxy::OnVideoRawData::s_biCompression=" << code;
    if (!data || length == 0) return 0;
    const I420Layout layout = I420Layout::of(header->biWidth, header->biHeight);
    // A 640 x 480 frame needs 640 * 480 * 3 / 2 = 460800 bytes: 460799 is dropped, more is
    // accepted and the surplus ignored. A negative biHeight, the bitmap header's sign for top-down
    // rows, falls outside the valid sizes and is dropped too.
    if (!layout.valid() || length < layout.frameSize) {
        // One line for the first and then every hundredth bad frame.
        if (s_droppedFrames.fetch_add(1) % 100 == 0)
            qDebug() << "MeetingRoomViewProxy::OnVideoRawData: frame of" << header->biWidth << "x" << header->biHeight
                     << "with" << length << "bytes dropped";
        return 0;
    }
    // This constructor makes a deep copy, so the tile does not depend on the component's buffer
    // after the return, and mirroring changes only the copy.
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(layout.frameSize));
    if (s_videoMirror.load()) mirrorI420(reinterpret_cast<unsigned char*>(bytes.data()), layout.width, layout.height);
    static_cast<VideoInfo*>(tile)->setVideoInfo(layout.width, layout.height, bytes);
    return 0;
}
