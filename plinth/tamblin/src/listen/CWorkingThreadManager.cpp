/*
 * Passes one network layer, callback and allocator to both threads, so the callback can be entered
 * by the TCP and the UDP thread at the same time.
 */
#include "listen/CWorkingThreadManager.h"

CWorkingThreadManager::~CWorkingThreadManager() {
    m_UdpWorkingThread.Stop();
    m_TcpWorkingThread.Stop();
}

BOOL CWorkingThreadManager::Start(IWNetwork* pNetwork, INetworkMsgCallback* pCallback, NetMsgAllocator* pMsgAllocator) {
    m_TcpWorkingThread.Start(pNetwork, pCallback, pMsgAllocator);
    m_UdpWorkingThread.Start(pNetwork, pCallback, pMsgAllocator);
    return TRUE;
}

void CWorkingThreadManager::Stop() {
    m_TcpWorkingThread.Stop();
    m_UdpWorkingThread.Stop();
}
