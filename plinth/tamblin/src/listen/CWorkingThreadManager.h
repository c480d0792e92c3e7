#pragma once
// The component's pair of working threads: one takes the events of TCP
// sockets, the other those of UDP sockets.
#include "listen/CWorkingThread.h"

class CWorkingThreadManager {
public:
    CWorkingThreadManager() = default;
    // Stops the threads still running (UDP first, as they are destroyed).
    ~CWorkingThreadManager();
    CWorkingThreadManager(const CWorkingThreadManager&) = delete;
    CWorkingThreadManager& operator=(const CWorkingThreadManager&) = delete;

    // Starts the TCP thread, then the UDP thread; TRUE.
    BOOL Start(IWNetwork* pNetwork, INetworkMsgCallback* pCallback, NetMsgAllocator* pMsgAllocator);
    // Stops the TCP thread, then the UDP thread.
    void Stop();

    // The TCP thread's message-201 target and the UDP thread's message-202 target.
    void GetTcpNotify(WBASE_NOTIFY& notify) { m_TcpWorkingThread.GetTcpNotify(notify); }
    void GetUdpNotify(WBASE_NOTIFY& notify) { m_UdpWorkingThread.GetUdpNotify(notify); }
    void GetNotify(WBASE_NOTIFY& tcp, WBASE_NOTIFY& udp) {
        GetTcpNotify(tcp);
        GetUdpNotify(udp);
    }

    CWorkingThread& TcpThread() { return m_TcpWorkingThread; }
    CWorkingThread& UdpThread() { return m_UdpWorkingThread; }

private:
    CWorkingThread m_TcpWorkingThread;
    CWorkingThread m_UdpWorkingThread;
};
