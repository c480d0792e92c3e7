/*
 * Gathers the framework services and wires them into the packet writer and server selector, which
 * the sessions reach through the base class's pointers and callbacks. Init acquires the services
 * first and starts the selector last; Release goes the other way, stopping the users before
 * dropping what they were given.
 */
#include "config/CGlobalConfig.h"

#include "IComponentFactory.h"
#include "IMemoryAllocator.h"
#include "ITimerAllocator.h"
#include "IWNetwork.h"

namespace {
constexpr RV_UINT32 kPoolGrowth = 100;

template <class T>
HRESULT QueryService(IComponentFactory* pFactory, REFIID iid, T** pp) {
    // A start that failed earlier may have left a reference behind.
    if (*pp != nullptr) (*pp)->Release();
    *pp = nullptr;
    HRESULT hr = pFactory->QueryInterface(iid, reinterpret_cast<void**>(pp));
    // Success with a null pointer becomes a failure, so Init never goes on with a missing service.
    if (SUCCEEDED(hr) && *pp == nullptr) hr = E_NOINTERFACE;
    return hr;
}

// A null pointer passes the earlier result through: if only the network was obtained and its
// Release gives 2, the final result stays 2.
template <class T>
ULONG ReleaseService(T*& p, ULONG last) {
    if (p == nullptr) return last;
    ULONG count = p->Release();
    p = nullptr;
    return count;
}
}  // namespace

CGlobalConfig::CGlobalConfig() : m_EventAllocator(kPoolGrowth), m_NetMsgAllocator(kPoolGrowth) {
    // These pointers and the lambdas' captured this refer into the object itself, which is why it
    // must not be copied.
    m_pMsgWriter = &m_MsgWriter;
    m_pEventAllocator = &m_EventAllocator;
    m_bRunServer = FALSE;
    // Servers with a ping result, best first (the connector sorts again for
    // the servers measured later).
    sortServers = [this](const char* szLink, RV_UINT32 dwMask, ServerAddrList& out) {
        return m_ServerSelector.ParseAndSortServer(szLink, out, dwMask, FALSE);
    };
    updateAbleConnected = [this](const ServerAddrItem& item, BOOL bAbleConnected) {
        // The selector works on a copy, so the caller's const item stays unchanged.
        ServerAddrItem copy = item;
        m_ServerSelector.UpdateAbleConnected(copy, bAbleConnected);
    };
}

CGlobalConfig::~CGlobalConfig() {
    // The selector was lent the message pool, so its thread must end before the pools are cleared.
    m_ServerSelector.StopThread();
    m_EventAllocator.Clear();
    m_NetMsgAllocator.Clear();
}

HRESULT CGlobalConfig::Init(IComponentFactory* pFactory, BOOL bRunServer) {
    if (pFactory == nullptr) return E_POINTER;
    HRESULT hr = QueryService(pFactory, IID_IWNetwork, &m_pNetwork);
    if (FAILED(hr)) return hr;
    hr = QueryService(pFactory, IID_IMemoryAllocator, &m_pMemoryAllocator);
    if (FAILED(hr)) return hr;
    hr = QueryService(pFactory, IID_ITimerAllocator, &m_pTimerAllocator);
    if (FAILED(hr)) return hr;
    // The writer is set up before the selector receives it.
    m_MsgWriter.Init(m_pNetwork, m_pMemoryAllocator);
    m_ServerSelector.Init(m_pNetwork, &m_MsgWriter, &m_NetMsgAllocator);
    m_bRunServer = bRunServer;
    m_ServerSelector.Start();
    return S_OK;
}

HRESULT CGlobalConfig::Release() {
    m_ServerSelector.Release();
    m_MsgWriter.Release();
    m_EventAllocator.Clear();
    m_NetMsgAllocator.Clear();
    ULONG last = 0;
    last = ReleaseService(m_pNetwork, last);
    last = ReleaseService(m_pMemoryAllocator, last);
    last = ReleaseService(m_pTimerAllocator, last);
    return static_cast<HRESULT>(last);
}
