#pragma once
// The meeting manager stand-in: holds nothing and does no work; the client
// stops it (slot 13), uninitialises it (slot 8) and releases it. It counts
// live objects and the ones that went after that orderly shut-down.
// Reference-counted, created with one reference; any thread.
#include <atomic>

#include "MeetingCore/IMeetingManager.h"
#include "standinentry/StandinComponent.h"

namespace meetingmanager {

class MeetingManager final : public standinentry::Component<meetingcore::IMeetingManager> {
public:
    MeetingManager();

    bool ReservedOperation3() override { return false; }
    bool ReservedOperation4() override { return false; }
    bool ReservedOperation5() override { return false; }
    bool ReservedOperation6() override { return false; }
    bool ReservedOperation7() override { return false; }
    void UnInit() override;
    bool ReservedOperation9() override { return false; }
    bool ReservedOperation10() override { return false; }
    bool ReservedOperation11() override { return false; }
    bool ReservedOperation12() override { return false; }
    void Stop() override;

    // Managers of this library alive in the process.
    static RV_INT32 LiveObjectCount();
    // Managers freed after Stop and then UnInit.
    static RV_INT32 OrderlyShutdownCount();

private:
    ~MeetingManager() override;
    void* Face(REFIID riid) override;

    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_uninited_after_stop{false};
};

}  // namespace meetingmanager
