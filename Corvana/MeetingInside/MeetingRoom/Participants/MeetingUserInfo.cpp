/*
 * Stores one participant's properties behind a private object and reports changes through signals.
 * A macro generates the getter and setter of each property, and both operator= and
 * updateVideoState write through those setters, so bindings hear of copied and derived values too.
 * Per-channel video states sit in a map beside the properties; updateVideoState reduces them to
 * the single videoState value.
 */
#include "MeetingInside/MeetingRoom/Participants/MeetingUserInfo.h"

#include <QMap>
#include <algorithm>

#include "Common/PropertyUtil.h"

class MeetingUserInfoPrivate {
public:
    explicit MeetingUserInfoPrivate(MeetingUserInfo* q) : m_qtr(q) {}

    MeetingUserInfo* m_qtr;
    qint64 m_userId = 0;
    qint64 m_nAccessId = 0;
    qint64 m_nEnterTime = 0;
    QString m_strEmail;
    QString m_nickName;
    qint32 m_terminalType = 0;
    quint8 m_userRight = 0;
    quint8 m_wbMarkState = 0;
    bool m_isHasAudio = false;
    quint8 m_audioState = 0;
    bool m_isHasVideo = false;
    quint8 m_videoState = 0;
    quint8 m_dataState = 0;
    bool m_bLocalUser = false;
    qint32 m_nEnergy = 0;
    QString m_headColor;
    bool m_isPhoneCall = false;
    quint8 m_nRemoteControlState = 0;
    // Last state stored per mediaId. Entries are added or overwritten but not removed, so a
    // channel goes on counting towards videoState until a lower state is stored for it.
    QMap<unsigned char, unsigned char> m_mapVideoState;
    bool m_bHaveVideoHide = false;
    qint64 m_liveUserId = 0;
    quint8 m_enalbeRemoteCtrl = 0;
};

MeetingUserInfo::MeetingUserInfo(QObject* parent) : QObject(parent), d_ptr(new MeetingUserInfoPrivate(this)) {}

// The private object is made in the constructor and held by a raw pointer, so it has to be freed
// here.
MeetingUserInfo::~MeetingUserInfo() { delete d_ptr; }

// Getter and change-notifying setter of one property over its private member.
#define RV_USER_PROPERTY(Type, ArgType, getter, setter, member)                                             \
    Type MeetingUserInfo::getter() const { return d_ptr->member; }                                          \
    void MeetingUserInfo::setter(ArgType v) {                                                               \
        AssignIfChanged(d_ptr->member, static_cast<decltype(d_ptr->member)>(v),                             \
                        [this](decltype(d_ptr->member) x) { emit getter##Changed(static_cast<Type>(x)); }); \
    }

// The cast brings the argument to the member's own type before AssignIfChanged sees it. The signal
// name is pasted from the getter, so userId emits userIdChanged; a new property needs a signal
// named that way in the header.
RV_USER_PROPERTY(qlonglong, qlonglong, userId, setUserId, m_userId)
RV_USER_PROPERTY(qlonglong, qlonglong, accessId, setAccessId, m_nAccessId)
RV_USER_PROPERTY(qlonglong, qlonglong, enterTime, setEnterTime, m_nEnterTime)
RV_USER_PROPERTY(QString, const QString&, email, setEmail, m_strEmail)
RV_USER_PROPERTY(QString, const QString&, nickName, setNickName, m_nickName)
RV_USER_PROPERTY(int, int, terminalType, setTerminalType, m_terminalType)
RV_USER_PROPERTY(uchar, uchar, userRight, setUserRight, m_userRight)
RV_USER_PROPERTY(uchar, uchar, wbMarkState, setWbMarkState, m_wbMarkState)
RV_USER_PROPERTY(bool, bool, isHasAudio, setIsHasAudio, m_isHasAudio)
RV_USER_PROPERTY(uchar, uchar, audioState, setAudioState, m_audioState)
RV_USER_PROPERTY(bool, bool, isHasVideo, setIsHasVideo, m_isHasVideo)
RV_USER_PROPERTY(uchar, uchar, videoState, setVideoState, m_videoState)
RV_USER_PROPERTY(uchar, uchar, dataState, setDataState, m_dataState)
RV_USER_PROPERTY(uchar, uchar, enalbeRemoteCtrl, setEnalbeRemoteCtrl, m_enalbeRemoteCtrl)
RV_USER_PROPERTY(bool, bool, isLocalUser, setIsLocalUser, m_bLocalUser)
RV_USER_PROPERTY(int, int, energy, setEnergy, m_nEnergy)
RV_USER_PROPERTY(QString, const QString&, headColor, setHeadColor, m_headColor)
RV_USER_PROPERTY(bool, bool, isPhoneCall, setIsPhoneCall, m_isPhoneCall)
RV_USER_PROPERTY(uchar, uchar, remoteControlState, setRemoteControlState, m_nRemoteControlState)
RV_USER_PROPERTY(bool, bool, haveVideoHide, setHaveVideoHide, m_bHaveVideoHide)
RV_USER_PROPERTY(qlonglong, qlonglong, liveUserId, setLiveUserId, m_liveUserId)

#undef RV_USER_PROPERTY

MeetingUserInfo& MeetingUserInfo::operator=(const MeetingUserInfo& other) {
    if (&other == this) return *this;
    // Signals go out one by one during the copy, so a slot called directly on userIdChanged still
    // reads the old nickName. The Qt parent and the connections of this object stay as they were.
    setUserId(other.userId());
    setAccessId(other.accessId());
    setEnterTime(other.enterTime());
    setEmail(other.email());
    setNickName(other.nickName());
    setTerminalType(other.terminalType());
    setUserRight(other.userRight());
    setWbMarkState(other.wbMarkState());
    setIsHasAudio(other.isHasAudio());
    setAudioState(other.audioState());
    setIsHasVideo(other.isHasVideo());
    setVideoState(other.videoState());
    setDataState(other.dataState());
    setEnalbeRemoteCtrl(other.enalbeRemoteCtrl());
    setIsLocalUser(other.isLocalUser());
    setEnergy(other.energy());
    setHeadColor(other.headColor());
    setIsPhoneCall(other.isPhoneCall());
    setRemoteControlState(other.remoteControlState());
    setHaveVideoHide(other.haveVideoHide());
    setLiveUserId(other.liveUserId());
    return *this;
}

void MeetingUserInfo::updateVideoState(uchar mediaId, uchar state) {
    d_ptr->m_mapVideoState[mediaId] = state;
    // The maximum is recomputed over the whole map because a channel's state can fall as well as
    // rise: with channels 1 and 2 at 3 and 1, storing 0 for channel 1 brings videoState down from
    // 3 to 1.
    uchar highest = 0;
    for (unsigned char s : d_ptr->m_mapVideoState) highest = std::max<uchar>(highest, s);
    setVideoState(highest);
}
