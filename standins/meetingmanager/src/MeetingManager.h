#pragma once
// The meeting manager stand-in: holds nothing and does no work; the client
// stops it (slot 13), uninitialises it (slot 8) and releases it. It counts
// live objects and the ones that went after that orderly shut-down.
// Reference-counted, created with one reference; any thread.
#include <atomic>

#include "INonDelegatingUnknown.h"
#include "MeetingCore/IMeetingManager.h"

namespace meetingmanager {

class MeetingManager final : public meetingcore::IMeetingManager, public INonDelegatingUnknown {
public:
    MeetingManager();
    MeetingManager(const MeetingManager&) = delete;
    MeetingManager& operator=(const MeetingManager&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT NonDelegatingQueryInterface(REFIID riid, void** object) override { return QueryInterface(riid, object); }
    ULONG NonDelegatingAddRef() override { return AddRef(); }
    ULONG NonDelegatingRelease() override { return Release(); }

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
    ~MeetingManager();

    std::atomic<ULONG> m_refs{1};
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_uninited_after_stop{false};
};

}  // namespace meetingmanager
