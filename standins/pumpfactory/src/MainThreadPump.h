#pragma once
// The factory's main-thread pump: delivers on the GUI thread by forwarding
// every post, wrapped, to the adopted root pump under its own identifier.
#include "CommonUtil/MsgPump.h"

namespace pumpfactory {

class MainThreadPump : public commonutil::MsgPump {
public:
    MainThreadPump() : commonutil::MsgPump(commonutil::PA_MAIN_THREAD) {}

    // False without a parent or when the parent refuses.
    bool PostToPump(unsigned msg_id, unsigned handler_id, commonutil::Message* param, bool wait) override {
        return ForwardToParent(msg_id, handler_id, param, wait);
    }
};

}  // namespace pumpfactory
