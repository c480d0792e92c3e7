#pragma once
// The tile list behind the meeting window's video layouts, published as
// "O_VideoListModel". Each tile is a Qt child of the model; a removed tile is
// deleted later (deferred delete), so bound delegates and frames already
// queued to it still meet a live object. GUI thread only.
#include <QAbstractListModel>
#include <QVector>

class VideoInfo;

class VideoListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(int videoVisibleCount READ videoVisibleCount WRITE setVideoVisibleCount NOTIFY videoVisibleCountChanged)

public:
    enum VideoInfoRoles {
        Role_FrameProvider = Qt::UserRole + 1,  // 257
        Role_MediaId,
        Role_RenderId,
        Role_UserName,
        Role_UserId,
        Role_WillBeDelete,
        Role_winWidth,
        Role_winHeight,
        Role_Framerate,
        Role_Bitrate,
        Role_ShowVideoInfo,
        Role_ShowAudioInfo,
        Role_VideoVisible,  // 269
    };
    Q_ENUM(VideoInfoRoles)

    explicit VideoListModel(QObject* parent = nullptr);
    ~VideoListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_nCount; }
    void setCount(int count);
    int videoVisibleCount() const { return m_nVideoVisibleCount; }
    void setVideoVisibleCount(int count);

    // Null outside the rows.
    Q_INVOKABLE VideoInfo* getModelInfo(int index) const;
    QVector<VideoInfo*> getModelInfo() const { return m_vecModelInfo; }
    Q_INVOKABLE VideoInfo* getOneModelInfoById(qlonglong userId) const;
    VideoInfo* getModelInfoById(qlonglong userId, int mediaId) const;
    QVector<VideoInfo*> getModelInfoById(qlonglong userId) const;
    QVector<int> indexsById(qlonglong id) const;
    int indexsByIdAndMediaId(qlonglong id, int mediaId) const;
    VideoInfo* getFirstButLocal() const { return nullptr; }

    // Appends a tile assigned from the template; returns it.
    VideoInfo* addModelInfo(const VideoInfo& info);
    // The frame pointer is not used.
    Q_INVOKABLE bool addModelInfo(uint resWidth, uint resHeight, unsigned char* frameData = nullptr);
    bool addModelInfoAtFront(const VideoInfo& info);

    bool updateModelItem(int index, VideoInfoRoles role, const QVariant& value);
    bool updateModelItemByIdAndMideoId(qlonglong id, int mediaId, VideoInfoRoles role, const QVariant& value);
    bool updateModelInfo(int index, const VideoInfo& info);

    Q_INVOKABLE bool delModelInfo(int nIndex);
    bool delModelInfoByIdAndMediaId(qlonglong id, int mediaId);
    bool delModelInfoById(qlonglong id);
    bool delModelInfoByIdAndMediaIdDelay(qlonglong id, int mediaId);
    bool delModelInfo2Cache(qlonglong id, int mediaId);
    void clearDelModelCache();
    void clearModelInfo();

    // Moves without telling the views.
    Q_INVOKABLE void moveDrag(int srcIndex, int desIndex);
    Q_INVOKABLE void moveDirect(int srcIndex, int desIndex);

signals:
    void countChanged(int count);
    void videoVisibleCountChanged(int videoVisibleCount);

private:
    bool validRow(int row) const { return row >= 0 && row < m_vecModelInfo.size(); }
    void checkVideoVisibleCount();
    // Removes the row; the tile goes to the cache or to deferred delete.
    void removeRow(int row, bool toCache);

    QVector<VideoInfo*> m_vecModelInfo;
    QVector<VideoInfo*> m_vecModelDeleteCache;
    qint32 m_nCount = 0;
    qint32 m_nVideoVisibleCount = 0;
};
