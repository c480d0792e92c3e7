#include "pumpfactory/PumpFactory.h"

#include <vector>

#include "MainThreadPump.h"
#include "WorkThreadPump.h"

namespace pumpfactory {

namespace {
std::atomic<int> g_live_objects{0};

WorkThreadPump* AsWorkPump(commonutil::MsgPump* pump) {
    return pump->GetAbility() == commonutil::PA_WORK_THREAD ? static_cast<WorkThreadPump*>(pump) : nullptr;
}
}  // namespace

RV_INT32 PumpFactory::LiveObjectCount() { return g_live_objects.load(); }

PumpFactory::PumpFactory() : Component(g_live_objects) { m_registrar.RegistMsgHandler(&m_reaper); }

PumpFactory::~PumpFactory() {
    PumpMap pumps, dying, unjoined;
    std::map<commonutil::IMsgPump*, RV_UINT32> parents;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        pumps.swap(m_pumps);
        dying.swap(m_dying);
        m_dying_parent.clear();
        unjoined.swap(m_unjoined);
        parents.swap(m_fence_parents);
        // Fences still queued at a parent must never reach the reaper.
        for (auto& entry : parents) entry.first->RemoveMsgHandler(&m_reaper);
    }
    // No work thread may deliver into a pump while it is freed.
    for (PumpMap* map : {&pumps, &dying, &unjoined}) {
        for (auto& entry : *map) {
            if (WorkThreadPump* work = AsWorkPump(entry.second.get())) work->Stop();
        }
    }
    for (auto& entry : pumps) entry.second->commonutil::IMsgPumpBase::SetParent(nullptr);
    g_live_objects -= static_cast<RV_INT32>(pumps.size() + dying.size() + unjoined.size());
    pumps.clear();
    dying.clear();
    unjoined.clear();
}

void* PumpFactory::Face(REFIID riid) {
    return riid == IID_MsgPumpFactory ? static_cast<threadpump::IMsgPumpFactory*>(this) : nullptr;
}

bool PumpFactory::CreateMsgPump(commonutil::PumpAbility ability, commonutil::IMsgPump** out) {
    if (!out) return false;
    *out = nullptr;
    SweepUnjoined();
    std::unique_ptr<commonutil::MsgPump> pump;
    switch (ability) {
        case commonutil::PA_REPEATER: pump = std::make_unique<commonutil::MsgPump>(commonutil::PA_REPEATER); break;
        case commonutil::PA_MAIN_THREAD: pump = std::make_unique<MainThreadPump>(); break;
        case commonutil::PA_WORK_THREAD: pump = std::make_unique<WorkThreadPump>(); break;
        default: return false;
    }
    if (!pump->RegistMsgHandler(pump.get())) return false;
    if (ability == commonutil::PA_MAIN_THREAD) {
        commonutil::IMsgPump* root = nullptr;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            root = m_root;
        }
        if (!root || !pump->SetParent(root)) {
            pump->commonutil::IMsgPumpBase::SetParent(nullptr);
            return false;
        }
    }
    if (ability == commonutil::PA_WORK_THREAD && !static_cast<WorkThreadPump*>(pump.get())->Start()) return false;
    commonutil::IMsgPump* key = pump.get();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pumps[key] = std::move(pump);
    }
    ++g_live_objects;
    *out = key;
    return true;
}

bool PumpFactory::DestroyMsgPump(commonutil::IMsgPump** pp) {
    if (!pp || !*pp) return false;
    commonutil::IMsgPump* key = *pp;
    std::unique_ptr<commonutil::MsgPump> pump;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto found = m_pumps.find(key);
        if (found == m_pumps.end()) return false;
        pump = std::move(found->second);
        m_pumps.erase(found);
        // Its own table, with any reaper subscription and queued fence, goes with it.
        m_fence_parents.erase(key);
    }
    *pp = nullptr;
    SweepUnjoined();

    // Disabled at its parent at once: wrappers queued there for it are dropped.
    commonutil::IMsgPump* parent = dynamic_cast<commonutil::IMsgPump*>(pump->GetParent());
    pump->commonutil::IMsgPumpBase::SetParent(nullptr);

    WorkThreadPump* work = AsWorkPump(pump.get());
    if (work && !work->Stop()) {
        // Destroyed by a handler on its own thread: the thread ends after
        // that delivery and is joined by a later call from another thread.
        std::lock_guard<std::mutex> guard(m_lock);
        m_unjoined[key] = std::move(pump);
        return true;
    }
    if (!parent) {
        // Without a parent nothing delivers into it any more.
        FreePump(std::move(pump));
        return true;
    }

    // A delivery by the parent may be under way, even the one whose handler
    // destroys this pump. Free it on the parent's delivering thread, after
    // every post queued there now.
    RV_UINT32 reaper_id = m_reaper.GetHandlerIdentifier();
    commonutil::Message* fence = m_fence_pool.Alloc();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_dying[key] = std::move(pump);
        m_dying_parent[key] = parent;
        if (!fence) return true;  // freed with the factory
        if (m_fence_parents[parent]++ == 0) parent->AddMsgHandler(reaper_id, &m_reaper);
    }
    fence->message = reaper_id;
    fence->w = reinterpret_cast<WPARAM>(parent);
    fence->l = 0;
    fence->userdata = reinterpret_cast<RV_UINT>(key);
    if (!parent->PostToPump(reaper_id, reaper_id, fence, false)) {
        // A paused or stopped parent: the pump is freed with the factory.
        m_fence_pool.Free(fence);
        std::lock_guard<std::mutex> guard(m_lock);
        auto count = m_fence_parents.find(parent);
        if (count != m_fence_parents.end() && --count->second == 0) {
            parent->RemoveMsgHandler(&m_reaper);
            m_fence_parents.erase(count);
        }
    }
    return true;
}

bool PumpFactory::AdoptMsgPump(commonutil::IMsgPump* pump) {
    if (!pump) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    m_root = pump;
    return true;
}

size_t PumpFactory::PendingFreeCount() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_dying.size() + m_unjoined.size();
}

bool PumpFactory::Reaper::HandleProcess(commonutil::Message* fence) {
    if (fence) m_owner->Reap(fence);
    return true;
}

// Runs inside the former parent's delivery (fence->w is that parent).
void PumpFactory::Reap(commonutil::Message* fence) {
    commonutil::IMsgPump* key = reinterpret_cast<commonutil::IMsgPump*>(fence->userdata);
    commonutil::IMsgPump* parent = reinterpret_cast<commonutil::IMsgPump*>(fence->w);
    m_fence_pool.Free(fence);
    std::unique_ptr<commonutil::MsgPump> pump;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto found = m_dying.find(key);
        if (found != m_dying.end()) {
            pump = std::move(found->second);
            m_dying.erase(found);
            m_dying_parent.erase(key);
        }
        auto count = m_fence_parents.find(parent);
        if (count != m_fence_parents.end() && --count->second == 0) {
            // Only queues the removal: allowed inside the parent's delivery.
            parent->RemoveMsgHandler(&m_reaper);
            m_fence_parents.erase(count);
        }
    }
    if (pump) FreePump(std::move(pump));
}

void PumpFactory::FreePump(std::unique_ptr<commonutil::MsgPump> pump) {
    commonutil::IMsgPump* dead = pump.get();
    pump.reset();
    --g_live_objects;
    // Whatever waited for a fence through the freed pump can no longer be
    // delivered into: nothing delivers through a freed pump.
    std::vector<std::unique_ptr<commonutil::MsgPump>> orphans;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_fence_parents.erase(dead);
        for (auto it = m_dying_parent.begin(); it != m_dying_parent.end();) {
            if (it->second == dead) {
                orphans.push_back(std::move(m_dying[it->first]));
                m_dying.erase(it->first);
                it = m_dying_parent.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& orphan : orphans) FreePump(std::move(orphan));
}

void PumpFactory::SweepUnjoined() {
    std::vector<std::unique_ptr<commonutil::MsgPump>> joinable;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto it = m_unjoined.begin(); it != m_unjoined.end();) {
            if (!AsWorkPump(it->second.get())->IsOwnThread()) {
                joinable.push_back(std::move(it->second));
                it = m_unjoined.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& pump : joinable) {
        AsWorkPump(pump.get())->Stop();
        FreePump(std::move(pump));
    }
}

}  // namespace pumpfactory
