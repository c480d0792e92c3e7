#pragma once
// The program's single QML engine; created and owned by RvGuiApplication.
#include <QQmlApplicationEngine>

class QmlGlobal;

class RvQmlEngine : public QQmlApplicationEngine {
    Q_OBJECT

public:
    explicit RvQmlEngine(QObject* parent = nullptr);
    ~RvQmlEngine() override;

    // Owned by the engine as Qt parent.
    QmlGlobal* qmlGlobal() const { return m_pQmlGlobal; }

private:
    QmlGlobal* m_pQmlGlobal = nullptr;
};
