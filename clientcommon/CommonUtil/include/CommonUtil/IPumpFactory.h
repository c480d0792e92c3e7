#pragma once
// The message-pump factory component: creates, destroys and adopts pumps.
// Created by class identifier CLSID_PumpFactory with interface IID_MsgPumpFactory.
#include "CommonUtil/IMsgPump.h"
#include "wbaselib/unknwn.h"

// {15FDE6D9-9E52-4AC2-9BD8-CB1A12CA9520}
constexpr _GUID CLSID_PumpFactory = {0x15fde6d9, 0x9e52, 0x4ac2, {0x9b, 0xd8, 0xcb, 0x1a, 0x12, 0xca, 0x95, 0x20}};
// {0A359973-BD48-4636-A85B-CD0CBB42435E}
constexpr _GUID IID_MsgPumpFactory = {0x0a359973, 0xbd48, 0x4636, {0xa8, 0x5b, 0xcd, 0x0c, 0xbb, 0x42, 0x43, 0x5e}};

namespace threadpump {

// Slots after IUnknown's three, in this order.
struct IMsgPumpFactory : public IUnknown {
    // Kept for the slot order; not called; false.
    virtual bool ReservedOperation1() = 0;
    // A new pump of the ability into *pump, already registered (it has a
    // handler identifier). PA_MAIN_THREAD needs an adopted root pump and is
    // put under it. False (and *pump null) on failure.
    virtual bool CreateMsgPump(commonutil::PumpAbility ability, commonutil::IMsgPump** pump) = 0;
    // Kept for the slot order; not called; false.
    virtual bool ReservedOperation2() = 0;
    // Takes a pump this factory created off its parent, stops it and frees it
    // once no post to it can still be delivered; *pump becomes null. False for
    // a pump the factory did not create.
    virtual bool DestroyMsgPump(commonutil::IMsgPump** pump) = 0;
    // Records the program's root pump (not owned): main-thread pumps deliver
    // through it. It must outlive the factory.
    virtual bool AdoptMsgPump(commonutil::IMsgPump* pump) = 0;

protected:
    ~IMsgPumpFactory() = default;
};

}  // namespace threadpump
