#pragma once
// Utilities published to every QML file as "O_QmlGlobal". GUI thread.
#include <QObject>
#include <QString>
#include <QVariant>

class QWindow;
class QmlGlobalPrivate;

class QmlGlobal : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString productVersion READ productVersion WRITE setProductVersion NOTIFY productVersionChanged)
    Q_PROPERTY(bool extendFrameEnable READ extendFrameEnable WRITE setExtendFrameEnable NOTIFY extendFrameEnableChanged)

public:
    explicit QmlGlobal(QObject* parent = nullptr);
    ~QmlGlobal() override;

    QString productVersion() const;
    void setProductVersion(const QString& version);
    bool extendFrameEnable() const;
    void setExtendFrameEnable(bool enable);

    Q_INVOKABLE bool timeFormat();
    Q_INVOKABLE QVariant curCursorPos();
    Q_INVOKABLE QVariant curScreenAvailableArea(QString sreenName);
    Q_INVOKABLE QVariant allScreenArea();
    Q_INVOKABLE bool addExtendFrame(QWindow* pWin);
    // Appends text and "\r\n" to the file. Only a path inside the data
    // directory (setLogDirectory) is written; anything else gives false.
    Q_INVOKABLE bool writeLog2LocalFile(QString logFilPath, QString text);

    // The one directory writeLog2LocalFile may write in; empty refuses all.
    void setLogDirectory(const QString& dir);

signals:
    void productVersionChanged(QString productVersion);
    void extendFrameEnableChanged(bool enable);

private:
    QmlGlobalPrivate* d_ptr;
};
