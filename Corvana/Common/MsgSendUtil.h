#pragma once
// One-way view messages (msg, w, l) from a presenter to its view proxy's
// onMessage slot, always queued: the slot runs in a later turn of the view's
// thread, in sending order. A message sent while no view is connected is lost.
#include <QDebug>
#include <QMetaObject>

#include "Common/MsgSender.h"
#include "CommonUtil/SingleObject.h"

template <class View>
class MsgSendUtil : public commonutil::SingleObject<MsgSendUtil<View>> {
public:
    // Drops any earlier connection first. False (and a log line) when the
    // view is null or has no onMessage slot.
    bool init(View* view) {
        unInit();
        if (!view) {
            qDebug() << "MsgSendUtil::init: no view";
            return false;
        }
        connection = QObject::connect(&sender, SIGNAL(sendSingle(unsigned int, unsigned int, long long)), view,
                                      SLOT(onMessage(unsigned int, unsigned int, long long)), Qt::QueuedConnection);
        if (!connection) {
            qDebug() << "MsgSendUtil::init: connecting to the view failed";
            return false;
        }
        return true;
    }

    void sendMsg(unsigned msg, unsigned w, unsigned long long l) { sender.send(msg, w, static_cast<qlonglong>(l)); }

    void unInit() {
        if (connection) QObject::disconnect(connection);
        connection = QMetaObject::Connection();
    }

private:
    MsgSender sender;
    QMetaObject::Connection connection;
};
