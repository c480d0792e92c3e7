#pragma once
// The KCP flush thread: a session that hands data to its engine asks for an
// update at once (message 200, lParam = the session id) instead of waiting
// for the manager's next 10 ms pass. It waits in 10 ms slices.
#include <functional>

#include "wbaselib/WThread.h"

constexpr RV_UINT32 KCP_FLUSH_MSG_UPDATE = 200;

class KcpFlsuhThread : public WBASELIB::WThread {
public:
    // Called on this thread with the session id of every message.
    explicit KcpFlsuhThread(std::function<void(RV_UINT16)> update) : m_update(std::move(update)) {}
    // Stops and joins the thread when it still runs.
    ~KcpFlsuhThread() override;

    BOOL Start();
    void Stop();

    RV_UINT32 ThreadProcEx() override;

private:
    std::function<void(RV_UINT16)> m_update;
};
