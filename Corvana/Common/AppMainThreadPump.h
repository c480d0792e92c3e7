#pragma once
// The root pump: carries every pump message of the meeting logic onto the GUI
// thread. Built on the GUI thread before the application starts and destroyed
// last; it has no parent.
#include <QObject>

#include "CommonUtil/MsgPump.h"

Q_DECLARE_METATYPE(commonutil::Message*)

class AppMainThreadPump : public QObject, public commonutil::MsgPump {
    Q_OBJECT

public:
    explicit AppMainThreadPump(QObject* parent = nullptr);
    ~AppMainThreadPump() override;

    // Any thread. False for a null payload, while paused, or when no wrapper
    // can be had; otherwise the wrapped post is queued to the GUI thread and
    // true returned at once. `wait` has no effect.
    bool PostToPump(unsigned msg_id, unsigned handler_id, commonutil::Message* param, bool wait) override;

signals:
    void msgSignal(commonutil::Message* msg);

public slots:
    // GUI thread: delivers the wrapper and gives it back to the pool.
    void onMsg(commonutil::Message* msg);
};
