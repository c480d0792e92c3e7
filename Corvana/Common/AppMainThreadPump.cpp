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
    commonutil::Message* wrapper = NewMessage();
    if (!wrapper) return false;
    wrapper->message = msg_id;
    wrapper->w = handler_id;
    wrapper->l = 0;
    wrapper->userdata = reinterpret_cast<RV_UINT>(param);
    emit msgSignal(wrapper);
    return true;
}

void AppMainThreadPump::onMsg(commonutil::Message* msg) {
    if (msg) HandleProcess(msg);
}
