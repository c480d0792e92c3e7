#pragma once
// A list of participants for QML: sorting, per-role updates and drag
// reordering. Each row's item is a Qt child of the model and is deleted
// later (deferred delete) when its row goes. GUI thread only.
#include <QAbstractListModel>
#include <QVariant>
#include <QVector>

#include "MeetingInside/MeetingRoom/Participants/MeetingUserInfo.h"

class MeetingUserListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(MeetingUserInfo* localUser READ localUser NOTIFY localUserChanged)

public:
    enum MeetingUserInfoRoles {
        Role_UserId = Qt::UserRole + 1,  // 257
        Role_EnterTime,
        Role_Email,
        Role_NickName,
        Role_TerminalType,
        Role_UserRight,
        Role_WbMarkState,
        Role_IsHasAudio,
        Role_AudioState,
        Role_IsHasVideo,
        Role_VideoState,
        Role_DataState,
        Role_IsLocalUser,
        Role_Energy,
        Role_HeadColor,
        Role_WillBeDelete,
        Role_IsPhoneCall,
        Role_RemoteControlState,
        Role_HaveVideoHide,
        Role_LiveUserId,
        Role_EnalbeRemoteCtrl,  // 277
    };
    Q_ENUM(MeetingUserInfoRoles)

    explicit MeetingUserListModel(QObject* parent = nullptr);
    ~MeetingUserListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Only haveVideoHide is stored; true for any row inside the list.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_nCount; }
    MeetingUserInfo* localUser() const { return m_pLocalUser; }

    Q_INVOKABLE MeetingUserInfo* getModelInfo(int index) const;
    Q_INVOKABLE MeetingUserInfo* getModelInfoById(qlonglong id) const;
    MeetingUserInfo* getModelInfoByIdAndLiveUserId(qlonglong id, qlonglong liveUserId) const;
    QVector<MeetingUserInfo*> allUserInfo() const { return m_vecModelInfo; }
    QVector<int> indexsById(qlonglong id) const;

    bool addModelInfo(const MeetingUserInfo& item);
    bool addModelInfoAtFront(const MeetingUserInfo& item);
    Q_INVOKABLE bool delModelInfo(int nIndex);
    bool delModelInfoById(qlonglong id);
    // False for a null item or a role that cannot be written.
    bool updateRoleData(MeetingUserInfo* item, MeetingUserInfoRoles role, const QVariant& value);
    bool updateModelItem(int index, MeetingUserInfoRoles role, const QVariant& value);
    bool updateModelItemByUserId(qlonglong id, MeetingUserInfoRoles role, const QVariant& value);
    bool updateModelInfo(int index, const MeetingUserInfo& info);
    // Name, e-mail and remote-control right of the first row of that user.
    bool updatePrototypeInfo(const MeetingUserInfo& info);
    Q_INVOKABLE void resetAllRemoteControlState();
    void clearModelInfo();
    Q_INVOKABLE void moveDirect(int srcIndex, int desIndex);
    Q_INVOKABLE void moveDrag(int srcIndex, int desIndex);
    // Local user, higher rights, higher data state, named before unnamed, by name.
    void sortByUser();

signals:
    void countChanged(int count);
    void localUserChanged(MeetingUserInfo* pUserInfo);

private:
    bool inRange(int index) const { return index >= 0 && index < m_vecModelInfo.size(); }
    void setLocalUser(MeetingUserInfo* user);
    void updateCount();
    void moveRow(int src, int des);

    QVector<MeetingUserInfo*> m_vecModelInfo;
    MeetingUserInfo* m_pLocalUser = nullptr;
    qint32 m_nCount = 0;
};
