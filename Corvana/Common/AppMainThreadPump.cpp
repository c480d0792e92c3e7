/*
 * Turns a post from another thread into a queued signal, whose slot then handles the wrapper on
 * the thread this object lives in.
 */
#include "Common/AppMainThreadPump.h"

AppMainThreadPump::AppMainThreadPump(QObject* parent)
    : QObject(parent), commonutil::MsgPump(commonutil::PA_MAIN_THREAD) {
    // Without the registration a queued connection drops every emission.
    qRegisterMetaType<commonutil::Message*>("commonutil::Message*");
    connect(this, &AppMainThreadPump::msgSignal, this, &AppMainThreadPump::onMsg, Qt::QueuedConnection);
}

AppMainThreadPump::~AppMainThreadPump() = default;

bool AppMainThreadPump::PostToPump(unsigned msg_id, unsigned handler_id, commonutil::Message* param, bool) {
    if (!param || IsPause()) return false;
    commonutil::Message* wrapper = NewWrapper(msg_id, handler_id, param);
    if (!wrapper) return false;
    emit msgSignal(wrapper);
    return true;
}

// Pausing is tested when a message is posted, not here, where an already queued one arrives.
void AppMainThreadPump::onMsg(commonutil::Message* msg) {
    if (msg) HandleProcess(msg);
}
