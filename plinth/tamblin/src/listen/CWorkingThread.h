#pragma once
// A thread that takes the socket events of the sockets whose notify target
// names it and hands each to a callback: message 201 names a TCP socket,
// 202 a UDP socket (lParam = the socket), 199 stops it.
#include <atomic>

#include "config/TransportPools.h"
#include "wbaselib/WThread.h"

struct IWNetwork;
class INetworkMsgCallback;

constexpr RV_UINT32 WORKING_MSG_TCP = 201;
constexpr RV_UINT32 WORKING_MSG_UDP = 202;

class CWorkingThread : public WBASELIB::WThread {
public:
    CWorkingThread() = default;
    // Stops and joins the thread when it still runs.
    ~CWorkingThread() override;

    // FALSE when any argument is null; otherwise starts the thread and
    // returns TRUE. The network layer and the callback are borrowed and must
    // outlive Stop. The thread queues its messages in its own pool; the
    // configuration's pool is accepted for the callers' sake.
    BOOL Start(IWNetwork* pNetwork, INetworkMsgCallback* pCallback, NetMsgAllocator* pMsgAllocator);
    // Clears the pause, posts 199, stops and joins. Harmless when not running.
    void Stop();

    // Targets for the network layer: message 201 / 202 with the socket.
    void GetTcpNotify(WBASE_NOTIFY& notify);
    void GetUdpNotify(WBASE_NOTIFY& notify);

    // A paused thread holds its remaining messages until Pause(FALSE).
    // Any thread.
    void Pause(BOOL bPause) { m_bPause.store(bPause); }

protected:
    RV_UINT32 ThreadProcEx() override;

private:
    void DrainTcp(RV_UINT32 sock);
    void DrainUdp(RV_UINT32 sock);

    std::atomic<BOOL> m_bPause{FALSE};
    INetworkMsgCallback* m_pCallback = nullptr;
    IWNetwork* m_pNetwork = nullptr;
};
