#pragma once
// Pump base over the pump type and the argument list of PostToPump.
#include <atomic>

#include "CommonUtil/Message.h"

namespace commonutil {

template <PumpType kType, class... PostArgs>
class IPump {
public:
    explicit IPump(PumpAbility ability) : m_ability(ability) {}
    virtual ~IPump() = default;
    IPump(const IPump&) = delete;
    IPump& operator=(const IPump&) = delete;

    virtual void Pause(bool is_pause) { m_is_pause.store(is_pause); }

    // Detaches from the current parent (its RemoveSubPump), then records
    // `pump` (null allowed) as the parent.
    virtual bool SetParent(IPump* pump) {
        IPump* old = m_parent_pump.load();
        if (old) old->RemoveSubPump(this);
        m_parent_pump.store(pump);
        return true;
    }

    virtual void RemoveSubPump(IPump* pump) = 0;
    virtual bool PostToPump(PostArgs... args) = 0;

    PumpAbility GetAbility() const { return m_ability; }
    bool IsPause() const { return m_is_pause.load(); }
    // The recorded parent; null when none.
    IPump* GetParent() const { return m_parent_pump.load(); }

protected:
    std::atomic<bool> m_is_pause{false};
    const PumpAbility m_ability;
    std::atomic<IPump*> m_parent_pump{nullptr};  // not owned
};

}  // namespace commonutil
