/*
 * Keeps the tiles in a vector whose positions are the model's rows. Adding and removing change the
 * vector between the begin and end calls of QAbstractItemModel, then pass the new size to
 * setCount, which also recounts the visible tiles. Lookups scan the vector by user id, with or
 * without media id, and the update and delete calls by id build on them. A removed tile goes
 * either to deferred deletion or to a cache that holds it until clearDelModelCache.
 */
#include "MeetingInside/MeetingRoom/Video/VideoListModel.h"

#include <QDebug>

#include "Common/PropertyUtil.h"
#include "MeetingInside/MeetingRoom/Video/VideoFrameProvider.h"
#include "MeetingInside/MeetingRoom/Video/VideoInfo.h"

VideoListModel::VideoListModel(QObject* parent) : QAbstractListModel(parent) {}

VideoListModel::~VideoListModel() { clearModelInfo(); }

// A flat list: a valid parent is a row, and rows have no children.
int VideoListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_vecModelInfo.size(); }

QVariant VideoListModel::data(const QModelIndex& index, int role) const {
    // An invalid index has row -1, so this check rejects it too.
    if (!validRow(index.row())) return QVariant();
    const VideoInfo* tile = m_vecModelInfo[index.row()];
    if (!tile) return QVariant();
    switch (role) {
        case Role_FrameProvider: return QVariant::fromValue(tile->videoFrameProvider());
        case Role_MediaId: return tile->mediaId();
        case Role_RenderId: return tile->renderId();
        case Role_UserName: return tile->userName();
        case Role_UserId: return tile->userId();
        case Role_WillBeDelete: return tile->willBeDelete();
        case Role_Framerate: return tile->framerate();
        case Role_Bitrate: return tile->bitrate();
        case Role_ShowVideoInfo: return tile->showVideoInfo();
        case Role_ShowAudioInfo: return tile->showAudioInfo();
        case Role_VideoVisible: return tile->videoVisible();
        default: return QVariant();
    }
}

bool VideoListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!validRow(index.row())) return false;
    VideoInfo* tile = m_vecModelInfo[index.row()];
    if (!tile) return true;
    switch (role) {
        // The window sizes return before dataChanged: data() has no case for these two roles, so a
        // view would have nothing to read again. The tile's own change signals still report them.
        case Role_winWidth: tile->setWinWidth(value.toInt()); return true;
        case Role_winHeight: tile->setWinHeight(value.toInt()); return true;
        case Role_ShowVideoInfo: tile->setShowVideoInfo(value.toBool()); break;
        case Role_ShowAudioInfo: tile->setShowAudioInfo(value.toBool()); break;
        case Role_VideoVisible: tile->setVideoVisible(value.toBool()); break;
        default: return false;
    }
    emit dataChanged(index, index, {role});
    // Visibility is the one role here that feeds a total, so the count is taken again after the
    // row's change is announced.
    if (role == Role_VideoVisible) checkVideoVisibleCount();
    return true;
}

QHash<int, QByteArray> VideoListModel::roleNames() const {
    return {{Role_FrameProvider, "videoFrameProvider"},
            {Role_MediaId, "mediaId"},
            {Role_RenderId, "renderId"},
            {Role_UserName, "userName"},
            {Role_UserId, "userId"},
            {Role_WillBeDelete, "willBeDelete"},
            {Role_winWidth, "winWidth"},
            {Role_winHeight, "winHeight"},
            {Role_Framerate, "framerate"},
            {Role_Bitrate, "bitrate"},
            {Role_ShowVideoInfo, "showVideoInfo"},
            {Role_ShowAudioInfo, "showAudioInfo"},
            {Role_VideoVisible, "videoVisible"}};
}

// The early return skips the recount as well. Adding or removing a row changes the size by one, so
// those paths get past it; changes of visibility within a row have to call checkVideoVisibleCount
// themselves.
void VideoListModel::setCount(int count) {
    if (m_nCount == count) return;
    m_nCount = count;
    emit countChanged(count);
    checkVideoVisibleCount();
}

void VideoListModel::setVideoVisibleCount(int count) {
    AssignIfChanged(m_nVideoVisibleCount, count, [this](int c) { emit videoVisibleCountChanged(c); });
}

// Counts from scratch rather than adjusting a running total, so the result does not depend on
// which rows changed. Null entries count as not visible.
void VideoListModel::checkVideoVisibleCount() {
    int visible = 0;
    for (const VideoInfo* tile : m_vecModelInfo) {
        if (tile && tile->videoVisible()) ++visible;
    }
    setVideoVisibleCount(visible);
}

VideoInfo* VideoListModel::getModelInfo(int index) const { return validRow(index) ? m_vecModelInfo[index] : nullptr; }

// Returns the first match in row order. One user can have several tiles with different media ids;
// use the overloads below to get a certain one or all of them.
VideoInfo* VideoListModel::getOneModelInfoById(qlonglong userId) const {
    for (VideoInfo* tile : m_vecModelInfo) {
        if (tile && tile->userId() == static_cast<qulonglong>(userId)) return tile;
    }
    return nullptr;
}

VideoInfo* VideoListModel::getModelInfoById(qlonglong userId, int mediaId) const {
    const int row = indexsByIdAndMediaId(userId, mediaId);
    return row < 0 ? nullptr : m_vecModelInfo[row];
}

QVector<VideoInfo*> VideoListModel::getModelInfoById(qlonglong userId) const {
    QVector<VideoInfo*> tiles;
    for (int row : indexsById(userId)) tiles.append(m_vecModelInfo[row]);
    return tiles;
}

// Rows come out in ascending order, which delModelInfoById relies on. The numbers hold only until
// the next insert, removal or move.
QVector<int> VideoListModel::indexsById(qlonglong id) const {
    QVector<int> rows;
    for (int row = 0; row < m_vecModelInfo.size(); ++row) {
        const VideoInfo* tile = m_vecModelInfo[row];
        if (tile && tile->userId() == static_cast<qulonglong>(id)) rows.append(row);
    }
    return rows;
}

// Gives the first matching row, or -1 when there is none; callers test for a negative value before
// using it as an index.
int VideoListModel::indexsByIdAndMediaId(qlonglong id, int mediaId) const {
    for (int row = 0; row < m_vecModelInfo.size(); ++row) {
        const VideoInfo* tile = m_vecModelInfo[row];
        if (tile && tile->userId() == static_cast<qulonglong>(id) && tile->mediaId() == mediaId) return row;
    }
    return -1;
}

// The new tile is a child of the model and gets copies of the template's values, so the caller
// keeps ownership of the template. The returned pointer stays owned by the model.
VideoInfo* VideoListModel::addModelInfo(const VideoInfo& info) {
    const int row = m_vecModelInfo.size();
    beginInsertRows(QModelIndex(), row, row);
    auto* tile = new VideoInfo(this);
    *tile = info;
    m_vecModelInfo.append(tile);
    endInsertRows();
    // Set after endInsertRows, so that a countChanged handler finds rowCount already in agreement.
    setCount(m_vecModelInfo.size());
    return tile;
}

bool VideoListModel::addModelInfo(uint resWidth, uint resHeight, unsigned char*) {
    const int row = m_vecModelInfo.size();
    beginInsertRows(QModelIndex(), row, row);
    auto* tile = new VideoInfo(this);
    tile->setResolution(resWidth, resHeight);
    m_vecModelInfo.append(tile);
    endInsertRows();
    setCount(m_vecModelInfo.size());
    return true;
}

// Every existing tile moves up one row, so row numbers obtained earlier no longer fit.
bool VideoListModel::addModelInfoAtFront(const VideoInfo& info) {
    beginInsertRows(QModelIndex(), 0, 0);
    auto* tile = new VideoInfo(this);
    *tile = info;
    m_vecModelInfo.prepend(tile);
    endInsertRows();
    setCount(m_vecModelInfo.size());
    return true;
}

// Writes one field through the tile's setter and then announces the role for that row. Roles
// without a case, such as Role_MediaId, return false and signal nothing.
bool VideoListModel::updateModelItem(int index, VideoInfoRoles role, const QVariant& value) {
    if (!validRow(index) || !m_vecModelInfo[index]) return false;
    VideoInfo* tile = m_vecModelInfo[index];
    switch (role) {
        case Role_UserName: tile->setUserName(value.toString()); break;
        case Role_UserId: tile->setUserId(value.toULongLong()); break;
        case Role_WillBeDelete: tile->setWillBeDelete(value.toBool()); break;
        case Role_ShowVideoInfo: tile->setShowVideoInfo(value.toBool()); break;
        case Role_ShowAudioInfo: tile->setShowAudioInfo(value.toBool()); break;
        case Role_Framerate: tile->setFramerate(value.toInt()); break;
        case Role_Bitrate: tile->setBitrate(value.toInt()); break;
        case Role_VideoVisible:
            tile->setVideoVisible(value.toBool());
            checkVideoVisibleCount();
            break;
        default: return false;
    }
    const QModelIndex at = createIndex(index, 0);
    emit dataChanged(at, at, {role});
    return true;
}

bool VideoListModel::updateModelItemByIdAndMideoId(qlonglong id, int mediaId, VideoInfoRoles role,
                                                   const QVariant& value) {
    const int row = indexsByIdAndMediaId(id, mediaId);
    return row >= 0 && updateModelItem(row, role, value);
}

// Assignment writes the tile's fields without their change signals, so dataChanged is what makes
// views read them again. The row keeps its tile object, and pointers to it stay valid.
bool VideoListModel::updateModelInfo(int index, const VideoInfo& info) {
    if (!validRow(index) || !m_vecModelInfo[index]) return false;
    *m_vecModelInfo[index] = info;
    const QModelIndex at = createIndex(index, 0);
    emit dataChanged(at, at,
                     {Role_FrameProvider, Role_MediaId, Role_RenderId, Role_WillBeDelete, Role_Framerate, Role_Bitrate,
                      Role_ShowVideoInfo, Role_ShowAudioInfo, Role_VideoVisible});
    return true;
}

// The caller must pass a valid row, as nothing is checked here. The tile is released after
// endRemoveRows, when the views have already let go of the row.
void VideoListModel::removeRow(int row, bool toCache) {
    beginRemoveRows(QModelIndex(), row, row);
    VideoInfo* tile = m_vecModelInfo[row];
    m_vecModelInfo.remove(row);
    endRemoveRows();
    if (tile) {
        if (toCache)
            m_vecModelDeleteCache.append(tile);
        else
            tile->deleteLater();
    }
    setCount(m_vecModelInfo.size());
}

bool VideoListModel::delModelInfo(int nIndex) {
    if (!validRow(nIndex)) return false;
    removeRow(nIndex, false);
    qDebug() << "&&&&&&&&&&&&&VideoListModel::delModelInfo";
    return true;
}

bool VideoListModel::delModelInfoByIdAndMediaId(qlonglong id, int mediaId) {
    const int row = indexsByIdAndMediaId(id, mediaId);
    if (row < 0) return false;
    // Marks the tile while its row still exists, so bound delegates can react to willBeDelete
    // before the row goes.
    updateModelItem(row, Role_WillBeDelete, true);
    delModelInfo(row);
    return true;
}

bool VideoListModel::delModelInfoById(qlonglong id) {
    const QVector<int> rows = indexsById(id);
    // Goes from the last row to the first, because a removal shifts the rows after it. With
    // matches at 1 and 3, removing 3 leaves 1 in place; the other way round, the second tile would
    // have slipped to row 2. No match also returns true.
    for (int i = rows.size() - 1; i >= 0; --i) {
        updateModelItem(rows[i], Role_WillBeDelete, true);
        delModelInfo(rows[i]);
    }
    return true;
}

// Sets the mark and leaves the row in place, still counted and found by the lookups; a later
// delete call has to remove it.
bool VideoListModel::delModelInfoByIdAndMediaIdDelay(qlonglong id, int mediaId) {
    const int row = indexsByIdAndMediaId(id, mediaId);
    return row >= 0 && updateModelItem(row, Role_WillBeDelete, true);
}

// The tile leaves the rows and the lookups but stays alive, so pointers to it remain usable until
// clearDelModelCache or clearModelInfo.
bool VideoListModel::delModelInfo2Cache(qlonglong id, int mediaId) {
    const int row = indexsByIdAndMediaId(id, mediaId);
    if (row < 0) return false;
    removeRow(row, true);
    qDebug() << "&&&&&&&&&&&&&VideoListModel::delModelInfo2Cache";
    return true;
}

void VideoListModel::clearDelModelCache() {
    for (VideoInfo* tile : m_vecModelDeleteCache) tile->deleteLater();
    m_vecModelDeleteCache.clear();
}

// Also run by the destructor. The reset makes views drop all rows at once, setCount(0) brings the
// visible count to zero as well, and the cached tiles go last.
void VideoListModel::clearModelInfo() {
    beginResetModel();
    for (VideoInfo* tile : m_vecModelInfo) {
        if (tile) tile->deleteLater();
    }
    m_vecModelInfo.clear();
    endResetModel();
    setCount(0);
    clearDelModelCache();
}

// Moving 0 to 2 turns A, B, C into B, C, A. Since no model signal is sent, row numbers used
// afterwards refer to the new order.
void VideoListModel::moveDrag(int srcIndex, int desIndex) {
    if (!validRow(srcIndex) || !validRow(desIndex) || srcIndex == desIndex) return;
    m_vecModelInfo.move(srcIndex, desIndex);
}

void VideoListModel::moveDirect(int srcIndex, int desIndex) {
    if (!validRow(srcIndex) || !validRow(desIndex) || srcIndex == desIndex) return;
    qDebug() << "%%%%%%%%%%%%%%%%srcIndex=" << srcIndex << " desIndex=" << desIndex;
    const int low = qMin(srcIndex, desIndex);
    const int high = qMax(srcIndex, desIndex);
    // Qt counts the destination as the row to insert before, in the numbering before the move. To
    // bring row 1 to row 3 it must be 4, hence high + 1; the vector's move takes the final
    // position, 3.
    beginMoveRows(QModelIndex(), low, low, QModelIndex(), high + 1);
    m_vecModelInfo.move(low, high);
    endMoveRows();
}
