/*
 * Declares the participant object that QML and the list model share: 21 properties, each with a
 * getter, a setter and a signal carrying the new value. The values live in a private object
 * defined in the source file. Writes go through the setters, which raise the signals; videoState
 * can also be derived by updateVideoState from the states of several channels.
 */
#pragma once
// One participant as the user interface shows it. GUI thread; owned by its
// list model (Qt parent) or by the caller that made it.
#include <QObject>
#include <QString>

// Only a pointer to it is used here, so its fields can change without touching this header.
class MeetingUserInfoPrivate;

// QObject forbids copy construction, so a participant can't be passed or stored by value; a copy
// is made by constructing a new object and assigning to it, as the list model's add methods do.
class MeetingUserInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(qlonglong userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(qlonglong accessId READ accessId WRITE setAccessId NOTIFY accessIdChanged)
    Q_PROPERTY(qlonglong enterTime READ enterTime WRITE setEnterTime NOTIFY enterTimeChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString nickName READ nickName WRITE setNickName NOTIFY nickNameChanged)
    Q_PROPERTY(int terminalType READ terminalType WRITE setTerminalType NOTIFY terminalTypeChanged)
    Q_PROPERTY(uchar userRight READ userRight WRITE setUserRight NOTIFY userRightChanged)
    Q_PROPERTY(uchar wbMarkState READ wbMarkState WRITE setWbMarkState NOTIFY wbMarkStateChanged)
    Q_PROPERTY(bool isHasAudio READ isHasAudio WRITE setIsHasAudio NOTIFY isHasAudioChanged)
    Q_PROPERTY(uchar audioState READ audioState WRITE setAudioState NOTIFY audioStateChanged)
    Q_PROPERTY(bool isHasVideo READ isHasVideo WRITE setIsHasVideo NOTIFY isHasVideoChanged)
    Q_PROPERTY(uchar videoState READ videoState WRITE setVideoState NOTIFY videoStateChanged)
    Q_PROPERTY(uchar dataState READ dataState WRITE setDataState NOTIFY dataStateChanged)
    Q_PROPERTY(uchar enalbeRemoteCtrl READ enalbeRemoteCtrl WRITE setEnalbeRemoteCtrl NOTIFY enalbeRemoteCtrlChanged)
    Q_PROPERTY(bool isLocalUser READ isLocalUser WRITE setIsLocalUser NOTIFY isLocalUserChanged)
    Q_PROPERTY(int energy READ energy WRITE setEnergy NOTIFY energyChanged)
    Q_PROPERTY(QString headColor READ headColor WRITE setHeadColor NOTIFY headColorChanged)
    Q_PROPERTY(bool isPhoneCall READ isPhoneCall WRITE setIsPhoneCall NOTIFY isPhoneCallChanged)
    Q_PROPERTY(
        uchar remoteControlState READ remoteControlState WRITE setRemoteControlState NOTIFY remoteControlStateChanged)
    Q_PROPERTY(bool haveVideoHide READ haveVideoHide WRITE setHaveVideoHide NOTIFY haveVideoHideChanged)
    Q_PROPERTY(qlonglong liveUserId READ liveUserId WRITE setLiveUserId NOTIFY liveUserIdChanged)

public:
    explicit MeetingUserInfo(QObject* parent = nullptr);
    // Defined in the source file because deleting d_ptr needs the complete private class.
    ~MeetingUserInfo() override;

    // Copies the 21 properties through their setters; not the per-channel map.
    MeetingUserInfo& operator=(const MeetingUserInfo& other);

    // Not a unique key within a list: several rows may carry the same userId, and liveUserId can
    // then tell them apart.
    qlonglong userId() const;
    void setUserId(qlonglong v);
    // The list model has no role for this value, so it is read from the object itself and not
    // through a row role.
    qlonglong accessId() const;
    void setAccessId(qlonglong v);
    qlonglong enterTime() const;
    void setEnterTime(qlonglong v);
    QString email() const;
    void setEmail(const QString& v);
    QString nickName() const;
    void setNickName(const QString& v);
    int terminalType() const;
    void setTerminalType(int v);
    uchar userRight() const;
    void setUserRight(uchar v);
    uchar wbMarkState() const;
    void setWbMarkState(uchar v);
    bool isHasAudio() const;
    void setIsHasAudio(bool v);
    uchar audioState() const;
    void setAudioState(uchar v);
    bool isHasVideo() const;
    void setIsHasVideo(bool v);
    uchar videoState() const;
    // Leaves the per-channel map alone, so the value lasts only until the next updateVideoState,
    // which recomputes it from the map.
    void setVideoState(uchar v);
    uchar dataState() const;
    void setDataState(uchar v);
    // The spelling is shared by the property, its signal and the list model's role name, which QML
    // looks up as text, so all of them must change together.
    uchar enalbeRemoteCtrl() const;
    void setEnalbeRemoteCtrl(uchar v);
    // Sorting puts such a participant first, whatever the rights of the others.
    bool isLocalUser() const;
    void setIsLocalUser(bool v);
    int energy() const;
    void setEnergy(int v);
    QString headColor() const;
    void setHeadColor(const QString& v);
    bool isPhoneCall() const;
    void setIsPhoneCall(bool v);
    uchar remoteControlState() const;
    void setRemoteControlState(uchar v);
    bool haveVideoHide() const;
    void setHaveVideoHide(bool v);
    qlonglong liveUserId() const;
    void setLiveUserId(qlonglong v);

    // Stores one channel's state; videoState becomes the highest of all channels.
    void updateVideoState(uchar mediaId, uchar videoState);

signals:
    void userIdChanged(qlonglong userId);
    void accessIdChanged(qlonglong accessId);
    void enterTimeChanged(qlonglong enterTime);
    void emailChanged(QString email);
    void nickNameChanged(QString nickName);
    void terminalTypeChanged(int terminalType);
    void userRightChanged(uchar userRight);
    void wbMarkStateChanged(uchar wbMarkState);
    void isHasAudioChanged(bool isHasAudio);
    void audioStateChanged(uchar audioState);
    void isHasVideoChanged(bool isHasVideo);
    void videoStateChanged(uchar videoState);
    void dataStateChanged(uchar dataState);
    void enalbeRemoteCtrlChanged(uchar enalbeRemoteCtrl);
    void isLocalUserChanged(bool isLocalUser);
    void energyChanged(int energy);
    void headColorChanged(QString headColor);
    void isPhoneCallChanged(bool isPhoneCall);
    void remoteControlStateChanged(uchar remoteControlState);
    void haveVideoHideChanged(bool haveVideoHide);
    void liveUserIdChanged(qlonglong liveUserId);

private:
    // Owned by this object and set for its whole life, so the getters use it without a null check.
    MeetingUserInfoPrivate* d_ptr;
};
