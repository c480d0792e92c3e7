#pragma once
// The sending end of the presenter-to-view channel.
#include <QObject>

class MsgSender : public QObject {
    Q_OBJECT

public:
    MsgSender() : QObject(nullptr) {}
    void send(unsigned msg, unsigned w, qlonglong l) { emit sendSingle(msg, w, l); }

signals:
    void sendSingle(uint msg, uint w, qlonglong l);
};
