// Runs the meeting window's QML tests in qml/ over stand-ins of the meeting
// view proxy, the tile list, the screen-share view and the render item.
#include <QAbstractListModel>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQuickTest>

#include "Common/QmlGlobal.h"

// What a tile's frame provider tells QML.
class StubFrameProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(uint resWidth MEMBER resWidth NOTIFY changed)
    Q_PROPERTY(uint resHeight MEMBER resHeight NOTIFY changed)
    Q_PROPERTY(bool loading MEMBER loading NOTIFY changed)

public:
    using QObject::QObject;
    // A 16:9 picture size that is there from the start, so QML has a non-zero resolution without
    // any frame arriving.
    uint resWidth = 640;
    uint resHeight = 360;
    bool loading = false;

signals:
    void changed();
};

// One tile with fixed values. Its properties are constant and send no change signals, so a
// different tile means a different object, not an edited one.
class StubTile : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* videoFrameProvider MEMBER provider CONSTANT)
    Q_PROPERTY(QString userName MEMBER userName CONSTANT)
    Q_PROPERTY(qulonglong userId MEMBER userId CONSTANT)
    Q_PROPERTY(int mediaId MEMBER mediaId CONSTANT)
    Q_PROPERTY(int renderId MEMBER renderId CONSTANT)

public:
    // Derives every value from the index so that tests can predict it: tile 3 is "user3" with user
    // id 103 and render id 1003. The media id is 0 for all tiles. The provider is a child of the
    // tile and is destroyed with it.
    StubTile(int i, QObject* parent) : QObject(parent), provider(new StubFrameProvider(this)) {
        userName = QString("user%1").arg(i);
        userId = 100 + i;
        mediaId = 0;
        renderId = 1000 + i;
    }
    QObject* provider;
    QString userName;
    qulonglong userId;
    int mediaId;
    int renderId;
};

// Stands in for O_VideoListModel: n tiles with the real role names.
class StubVideoListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(int moves MEMBER moves NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;
    // Also serves as the getter of the count property, which is why the parent index has a
    // default. The list is flat, so the parent is ignored.
    int rowCount(const QModelIndex& = QModelIndex()) const override { return m_tiles.size(); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= m_tiles.size()) return QVariant();
        StubTile* t = m_tiles[index.row()];
        // These numbers must match the keys in roleNames(), since QML finds a value by name and
        // the model is then asked by number. The provider is wrapped as a plain QObject pointer,
        // the type its property has.
        switch (role) {
            case 257: return QVariant::fromValue<QObject*>(t->provider);
            case 258: return t->mediaId;
            case 259: return t->renderId;
            case 260: return t->userName;
            case 261: return t->userId;
            default: return QVariant();
        }
    }
    QHash<int, QByteArray> roleNames() const override {
        return {{257, "videoFrameProvider"}, {258, "mediaId"}, {259, "renderId"}, {260, "userName"}, {261, "userId"}};
    }
    // Replaces all tiles inside a model reset, so views drop their delegates' rows instead of
    // following single removals. The old tiles are deleted at once, and pointers obtained earlier
    // from getModelInfo() become invalid. The move counter is kept.
    Q_INVOKABLE void setTileCount(int n) {
        beginResetModel();
        qDeleteAll(m_tiles);
        m_tiles.clear();
        for (int i = 0; i < n; ++i) m_tiles << new StubTile(i, this);
        endResetModel();
        emit countChanged();
    }
    // An index outside the list gives null, which QML can test for, instead of an assertion in the
    // vector.
    Q_INVOKABLE QObject* getModelInfo(int index) const {
        return index >= 0 && index < m_tiles.size() ? m_tiles[index] : nullptr;
    }
    // Moves one tile so that it ends at row des. Invalid rows and a move onto itself are ignored
    // and not counted.
    Q_INVOKABLE void moveDirect(int src, int des) {
        if (src < 0 || des < 0 || src >= m_tiles.size() || des >= m_tiles.size() || src == des) return;
        // Qt wants the row before which the tile is inserted, counted before the move. Going down
        // therefore needs one more: 0 to 2 passes 3, while 2 to 0 passes 0. Without this a
        // downward move by one row would be refused as a move onto itself.
        beginMoveRows(QModelIndex(), src, src, QModelIndex(), des > src ? des + 1 : des);
        m_tiles.move(src, des);
        endMoveRows();
        ++moves;
        // The row count is unchanged, but the move counter shares this signal, and QML bindings on
        // it would otherwise stay stale.
        emit countChanged();
    }
    int moves = 0;

signals:
    void countChanged();

private:
    QVector<StubTile*> m_tiles;
};

// Stands in for O_MeetingRoomViewProxy: its properties and signals, and a
// count of every call the window makes.
class StubMeetingProxy : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString roomTitle MEMBER roomTitle NOTIFY roomTitleChanged)
    Q_PROPERTY(QString roomLayout MEMBER roomLayout NOTIFY roomLayoutChanged)
    Q_PROPERTY(
        QString roomLayoutBeforFullScreen MEMBER roomLayoutBeforFullScreen NOTIFY roomLayoutBeforFullScreenChanged)
    Q_PROPERTY(int audioState MEMBER audioState NOTIFY audioStateChanged)
    Q_PROPERTY(int videoState MEMBER videoState NOTIFY videoStateChanged)
    Q_PROPERTY(QObject* fullScreenVideoInfo MEMBER fullScreenVideoInfo NOTIFY fullScreenVideoInfoChanged)
    Q_PROPERTY(int closeCalls MEMBER closeCalls NOTIFY callsChanged)
    Q_PROPERTY(int micCalls MEMBER micCalls NOTIFY callsChanged)
    Q_PROPERTY(int cameraCalls MEMBER cameraCalls NOTIFY callsChanged)
    Q_PROPERTY(int adjustCalls MEMBER adjustCalls NOTIFY callsChanged)
    Q_PROPERTY(QVariantMap lastAdjust MEMBER lastAdjust NOTIFY callsChanged)

public:
    using QObject::QObject;
    Q_INVOKABLE void onClose() {
        ++closeCalls;
        emit callsChanged();
    }
    // As the real proxy: the request puts the button into "applying".
    Q_INVOKABLE void onMic() {
        ++micCalls;
        // Going through the property system emits the change signal when the value differs, and a
        // plain assignment would not. State 0 becomes 1, and any other state returns to 0.
        setProperty("audioState", audioState == 0 ? 1 : 0);
        emit callsChanged();
    }
    Q_INVOKABLE void onCamera() {
        ++cameraCalls;
        // The same rule as for the microphone, kept in a separate state and counter.
        setProperty("videoState", videoState == 0 ? 1 : 0);
        emit callsChanged();
    }
    Q_INVOKABLE void adjustVideoRes(QVariantMap param) {
        ++adjustCalls;
        // Just the latest request is kept. A test that needs to know how many there were reads the
        // counter.
        lastAdjust = param;
        emit callsChanged();
    }
    // Lets a QML test raise the proxy's signal through an ordinary call, as messageBox() does for
    // the other one.
    Q_INVOKABLE void showUi(bool show) { emit signalShowUi(show); }
    Q_INVOKABLE void messageBox(QString title, QString text) { emit signalMessageBoxInformation(title, text); }
    // Zeroes the four counters but leaves lastAdjust and the button states as they are. The
    // members are assigned directly, so the shared signal has to be emitted by hand.
    Q_INVOKABLE void resetCalls() {
        closeCalls = micCalls = cameraCalls = adjustCalls = 0;
        emit callsChanged();
    }

    QString roomTitle = QString::fromUtf8("例会(会议室号：100200)");
    // The layout a meeting begins with, the same value the presenter tests expect after each new
    // entry.
    QString roomLayout = "comLayoutWelcome";
    QString roomLayoutBeforFullScreen;
    int audioState = 0;
    int videoState = 0;
    QObject* fullScreenVideoInfo = nullptr;
    int closeCalls = 0, micCalls = 0, cameraCalls = 0, adjustCalls = 0;
    QVariantMap lastAdjust;

signals:
    void roomTitleChanged();
    void roomLayoutChanged();
    void roomLayoutBeforFullScreenChanged();
    void audioStateChanged();
    void videoStateChanged();
    void fullScreenVideoInfoChanged();
    void callsChanged();
    void signalShowUi(bool show);
    void signalMessageBoxInformation(QString title, QString message);
};

class StubVncData : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* vncVideoInfo MEMBER vncVideoInfo CONSTANT)

public:
    // Tile number 9 gives the shared screen recognisable values: "user9", user id 109, render id
    // 1009.
    StubVncData(QObject* parent) : QObject(parent), vncVideoInfo(new StubTile(9, this)) {}
    QObject* vncVideoInfo;
};

// The render item's QML face; drawing is not what these tests look at.
class StubRenderItem : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QObject* frameProvider MEMBER frameProvider NOTIFY changed)
    Q_PROPERTY(bool pause MEMBER pause NOTIFY changed)

public:
    QObject* frameProvider = nullptr;
    bool pause = false;

signals:
    void changed();
};

class MeetingTestSetup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath("qrc:/");
        engine->addImportPath("qrc:/res/");
        engine->addImportPath("qrc:/res/qml/");
        // Registered under the module and name that the window's QML imports, so the window gets
        // this item without a change to its source.
        qmlRegisterType<StubRenderItem>("Controls", 1, 0, "VideoRenderItem");
        QQmlContext* root = engine->rootContext();
        root->setContextProperty("O_QmlGlobal", new QmlGlobal(engine));
        root->setContextProperty("O_MeetingRoomViewProxy", new StubMeetingProxy(engine));
        root->setContextProperty("O_VideoListModel", new StubVideoListModel(engine));
        root->setContextProperty("O_VncData", new StubVncData(engine));
    }
};

// Generates main() and passes it the setup object, so no main of our own may be added here.
QUICK_TEST_MAIN_WITH_SETUP(corvana_meeting_qml, MeetingTestSetup)

#include "meeting_qml_test.moc"
