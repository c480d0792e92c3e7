#pragma once
// Stand-in for the outside message-pump factory: work-thread pumps with their
// own thread, repeaters, and main-thread pumps delivering through the adopted
// root pump. Reference-counted; created with one reference.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "CommonUtil/IPumpFactory.h"
#include "CommonUtil/MsgPump.h"
#include "standinentry/StandinComponent.h"

namespace pumpfactory {

// Never aggregated: the non-delegating face answers for the factory itself.
// The last release stops and frees every pump the factory still holds.
class PumpFactory final : public standinentry::Component<threadpump::IMsgPumpFactory> {
public:
    PumpFactory();

    bool ReservedOperation1() override { return false; }
    bool CreateMsgPump(commonutil::PumpAbility ability, commonutil::IMsgPump** pump) override;
    bool ReservedOperation2() override { return false; }
    bool DestroyMsgPump(commonutil::IMsgPump** pump) override;
    bool AdoptMsgPump(commonutil::IMsgPump* pump) override;

    // Pumps taken off their parent whose memory waits until no post can arrive.
    size_t PendingFreeCount();
    // Factories and pumps of this library alive in the process.
    static RV_INT32 LiveObjectCount();

private:
    // Frees a destroyed pump on its former parent's delivering thread, after
    // every post that was queued to it before the destroy.
    class Reaper : public commonutil::IMsgHandler {
    public:
        explicit Reaper(PumpFactory* owner) : m_owner(owner) {}
        bool HandleProcess(commonutil::Message* fence) override;

    private:
        PumpFactory* m_owner;
    };

    ~PumpFactory() override;
    void* Face(REFIID riid) override;

    typedef std::map<commonutil::IMsgPump*, std::unique_ptr<commonutil::MsgPump>> PumpMap;

    // Frees the pump, then every dying pump whose fence was to come through it.
    void FreePump(std::unique_ptr<commonutil::MsgPump> pump);
    void Reap(commonutil::Message* fence);
    void SweepUnjoined();

    // Guards the members below. Held around a parent's AddMsgHandler and
    // RemoveMsgHandler (which only queue) and never while a pump delivers.
    std::mutex m_lock;
    PumpMap m_pumps;  // alive, handed out
    PumpMap m_dying;  // detached, each waiting for its fence at the former parent
    std::map<commonutil::IMsgPump*, commonutil::IMsgPump*> m_dying_parent;  // dying pump -> that parent
    PumpMap m_unjoined;  // work pumps destroyed from their own thread, joined later
    // Parents where the reaper is subscribed, with the fences still queued there.
    std::map<commonutil::IMsgPump*, RV_UINT32> m_fence_parents;
    commonutil::IMsgPump* m_root = nullptr;
    Reaper m_reaper{this};
    commonutil::MsgPump m_registrar{commonutil::PA_REPEATER};  // gives the reaper its identifier
    WBASELIB::WElementAllocator<commonutil::Message> m_fence_pool{16};
};

}  // namespace pumpfactory
