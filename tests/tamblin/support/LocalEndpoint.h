#pragma once
// An endpoint built straight from the session classes over the stand-in
// network layer: its own TCP working thread and manager thread.
#include "ManagerEndpoint.h"
#include "timer/TimerManager.h"

namespace sessiontest {

class LocalEndpoint : public ManagerEndpoint {
public:
    LocalEndpoint() {
        StartSessions(std::make_unique<Worker>(this, true, false), nullptr, nullptr);
        // The sessions are ready before their threads run.
        StartThreads();
    }
};

}  // namespace sessiontest
