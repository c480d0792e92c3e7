/*
 * Gives QML the cursor position, screen areas, two notifying properties and a file append limited
 * to one directory. The property values and the log directory live in a private object that the
 * public object owns. writeLog2LocalFile depends on an earlier setLogDirectory call with an
 * existing directory; until then it refuses every path.
 */
#include "Common/QmlGlobal.h"

#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSysInfo>

#include "Common/PropertyUtil.h"

class QmlGlobalPrivate {
public:
    explicit QmlGlobalPrivate(QmlGlobal* q) : m_qtr(q) {}
    QmlGlobal* m_qtr;
    QString m_strProduceVersion;
    bool m_bExtendFrameEnable = false;
    QString m_logDir;
};

QmlGlobal::QmlGlobal(QObject* parent) : QObject(parent), d_ptr(new QmlGlobalPrivate(this)) {
    setProductVersion(QSysInfo::productVersion());
    qDebug() << " QmlGlobal::ProduceVersion=" << d_ptr->m_strProduceVersion;
}

QmlGlobal::~QmlGlobal() { delete d_ptr; }

QString QmlGlobal::productVersion() const { return d_ptr->m_strProduceVersion; }

void QmlGlobal::setProductVersion(const QString& version) {
    AssignIfChanged(d_ptr->m_strProduceVersion, version, [this](const QString& v) { emit productVersionChanged(v); });
}

bool QmlGlobal::extendFrameEnable() const { return d_ptr->m_bExtendFrameEnable; }

void QmlGlobal::setExtendFrameEnable(bool enable) {
    AssignIfChanged(d_ptr->m_bExtendFrameEnable, enable, [this](bool v) { emit extendFrameEnableChanged(v); });
}

bool QmlGlobal::timeFormat() { return true; }

QVariant QmlGlobal::curCursorPos() {
    const QPoint pos = QCursor::pos();
    QVariantMap map;
    map["x"] = pos.x();
    map["y"] = pos.y();
    return map;
}

// Screens are matched by exact name; an unknown name gives a null QRect, of width and height 0,
// rather than an invalid QVariant.
QVariant QmlGlobal::curScreenAvailableArea(QString sreenName) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == sreenName) return screen->availableGeometry();
    }
    return QRect();
}

QVariant QmlGlobal::allScreenArea() {
    QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->virtualGeometry() : QRect();
}

bool QmlGlobal::addExtendFrame(QWindow*) { return false; }

void QmlGlobal::setLogDirectory(const QString& dir) {
    // canonicalPath resolves links and ".." and is empty for a directory that does not exist, so
    // the directory must be there before this call or all writes stay refused.
    d_ptr->m_logDir = dir.isEmpty() ? QString() : QDir(dir).canonicalPath();
}

bool QmlGlobal::writeLog2LocalFile(QString logFilPath, QString text) {
    // QML may be handed any path; only the data directory is ours to write.
    if (d_ptr->m_logDir.isEmpty()) {
        qDebug() << "QmlGlobal::writeLog2LocalFile: no data directory, refused";
        return false;
    }
    const QFileInfo info(logFilPath);
    const QString parent = info.absoluteDir().canonicalPath();
    // The added slash keeps a sibling out: with /data/log set, /data/log2 shares the prefix but
    // does not start with /data/log/. Only the parent path was resolved, so a link as the last
    // part is refused separately.
    if (parent.isEmpty() || !(parent == d_ptr->m_logDir || parent.startsWith(d_ptr->m_logDir + "/")) ||
        info.fileName().isEmpty() || info.isSymLink()) {
        qDebug() << "QmlGlobal::writeLog2LocalFile: outside the data directory, refused:" << logFilPath;
        return false;
    }
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::Append | QIODevice::Text | QIODevice::WriteOnly)) return false;
    file.write(text.toUtf8());
    file.write("\r\n");
    file.close();
    return true;
}
