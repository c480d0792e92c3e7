/*
 * Keeps participants as rows of a flat Qt list model and translates between row roles and the
 * properties of the row objects. Adding copies the caller's participant into an object the model
 * owns; updates write to the row object and then announce the touched roles with dataChanged.
 * Where rows come or go, Qt's begin and end calls bracket the change and the cached count follows
 * once they have finished. Sorting differs: it reorders the vector and reports changed contents.
 */
#include "MeetingInside/MeetingRoom/Participants/MeetingUserListModel.h"

#include <QDebug>
#include <algorithm>

namespace {

// The roles a whole-row refresh names.
QVector<int> RowRoles(bool withLiveUser, bool withRemoteCtrl) {
    QVector<int> roles;
    // Walks the enum by value, here 257 to 269, so an entry moved into or out of this range
    // changes what a refresh reports.
    for (int r = MeetingUserListModel::Role_UserId; r <= MeetingUserListModel::Role_IsLocalUser; ++r) roles << r;
    roles << MeetingUserListModel::Role_WillBeDelete << MeetingUserListModel::Role_Energy
          << MeetingUserListModel::Role_HeadColor;
    for (int r = MeetingUserListModel::Role_IsPhoneCall; r <= MeetingUserListModel::Role_HaveVideoHide; ++r) roles << r;
    if (withLiveUser) roles << MeetingUserListModel::Role_LiveUserId;
    if (withRemoteCtrl) roles << MeetingUserListModel::Role_EnalbeRemoteCtrl;
    return roles;
}

// Ordering for the sort: a key decides only when the two differ in it, otherwise the next one is
// tried. A local user with right 0 thus comes before a remote one with right 3. Participants equal
// in every key give false both ways, as std::stable_sort requires. Neither pointer may be null.
bool Before(const MeetingUserInfo* a, const MeetingUserInfo* b) {
    if (a->isLocalUser() != b->isLocalUser()) return a->isLocalUser();
    if (a->userRight() != b->userRight()) return a->userRight() > b->userRight();
    if (a->dataState() != b->dataState()) return a->dataState() > b->dataState();
    if (a->nickName().isEmpty() != b->nickName().isEmpty()) return !a->nickName().isEmpty();
    // QString compares by UTF-16 code unit, not by locale, so "Zoe" comes before "adam".
    return a->nickName() < b->nickName();
}

}  // namespace

MeetingUserListModel::MeetingUserListModel(QObject* parent) : QAbstractListModel(parent) {}

MeetingUserListModel::~MeetingUserListModel() { clearModelInfo(); }

int MeetingUserListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a view is asking for the children of a row, and a flat list has none.
    return parent.isValid() ? 0 : m_vecModelInfo.size();
}

QVariant MeetingUserListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !inRange(index.row())) return QVariant();
    const MeetingUserInfo* u = m_vecModelInfo[index.row()];
    if (!u) return QVariant();
    switch (role) {
        case Role_UserId: return u->userId();
        case Role_EnterTime: return u->enterTime();
        case Role_Email: return u->email();
        case Role_NickName: return u->nickName();
        case Role_TerminalType: return u->terminalType();
        case Role_UserRight: return u->userRight();
        case Role_WbMarkState: return u->wbMarkState();
        case Role_IsHasAudio: return u->isHasAudio();
        case Role_AudioState: return u->audioState();
        case Role_IsHasVideo: return u->isHasVideo();
        case Role_VideoState: return u->videoState();
        case Role_DataState: return u->dataState();
        case Role_IsLocalUser: return u->isLocalUser();
        case Role_Energy: return u->energy();
        case Role_HeadColor: return u->headColor();
        case Role_IsPhoneCall: return u->isPhoneCall();
        case Role_RemoteControlState: return u->remoteControlState();
        case Role_HaveVideoHide: return u->haveVideoHide();
        case Role_LiveUserId: return u->liveUserId();
        case Role_EnalbeRemoteCtrl: return u->enalbeRemoteCtrl();
        default: return QVariant();
    }
}

bool MeetingUserListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !inRange(index.row())) return false;
    MeetingUserInfo* u = m_vecModelInfo[index.row()];
    if (role == Role_HaveVideoHide && u) {
        u->setHaveVideoHide(value.toBool());
        // The setter's own signal reaches those bound to the object; delegates bound to the role
        // refresh on dataChanged.
        emit dataChanged(index, index, {role});
    }
    return true;
}

QHash<int, QByteArray> MeetingUserListModel::roleNames() const {
    return {
        {Role_UserId, "userId"},
        {Role_EnterTime, "enterTime"},
        {Role_Email, "email"},
        {Role_NickName, "nickName"},
        {Role_TerminalType, "terminalType"},
        {Role_UserRight, "userRight"},
        {Role_WbMarkState, "wbMarkState"},
        {Role_IsHasAudio, "isHasAudio"},
        {Role_AudioState, "audioState"},
        {Role_IsHasVideo, "isHasVideo"},
        {Role_VideoState, "videoState"},
        {Role_DataState, "dataState"},
        {Role_Energy, "energy"},
        {Role_HeadColor, "headColor"},
        {Role_IsPhoneCall, "isPhoneCall"},
        {Role_RemoteControlState, "remoteControlState"},
        {Role_HaveVideoHide, "haveVideoHide"},
        {Role_LiveUserId, "liveUserId"},
        {Role_EnalbeRemoteCtrl, "enalbeRemoteCtrl"},
    };
}

MeetingUserInfo* MeetingUserListModel::getModelInfo(int index) const {
    return inRange(index) ? m_vecModelInfo[index] : nullptr;
}

MeetingUserInfo* MeetingUserListModel::getModelInfoById(qlonglong id) const {
    for (MeetingUserInfo* u : m_vecModelInfo) {
        if (u && u->userId() == id) return u;
    }
    return nullptr;
}

MeetingUserInfo* MeetingUserListModel::getModelInfoByIdAndLiveUserId(qlonglong id, qlonglong liveUserId) const {
    for (MeetingUserInfo* u : m_vecModelInfo) {
        if (u && u->userId() == id && u->liveUserId() == liveUserId) return u;
    }
    return nullptr;
}

QVector<int> MeetingUserListModel::indexsById(qlonglong id) const {
    // The result is a snapshot: inserting, removing, moving or sorting rows can make the numbers
    // stale.
    QVector<int> rows;
    for (int i = 0; i < m_vecModelInfo.size(); ++i) {
        if (m_vecModelInfo[i] && m_vecModelInfo[i]->userId() == id) rows << i;
    }
    return rows;
}

void MeetingUserListModel::setLocalUser(MeetingUserInfo* user) {
    if (m_pLocalUser == user) return;
    m_pLocalUser = user;
    emit localUserChanged(user);
}

void MeetingUserListModel::updateCount() {
    // Called after the begin and end pair, so a countChanged handler finds the change complete.
    // During rowsInserted, count() still gives the old number while rowCount() gives the new one.
    const int n = m_vecModelInfo.size();
    if (m_nCount == n) return;
    m_nCount = n;
    emit countChanged(n);
}

bool MeetingUserListModel::addModelInfo(const MeetingUserInfo& item) {
    auto* copy = new MeetingUserInfo(this);
    *copy = item;
    const int row = m_vecModelInfo.size();
    // Qt needs the row announced before the vector grows; with 3 rows present, first and last are
    // both 3.
    beginInsertRows(QModelIndex(), row, row);
    m_vecModelInfo.append(copy);
    endInsertRows();
    // Done after endInsertRows, so that a localUserChanged handler can already find the row.
    if (copy->isLocalUser()) setLocalUser(copy);
    updateCount();
    return true;
}

bool MeetingUserListModel::addModelInfoAtFront(const MeetingUserInfo& item) {
    auto* copy = new MeetingUserInfo(this);
    *copy = item;
    beginInsertRows(QModelIndex(), 0, 0);
    m_vecModelInfo.prepend(copy);
    endInsertRows();
    updateCount();
    return true;
}

bool MeetingUserListModel::delModelInfo(int nIndex) {
    if (!inRange(nIndex)) return false;
    beginRemoveRows(QModelIndex(), nIndex, nIndex);
    MeetingUserInfo* u = m_vecModelInfo.takeAt(nIndex);
    endRemoveRows();
    // Handlers of localUserChanged get to drop the pointer while the object still exists.
    if (u == m_pLocalUser) setLocalUser(nullptr);
    // Deletion waits for the event loop, so code further up the call stack can finish using the
    // pointer.
    if (u) u->deleteLater();
    updateCount();
    return true;
}

bool MeetingUserListModel::delModelInfoById(qlonglong id) {
    // Runs backwards because a removal shifts the later rows down by one: with matches in rows 1
    // and 2, a forward walk would delete row 1 and then step over the other.
    for (int i = m_vecModelInfo.size() - 1; i >= 0; --i) {
        if (m_vecModelInfo[i] && m_vecModelInfo[i]->userId() == id) delModelInfo(i);
    }
    return true;
}

bool MeetingUserListModel::updateRoleData(MeetingUserInfo* item, MeetingUserInfoRoles role, const QVariant& value) {
    if (!item) return false;
    switch (role) {
        case Role_UserId: item->setUserId(value.toLongLong()); break;
        case Role_EnterTime: item->setEnterTime(value.toLongLong()); break;
        case Role_Email: item->setEmail(value.toString()); break;
        case Role_NickName: item->setNickName(value.toString()); break;
        case Role_TerminalType: item->setTerminalType(value.toInt()); break;
        // The byte properties hold 0 to 255; the cast keeps the low 8 bits, so 256 would be stored
        // as 0.
        case Role_UserRight: item->setUserRight(static_cast<uchar>(value.toUInt())); break;
        case Role_WbMarkState: item->setWbMarkState(static_cast<uchar>(value.toUInt())); break;
        case Role_IsHasAudio: item->setIsHasAudio(value.toBool()); break;
        case Role_AudioState: item->setAudioState(static_cast<uchar>(value.toUInt())); break;
        case Role_IsHasVideo: item->setIsHasVideo(value.toBool()); break;
        case Role_VideoState: {
            const QVariantMap map = value.toMap();
            // Expects a map with mediaId and state, where a missing key counts as 0. An empty map,
            // or a value that isn't a map, changes nothing yet still returns true.
            if (!map.isEmpty()) {
                item->updateVideoState(static_cast<uchar>(map.value("mediaId").toInt()),
                                       static_cast<uchar>(map.value("state").toInt()));
            }
            break;
        }
        case Role_DataState: item->setDataState(static_cast<uchar>(value.toUInt())); break;
        case Role_IsLocalUser: item->setIsLocalUser(value.toBool()); break;
        case Role_Energy: item->setEnergy(value.toInt()); break;
        case Role_HeadColor: item->setHeadColor(value.toString()); break;
        case Role_IsPhoneCall: item->setIsPhoneCall(value.toBool()); break;
        case Role_RemoteControlState: item->setRemoteControlState(static_cast<uchar>(value.toUInt())); break;
        case Role_HaveVideoHide: item->setHaveVideoHide(value.toBool()); break;
        default: return false;
    }
    return true;
}

bool MeetingUserListModel::updateModelItem(int index, MeetingUserInfoRoles role, const QVariant& value) {
    if (!inRange(index) || !m_vecModelInfo[index]) return false;
    // A refused role returns before dataChanged, so views hear nothing about it.
    if (!updateRoleData(m_vecModelInfo[index], role, value)) return false;
    const QModelIndex at = createIndex(index, 0);
    emit dataChanged(at, at, {role});
    return true;
}

bool MeetingUserListModel::updateModelItemByUserId(qlonglong id, MeetingUserInfoRoles role, const QVariant& value) {
    // Writing a role doesn't reorder rows, so the list taken up front stays valid. An id without
    // rows still returns true.
    for (int row : indexsById(id)) updateModelItem(row, role, value);
    return true;
}

bool MeetingUserListModel::updateModelInfo(int index, const MeetingUserInfo& info) {
    if (!inRange(index) || !m_vecModelInfo[index]) return false;
    *m_vecModelInfo[index] = info;
    const QModelIndex at = createIndex(index, 0);
    emit dataChanged(at, at, RowRoles(true, true));
    return true;
}

bool MeetingUserListModel::updatePrototypeInfo(const MeetingUserInfo& info) {
    for (int i = 0; i < m_vecModelInfo.size(); ++i) {
        MeetingUserInfo* u = m_vecModelInfo[i];
        if (!u || u->userId() != info.userId()) continue;
        // Only these three are taken from info; the audio, video and other states already in the
        // row are kept.
        u->setEmail(info.email());
        u->setNickName(info.nickName());
        u->setEnalbeRemoteCtrl(info.enalbeRemoteCtrl());
        const QModelIndex at = createIndex(i, 0);
        emit dataChanged(at, at, {Role_Email, Role_NickName, Role_EnalbeRemoteCtrl});
        return true;
    }
    return false;
}

void MeetingUserListModel::resetAllRemoteControlState() {
    for (int i = 0; i < m_vecModelInfo.size(); ++i) {
        if (m_vecModelInfo[i]) updateModelItem(i, Role_RemoteControlState, 0);
    }
}

void MeetingUserListModel::clearModelInfo() {
    // Done first, while the old objects are still in the list, so localUserChanged handlers can
    // let go of the pointer.
    setLocalUser(nullptr);
    beginResetModel();
    for (MeetingUserInfo* u : m_vecModelInfo) {
        if (u) u->deleteLater();
    }
    m_vecModelInfo.clear();
    endResetModel();
    updateCount();
}

void MeetingUserListModel::moveRow(int src, int des) {
    // Qt wants the row before which the item lands, counted before the move. Moving 1 to 3
    // therefore passes 4, while 3 to 1 passes 1. Without the extra one, moving 1 to 2 would pass
    // 2, which Qt rejects as no move. Callers must check the range and that src and des differ.
    beginMoveRows(QModelIndex(), src, src, QModelIndex(), des > src ? des + 1 : des);
    m_vecModelInfo.move(src, des);
    endMoveRows();
}

void MeetingUserListModel::moveDirect(int srcIndex, int desIndex) {
    if (!inRange(srcIndex) || !inRange(desIndex) || srcIndex == desIndex) return;
    qDebug() << "moveDirect::srcIndex=" << srcIndex << " moveDirect::desIndex=" << desIndex;
    moveRow(srcIndex, desIndex);
}

void MeetingUserListModel::moveDrag(int srcIndex, int desIndex) {
    if (!inRange(srcIndex) || !inRange(desIndex) || srcIndex == desIndex) return;
    const int low = std::min(srcIndex, desIndex);
    const int high = std::max(srcIndex, desIndex);
    qDebug() << "srcIndex=" << low << " desIndex=" << high;
    moveRow(low, high);
}

void MeetingUserListModel::sortByUser() {
    // An empty list would give a last row of -1 below, and a single row has nothing to sort.
    if (m_vecModelInfo.size() < 2) return;
    // Rows keep their places; what each row shows changes.
    std::stable_sort(m_vecModelInfo.begin(), m_vecModelInfo.end(), Before);
    emit dataChanged(createIndex(0, 0), createIndex(m_vecModelInfo.size() - 1, 0), RowRoles(true, false));
}
