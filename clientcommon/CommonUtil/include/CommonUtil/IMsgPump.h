#pragma once
// The message pump interface: posting plus subscriptions of handlers.
#include "CommonUtil/IMsgHandler.h"
#include "CommonUtil/IPump.h"

namespace commonutil {

// PostToPump(msg_id, handler_id, param, wait): handler_id 0 reaches every
// handler subscribed to msg_id, any other value only that handler.
typedef IPump<PUMP_TYPE_MSG, unsigned, unsigned, Message*, bool> IMsgPumpBase;

class IMsgPump : public IMsgPumpBase {
public:
    explicit IMsgPump(PumpAbility ability) : IMsgPumpBase(ability) {}
    ~IMsgPump() override = default;

    virtual bool RegistMsgHandler(IMsgHandler* msg_handler) = 0;
    virtual bool AddMsgHandler(RV_UINT32 msg_id, IMsgHandler* msg_handler) = 0;
    virtual void RemoveMsgHandler(IMsgHandler* msg_handler) = 0;
    virtual void RemoveMsgHandler(RV_UINT32 msg_id) = 0;
    virtual void RemoveAllMsgHandler() = 0;
};

}  // namespace commonutil
