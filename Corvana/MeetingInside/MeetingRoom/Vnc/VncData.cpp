/*
 * Receives raw screen frames on the viewer's thread, pads them to sides divisible by 8 and shows
 * them through a VideoInfo tile. OnVideoData repacks the frame, leaves it in the mailbox and
 * raises signalVncData; slotVncData then takes it out on the object's own thread and updates the
 * tile. start and stop open and close the viewer, with the tile's user id doubling as the open
 * flag.
 */
#include "MeetingInside/MeetingRoom/Vnc/VncData.h"

#include <QDebug>
#include <cstring>

#include "MeetingCore/UserRecords.h"
#include "MeetingInside/MeetingAppShareOperateUtil.h"
#include "MeetingInside/MeetingInsideDataContainer.h"
#include "MeetingInside/MeetingRoom/Video/FrameMailbox.h"
#include "MeetingInside/MeetingRoom/Video/VideoInfo.h"

using VeRazizud::RV_UINT32;

class VncDataPrivate {
public:
    explicit VncDataPrivate(VncData* q) : q_ptr(q), m_pVncVideoInfo(new VideoInfo(q)) {}

    VncData* q_ptr;
    VideoInfo* m_pVncVideoInfo;
    FrameMailbox m_mailbox;
};

VncData::VncData(QObject* parent) : QObject(parent), m_dptr(new VncDataPrivate(this)) {
    // Emitted from the viewer's thread, the signal is queued to the thread this object lives in.
    connect(this, &VncData::signalVncData, this, &VncData::slotVncData);
}

VncData::~VncData() {
    // The slot uses m_dptr, so the connection is cut before that is deleted.
    disconnect(this, &VncData::signalVncData, this, &VncData::slotVncData);
    delete m_dptr;
}

namespace {

// 13 becomes 16, while 16 stays 16.
RV_UINT32 padTo8(RV_UINT32 v) { return (v & 7) == 0 ? v : (v & ~7u) + 8; }

// ((pad + 3) >> 2) x 2, kept even and inside the padding: a padding of 1
// gives 0, so the picture never reaches past the padded plane.
RV_UINT32 offsetFor(RV_UINT32 pad) {
    // Padding 3 or 4 gives 2, and padding 6 gives 4. Even results let the chroma planes use
    // exactly half the offset.
    const RV_UINT32 offset = ((pad + 3) >> 2) * 2;
    return offset <= (pad & ~1u) ? offset : (pad & ~1u);
}

}  // namespace

QByteArray VncData::repack(RV_UINT32 w, RV_UINT32 h, RV_UINT32 datalen, const BYTE* data, RV_UINT32* paddedWidth,
                           RV_UINT32* paddedHeight) {
    *paddedWidth = *paddedHeight = 0;
    // The side limit also keeps the int casts below in range: 8192 x 8192 x 3/2 is 100663296
    // bytes.
    if (!data || w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
        qDebug() << "VncData::OnVideoData: frame of" << w << "x" << h << "dropped";
        return QByteArray();
    }
    // Y, then U and V of (w x h) / 4 bytes each as the viewer delivers them
    // (w x h x 3/2 bytes for even sizes).
    const size_t luma = static_cast<size_t>(w) * h;
    // Each chroma size rounds down, so a 5 x 5 frame needs 25 + 2 x 6 = 37 bytes.
    const size_t frameSize = luma + 2 * (luma / 4);
    if (static_cast<size_t>(datalen) < frameSize) {
        qDebug() << "VncData::OnVideoData: frame of" << w << "x" << h << "with" << datalen << "bytes dropped";
        return QByteArray();
    }
    const RV_UINT32 W = padTo8(w), H = padTo8(h);
    *paddedWidth = W;
    *paddedHeight = H;
    const size_t paddedLuma = static_cast<size_t>(W) * H;
    // Padding never shrinks a side, so equal areas mean both sides were already multiples of 8.
    // The QByteArray makes its own copy, which outlives the viewer's buffer.
    if (paddedLuma == luma) {
        // Only the frame itself is passed on, whatever the viewer appended.
        return QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(frameSize));
    }
    const size_t paddedChroma = paddedLuma / 4;
    QByteArray out(static_cast<int>(paddedLuma + 2 * paddedChroma), Qt::Uninitialized);
    char* y = out.data();
    char* u = y + paddedLuma;
    char* v = u + paddedChroma;
    // The planes are filled completely first, so the border around the picture has one even colour
    // and no uninitialised bytes.
    std::memset(y, 73, paddedLuma);
    std::memset(u, 132, paddedChroma);
    std::memset(v, 125, paddedChroma);
    // A 636 x 476 frame becomes 640 x 480 with top and left both 2, so source row r starts at (2 +
    // r) x 640 + 2.
    const RV_UINT32 top = offsetFor(H - h), left = offsetFor(W - w);
    for (RV_UINT32 r = 0; r < h; ++r)
        std::memcpy(y + (static_cast<size_t>(top) + r) * W + left, data + static_cast<size_t>(r) * w, w);
    const size_t srcChroma = luma / 4;
    // Continuing that example, chroma rows of 318 bytes go into rows of 320 at offset 1, and 75684
    // / 318 gives 238 rows. For an odd width the row length rounds up, and dividing by it keeps
    // the reads inside the source plane.
    const RV_UINT32 ctop = top / 2, cleft = left / 2, newRow = W / 2, oldRow = (w + 1) / 2;
    const size_t rows = oldRow == 0 ? 0 : srcChroma / oldRow;
    const BYTE* su = data + luma;
    const BYTE* sv = su + srcChroma;
    for (size_t r = 0; r < rows && ctop + r < H / 2; ++r) {
        const size_t at = (ctop + r) * newRow + cleft;
        std::memcpy(u + at, su + r * oldRow, oldRow);
        std::memcpy(v + at, sv + r * oldRow, oldRow);
    }
    return out;
}

HRESULT VncData::OnVideoData(RV_UINT32 width, RV_UINT32 height, RV_UINT32 datalen, BYTE* data) {
    RV_UINT32 W = 0, H = 0;
    const QByteArray frame = repack(width, height, datalen, data, &W, &H);
    if (frame.isEmpty()) return S_OK;
    // A stalled GUI thread holds at most one waiting frame.
    if (m_dptr->m_mailbox.put(static_cast<int>(W), static_cast<int>(H), frame))
        emit signalVncData(static_cast<int>(W), static_cast<int>(H), frame);
    return S_OK;
}

// Encoded and cursor data are accepted but ignored; the picture comes from OnVideoData alone.
HRESULT VncData::OnEncodedVideoData(BYTE*, RV_UINT32) { return S_OK; }

HRESULT VncData::OnCursorData(BYTE*, RV_UINT32) { return S_OK; }

void VncData::slotVncData(int, int, QByteArray) {
    FrameMailbox::Frame frame;
    if (!m_dptr->m_mailbox.take(&frame) || !m_dptr->m_pVncVideoInfo) return;
    // The size is set before the data, so new bytes are never paired with the previous frame's
    // size.
    m_dptr->m_pVncVideoInfo->setResolution(static_cast<uint>(frame.width), static_cast<uint>(frame.height));
    m_dptr->m_pVncVideoInfo->setFrameData(frame.data);
}

void VncData::start(qint64 user, int channel) {
    if (userId() != 0) return;
    MeetingAppShareOperateUtil* util = MeetingAppShareOperateUtil::GetInstance();
    // The id is stored only after the viewer has opened, so a refused start leaves the tile free
    // for another try.
    if (!util->OperateAppShare(0, static_cast<RV_UINT32>(user), true, this)) return;
    // The tile keeps the user even when the room does not know it, so that
    // stop() still closes the open viewer.
    setUserId(user);
    meetingcore::RoomUserInfo info;
    if (MeetingInsideDataContainer::GetInstance()->GetUser(static_cast<RV_UINT32>(user), &info))
        setNickName(QString::fromStdString(info.username));
    if (channel != 0) util->OperateAppShareAudio(static_cast<RV_UINT32>(user), true);
}

void VncData::stop() {
    if (userId() == 0) return;
    // Closing needs the stored id, so it comes before the reset.
    MeetingAppShareOperateUtil::GetInstance()->OperateAppShare(0, static_cast<RV_UINT32>(userId()), false, nullptr);
    setUserId(0);
    setNickName(QString());
    // A frame still on its way to this thread must not bring the picture back.
    FrameMailbox::Frame stale;
    m_dptr->m_mailbox.take(&stale);
    m_dptr->m_pVncVideoInfo->setResolution(0, 0);
    m_dptr->m_pVncVideoInfo->setFrameData(QByteArray());
}

VideoInfo* VncData::vncVideoInfo() const { return m_dptr->m_pVncVideoInfo; }

// The tile is the only store for the user id and name; 0 means that no viewer is open.
qint64 VncData::userId() const { return static_cast<qint64>(m_dptr->m_pVncVideoInfo->userId()); }

void VncData::setUserId(qint64 user) { m_dptr->m_pVncVideoInfo->setUserId(static_cast<qulonglong>(user)); }

QString VncData::nickName() const { return m_dptr->m_pVncVideoInfo->userName(); }

void VncData::setNickName(const QString& name) { m_dptr->m_pVncVideoInfo->setUserName(name); }
